// Display settings re-read after the settings dialog.
#include <gtest/gtest.h>

#include "platform/headless/headless_platform.h"
#include "platform/registry.h"
#include "shell/engine.h"

namespace vestra {
namespace {

// Tests write settings into the store, call reload_display_settings() and then compare the engine,
// the platform and its clock with what was there before.
class DisplaySettings : public ::testing::Test {
 protected:
  DisplaySettings()
      : platform(headless::Options{{}, 600000, {1920, 1080}}),
        engine(platform, registry, EngineOptions{}) {
    // These two name the registry key and section of the settings, so they are in place before a
    // test writes any.
    engine.definition.MAKER_REG = "Software\\Test";
    engine.definition.GAME_ID = "display";
    engine.create_surfaces();
  }
  headless::HeadlessPlatform platform;
  platform::MemoryRegistry registry;
  TForm1 engine;
};

TEST_F(DisplaySettings, ChangedScreenModeSwitchesAtOnceAndIsStored) {
  // Written to the store and not to engine.settings, because the reload has to bring them over
  // from there.
  engine.store.write_setting("Delay", 1);
  engine.store.write_setting("GMode", 1);
  engine.store.write_setting("SMode", 2);
  const uint32_t before = platform.now_ms();
  engine.reload_display_settings(false);
  EXPECT_EQ(engine.settings.Delay, 1);
  EXPECT_EQ(engine.settings.GMode, 1);
  EXPECT_EQ(platform.screen_mode(), 2);
  EXPECT_TRUE(engine.graphics.borderless);
  // The default of -1 would tell a value that is absent from a stored 0.
  EXPECT_EQ(engine.store.read_int("SMode", -1), 2);
  // A pause with messages pumped before and after the switch, and no modal state left.
  EXPECT_GE(platform.now_ms() - before, 200u);
  EXPECT_EQ(engine.modes.modal_busy, 0);
  EXPECT_FALSE(engine.menus.strip_shown) << "in full screen the strip waits for the mouse";

  // Going back to a window must undo both full-screen flags and bring the strip back at once.
  engine.store.write_setting("SMode", 0);
  engine.reload_display_settings(false);
  EXPECT_EQ(platform.screen_mode(), 0);
  EXPECT_FALSE(engine.graphics.borderless || engine.graphics.full_screen);
  EXPECT_TRUE(engine.menus.strip_shown);
}

TEST_F(DisplaySettings, UnchangedScreenModeDoesNotPause) {
  const uint32_t before = platform.now_ms();
  engine.reload_display_settings(false);
  // An exact comparison works because the time comes from the headless platform, whose clock must
  // not have moved.
  EXPECT_EQ(platform.now_ms(), before);
  EXPECT_EQ(platform.screen_mode(), 0);
}

}  // namespace
}  // namespace vestra
