// The scrolling staff roll of `sroll` played by the headless runner: one pixel
// per 30 ms through the window at (270, 20), the final position, the music it
// stops, the click that only a cleared game may use, and the close request.
#include <gtest/gtest.h>

#include <string>

#include "rolls_game.h"

namespace vestra::test {
namespace {

constexpr int kViewLeft = 270, kViewRight = 690, kViewTop = 20, kViewBottom = 580;

// Four empty lines, then `lines` lines of squares, then the end of the block.
std::string roll_block(int lines) {
  std::string s = "\n\n\n\n";
  for (int i = 0; i < lines; ++i) s += "■■■\n";
  return s + "}\nnot shown\n";
}

// The first lit row of the viewport.
int first_lit(const Surface& s) {
  const auto rows = marks_where(s, kViewLeft, kViewRight, kViewTop, kViewBottom,
                                [](Rgb c) { return c != kBlack; }).rows;
  return rows.empty() ? -1 : *rows.begin();
}

// In the final position the last line's band (24 rows) ends 240 rows below the
// window's top: rows 236-259 of the screen, with black below.
void expect_final_position(const Surface& s) {
  const Marks lit = marks_where(s, 0, 800, 0, 600, [](Rgb c) { return c != kBlack; });
  const auto& rows = lit.rows;
  ASSERT_FALSE(rows.empty());
  EXPECT_LT(*rows.rbegin(), kViewTop + 240);
  EXPECT_TRUE(rows.count(kViewTop + 240 - 12) || rows.count(kViewTop + 240 - 11))
      << "the last line's middle rows";
  const auto& columns = lit.columns;
  EXPECT_GE(*columns.begin(), kViewLeft);
  EXPECT_LT(*columns.rbegin(), kViewRight);
}

// 14 lines: the roll ends at position 14 x 24 - 240 = 96, 96 frames after its
// start at kStart. The first sroll cannot be cut short; `gameclr` then sets E999
// and a click ends the second at once.
TEST_F(RollsGame, ScrollRollMovesAPixelAFrameAndAClickEndsItOnlyAfterAClear) {
  game["vs_data"]["sroll"] = roll_block(10);
  const auto r = play("*music 1\n*sroll\n*calc V001=1\n*gameclr\n*sroll\n*calc V002=1\n",
                      "320 shot @y10.png\n920 shot @y30.png\n1000 click 400 300\n"
                      "1010 dump @running.json\n1220 shot @y40.png\n3000 dump @second.json\n"
                      "3500 click 400 300\n3700 dump @ended.json\n3700 shot @ended.png\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const int at10 = first_lit(shot("y10.png")), at30 = first_lit(shot("y30.png")),
            at40 = first_lit(shot("y40.png"));
  // The first squares are line 4, rows 96-119 of the roll: at position 10 they
  // stand 86 rows below the window's top.
  EXPECT_GE(at10, kViewTop + 86);
  EXPECT_LT(at10, kViewTop + 86 + 24);
  EXPECT_EQ(at10 - at30, 20);
  EXPECT_EQ(at30 - at40, 10) << "the click before the clear did not end the roll";
  const Surface y10 = shot("y10.png");
  EXPECT_EQ(pixel_at(y10, 100, 300), kBlack);
  EXPECT_EQ(pixel_at(y10, 700, 300), kBlack);
  EXPECT_EQ(pixel_at(y10, 300, at10 + 5), kWhite) << "white text";

  const auto running = dump("running.json");
  EXPECT_EQ(running["script"]["screen_type"], 5);
  EXPECT_EQ(running["ui"]["menu_lock"], true);
  EXPECT_EQ(running["sound"]["music"]["playing"], 1);

  const auto second = dump("second.json");
  EXPECT_EQ(second["V"][1], 1);
  EXPECT_EQ(second["script"]["screen_type"], 5);
  EXPECT_EQ(second["sound"]["music"]["playing"], 0) << "the first roll stopped the music";
  EXPECT_EQ(second["S"][100], 1);

  const auto ended = dump("ended.json");
  EXPECT_EQ(ended["V"][2], 1) << "the click ended the second roll";
  EXPECT_EQ(ended["script"]["screen_type"], 0);
  EXPECT_EQ(ended["ui"]["menu_lock"], false);
  expect_final_position(shot("ended.png"));
}

TEST_F(RollsGame, ScrollRollOfTenLinesOrFewerShowsOnlyItsFinalPosition) {
  game["vs_data"]["sroll"] = roll_block(3);  // 7 lines: position -72
  const auto r = play("*sroll\n*calc V001=1\n", "200 dump @d.json\n200 shot @s.png\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(dump("d.json")["V"][1], 1);
  const Surface s = shot("s.png");
  expect_final_position(s);
  // Lines 4-6 at rows 96-167 of the roll, shown from row 72 of the window down.
  const int top = first_lit(s);
  EXPECT_GE(top, kViewTop + 168);
  EXPECT_LT(top, kViewTop + 168 + 24);
}

TEST_F(RollsGame, ScrollRollEndsOnACloseRequestThatThePlayerDeclines) {
  game["vs_data"]["sroll"] = roll_block(100);  // about a minute of scrolling
  const auto r = play("*sroll\n*calc V001=1\n",
                      "500 answer no\n500 close\n700 dump @d.json\n700 shot @s.png\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const auto d = dump("d.json");
  EXPECT_EQ(d["V"][1], 1);
  EXPECT_EQ(d["script"]["screen_type"], 0);
  expect_final_position(shot("s.png"));
}

}  // namespace
}  // namespace vestra::test
