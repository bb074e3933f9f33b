// The frame clock on the virtual clock, presentation of the frame, and the
// display modes, on an engine over the headless platform.
#include <gtest/gtest.h>

#include "graphics/graphics.h"
#include "platform/headless/headless_platform.h"
#include "platform/registry.h"
#include "shell/engine.h"

namespace vestra {
namespace {

using headless::ScriptedEvent;

// Checks how an engine on a simulated platform paces frames, shows the finished picture and
// changes display mode. The fixture builds the platform, an in-memory registry and the engine, and
// creates the surfaces before a test body starts. Tests then set engine state such as frame_mark
// or SMode, call the engine, and read the result back from the platform's clock, screen and mode.
// Time comes from the virtual clock, so the expected milliseconds are exact.
class Presentation : public ::testing::Test {
 protected:
  explicit Presentation(std::vector<ScriptedEvent> events = {})
      : platform(headless::Options{std::move(events), 600000, {1920, 1080}}),
        engine(platform, registry, EngineOptions{}) {
    engine.definition.MAKER_REG = "Software\\Test";
    engine.definition.GAME_ID = "present";
    engine.create_surfaces();
  }
  SurfaceSet& surfaces() { return engine.graphics.surfaces; }

  // Members are built in this order and destroyed in reverse. The engine is constructed from the
  // platform and the registry, so both must stand before it.
  headless::HeadlessPlatform platform;
  platform::MemoryRegistry registry;
  TForm1 engine;
};

TEST_F(Presentation, SurfacesHaveTheirStartSizes) {
  for (const Surface* s :
       {&surfaces().background, &surfaces().scene, &surfaces().frame, &surfaces().previous,
        &surfaces().work, &surfaces().novel, &surfaces().wipe_mask, &surfaces().overlay}) {
    EXPECT_EQ(s->width(), 800);
    EXPECT_EQ(s->height(), 600);
  }
  EXPECT_EQ(surfaces().sprite_pictures[4].width(), 200);
  EXPECT_EQ(surfaces().sprite_masks[0].height(), 600);
}

TEST_F(Presentation, WaitFrameSleepsToTheNextPeriodAndCountsMissedFrames) {
  struct Case {
    uint32_t elapsed, period;
    uint32_t frames, slept, advance;
  } cases[] = {
      {0, 20, 1, 20, 20},
      {19, 20, 1, 1, 20},
      // 45 ms after the mark: n = 45 / 20 + 1 = 3, sleep 60 - 45 = 15
      {45, 20, 3, 15, 60},
      // exactly one period late: n = 2, sleep 40 - 20 = 20
      {20, 20, 2, 20, 40},
      // no period: nothing to wait for, the mark catches up
      {7, 0, 1, 0, 7},
  };
  // Moves the clock away from zero, so that taking off the largest elapsed time, 45 ms, does not
  // wrap around; the wrap has its own test.
  platform.sleep_ms(1000);
  for (const auto& c : cases) {
    // The mark is set relative to the current time, so the time slept in earlier cases does not
    // matter.
    const uint32_t before = platform.now_ms(), mark = before - c.elapsed;
    engine.graphics.frame_mark = mark;
    EXPECT_EQ(wait_frame(engine, c.period), c.frames) << c.elapsed;
    EXPECT_EQ(platform.now_ms() - before, c.slept) << c.elapsed;
    // In each row the advance equals elapsed plus slept, 45 + 15 = 60 in the third, so the mark
    // ends at the time the wait returned.
    EXPECT_EQ(engine.graphics.frame_mark - mark, c.advance) << c.elapsed;
  }
}

TEST_F(Presentation, WaitFrameAcrossTheClockWrap) {
  platform.sleep_ms(10);
  engine.graphics.frame_mark = 0xFFFFFFF0u;  // 26 ms before now in 32-bit arithmetic
  // 26 / 20 + 1 = 2 frames, and the sleep is 40 - 26 = 14 ms, so the clock goes from 10 to 24. The
  // mark plus 40 wraps to 24 as well.
  EXPECT_EQ(wait_frame(engine, 20), 2u);
  EXPECT_EQ(platform.now_ms(), 24u);
  EXPECT_EQ(engine.graphics.frame_mark, 24u);
}

TEST_F(Presentation, FramesInStepKeepTheirPeriod) {
  start_frame_clock(engine);
  const uint32_t t0 = platform.now_ms();
  for (int i = 0; i < 10; ++i) {
    platform.sleep_ms(3);  // work done within each frame
    // The wait covers only the 13 ms left of each period. If it slept a full 16 ms after the work,
    // ten frames would take 190 ms instead of 160.
    EXPECT_EQ(wait_frame(engine, 16), 1u);
  }
  EXPECT_EQ(platform.now_ms() - t0, 160u);
}

TEST_F(Presentation, WaitUntilSleepsOnlyForAFutureDeadline) {
  platform.sleep_ms(100);
  // This deadline is 10 ms in the past. Taken as a plain unsigned difference, 90 - 100 would be a
  // huge wait.
  wait_until(engine, 90);
  EXPECT_EQ(platform.now_ms(), 100u);
  wait_until(engine, 130);
  EXPECT_EQ(platform.now_ms(), 130u);
}

class PresentationWithInput : public Presentation {
 protected:
  static std::vector<ScriptedEvent> focus_out_at(uint32_t ms) {
    ScriptedEvent e;
    e.at_ms = ms;
    e.verb = ScriptedEvent::Verb::Focus;
    e.flag = false;
    return {e};
  }
  PresentationWithInput() : Presentation(focus_out_at(40)) {}
};

// The frame clock pumps messages, so input arrives during effects.
TEST_F(PresentationWithInput, WaitingDeliversInput) {
  // The focus event is due at 40, inside this wait. The test does not pump messages itself, so the
  // flag can change only if the wait does.
  wait_until(engine, 50);
  EXPECT_FALSE(engine.modes.window_focused);
}

TEST_F(Presentation, PresentAndRepaintShowTheFinishedFrame) {
  // Frame and scene get different colours, so one pixel tells which was shown: byte 2 is set for
  // the frame, byte 1 for the scene.
  surfaces().frame.fill(0x0000FF);
  surfaces().scene.fill(0x00FF00);
  platform.screen().fill(0);
  present_frame(engine);
  // The last pixel of the last row shows that the copy reaches the far corner.
  EXPECT_EQ(platform.screen().row(599)[799 * 3 + 2], 0xFF);
  // During a transition the screen holds an intermediate picture; a repaint
  // shows the frame surface.
  platform.screen().fill(0x808080);
  engine.modes.screen_type = kStory;
  engine.PBPaint();
  EXPECT_EQ(platform.screen().row(300)[400 * 3 + 2], 0xFF);
  EXPECT_EQ(platform.screen().row(300)[400 * 3 + 1], 0);
  // In this state a repaint takes the scene surface instead of the frame.
  engine.modes.screen_type = kWindowHidden;
  engine.PBPaint();
  EXPECT_EQ(platform.screen().row(300)[400 * 3 + 1], 0xFF);
  EXPECT_EQ(platform.screen().row(300)[400 * 3 + 2], 0);
}

TEST_F(Presentation, FullScreenModes) {
  struct Case {
    int32_t mode;
    bool refuse;
    int platform_mode;
    bool exclusive, borderless;
  } cases[] = {{1, false, 1, true, false},
               {2, false, 2, false, true},
               {1, true, 0, false, false},  // refused: the window stays as it was
               {0, false, 0, false, false}};
  // Each round must end windowed, because the next one enters from there. The refusal is set anew
  // each time, so the refused third round does not affect the fourth.
  for (const auto& c : cases) {
    platform.refuse_full_screen(c.refuse);
    engine.settings.SMode = engine.settings.screen_mode = c.mode;
    engine.enter_full_screen();
    EXPECT_EQ(platform.screen_mode(), c.platform_mode) << c.mode;
    EXPECT_EQ(engine.graphics.full_screen, c.exclusive) << c.mode;
    EXPECT_EQ(engine.graphics.borderless, c.borderless) << c.mode;
    engine.leave_full_screen();
    EXPECT_EQ(platform.screen_mode(), 0) << c.mode;
    EXPECT_FALSE(engine.graphics.full_screen || engine.graphics.borderless) << c.mode;
    EXPECT_EQ(engine.settings.SMode, c.mode) << "leaving keeps the setting";
  }
}

TEST_F(Presentation, ResizeInExclusiveModeLeavesAndStoresWindowed) {
  engine.settings.SMode = engine.settings.screen_mode = 1;
  engine.enter_full_screen();
  ASSERT_TRUE(engine.graphics.full_screen);
  // Unlike leave_full_screen, which keeps SMode, a resize in exclusive mode also sets it to 0, in
  // memory and in the store.
  engine.FormResize();
  EXPECT_EQ(platform.screen_mode(), 0);
  EXPECT_FALSE(engine.graphics.full_screen);
  EXPECT_EQ(engine.settings.SMode, 0);
  EXPECT_EQ(engine.store.read_settings({1920, 1080}).SMode, 0);
}

TEST_F(Presentation, AltEnterTogglesAndKeepsTheChoice) {
  engine.store.write_setting("SMode", 0);
  platform::InputEvent toggle;
  toggle.kind = platform::InputEvent::Kind::ToggleFullScreen;
  engine.dispatch(toggle);
  EXPECT_EQ(platform.screen_mode(), 1);
  EXPECT_EQ(engine.store.read_settings({1920, 1080}).SMode, 1);
  engine.dispatch(toggle);
  EXPECT_EQ(platform.screen_mode(), 0);
  EXPECT_EQ(engine.store.read_settings({1920, 1080}).SMode, 0);
  // A display without full screen: the window stays and so does the setting.
  platform.refuse_full_screen(true);
  // The toggle would go from 0 to 1, but the refusal must leave mode, setting and stored value at
  // 0.
  engine.dispatch(toggle);
  EXPECT_EQ(platform.screen_mode(), 0);
  EXPECT_EQ(engine.settings.SMode, 0);
  EXPECT_EQ(engine.store.read_settings({1920, 1080}).SMode, 0);
}

}  // namespace
}  // namespace vestra
