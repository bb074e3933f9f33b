// The pointer a click map shows over its colour regions, as the platform is told.
#include <gtest/gtest.h>

#include "platform/headless/headless_platform.h"
#include "platform/registry.h"
#include "shell/engine.h"

namespace vestra {
namespace {

// The parts image: red (high bits F,0,0) at x < 100, green (0,F,0) at
// 100 <= x < 200, black beyond. A rectangle region covers (300,0)-(400,100).
class ChoiceCursor : public ::testing::Test {
 protected:
  ChoiceCursor() : platform(headless::Options{}), f(platform, registry, EngineOptions{}) {
    f.create_surfaces();
    Surface& parts = f.graphics.surfaces.parts;
    parts.resize(800, 600);
    for (int y = 0; y < 600; ++y)
      for (int x = 0; x < 200; ++x) {
        uint8_t* p = parts.row(y) + x * 3;
        p[x < 100 ? 2 : 1] = 0xF8;
      }
    f.script.size = 1;  // a script of one empty line to continue in
    open_map();
  }
  void open_map() {
    ChoiceState& c = f.choices;
    c.regions = {parse_map_entry("$F00,3"), parse_map_entry("$0F0,0"),
                 parse_map_entry("*box,300,0,400,100")};
    c.count = 3;
    for (size_t i = 0; i < 3; ++i) {
      c.texts[i] = c.regions[i].name;
      c.rects[i] = c.regions[i].rect;
      c.enabled[i] = true;
      c.targets[i + 1] = 0;
    }
    c.hovered = 0;
    f.modes.input_mode = 4;
  }

  headless::HeadlessPlatform platform;
  platform::MemoryRegistry registry;
  TForm1 f;
};

TEST_F(ChoiceCursor, ColourRegionsShowTheirCursorAndEverythingElseTheDefault) {
  struct Step {
    int x, y;
    int cursor, pointer;
  } steps[] = {
      {50, 50, 3, 32},   // red region, cursor 3: the game's cursor 3 + 29
      {50, 60, 3, 32},   // the same region again
      {350, 50, 0, 0},   // a rectangle region is no colour region
      {150, 50, 0, 0},   // green, cursor 0: the same number as the default
      {50, 50, 3, 32},   //
      {150, 50, 0, 29},  // green after red: cursor 0 differs from 3
      {600, 500, 0, 0},  // nothing under the mouse
  };
  for (const Step& s : steps) {
    f.choice_hover(s.x, s.y);
    EXPECT_EQ(f.choices.cursor, s.cursor) << s.x << "," << s.y;
    EXPECT_EQ(platform.cursor(), s.pointer) << s.x << "," << s.y;
  }
}

TEST_F(ChoiceCursor, TheMapsCursorEndsWithTheMap) {
  f.choice_hover(50, 50);
  ASSERT_EQ(platform.cursor(), 32);
  f.choice_click(platform::MouseButton::Left, 50, 50);
  EXPECT_EQ(f.modes.input_mode, 0);
  EXPECT_EQ(platform.cursor(), 0);

  // A new map starts with the default pointer wherever the last one left it.
  open_map();
  f.choice_hover(50, 50);
  ASSERT_EQ(platform.cursor(), 32);
  f.cmd_clickmap("none");
  EXPECT_EQ(f.choices.cursor, 0);
  EXPECT_EQ(platform.cursor(), 0);
}

}  // namespace
}  // namespace vestra
