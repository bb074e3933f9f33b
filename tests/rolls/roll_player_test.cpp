// The roll player of `roll` played by the headless runner: its cross-fades and
// text fades at chosen moments, its waits against the clock, its music, the
// rectangle and alignment of the text, and the close request.
#include <gtest/gtest.h>

#include <string>

#include "rolls_game.h"

namespace vestra::test {
namespace {

// The roll starts at kStart. GRA PA fades in 16 frames of 30 ms (level 16 a
// frame) and ends at 500; the RESET there makes WAIT 5 end at 1000. GRA PB,2
// fades at level 8 a frame until 1960, which WAIT 15 absorbs: the text fades in
// from 2500 to 3460, WAIT 12 ends at 3700, the text fades out until 4660, WAIT 3
// has passed by then, and PC is cut in at once.
const std::string kShow =
    "*MUSIC 1\n*GRA PA\n*RESET\n*WAIT 5\n*GRA PB,2\n*WAIT 15\n"
    "*CENTER XY\n■■■\n*PUT 1\n*WAIT 12\n*ERA 1\n*WAIT 3\n*GRA PC,0\n*BOGUS 9\n*WAIT 5\n";

// The middle of the three squares, centred in the rectangle (200, 200)-(600, 600):
// the line's cell is rows 384-415.
constexpr int kTextX = 400, kTextY = 400;

TEST_F(RollsGame, RollPlayerFadesPicturesAndTextOnItsClock) {
  game["vs_data"]["R1"] = kShow;
  const auto r = play("*roll R1\n*calc V001=5\n",
                      "170 shot @a.png\n320 shot @b.png\n700 dump @wait.json\n700 shot @wait.png\n"
                      "1300 shot @c.png\n2470 shot @d.png\n2800 shot @e.png\n3600 shot @f.png\n"
                      "4000 shot @g.png\n4700 shot @h.png\n5300 dump @after.json\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;

  // GRA PA over the black start: level 16 a frame.
  EXPECT_EQ(pixel_at(shot("a.png"), 10, 10), blend(kPictureA, kBlack, 5 * 16));
  EXPECT_EQ(pixel_at(shot("b.png"), 790, 590), blend(kPictureA, kBlack, 10 * 16));
  EXPECT_EQ(pixel_at(shot("wait.png"), 400, 300), kPictureA);
  const auto w = dump("wait.json");
  EXPECT_EQ(w["script"]["screen_type"], 3);
  EXPECT_EQ(w["sound"]["music"]["requested"], 1);
  EXPECT_EQ(w["sound"]["music"]["playing"], 1);

  // GRA PB,2: half the speed, level 80 after ten frames.
  EXPECT_EQ(pixel_at(shot("c.png"), 10, 10), blend(kPictureB, kPictureA, 10 * 8));

  // The text fades in only when WAIT 15, counted from 1000, is over.
  const Surface d = shot("d.png");
  EXPECT_EQ(pixel_at(d, kTextX, kTextY), kPictureB);
  EXPECT_EQ(pixel_at(d, 10, 10), kPictureB);

  // PUT 1 ten frames in: the text at level 80 over the frame; the rest of the
  // rectangle is the scene there, which the frame also holds.
  const Surface e = shot("e.png");
  EXPECT_EQ(pixel_at(e, kTextX, kTextY), blend(kWhite, kPictureB, 10 * 8));
  EXPECT_EQ(pixel_at(e, 210, 210), kPictureB);
  EXPECT_EQ(pixel_at(e, 100, 100), kPictureB);

  // PUT ended: white text with its black shadow, inside the line's cell only.
  const Surface f = shot("f.png");
  EXPECT_EQ(pixel_at(f, kTextX, kTextY), kWhite);
  const auto text_rows = marks_where(f, 200, 600, 200, 600, white).rows;
  ASSERT_FALSE(text_rows.empty());
  EXPECT_GE(*text_rows.begin(), 384);
  EXPECT_LT(*text_rows.rbegin(), 416);
  const auto columns = marks_where(f, 200, 600, 200, 600, white).columns;
  ASSERT_FALSE(columns.empty());
  EXPECT_NEAR((*columns.begin() + *columns.rbegin()) / 2.0, 400.0, 4.0) << "centred";
  EXPECT_FALSE(marks_where(f, 200, 600, 380, 420, [](Rgb c) { return c == kBlack; }).rows.empty())
      << "the shadow";

  // ERA 1 ten frames in: the scene back at level 80 over the text.
  EXPECT_EQ(pixel_at(shot("g.png"), kTextX, kTextY), blend(kPictureB, kWhite, 10 * 8));

  // WAIT 3 had passed: PC at once; the unknown BOGUS did nothing.
  const Surface h = shot("h.png");
  EXPECT_EQ(pixel_at(h, kTextX, kTextY), kPictureC);
  EXPECT_EQ(pixel_at(h, 10, 590), kPictureC);

  const auto after = dump("after.json");
  EXPECT_EQ(after["script"]["screen_type"], 0);
  EXPECT_EQ(after["V"][1], 5) << "the script goes on after the roll";
}

// A rectangle of 400 x 200 at (100, 100): where each alignment puts the line.
TEST_F(RollsGame, RollPlayerPlacesTheTextBlockByItsAlignment) {
  game["vs_data"]["R2"] =
      "*GRA PB,0\n*WIN 100,100,500,300\n*CENTER\n■\n*PUT 0\n*RESET\n*WAIT 5\n"
      "*CENTER Y\n■\n\n■\n*PUT 0\n*WAIT 5\n"
      "*CENTER yR\n■\n■\n■\n■\n■\n■\n■\n■\n*PUT 0\n*WAIT 5\n"
      "*ERA 0\n*WAIT 5\n";
  const auto r = play("*roll R2\n",
                      "300 shot @left.png\n800 shot @middle.png\n1300 shot @right.png\n"
                      "1800 shot @erased.png\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;

  // Every white row lies in the cell of a written line; every written line wholly
  // in the rectangle shows.
  auto expect_lines = [](const Surface& s, std::set<int> cells, const char* what) {
    SCOPED_TRACE(what);
    const auto rows = marks_where(s, 0, 800, 0, 600, white).rows;
    for (int row : rows) {
      EXPECT_GE(row, 100);
      EXPECT_LT(row, 300);
      bool in_cell = false;
      for (int top : cells) in_cell = in_cell || (row >= top && row < top + 32);
      EXPECT_TRUE(in_cell) << "row " << row;
    }
    for (int top : cells) {
      if (top < 100 || top + 32 > 300) continue;  // cut by the rectangle
      bool shown = false;
      for (int row : rows) shown = shown || (row >= top && row < top + 32);
      EXPECT_TRUE(shown) << "cell at " << top;
    }
  };

  // CENTER alone: left-aligned at the rectangle's top.
  const Surface left = shot("left.png");
  expect_lines(left, {100}, "left");
  const auto left_columns = marks_where(left, 0, 800, 0, 600, white).columns;
  ASSERT_FALSE(left_columns.empty());
  EXPECT_GE(*left_columns.begin(), 100);
  EXPECT_LT(*left_columns.rbegin(), 140);

  // Three lines, the middle one empty, centred: (200 - 96) / 2 = 52 from the top.
  expect_lines(shot("middle.png"), {152, 216}, "centred with an empty line");

  // Eight lines are more than fit: (200 - 256) / 2 = -28, cut by the rectangle.
  const Surface right = shot("right.png");
  std::set<int> eight;
  for (int i = 0; i < 8; ++i) eight.insert(100 - 28 + 32 * i);
  expect_lines(right, eight, "right with a negative offset");
  const auto right_columns = marks_where(right, 0, 800, 0, 600, white).columns;
  ASSERT_FALSE(right_columns.empty());
  EXPECT_LT(*right_columns.rbegin(), 500);
  EXPECT_GT(*right_columns.begin(), 460);

  // ERA 0: the whole screen is the scene again.
  const Surface erased = shot("erased.png");
  EXPECT_TRUE(marks_where(erased, 0, 800, 0, 600, [](Rgb c) { return c != kPictureB; }).rows.empty());
}

TEST_F(RollsGame, RollPlayerEndsOnAConfirmedCloseAndAnUnknownBlockDoesNothing) {
  game["vs_data"]["LONG"] = "*GRA PA,0\n*WAIT 0\n*WAIT 6000\n*GRA PB,0\n";
  const auto r = play("*roll NOSUCH\n*calc V001=1\n*roll LONG\n",
                      "300 dump @playing.json\n500 answer no\n500 close\n800 dump @declined.json\n"
                      "1000 answer yes\n1000 close\n",
                      {"--max-ms", "1100"});
  // The time limit would end the run with 3 had the wait gone on.
  EXPECT_EQ(r.exit_code, 0) << r.err;
  const auto playing = dump("playing.json");
  EXPECT_EQ(playing["V"][1], 1) << "the missing block let the script go on";
  EXPECT_EQ(playing["script"]["screen_type"], 3);
  EXPECT_EQ(dump("declined.json")["script"]["screen_type"], 3) << "a declined close goes on";
}

// A game loaded while a roll plays (the list opens from the tool strip) ends the
// roll: it draws nothing more over the loaded game, whose script goes on from
// the slot and not after the roll.
TEST_F(RollsGame, ALoadStopsTheRollPlayerAndTheEndingRoll) {
  constexpr Rgb kSaved{255, 0, 0};
  struct Case {
    std::string command;
  } cases[] = {{"*roll R1"}, {"*special 5"}};
  game["vs_data"]["R1"] = "*GRA PA,0\n*RESET\n*WAIT 30\n*GRA PC,0\n*WAIT 30\n";
  game["vs_data"]["endroll"] = "30\n*\nA\nB\nC\nD\n*\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    std::filesystem::remove_all(dir / "game/save");
    const auto r = play("!S000=0\n*gra SG00,4\nいち\n\\\n" + c.command + "\n!V001=1\nに\n\\\n",
                        "300 key s\n400 item ListView1 0\n500 item Button1\n1000 click 400 300\n"
                        "2000 dump @during.json\n2100 item SpeedButton4\n2200 item ListView1 0\n"
                        "2300 item Button1\n5500 dump @after.json\n5500 shot @after.png\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(dump("during.json")["V"][1], 0) << "the roll was over before the load";
    const auto after = dump("after.json");
    EXPECT_EQ(after["V"][1], 0) << "the script went on after the roll";
    EXPECT_EQ(after["script"]["screen_type"], 0);
    EXPECT_EQ(after["layers"]["background"], "SG00");
    const Surface s = shot("after.png");
    EXPECT_EQ(pixel_at(s, 100, 100), kSaved);
    EXPECT_EQ(pixel_at(s, 700, 300), kSaved) << "the roll drew over the loaded game";
  }
}

// The tool strip saves while a roll plays, and the roll is a screen no slot can
// bring back: the slot holds the story it plays in, so a later load goes on
// after the roll instead of waiting for good in a roll that is not there.
TEST_F(RollsGame, AGameSavedDuringARollLoadsAfterIt) {
  game["vs_data"]["R1"] = "*GRA PA,0\n*RESET\n*WAIT 30\n*GRA PC,0\n*WAIT 30\n";
  const std::string main = "!S000=0\n!S028=1\n*gra SG00,4\nいち\n\\\n*roll R1\n!V001=1\nに\n\\\n";
  const auto saved = play(main,
                          "1000 click 400 300\n1300 dump @during.json\n1400 item SpeedButton3\n"
                          "1500 item ListView1 0\n1600 item Button1\n");
  ASSERT_EQ(saved.exit_code, 0) << saved.err;
  ASSERT_EQ(dump("during.json")["script"]["screen_type"], 3) << "saved during the roll";
  const auto loaded = play(main, "300 item SpeedButton4\n400 item ListView1 0\n500 item Button1\n"
                                 "2000 dump @loaded.json\n");
  ASSERT_EQ(loaded.exit_code, 0) << loaded.err;
  const auto d = dump("loaded.json");
  EXPECT_EQ(d["script"]["screen_type"], 0);
  EXPECT_EQ(d["V"][1], 1) << "the story went on after the roll";
  EXPECT_NE(d["text"]["page"].dump().find("に"), std::string::npos);
}

}  // namespace
}  // namespace vestra::test
