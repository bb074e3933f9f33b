// The ending roll of `special` 5 played by the headless runner: the credit
// strip at x = 544 rising two pixels a period, its lit pixels faded by their
// row, the background on the left in the opening phase, and the close request.
#include <gtest/gtest.h>

#include <string>

#include "rolls_game.h"
#include "screens/ending_roll.h"

namespace vestra::test {
namespace {

constexpr int kStripX = 544;
constexpr int kRollStart = kStart + 20;  // the step after `special 2`
constexpr int kPeriod = 10;

// Frame f (position 2 f) is on the screen from its start until the wait after
// it ends, when the messages are pumped.
int shown_at(int frame) { return kRollStart + kPeriod * (frame + 1); }

const std::string kCredits = "■■■■■■■■■■\n";

// Each strip pixel is black or the grey its row's ramp gives a lit pixel; lit
// rows lie in the cells of the six credit lines (line i at 600 + 32 i of the
// roll's picture). Returns the lit rows.
std::set<int> check_strip(const Surface& s, int frame) {
  std::set<int> lit;
  const int y = 2 * frame;
  for (int r = 0; r < 600; ++r)
    for (int x = kStripX; x < 800; ++x) {
      const Rgb c = pixel_at(s, x, r);
      if (c == kBlack) continue;
      const int level = ending_roll::strip_level(r);
      EXPECT_EQ(c, (Rgb{level, level, level})) << x << "," << r;
      lit.insert(r);
    }
  for (int r : lit) {
    const int line = (r + y - 600) / 32;
    EXPECT_TRUE(r + y >= 600 && line < 6) << "row " << r << " at position " << y;
  }
  return lit;
}

TEST_F(RollsGame, EndingRollRaisesAFadedStripBesideTheBackground) {
  // A period of 10 ms, two picture lines (the second at row 30, position 960,
  // beyond the roll's end at 6 x 32 + 600 = 792) and six credit lines.
  std::string block = "10\nSKY,0\nSEA,30\n*\n";
  for (int i = 0; i < 6; ++i) block += kCredits;
  game["vs_data"]["endroll"] = block + "*\nnot a credit\n";
  // The story blacks out the screen; the background surface keeps PB.
  const auto r = play("*gra ABG,4\n*special 2,300,300,0\n*special 5\n*calc V001=1\n",
                      std::to_string(shown_at(20)) + " shot @f20.png\n" +
                          std::to_string(shown_at(100)) + " shot @f100.png\n" +
                          std::to_string(shown_at(270)) + " shot @f270.png\n" +
                          std::to_string(shown_at(270)) + " dump @during.json\n"
                          "3000 answer yes\n3000 close\n",
                      {"--max-ms", "3100"});
  // The roll would run until 4000: the close ended it first.
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(dump("during.json")["V"][1], 0);

  // Position 40: line 0 is entering at the foot, dim.
  const Surface f20 = shot("f20.png");
  const auto entering = check_strip(f20, 20);
  ASSERT_FALSE(entering.empty());
  EXPECT_GE(*entering.begin(), 560);
  EXPECT_EQ(pixel_at(f20, 543, 300), kPictureB) << "the background's left part";
  EXPECT_EQ(pixel_at(f20, 0, 0), kPictureB);
  EXPECT_EQ(pixel_at(f20, kStripX, 300), kBlack);

  // Position 200: lines 0-5 at rows 400-591, the lower ones in the foot's ramp.
  const Surface f100 = shot("f100.png");
  const auto low = check_strip(f100, 100);
  ASSERT_FALSE(low.empty());
  EXPECT_TRUE(low.count(420) || low.count(421)) << "line 0 at full white";
  EXPECT_TRUE(low.count(550) || low.count(551)) << "line 4 in the ramp";
  EXPECT_EQ(pixel_at(f100, 300, 300), kPictureB);

  // Position 540: lines 0-5 at rows 60-251, the upper ones in the head's ramp.
  const auto high = check_strip(shot("f270.png"), 270);
  EXPECT_TRUE(high.count(80) || high.count(81)) << "line 0 in the ramp";
  EXPECT_TRUE(high.count(200) || high.count(201));
}

}  // namespace
}  // namespace vestra::test
