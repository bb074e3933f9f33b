// The `special` screen effects and `chgprm`: small games played by the headless
// runner and shot at chosen moments of the virtual clock, and the window jolt on
// an engine whose platform records where the window goes.
//
// Timing: the script's first line runs at 20 ms. The effects pump messages at
// the end of each wait, so a shot due during a wait shows what that wait shows.
#include "graphics/screen_effects.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/platform.h"
#include "platform/registry.h"
#include "screens/screens_game.h"
#include "shell/engine.h"

namespace vestra::test {
namespace {

class WindowRecorder final : public platform::Platform {
 public:
  uint32_t now_ms() override { return now_; }
  void sleep_ms(uint32_t ms) override { now_ += ms; }
  std::vector<platform::InputEvent> pump() override { return {}; }
  Surface& screen() override { return screen_; }
  void present() override {}
  platform::Size desktop() override { return {1920, 1080}; }
  void set_title(std::string_view) override {}
  void place_window(int left, int top) override {
    places.push_back({now_, left, top});
    busy_while_moving = busy_while_moving && busy && *busy > 0;
  }
  void show_window() override {}
  void set_ui(const platform::UiState&) override {}
  platform::BoxAnswer message_box(std::string_view, std::string_view, platform::BoxKind) override {
    return platform::BoxAnswer::Ok;
  }
  bool has_sound_device() override { return false; }
  bool open_url(std::string_view) override { return false; }

  struct Place {
    uint32_t ms;
    int left, top;
    bool operator==(const Place&) const = default;
  };
  std::vector<Place> places;
  const int32_t* busy = nullptr;
  bool busy_while_moving = true;

 private:
  uint32_t now_ = 0;
  Surface screen_{800, 600};
};

// d = 20, 18, ... 2: 20 up when bit 1 of d is set, else 20 down, 50 ms each;
// then the window's own place again.
TEST(SpecialJolt, TheWindowMovesTenTimesAndComesBack) {
  WindowRecorder platform;
  platform::MemoryRegistry registry;
  TForm1 engine(platform, registry, EngineOptions{});
  engine.settings.Left = 100;
  engine.settings.Top = 200;
  platform.busy = &engine.modes.modal_busy;
  engine.special_jolt();
  std::vector<WindowRecorder::Place> expected;
  for (int i = 0; i < 10; ++i) expected.push_back({50u * i, 100, i % 2 == 0 ? 180 : 220});
  expected.push_back({500, 100, 200});
  EXPECT_EQ(platform.places, expected);
  EXPECT_TRUE(platform.busy_while_moving) << "no input reaches the story meanwhile";
  EXPECT_EQ(engine.modes.modal_busy, 0);
}

constexpr Rgb kStory{64, 96, 128}, kWhite{255, 255, 255}, kGreen{0, 128, 0};

class SpecialGame : public ScreensGame {};

// Seven times 20 ms white, 20 ms the picture: white in (40k + 20, 40k + 40],
// the picture in (40k + 40, 40k + 60]; the script goes on at 300 ms.
TEST_F(SpecialGame, SpecialFlashesSevenTimesThenTheScriptGoesOn) {
  play("*gra S468,4\n*special 0\n*gra S080,4\n",
       "30 shot @w0.png\n50 shot @p0.png\n150 shot @w3.png\n170 shot @p3.png\n"
       "270 shot @w6.png\n290 shot @p6.png\n330 shot @after.png\n");
  for (const char* name : {"w0.png", "w3.png", "w6.png"}) {
    const Surface s = shot(name);
    EXPECT_EQ(pixel_at(s, 400, 300), kWhite) << name;
    EXPECT_EQ(pixel_at(s, 0, 599), kWhite) << name;
  }
  for (const char* name : {"p0.png", "p3.png", "p6.png"})
    EXPECT_EQ(pixel_at(shot(name), 400, 300), kStory) << name;
  EXPECT_EQ(pixel_at(shot("after.png"), 400, 300), kGreen) << "an eighth flash would still run";
}

// SG84 is (255, 128, 64): g = 447 / 3 = 149; blue 149 / 4 = 37, green 447 / 4 = 111.
// Levels 48 + 8j, j the 20 ms frames: at 110 ms j = 5, level 88, each byte
// (new x 88 + old x 168) >> 8.
TEST_F(SpecialGame, SpecialSepiaFadesInTheToneAndKeepsItInTheScene) {
  play("*gra SG84,4\n*special 3\n*sleep 600\nおわり\\\n",
       "110 shot @fading.png\n700 shot @sepia.png\n1500 shot @text.png\n");
  EXPECT_EQ(pixel_at(shot("fading.png"), 400, 300), (Rgb{218, 122, 54}));
  EXPECT_EQ(pixel_at(shot("sepia.png"), 400, 300), (Rgb{149, 111, 37}));
  EXPECT_EQ(pixel_at(shot("text.png"), 20, 20), (Rgb{149, 111, 37}))
      << "the frame built after it comes from the toned scene";
}

std::string completion_flags() {
  std::string line = "!E039=1;E100=1;E251=1";  // outside the counted ranges
  auto set = [&](int i) { line += ";E" + std::string(i < 10 ? "00" : i < 100 ? "0" : "") + std::to_string(i) + "=1"; };
  for (int i = 1; i <= 38; ++i) set(i);
  for (int i = 101; i <= 119; ++i) set(i);
  return line + "\n";  // 57 of 228: 25 %
}

// Each command ends its step; a sleep of 300 ms is ten idle calls: the commands
// run at 20, 260, 500 and 740 ms.
TEST_F(SpecialGame, SpecialBandsCountAndChgprm) {
  play(completion_flags() +
           "*gra SG84,4\n*special 2,100,500,5\n*sleep 300\n*special 2,0,0,8\n*sleep 300\n"
           "*special 6\n*sleep 300\n*chgprm\n",
       "150 shot @bands.png\n400 shot @again.png\n620 shot @count.png\n800 shot @chgprm.png\n");
  // Bytes x 5 / 16: 255 -> 79, 128 -> 40, 64 -> 20.
  const Rgb band{79, 40, 20}, middle{255, 128, 64};
  const Surface bands = shot("bands.png");
  for (auto [y, c] : {std::pair{0, band}, {99, band}, {100, middle}, {499, middle}, {500, band}, {599, band}})
    EXPECT_EQ(pixel_at(bands, 400, y), c) << y;
  // The second runs over the frame the first left: every row x 8 / 16.
  const Rgb band2{39, 20, 10};
  const Surface again = shot("again.png");
  EXPECT_EQ(pixel_at(again, 400, 50), band2);
  EXPECT_EQ(pixel_at(again, 400, 300), (Rgb{127, 64, 32}));

  // "25" in white, 32 high from y = 12, ending at x = 570, on the screen only.
  const Surface count = shot("count.png");
  int leftmost = 800, lowest = -1;
  bool white = false;
  for (int y = 0; y < 100; ++y)
    for (int x = 400; x < 800; ++x) {
      const Rgb p = pixel_at(count, x, y);
      if (p == band2) continue;
      EXPECT_TRUE(x < special::kCountRight && y >= special::kCountTop &&
                  y < special::kCountTop + special::kCountHeight)
          << x << "," << y << " " << p;
      leftmost = std::min(leftmost, x);
      lowest = std::max(lowest, y);
      white = white || (p.r >= 240 && p.g >= 240 && p.b >= 240);
    }
  EXPECT_TRUE(white);
  EXPECT_GT(leftmost, special::kCountRight - 64) << "two digits of a 32-pixel font";
  EXPECT_LT(leftmost, special::kCountRight - 16) << "two digits, not one";
  EXPECT_GT(lowest, special::kCountTop + 16);
  const Surface shown = shot("chgprm.png");
  for (int x = 500; x < 600; x += 3) EXPECT_EQ(pixel_at(shown, x, 28), band2) << x;
}

TEST(SpecialRules, BandsAndSepiaOnKnownColours) {
  Surface s = solid_picture(4, 10, {200, 100, 17});
  special::darken_bands(s, 2, 7, 20);  // beyond 16 the level is 16: no brightening
  EXPECT_EQ(pixel_at(s, 0, 0), (Rgb{200, 100, 17}));
  special::darken_bands(s, -5, 700, 3);  // nothing outside the picture
  EXPECT_EQ(pixel_at(s, 3, 9), (Rgb{200, 100, 17}));
  special::darken_bands(s, 7, 2, 3);  // crossed: every row lies outside
  for (int y : {0, 4, 9}) EXPECT_EQ(pixel_at(s, 1, y), (Rgb{37, 18, 3})) << y;
  special::darken_bands(s, 0, 10, -4);
  EXPECT_EQ(pixel_at(s, 1, 5), (Rgb{37, 18, 3}));
  // g = (17 + 100 + 200) / 3 = 105: blue 26, green 78, red 105.
  Surface t = solid_picture(3, 2, {200, 100, 17});
  special::sepia(t);
  EXPECT_EQ(pixel_at(t, 2, 1), (Rgb{105, 78, 26}));
}

}  // namespace
}  // namespace vestra::test
