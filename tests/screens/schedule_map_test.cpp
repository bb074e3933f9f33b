// The schedule map played by the headless runner: the block it reads, the strip
// and bars it draws, hover, the choices going to V110-V112, stepping back, the
// way back to the story, saving on the map; and the day indicator.
#include <gtest/gtest.h>

#include <string>

#include "common/files.h"
#include "screens_game.h"

namespace vestra::test {
namespace {

constexpr Rgb kMap{40, 80, 120};
// Pictures under a full mask: (colour x 255) >> 8.
constexpr Rgb kMeter{199, 0, 0}, kStrip1{199, 0, 0}, kStrip2{0, 199, 0}, kStrip3{0, 0, 199};
// The bar (0, 0, 250) under its mask 255 scaled to 128/256, i.e. 127, over the map:
// (map x 128 + bar x 127) >> 8; hovered, the mask stays 255: (bar x 255) >> 8.
constexpr Rgb kBarResting{20, 40, 184}, kBarHovered{0, 0, 249};
// Rows of the three bars, and a column of the bar clear of its centred text.
constexpr int kBarColumn = 210, kRow1 = 447, kRow2 = 497, kRow3 = 547;
constexpr int kStripX = 100, kStripY = 380;

// Strips of 70 rows: step 1 red, step 2 green, step 3 blue, each under a full mask.
Surface strips() {
  Surface s(1360, 210);
  s.copy_from(picture_and_mask(680, 70, {200, 0, 0}, 255), 0, 0);
  s.copy_from(picture_and_mask(680, 70, {0, 200, 0}, 255), 0, 70);
  s.copy_from(picture_and_mask(680, 70, {0, 0, 200}, 255), 0, 140);
  return s;
}

class ScheduleMapGame : public ScreensGame {
 protected:
  ScheduleMapGame() {
    game["vs_data"]["mapctrl"] =
        ":OTHER\nBG,OTHERBG\n"
        ":WEEK\n"
        "BG,MAPBG\nSEL:mapsel\n\n"
        "1,A\n2,B\n3,C\n4,D\n5,E\n6,F\n7,G\n8,H\n9,I\n"
        ":LAST\nBG,OTHERBG\n";
    game["vs_gra"]["MAPBG.png"] = png(solid_picture(800, 600, kMap));
    game["vs_gra"]["OTHERBG.png"] = png(solid_picture(800, 600, {255, 255, 255}));
    game["vs_gra"]["MAPSEL.png"] = png(strips());
    game["vs_gra"]["hs_sel.png"] = png(picture_and_mask(426, 34, {0, 0, 250}, 255));
    game["vs_gra"]["hs_meter_base.png"] = png(picture_and_mask(100, 20, {200, 0, 0}, 255));
  }
  // The script goes on after the map and records what it read (expressions go
  // from left to right: V500 = 100 V110 + 10 V111 + V112).
  static constexpr const char* kMain =
      "*gra S444,4\n*map WEEK\n!V500=V110*10+V111*10+V112\nEND▼\n";
};

// The map opens in about 1.7 s (crossfade, strip, bars) and each choice takes
// about 1.7 s more: events 2 s apart find it at rest.
TEST_F(ScheduleMapGame, ThreeChoicesGoToTheirVariablesAndTheStoryGoesOn) {
  play(kMain,
       "2000 dump @open.json\n"
       "2100 click 300 495\n"   // step 1: option 2
       "4100 click 300 445\n"   // step 2: option 1
       "6100 click 600 555\n"   // step 3: option 3
       "8000 dump @done.json\n");
  const auto open = dump("open.json"), done = dump("done.json");
  EXPECT_EQ(open["script"]["screen_type"], 4);
  EXPECT_EQ(open["V"][500], 0) << "the story waits behind the map";
  EXPECT_EQ(done["script"]["screen_type"], 0);
  EXPECT_EQ(done["V"][110], 2);
  EXPECT_EQ(done["V"][111], 1);
  EXPECT_EQ(done["V"][112], 3);
  EXPECT_EQ(done["V"][500], 213) << "the script after the map read the three choices";
  EXPECT_NE(done["text"]["page"].dump().find("END"), std::string::npos);
}

TEST_F(ScheduleMapGame, StripBarsAndHoverAreDrawnOverTheMapPicture) {
  game["vs_gra"]["day03.png"] = png(picture_and_mask(40, 20, {0, 200, 0}, 255));
  play("!V100=3\n" + std::string(kMain),
       "2000 shot @rest.png\n"
       "2020 move 300 497\n"
       "2040 shot @hover.png\n"
       "2060 move 300 590\n"
       "2080 shot @left.png\n"
       "2100 click 300 497\n"
       // 20 ms frames from the click: frames 4-7 light the chosen bar, 8-11 hide it.
       "2210 shot @blink_on.png\n"
       "2290 shot @blink_off.png\n"
       "4000 shot @step2.png\n"
       "4100 click 300 447\n"
       "6000 shot @step3.png\n");
  const Surface rest = shot("rest.png"), hover = shot("hover.png"), left = shot("left.png");
  EXPECT_EQ(pixel_at(rest, 400, 200), kMap);
  EXPECT_EQ(pixel_at(rest, 50, 10), kMeter) << "the meter base lies over the map";
  EXPECT_EQ(pixel_at(rest, 640, 30), Rgb(0, 199, 0)) << "the day picture of V100 at (630, 20)";
  EXPECT_EQ(pixel_at(rest, 675, 30), kMap) << "only the picture half of the day picture";
  EXPECT_EQ(pixel_at(rest, kStripX, kStripY), kStrip1);
  EXPECT_EQ(pixel_at(rest, 50, kStripY), kMap) << "the strip starts at x = 60";
  for (int row : {kRow1, kRow2, kRow3}) EXPECT_EQ(pixel_at(rest, kBarColumn, row), kBarResting) << row;
  EXPECT_EQ(pixel_at(rest, 185, kRow1), kMap) << "the bars start at x = 190";

  EXPECT_EQ(pixel_at(hover, kBarColumn, kRow2), kBarHovered);
  EXPECT_EQ(pixel_at(hover, kBarColumn, kRow1), kBarResting);
  EXPECT_EQ(pixel_at(hover, kBarColumn, kRow3), kBarResting);
  EXPECT_EQ(pixel_at(left, kBarColumn, kRow2), kBarResting) << "leaving the bar dims it again";

  EXPECT_EQ(pixel_at(shot("blink_on.png"), kBarColumn, kRow2), kBarHovered);
  EXPECT_EQ(pixel_at(shot("blink_off.png"), kBarColumn, kRow2), kMap);

  const Surface step2 = shot("step2.png"), step3 = shot("step3.png");
  EXPECT_EQ(pixel_at(step2, kStripX, kStripY), kStrip2);
  EXPECT_EQ(pixel_at(step2, kBarColumn, kRow1), kBarResting);
  EXPECT_EQ(pixel_at(step2, kBarColumn, kRow2), kBarHovered)
      << "the idle steps light the bar under the pointer that has not moved";
  EXPECT_EQ(pixel_at(step3, kStripX, kStripY), kStrip3);
}

TEST_F(ScheduleMapGame, OptionsAreTheBandsBetweenTheBarsEdges) {
  struct Case {
    int x, y, option;
  } cases[] = {{190, 430, 1}, {615, 463, 1}, {189, 440, 0}, {616, 440, 0}, {300, 429, 0},
               {300, 464, 0}, {300, 480, 2}, {300, 513, 2}, {300, 514, 0}, {300, 530, 3},
               {300, 563, 3}, {300, 564, 0}};
  std::string input;
  int t = 2000, i = 0;
  for (const Case& c : cases) {
    // From a spot on no option, so that each case starts unhovered.
    input += std::to_string(t) + " move 100 100\n";
    input += std::to_string(t + 20) + " move " + std::to_string(c.x) + " " + std::to_string(c.y) + "\n";
    input += std::to_string(t + 40) + " shot @s" + std::to_string(i++) + ".png\n";
    t += 100;
  }
  play(kMain, input + std::to_string(t) + " dump @d.json\n");
  i = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    const Surface s = shot("s" + std::to_string(i++) + ".png");
    const int rows[] = {kRow1, kRow2, kRow3};
    for (int bar = 1; bar <= 3; ++bar)
      EXPECT_EQ(pixel_at(s, kBarColumn, rows[bar - 1]), bar == c.option ? kBarHovered : kBarResting) << bar;
  }
  EXPECT_EQ(dump("d.json")["V"][110], 0) << "hovering chooses nothing";
}

TEST_F(ScheduleMapGame, RightClickStepsBackAndKeepsTheLaterChoice) {
  play(kMain,
       "2000 click 300 445 right\n"  // step 1: nothing to go back to
       "2100 shot @first.png\n"
       "2200 dump @first.json\n"
       "2300 click 300 445\n"        // V110 = 1
       "4300 click 300 495\n"        // V111 = 2
       "6300 click 300 445 right\n"  // back to step 2
       "8000 shot @back.png\n"
       "8100 dump @back.json\n"
       "8200 click 300 545\n"        // V111 = 3
       "10200 click 300 445\n"       // V112 = 1
       "12000 dump @done.json\n");
  const auto first = dump("first.json"), back = dump("back.json"), done = dump("done.json");
  EXPECT_EQ(pixel_at(shot("first.png"), kStripX, kStripY), kStrip1);
  EXPECT_EQ(first["script"]["screen_type"], 4);
  EXPECT_EQ(first["V"][110], 0) << "a right click chooses nothing";
  EXPECT_EQ(pixel_at(shot("back.png"), kStripX, kStripY), kStrip2);
  EXPECT_EQ(back["V"][111], 2) << "stepping back keeps the choice made";
  EXPECT_EQ(back["script"]["screen_type"], 4);
  EXPECT_EQ(done["V"][500], 131);
}

TEST_F(ScheduleMapGame, ALabelNotInTheBlockLeavesTheStoryRunning) {
  game["vs_data"]["mapctrl"] = ":WEEK\nBG,MAPBG\n:lower\nBG,MAPBG\n";
  struct Case {
    const char* label;
    bool opens;
  } cases[] = {{"WEEK", true}, {"week", false}, {"NONE", false}, {"LOWER", true}, {"lower", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    play("*map " + std::string(c.label) + "\n!V500=7\nEND▼\n", "2000 dump @d.json\n");
    const auto d = dump("d.json");
    EXPECT_EQ(d["script"]["screen_type"], c.opens ? 4 : 0);
    EXPECT_EQ(d["V"][500], c.opens ? 0 : 7);
  }
}

TEST_F(ScheduleMapGame, WithoutAMapBlockTheCommandDoesNothing) {
  game["vs_data"].erase("mapctrl");
  play("*map WEEK\n!V500=7\nEND▼\n", "2000 dump @d.json\n");
  const auto d = dump("d.json");
  EXPECT_EQ(d["script"]["screen_type"], 0);
  EXPECT_EQ(d["V"][500], 7);
}

TEST_F(ScheduleMapGame, TheDayPictureFollowsV100) {
  struct Case {
    int v100;
    const char* picture;
  } cases[] = {{-2, "dayep"}, {-1, "dayed"}, {0, "dayop"}, {3, "day03"}, {12, "day12"}};
  for (const Case& c : cases) game["vs_gra"][std::string(c.picture) + ".png"] =
      png(picture_and_mask(40, 20, {0, 0, 0}, 255));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.picture);
    // Only the picture of this case is bright.
    game["vs_gra"][std::string(c.picture) + ".png"] = png(picture_and_mask(40, 20, {0, 200, 0}, 255));
    play("!V100=" + std::to_string(c.v100) + "\n" + kMain, "2000 shot @s.png\n");
    EXPECT_EQ(pixel_at(shot("s.png"), 640, 30), Rgb(0, 199, 0));
    game["vs_gra"][std::string(c.picture) + ".png"] = png(picture_and_mask(40, 20, {0, 0, 0}, 255));
  }
}

TEST_F(ScheduleMapGame, ASaveOnTheMapLoadsBackIntoTheMap) {
  // S000 0 and S028 1 let the player save.
  play("!S000=0\n!S028=1\n" + std::string(kMain),
       "2000 click 300 495\n"  // V110 = 2
       "4000 item SpeedButton3\n"
       "4100 item ListView1 0\n"
       "4200 item Button1\n"
       "4500 click 300 445\n"  // V111 = 1
       "6500 click 300 445\n"  // V112 = 1
       "8500 dump @done.json\n"
       "8600 item SpeedButton4\n"
       "8700 item ListView1 0\n"
       "8800 item Button1\n"
       "12000 dump @loaded.json\n"
       "12100 shot @loaded.png\n");
  const auto done = dump("done.json"), loaded = dump("loaded.json");
  ASSERT_EQ(done["V"][500], 211);
  EXPECT_EQ(loaded["script"]["screen_type"], 4) << "the load shows the map again";
  EXPECT_EQ(loaded["V"][110], 2);
  EXPECT_EQ(loaded["V"][111], 0) << "the choices after the save are gone";
  EXPECT_EQ(loaded["V"][500], 0);
  EXPECT_EQ(pixel_at(shot("loaded.png"), kStripX, kStripY), kStrip1) << "it starts again at step 1";
  const auto file = read_file(dir / "game/save/save01.dat");
  ASSERT_TRUE(file);
  EXPECT_NE(std::string(file->begin() + 21, file->begin() + 94).find("(Map)"), std::string::npos);
}

// The day indicator over the story picture.
class DayIndicator : public ScreensGame {
 protected:
  DayIndicator() {
    game["vs_gra"]["day03.png"] = png(picture_and_mask(40, 20, {0, 200, 0}, 255));
    game["vs_gra"]["day00.png"] = png(picture_and_mask(40, 20, {200, 200, 0}, 255));
    game["vs_gra"]["level01.png"] = png(picture_and_mask(10, 10, {200, 0, 0}, 255));
    game["vs_gra"]["level02.png"] = png(picture_and_mask(10, 10, {0, 0, 200}, 255));
    game["vs_gra"]["level06.png"] = png(picture_and_mask(10, 10, {200, 0, 200}, 255));
  }
};

// The first level icon is numbered by the day (S110 - 1) and only shown while
// S111 is above 0; the second by S112 + 4.
TEST_F(DayIndicator, DayAndLevelsAreDrawnOnlyWhenShownAndNotHidden) {
  constexpr Rgb kStory{64, 64, 64}, kDay{0, 199, 0}, kLevel1{199, 0, 0}, kLevel2{0, 0, 199},
      kSecond{199, 0, 199};
  struct Case {
    std::string setup;
    Rgb day, first, second;
  } cases[] = {
      {"!S004=1\n!S110=3\n!S111=2\n!S112=2\n", kDay, kLevel2, kSecond},
      {"!S004=1\n!S110=3\n!S111=1\n", kDay, kLevel2, kStory},
      {"!S004=1\n!S110=2\n!S111=3\n", Rgb{199, 199, 0}, kLevel1, kStory},
      {"!S004=1\n!S110=3\n", kDay, kStory, kStory},
      {"!S004=0\n!S110=3\n!S111=2\n!S112=2\n", kStory, kStory, kStory},
      {"!S004=1\n!F020=1\n!S110=3\n!S111=2\n!S112=2\n", kStory, kStory, kStory},
      // A day without a picture keeps the one drawn before: day00 from the start.
      {"!S004=1\n!S110=7\n", Rgb{199, 199, 0}, kStory, kStory},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setup);
    // Composed with the window already open: opening it repaints the frame from the scene.
    play(c.setup + "*win_open\n*gra S444,4\nABC▼\n", "1000 shot @s.png\n");
    const Surface s = shot("s.png");
    EXPECT_EQ(pixel_at(s, 20, 20), c.day);
    EXPECT_EQ(pixel_at(s, 60, 20), kStory) << "the mask half is not drawn";
    EXPECT_EQ(pixel_at(s, 645, 25), c.first);
    EXPECT_EQ(pixel_at(s, 675, 55), c.second);
  }
}

}  // namespace
}  // namespace vestra::test
