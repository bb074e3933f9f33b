// The window's scale, filter and place as Vestra keeps them, and the sizes that
// follow from them.
#include "platform/display_prefs.h"

#include <gtest/gtest.h>

#include "support/test_support.h"

namespace vestra::platform {
namespace {

TEST(DisplayPrefs, KeptInTheirOwnFileAndReadBack) {
  test::TempDir dir;
  // The place starts left of the origin at -20, so a negative coordinate must survive the trip
  // through text.
  const DisplayPrefs chosen{kScaleFit, true, true, Rect{-20, 40, 1600, 1248}};
  {
    // The block destroys this store before the file is looked at, so the checks below rest on what
    // reached the disk and not on values held in memory.
    IniRegistry store(dir.path());
    write_display_prefs(store, chosen);
  }
  const std::string text = test::read_text(dir / "vestra/display.ini");
  EXPECT_NE(text.find("[window]"), std::string::npos) << text;
  EXPECT_NE(text.find("Scale=fit"), std::string::npos) << text;
  EXPECT_NE(text.find("Filter=sharp"), std::string::npos) << text;
  IniRegistry again(dir.path());
  EXPECT_EQ(read_display_prefs(again), chosen);

  // The same pair of functions over another kind of store, with both flags now false and a free
  // scale, so neither flag passes by being stuck at one value.
  MemoryRegistry memory;
  const DisplayPrefs free_size{kScaleFree, false, false, Rect{10, 20, 900, 700}};
  write_display_prefs(memory, free_size);
  EXPECT_EQ(read_display_prefs(memory), free_size);
}

// What a hand-edited file may hold: anything not understood is the default.
TEST(DisplayPrefs, ValuesNotUnderstoodTakeTheirDefaults) {
  // Each value falls back by itself, but the place is kept only whole: three of its four numbers,
  // or a width of 0, give no place. The last case names no scale and still expects 1, which is
  // therefore the default.
  struct Case {
    const char* ini;
    DisplayPrefs expected;
  } cases[] = {
      {"", {}},
      {"Scale=3\nIntegerScaling=1\n", {3, true, false, std::nullopt}},
      {"Scale=7\n", {}},
      {"Scale=0\n", {}},
      {"Scale=two\nFilter=blurry\n", {}},
      {"Left=1\nTop=2\nWidth=800\n", {}},
      {"Left=1\nTop=2\nWidth=0\nHeight=624\n", {}},
      {"Left=1\nTop=2\nWidth=800\nHeight=624\n", {1, false, false, Rect{1, 2, 800, 624}}},
  };
  for (const Case& c : cases) {
    test::TempDir dir;
    test::write_text(dir / "vestra/display.ini", std::string("[window]\n") + c.ini);
    IniRegistry store(dir.path());
    EXPECT_EQ(read_display_prefs(store), c.expected) << c.ini;
  }
}

TEST(DisplayGeometry, ScaledAndFittedSizes) {
  const Size client{800, 624};
  EXPECT_EQ(scaled_size(client, 2).width, 1600);
  EXPECT_EQ(scaled_size(client, 2).height, 1248);
  EXPECT_EQ(scaled_size(client, 9).width, 3200) << "at most four times";
  EXPECT_EQ(scaled_size(client, 0).width, 800) << "at least once";
  // The smaller of the two ratios decides, and fractions are cut off: 1080 x 800 / 624 is 1384.6,
  // so 1384. With integer_only the ratio drops to a whole number, unless it is below 1. An area
  // with no width gives an empty size instead of a division gone wrong.
  struct Case {
    Size area;
    bool integer_only;
    Size expected;
  } cases[] = {
      {{1920, 1080}, false, {1384, 1080}},  // 1080 x 800 / 624, the height the limit
      {{1920, 1080}, true, {800, 624}},     // twice would be 1248 high
      {{1600, 1300}, true, {1600, 1248}},
      {{1600, 1300}, false, {1600, 1248}},  // the width the limit
      {{700, 500}, true, {641, 500}},       // not even once: the fractional fit, 500 x 800 / 624
      {{0, 500}, false, {0, 0}},
  };
  for (const Case& c : cases) {
    const Size s = fit_size(client, c.area, c.integer_only);
    EXPECT_EQ(s.width, c.expected.width) << c.area.width << "x" << c.area.height << " " << c.integer_only;
    EXPECT_EQ(s.height, c.expected.height) << c.area.width << "x" << c.area.height << " " << c.integer_only;
  }
}

// Half of what the canvas leaves free goes on each side: at 1.8 times, 800 becomes 1440, and (1920
// - 1440) / 2 is 240. Whole steps only keep it at 800, leaving 560.
TEST(DisplayGeometry, TheCanvasIsCentredInTheOutput) {
  EXPECT_EQ(canvas_rect({800, 624}, {1200, 624}, false), (Rect{200, 0, 800, 624}));
  EXPECT_EQ(canvas_rect({800, 600}, {1920, 1080}, false), (Rect{240, 0, 1440, 1080}));
  EXPECT_EQ(canvas_rect({800, 600}, {1920, 1080}, true), (Rect{560, 240, 800, 600}));
  EXPECT_EQ(canvas_rect({800, 600}, {1700, 1300}, true), (Rect{50, 50, 1600, 1200}));
}

TEST(DisplayGeometry, AWindowIsOnADisplayWhenEnoughOfItsCaptionIs) {
  const std::vector<Rect> displays{{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};
  // The rows put the limit somewhere between 100 and 300 visible pixels of width. Only the caption
  // counts: the window at 2500, 900 runs past the right and bottom edges of the second display and
  // still passes.
  struct Case {
    Rect window;
    bool on;
  } cases[] = {
      {{100, 100, 800, 624}, true},
      {{2500, 900, 800, 624}, true},    // on the second display
      {{-700, 100, 800, 624}, false},   // only 100 of its 800 pixels show
      {{-500, 100, 800, 624}, true},    // 300 show
      {{100, 1075, 800, 624}, false},   // the caption below the bottom
      {{100, -20, 800, 624}, false},    // and above the top
      {{4000, 100, 800, 624}, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(on_some_display(c.window, displays), c.on) << c.window.x << "," << c.window.y;
}

}  // namespace
}  // namespace vestra::platform
