// The pointer that a controller's directions move where there is nothing to
// step between: a nudge at the press, then a glide that speeds up while held.
#include <gtest/gtest.h>

#include <memory>

#include "platform/headless/headless_platform.h"
#include "platform/registry.h"
#include "shell/engine.h"
#include "support/game_builder.h"
#include "support/test_support.h"

namespace vestra::test {
namespace {

class PadPointer : public ::testing::Test {
 protected:
  ~PadPointer() override {
    engine.reset();
    std::error_code ec;
    std::filesystem::current_path(start_dir, ec);  // the engine enters the game folder
  }
  void play(const std::string& input, uint32_t until_ms) {
    ASSERT_TRUE(build_game(dir / "game", {{"vs_data", {{"_config", "TITLE:p\nGAME_ID:p\nMAKER_REG:Software\\VestraPad\n"},
                                                       {"main", "ABC\n\\\n"}}}}));
    auto parsed = headless::parse_input(input);
    ASSERT_FALSE(parsed.error) << parsed.error->message;
    headless::Options o;
    o.events = std::move(parsed.events);
    engine.reset();
    platform = std::make_unique<headless::HeadlessPlatform>(std::move(o));
    engine = std::make_unique<TForm1>(*platform, registry, EngineOptions{dir / "game", dir / "saves", 1, false});
    engine->FormCreate();
    while (platform->now_ms() < until_ms && !engine->closed()) {
      engine->process_messages();
      engine->AppIdle();
    }
  }

  std::filesystem::path start_dir = std::filesystem::current_path();
  TempDir dir;
  platform::MemoryRegistry registry;
  std::unique_ptr<headless::HeadlessPlatform> platform;
  std::unique_ptr<TForm1> engine;
};

// Held for 650 ms, the glide runs from 150 ms to 650 ms at a speed rising from
// 250 px/s by 750 px/s each second: 250 x 0.5 + 750 x 0.5² / 2 = 219 px, after
// the nudge of 4. The loop's 20 ms turns and the release's arrival make up to
// about 20 px either way.
TEST_F(PadPointer, NudgesAtThePressAndGlidesWhileHeld) {
  struct Case {
    const char* name;
    const char* input;
    int x0, y0;          // where the mouse was
    int x_low, x_high;   // where the pointer ends
    int y_low, y_high;
  } cases[] = {
      {"a tap nudges", "1000 pad Left\n", 400, 300, 396, 396, 300, 300},
      {"held right", "1000 pad Right down\n1650 pad Right up\n", 10, 300, 213, 253, 300, 300},
      {"held up and left together", "1000 pad Up down\n1000 pad Left down\n1650 pad Up up\n1650 pad Left up\n",
       700, 500, 457, 497, 257, 297},
      {"held down stops at the edge", "1000 pad Down down\n4000 pad Down up\n", 400, 300, 400, 400, 599, 599},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    play("500 move " + std::to_string(c.x0) + " " + std::to_string(c.y0) + "\n" + c.input, 5000);
    EXPECT_GE(engine->last_mouse_x, c.x_low);
    EXPECT_LE(engine->last_mouse_x, c.x_high);
    EXPECT_GE(engine->last_mouse_y, c.y_low);
    EXPECT_LE(engine->last_mouse_y, c.y_high);
  }
}

// Released, the pointer stays where it went.
TEST_F(PadPointer, StopsWhenReleased) {
  play("500 move 10 300\n1000 pad Right down\n1650 pad Right up\n", 1700);
  const int x = engine->last_mouse_x;
  EXPECT_GT(x, 14);
  while (platform->now_ms() < 3000) {
    engine->process_messages();
    engine->AppIdle();
  }
  EXPECT_EQ(engine->last_mouse_x, x);
}

}  // namespace
}  // namespace vestra::test
