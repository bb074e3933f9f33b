// The help screen played by the headless runner: opened by F3, its regions lit
// with their explanation lines, and the ways it closes.
#include <gtest/gtest.h>

#include <string>

#include "common/bytes.h"
#include "common/files.h"
#include "screens_game.h"

namespace vestra::test {
namespace {

// Each look of the screen is a picture of one colour, so a single pixel tells whether a region is
// in its normal look, is hovered or shows the bare background. kHelpStory is what the story's own
// picture gives once the screen has gone.
constexpr Rgb kHelpBase{10, 10, 10}, kHelpNormal{0, 100, 0}, kHelpHovered{0, 0, 200}, kHelpStory{64, 64, 64};
constexpr int kLineX = 100, kLineY = 560;  // inside the explanation line at (9, 552)

// Explanation strip n (1-23) is coloured (10 n, 5, 5).
Rgb strip_colour(int n) { return {10 * n, 5, 5}; }

// The constructor supplies the background, the two region looks and the sheet of explanation
// strips. kMain shows a picture and two lines of text: the picture proves that the story is back
// on show, and DEF appears only after a further click.
class HelpScreenGame : public ScreensGame {
 protected:
  HelpScreenGame() {
    game["vs_gra"]["plug_0.png"] = png(solid_picture(800, 600, kHelpBase));
    game["vs_gra"]["plug_1.png"] = png(solid_picture(800, 600, kHelpNormal));
    game["vs_gra"]["plug_2.png"] = png(solid_picture(800, 600, kHelpHovered));
    Surface strips(616, 23 * 28);
    // Strip n starts at row (n - 1) x 28, so strip 1 is at 0 and strip 12 at 308. Giving each
    // strip its own colour lets a test read from one pixel which strip was drawn.
    for (int n = 1; n <= 23; ++n) strips.copy_from(solid_picture(616, 28, strip_colour(n)), 0, (n - 1) * 28);
    game["vs_gra"]["plug_exp.png"] = png(strips);
  }
  // S000 above 1 refuses the help button.
  static constexpr const char* kMain = "!S000=0\n*gra S444,4\nABC▼\nDEF▼\n";
};

TEST_F(HelpScreenGame, F3OpensItWithEveryRegionInItsNormalLook) {
  play(kMain, "500 key F3\n1000 shot @open.png\n1020 dump @open.json\n");
  const Surface s = shot("open.png");
  const auto d = dump("open.json");
  EXPECT_EQ(d["script"]["screen_type"], 10);
  // There are 23 of these variables, 119 to 141, as many as there are regions.
  for (int n = 119; n <= 141; ++n) EXPECT_EQ(d["S"][n], 1) << n;
  EXPECT_EQ(pixel_at(s, 35, 26), kHelpNormal) << "region 1";
  EXPECT_EQ(pixel_at(s, 763, 529), kHelpNormal) << "region 22";
  EXPECT_EQ(pixel_at(s, 700, 560), kHelpNormal) << "region 23";
  EXPECT_EQ(pixel_at(s, 20, 10), kHelpBase);
  EXPECT_EQ(pixel_at(s, 100, 66), kHelpBase) << "between the rows";
  EXPECT_EQ(pixel_at(s, 399, 100), kHelpBase) << "between the columns";
  EXPECT_EQ(pixel_at(s, kLineX, kLineY), kHelpBase) << "no explanation yet";
}

TEST_F(HelpScreenGame, TheRegionUnderThePointerLightsWithItsExplanation) {
  // Most points sit on an edge, with a partner just past it. Region 1 ends at 396,65, so x 397 and
  // y 66 must hit nothing; region 23 runs from 653,552 to 789,579, so x 790 and y 580 are already
  // outside.
  struct Case {
    int x, y, region;  // 0: no region
  } cases[] = {{35, 26, 1},   {396, 65, 1},  {397, 40, 0},  {100, 66, 0},  {100, 71, 2},
               {100, 529, 11}, {402, 26, 12}, {763, 529, 22}, {764, 40, 0}, {653, 552, 23},
               {789, 579, 23}, {790, 560, 0}, {700, 580, 0}, {400, 300, 0}};
  std::string input = "500 key F3\n";
  // Each case takes 100 on the clock: away at t, onto the point at t + 20, and the shot at t + 40.
  int t = 1000, i = 0;
  for (const Case& c : cases) {
    // From a spot outside every region, so each case starts unhovered.
    input += std::to_string(t) + " move 20 10\n";
    input += std::to_string(t + 20) + " move " + std::to_string(c.x) + " " + std::to_string(c.y) + "\n";
    input += std::to_string(t + 40) + " shot @s" + std::to_string(i++) + ".png\n";
    t += 100;
  }
  play(kMain, input);
  // The shots are numbered in the order of the cases, so this loop has to walk them in the same
  // order from 0.
  i = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    const Surface s = shot("s" + std::to_string(i++) + ".png");
    if (c.region) {
      EXPECT_EQ(pixel_at(s, c.x, c.y), kHelpHovered);
      EXPECT_EQ(pixel_at(s, kLineX, kLineY), strip_colour(c.region));
    } else {
      // With no region under the pointer the line must be blank, not still holding the strip of an
      // earlier case.
      EXPECT_EQ(pixel_at(s, kLineX, kLineY), kHelpBase);
    }
  }
}

TEST_F(HelpScreenGame, MovingOnRestoresTheOldRegionAndTheLine) {
  // The pointer goes straight from region 1 to region 23, so the old region must be put back by
  // the same move that lights the new one.
  play(kMain,
       "500 key F3\n"
       "1000 move 50 40\n"
       "1020 move 700 560\n"
       "1040 shot @second.png\n"
       "1060 move 20 10\n"
       "1080 shot @none.png\n");
  const Surface second = shot("second.png"), none = shot("none.png");
  EXPECT_EQ(pixel_at(second, 50, 40), kHelpNormal) << "region 1 back in its normal look";
  EXPECT_EQ(pixel_at(second, 700, 560), kHelpHovered);
  EXPECT_EQ(pixel_at(second, kLineX, kLineY), strip_colour(23)) << "strip 23: rows 616-643";
  EXPECT_EQ(pixel_at(none, 700, 560), kHelpNormal);
  EXPECT_EQ(pixel_at(none, kLineX, kLineY), kHelpBase);
}

TEST_F(HelpScreenGame, ItClosesOnTheRightButtonOrTheCloseRegion) {
  // The right button closes the screen even over region 1, where the left button does not. Of the
  // left clicks tried, only the one in region 23 closes it.
  struct Case {
    std::string click;
    bool closes;
  } cases[] = {{"700 560", true}, {"50 40 right", true}, {"50 40", false}, {"20 10", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.click);
    // The later click at 400,300 falls in the gap between the two columns. It moves the story on
    // if the screen has closed, and does nothing if it is still open.
    play(kMain, "500 key F3\n1000 click " + c.click +
                    "\n2000 shot @after.png\n2020 dump @after.json\n"
                    "2100 click 400 300\n2300 dump @next.json\n");
    const auto after = dump("after.json"), next = dump("next.json");
    const Surface s = shot("after.png");
    // 10 is the screen type while the help screen is up, 0 the one in the story.
    EXPECT_EQ(after["script"]["screen_type"], c.closes ? 0 : 10);
    if (c.closes) {
      EXPECT_EQ(pixel_at(s, 400, 100), kHelpStory) << "the story picture is back";
      EXPECT_EQ(next["text"]["page"].dump().find("DEF") != std::string::npos, true)
          << "the story goes on with the next click";
    } else {
      EXPECT_EQ(pixel_at(s, 400, 100), kHelpBase);
      EXPECT_EQ(next["script"]["screen_type"], 10);
    }
  }
}

// The tool strip still saves while the help screen is up. What the slot holds is
// the story under it, and a slot that names the help screen all the same (as
// older slots may) loads into the story too: nothing of the help screen is in a
// slot to bring back.
TEST_F(HelpScreenGame, ASaveMadeOverItLoadsIntoTheStory) {
  const std::string main = "!S028=1\n" + std::string(kMain);
  // Loads slot 1 from the tool strip at time t, then clicks once.
  auto load_at = [](int t) {
    std::string in;
    // t is the lambda's own copy and grows by 100 with each item, so the times after the loop
    // count from the last one. load_at(500) gives items at 600, 700 and 800, the dump at 3300, the
    // click at 3400 and the last dump at 3800.
    for (const char* line : {"item SpeedButton4", "item ListView1 0", "item Button1"})
      in += std::to_string(t += 100) + " " + line + "\n";
    return in + std::to_string(t + 2500) + " dump @loaded.json\n" + std::to_string(t + 2600) +
           " click 400 300\n" + std::to_string(t + 3000) + " dump @next.json\n";
  };
  // Reads the dumps of the latest run, so it has to be called after each play and before the next
  // one.
  auto check_loaded = [&] {
    const auto loaded = dump("loaded.json"), next = dump("next.json");
    EXPECT_EQ(loaded["script"]["screen_type"], 0);
    // DEF must be missing right after the load, or finding it after the click would prove nothing.
    EXPECT_EQ(loaded["text"]["page"].dump().find("DEF"), std::string::npos);
    EXPECT_NE(next["text"]["page"].dump().find("DEF"), std::string::npos)
        << "one click goes on with the story";
  };
  // After the save the help screen is closed and the story moved on to DEF, so the load has to
  // bring back the earlier page to pass.
  play(main,
       "500 key F3\n1000 item SpeedButton3\n1100 item ListView1 0\n1200 item Button1\n"
       "1500 dump @saved.json\n1600 click 50 40 right\n2000 click 400 300\n" + load_at(2500));
  EXPECT_EQ(dump("saved.json")["script"]["screen_type"], 10) << "saved over the help screen";
  {
    SCOPED_TRACE("saved by this engine");
    check_loaded();
  }
  const auto path = dir / "game/save/save01.dat";
  auto file = read_file(path);
  // The next lines use the contents directly, so the test must stop here if the slot could not be
  // read.
  ASSERT_TRUE(file);
  // The entry with index 14 in a row of 4-byte values that starts at 17570, which is byte 17626.
  constexpr size_t kScreenType = 17570 + 14 * 4;
  EXPECT_EQ(read_u32le(*file, kScreenType), 0u) << "the slot holds the story's screen type";

  // Only this one value is changed, in place, so the slot keeps its size and all its other
  // contents.
  write_u32le(file->data() + kScreenType, 10);
  // If the write failed, the old slot would load correctly and the second half would pass without
  // testing anything, so the test stops instead.
  ASSERT_TRUE(write_file_atomic(path, std::string_view(reinterpret_cast<const char*>(file->data()), file->size())));
  // This run never opens the help screen, so a screen type of 10 after the load could only have
  // come from the slot.
  play(main, load_at(500));
  SCOPED_TRACE("a slot that names the help screen");
  check_loaded();
}

}  // namespace
}  // namespace vestra::test
