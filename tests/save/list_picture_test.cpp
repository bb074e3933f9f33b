// The slot picture beside the save and load list: the selected row's, read from
// its file as the file stands whenever the selection moves.
#include <gtest/gtest.h>

#include "common/files.h"
#include "platform/headless/headless_platform.h"
#include "platform/registry.h"
#include "save/slot_file.h"
#include "shell/engine.h"
#include "support/game_builder.h"
#include "support/pixels.h"
#include "support/test_support.h"

namespace vestra {
namespace {

namespace fs = std::filesystem;
namespace L = slot_layout;
using Kind = platform::InputEvent::Kind;

class ListPicture : public ::testing::Test {
 protected:
  ListPicture() : platform(headless::Options{}), f(platform, registry, options()) {}
  EngineOptions options() { return EngineOptions{{}, dir.path(), 1, false}; }

  // A slot file whose picture is one colour (blue, green, red bytes).
  void write_slot(int slot, uint8_t b, uint8_t g, uint8_t r, size_t size = L::kFileSize) {
    Bytes file(L::kFileSize, 0);
    const std::string date = "2026/01/02 03:04:05  x";
    std::copy(date.begin(), date.end(), file.begin());
    for (size_t i = L::kThumbnail; i < L::kFileSize; i += 3) file[i] = b, file[i + 1] = g, file[i + 2] = r;
    file.resize(size);
    fs::create_directories(dir / "save");
    ASSERT_TRUE(write_file_atomic(f.slot_path(slot), {reinterpret_cast<const char*>(file.data()), file.size()}));
  }
  const platform::UiDialogControl* image() {
    for (const auto& c : platform.ui().dialog.controls)
      if (c.name == "Image1") return &c;
    return nullptr;
  }
  // The picture's colour as blue, green, red at one pixel; -1 for no picture.
  long colour_at(int x, int y) {
    const auto* c = image();
    if (!c || c->picture.empty()) return -1;
    const uint8_t* p = c->picture.row(y) + x * 3;
    return p[0] << 16 | p[1] << 8 | p[2];
  }
  void key(Kind kind, int code) {
    platform::InputEvent e;
    e.kind = kind;
    e.key = code;
    f.dispatch(e);
  }

  test::TempDir dir;
  headless::HeadlessPlatform platform;
  platform::MemoryRegistry registry;
  TForm1 f;
};

TEST_F(ListPicture, FollowsTheSelectedRowFromItsFile) {
  write_slot(1, 0, 0, 200);
  write_slot(4, 0, 200, 0);
  write_slot(99, 200, 0, 0);
  f.list_dialog_show(false);
  const auto* c = image();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->kind, platform::UiDialogControl::Kind::Image);
  EXPECT_EQ(c->picture.width(), 160);
  EXPECT_EQ(c->picture.height(), 120);
  EXPECT_GE(c->x, 8 + 465) << "beside the list, which keeps its place";
  EXPECT_LE(c->x + c->width, platform.ui().dialog.width);
  EXPECT_EQ(colour_at(0, 0), 0x0000C8) << "row 0, slot 01";

  struct Step {
    const char* what;
    const char* item;  // a ListView1 row, or nullptr for the Down key
    long colour;
  } steps[] = {
      {"a row without a file", "2", -1},
      {"Down shows the next row's picture before the key is let go", nullptr, 0x00C800},
      {"the quick slot", "98", 0xC80000},
  };
  for (const Step& s : steps) {
    if (s.item) EXPECT_TRUE(f.list_dialog_control("ListView1", s.item)) << s.what;
    else key(Kind::KeyDown, platform::vk::Down);
    EXPECT_EQ(colour_at(159, 119), s.colour) << s.what;
  }
}

TEST_F(ListPicture, IsTheFileAsItStandsAndGoesWithIt) {
  write_slot(1, 0, 0, 200);
  write_slot(2, 10, 20, 30, L::kThumbnail + 100);  // cut short inside its picture
  f.list_dialog_show(true);
  ASSERT_EQ(colour_at(5, 5), 0x0000C8);
  EXPECT_TRUE(f.list_dialog_control("ListView1", "1"));
  EXPECT_EQ(colour_at(5, 5), -1) << "a file too short for its picture shows none";
  EXPECT_TRUE(f.save.list.register_enabled) << "the row is still a saved one";

  // Another picture written into slot 01 while the list is up shows when the
  // row is chosen again.
  write_slot(1, 0, 90, 90);
  EXPECT_TRUE(f.list_dialog_control("ListView1", "0"));
  EXPECT_EQ(colour_at(5, 5), 0x005A5A);
  EXPECT_TRUE(f.list_dialog_control("Button2", ""));
  EXPECT_EQ(colour_at(5, 5), -1) << "deleted with its file";
  EXPECT_FALSE(fs::exists(f.slot_path(1)));
}

// The headless machine, keeping every dialog the engine showed: the list is
// modal, so what it showed is looked at after the run.
class RecordingPlatform final : public platform::Platform {
 public:
  explicit RecordingPlatform(headless::HeadlessPlatform& inner) : p(inner) {}
  uint32_t now_ms() override { return p.now_ms(); }
  void sleep_ms(uint32_t ms) override { p.sleep_ms(ms); }
  std::vector<platform::InputEvent> pump() override { return p.pump(); }
  Surface& screen() override { return p.screen(); }
  void present() override { p.present(); }
  platform::Size desktop() override { return p.desktop(); }
  void set_title(std::string_view t) override { p.set_title(t); }
  void place_window(int l, int t) override { p.place_window(l, t); }
  void show_window() override { p.show_window(); }
  bool set_screen_mode(int m) override { return p.set_screen_mode(m); }
  void set_ui(const platform::UiState& ui) override {
    if (!ui.dialog.name.empty()) dialogs.push_back(ui.dialog);
    p.set_ui(ui);
  }
  platform::BoxAnswer message_box(std::string_view t, std::string_view m, platform::BoxKind k) override {
    return p.message_box(t, m, k);
  }
  bool has_sound_device() override { return p.has_sound_device(); }
  bool open_audio(uint32_t rate, AudioFill fill) override { return p.open_audio(rate, std::move(fill)); }
  void close_audio() override { p.close_audio(); }
  bool open_url(std::string_view u) override { return p.open_url(u); }
  void warp_mouse(int x, int y) override { p.warp_mouse(x, y); }
  void set_cursor(int c) override { p.set_cursor(c); }

  headless::HeadlessPlatform& p;
  std::vector<platform::UiDialog> dialogs;
};

// A quick save over a background (a name beginning with "A") red on its left
// half and blue on its right, then the load list on the quick slot's row: the
// picture is the scene reduced to 160x120, so red up to x 80 and blue from there.
TEST(ListPictureGame, TheLoadListShowsTheQuickSlotsPicture) {
  const fs::path start = fs::current_path();
  test::TempDir dir;
  Surface bg(800, 600);
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x) bg.row(y)[x * 3 + (x < 400 ? 2 : 0)] = 200;
  ASSERT_TRUE(test::build_game(dir / "game",
                               {{"vs_data", {{"_config", "TITLE:q\nGAME_ID:q\nMAKER_REG:Software\\VestraQ\n"},
                                             {"main", "!S000=0\n!S028=1\n*gra AHALF\nABC\n\\\n"}}},
                                {"vs_gra", {{"AHALF.png", test::png(bg)}}}}));
  auto input = headless::parse_input("1000 key q\n3000 key l\n3200 item ListView1 98\n3400 pad B\n3600 close\n");
  ASSERT_FALSE(input.error);
  headless::Options o;
  o.events = std::move(input.events);
  headless::HeadlessPlatform inner(std::move(o));
  RecordingPlatform recording(inner);
  platform::MemoryRegistry registry;
  {
    TForm1 engine(recording, registry, EngineOptions{dir / "game", dir / "saves", 1, false});
    EXPECT_EQ(engine.run(), 0);
  }
  std::error_code ec;
  fs::current_path(start, ec);
  ASSERT_TRUE(fs::exists(dir / "saves/save/save99.dat"));
  const platform::UiDialogControl* shown = nullptr;
  for (const auto& d : recording.dialogs) {
    int row = -1;
    for (const auto& c : d.controls)
      if (c.name == "ListView1") row = c.selected;
    for (const auto& c : d.controls)
      if (d.name == "TForm9" && row == 98 && c.name == "Image1" && !c.picture.empty()) shown = &c;
  }
  ASSERT_NE(shown, nullptr) << "no picture beside the load list";
  EXPECT_EQ(test::pixel_at(shown->picture, 10, 60), (test::Rgb{200, 0, 0}));
  EXPECT_EQ(test::pixel_at(shown->picture, 79, 119), (test::Rgb{200, 0, 0}));
  EXPECT_EQ(test::pixel_at(shown->picture, 80, 0), (test::Rgb{0, 0, 200}));
  EXPECT_EQ(test::pixel_at(shown->picture, 159, 60), (test::Rgb{0, 0, 200}));
}

}  // namespace
}  // namespace vestra
