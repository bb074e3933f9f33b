// The quit question after a transition that a window close cut short, on an
// engine whose message box is drawn over the picture as a desktop's box is.
#include "graphics/transitions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/registry.h"
#include "shell/engine.h"

namespace vestra {
namespace {

class BoxOverThePicture final : public platform::Platform {
 public:
  uint32_t now_ms() override { return now_; }
  void sleep_ms(uint32_t ms) override { now_ += ms; }
  std::vector<platform::InputEvent> pump() override { return {}; }
  Surface& screen() override { return screen_; }
  void present() override { presented = screen_.data()[0]; }
  platform::Size desktop() override { return {1920, 1080}; }
  void set_title(std::string_view) override {}
  void place_window(int, int) override {}
  void show_window() override {}
  void set_ui(const platform::UiState&) override {}
  platform::BoxAnswer message_box(std::string_view title, std::string_view text, platform::BoxKind) override {
    boxes.push_back(std::string(title) + ": " + std::string(text));
    script_running_during_box = script_running ? *script_running : true;
    screen_.fill(0x808080);  // the box covers the picture
    return answer;
  }
  bool has_sound_device() override { return false; }
  bool open_url(std::string_view) override { return false; }

  platform::BoxAnswer answer = platform::BoxAnswer::Cancel;
  std::vector<std::string> boxes;
  const bool* script_running = nullptr;
  bool script_running_during_box = true;
  int presented = -1;  // the first byte of the screen at the last present

 private:
  uint32_t now_ = 0;
  Surface screen_{800, 600};
};

class QuitQuestion : public ::testing::Test {
 protected:
  QuitQuestion() : engine(platform, registry, EngineOptions{}) {
    engine.create_surfaces();
    platform.script_running = &engine.script.running;
    engine.script.running = true;
    // The screen differs from every surface: only a copy of it can bring it back.
    Surface& screen = platform.screen();
    for (int y = 0; y < 600; ++y)
      for (int x = 0; x < 2400; ++x) screen.row(y)[x] = static_cast<uint8_t>(x * 7 + y);
    picture = screen;
    engine.graphics.surfaces.frame.fill(0xFFFFFF);
  }
  bool same(const Surface& a, const Surface& b) {
    return a.size_bytes() == b.size_bytes() && std::equal(a.data(), a.data() + a.size_bytes(), b.data());
  }

  BoxOverThePicture platform;
  platform::MemoryRegistry registry;
  TForm1 engine;
  Surface picture;
};

TEST_F(QuitQuestion, CancelShowsThePictureAgainAndTheGameGoesOn) {
  ask_quit_after_transition(engine);
  ASSERT_EQ(platform.boxes.size(), 1u);
  EXPECT_EQ(platform.boxes[0], "確認: ゲームを終了しますか？");
  EXPECT_FALSE(platform.script_running_during_box);
  EXPECT_TRUE(same(platform.screen(), picture));
  EXPECT_TRUE(same(engine.graphics.surfaces.previous, picture));  // where the screen was kept
  EXPECT_EQ(platform.presented, picture.data()[0]);
  EXPECT_FALSE(engine.modes.close_request);
  EXPECT_TRUE(engine.script.running);
}

TEST_F(QuitQuestion, OkSetsTheCloseRequestAndStillRestoresThePicture) {
  platform.answer = platform::BoxAnswer::Ok;
  engine.script.running = false;  // a held script stays held
  ask_quit_after_transition(engine);
  EXPECT_TRUE(engine.modes.close_request);
  EXPECT_TRUE(same(platform.screen(), picture));
  EXPECT_FALSE(engine.script.running);
}

}  // namespace
}  // namespace vestra
