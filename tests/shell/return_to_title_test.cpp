// The return to the title and the menu items of a replayed scene.
#include <gtest/gtest.h>

#include "platform/headless/headless_platform.h"
#include "platform/registry.h"
#include "shell/engine.h"

namespace vestra {
namespace {

class ReturnToTitle : public ::testing::Test {
 protected:
  ReturnToTitle() : platform(headless::Options{}), f(platform, registry, EngineOptions{}) {
    f.create_surfaces();
    f.reset_script_runtime();
  }
  headless::HeadlessPlatform platform;
  platform::MemoryRegistry registry;
  TForm1 f;
};

TEST_F(ReturnToTitle, EndsTheReplayAndHidesItsMenuItems) {
  for (int32_t mode : {1, 2}) {
    f.script.replay_mode = mode;
    f.menus.find("N1")->visible = true;
    f.menus.find("N2")->visible = true;
    f.menus.set_enabled({"N5", "N8", "N9", "N10"}, false);
    f.banks.S(153) = 4;
    f.return_to_title();
    EXPECT_EQ(f.script.replay_mode, 0) << mode;
    EXPECT_FALSE(f.menus.find("N1")->visible);
    EXPECT_FALSE(f.menus.find("N2")->visible);
    for (const char* item : {"N5", "N8", "N9", "N10"}) EXPECT_TRUE(f.menus.find(item)->enabled);
    EXPECT_EQ(f.banks.S(151), 1) << "choice recording restarts";
    EXPECT_EQ(f.banks.S(152), 4);
    EXPECT_EQ(f.script.name, "STITLE");
  }
}

TEST_F(ReturnToTitle, AClickMapsLitRegionLeavesTheScreen) {
  Surface& frame = f.graphics.surfaces.frame;
  frame.fill(0x102030);
  platform.screen().fill(0xFFFFFF);  // the lit look the map put on the screen
  f.modes.input_mode = 4;
  f.return_to_title();
  EXPECT_EQ(f.modes.input_mode, 0);
  const uint8_t* shown = platform.screen().row(300) + 400 * 3;
  // Red 0x30, green 0x20, blue 0x10, stored blue first.
  EXPECT_EQ(shown[0], 0x10) << "the frame is shown again";
  EXPECT_EQ(shown[1], 0x20);
  EXPECT_EQ(shown[2], 0x30);
}

}  // namespace
}  // namespace vestra
