// The roll languages read from hand-made blocks, broken ones among them: the
// roll player's commands, the "sroll" lines and the "endroll" block, and the
// ending roll's fade ramp and background phases.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/sjis.h"
#include "screens/ending_roll.h"
#include "screens/roll_player.h"
#include "screens/scroll_roll.h"

namespace vestra {
namespace {

using namespace std::string_literals;

// The span owns nothing, so the string must outlive its use; a temporary lasts only until the end
// of the full expression. The size is passed along, so embedded NULs stay in the data.
std::span<const uint8_t> bytes(const std::string& s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

using roll::Op;

// The defaults are expectations too: a case that leaves out text or n demands an empty string or
// 0.
struct LineCase {
  std::string line;
  Op op;
  std::string text = "";
  int32_t n = 0;
};

TEST(RollScript, CommandLinesReadTheirArguments) {
  // Either prefix works, but only as the first byte, and the keyword must match as a whole in
  // either case: WAI and WAITING are both ignored. For GRA the number is 1 when no comma follows
  // the name, but 0 when a comma is followed by nothing. Lines without a prefix are text and keep
  // their leading blanks.
  const std::vector<LineCase> cases = {
      {"*MUSIC 3", Op::Music, "", 3},
      {"@music -20", Op::Music, "", -20},
      {"*GRA BG01", Op::Gra, "BG01", 1},
      {"*GRA BG01,2", Op::Gra, "BG01", 2},
      {"*gra BG01,0", Op::Gra, "BG01", 0},
      {"*GRA BG01\t,2", Op::Gra, "BG01", 1},  // the name ends at the tab; no "," follows it
      {"*GRA BG01,", Op::Gra, "BG01", 0},
      {"*GRA", Op::Gra, "", 1},
      {"*PUT 1", Op::Put, "", 1},
      {"*PUT", Op::Put, "", 0},
      {"*ERA 1\r", Op::Era, "", 1},
      {"*WAIT\t25", Op::Wait, "", 25},
      {"*WAIT x", Op::Wait, "", 0},
      {"*RESET", Op::Reset},
      {"*hook", Op::Reset},
      {"*WAITING 5", Op::Ignored},
      {"*WAI 5", Op::Ignored},
      {"*", Op::Ignored},
      {"*PUTPUTPUTPUT 1", Op::Ignored},  // cut to ten letters, still no keyword
      {"**PUT 1", Op::Ignored},
      {"PUT 1", Op::Text, "PUT 1"},
      {" *PUT 1", Op::Text, " *PUT 1"},
      {"", Op::Text, ""},
      {sjis::lit("スタッフ"), Op::Text, sjis::lit("スタッフ")},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.line);
    const roll::Step s = roll::parse_line(c.line);
    EXPECT_EQ(s.op, c.op);
    EXPECT_EQ(s.text, c.text);
    EXPECT_EQ(s.n, c.n);
  }
}

// The keyword is put in upper case and cut to ten letters, while the argument keeps its case. A
// line without a prefix gives no command at all, unlike a bare keyword, whose argument is merely
// empty.
TEST(RollScript, KeywordEndsAtASeparatorAndTheArgumentStartsAfterIt) {
  const auto c = roll::split_command("@center\txy");
  ASSERT_TRUE(c);
  EXPECT_EQ(c->keyword, "CENTER");
  EXPECT_EQ(c->argument, "xy");
  const auto bare = roll::split_command("*RESET");
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare->argument, "");
  EXPECT_FALSE(roll::split_command("RESET"));
  EXPECT_EQ(roll::split_command("*ABCDEFGHIJKLMN")->keyword, "ABCDEFGHIJ");
}

TEST(RollScript, WinReadsFourNumbersAndMissingOnesAreZero) {
  const roll::Step s = roll::parse_line("*WIN 100,50,700,-3");
  EXPECT_EQ(s.op, Op::Win);
  EXPECT_EQ((std::vector<int32_t>{s.x1, s.y1, s.x2, s.y2}), (std::vector<int32_t>{100, 50, 700, -3}));
  // The missing corner stays 0,0 even though it lies above and left of the first one; parsing does
  // not reorder the corners.
  const roll::Step broken = roll::parse_line("*WIN 10,20");
  EXPECT_EQ((std::vector<int32_t>{broken.x1, broken.y1, broken.x2, broken.y2}),
            (std::vector<int32_t>{10, 20, 0, 0}));
}

TEST(RollScript, CenterStartsLeftAndUncentredAndEachLetterSetsOneThing) {
  struct Case {
    std::string line;
    // 0 is left, 1 centred and 2 right. The argument is read from left to right, so "xR" sets 1
    // and then 2, while "Rx" ends at 1. Y touches only the vertical flag, and other letters change
    // nothing.
    int horizontal;
    bool vertical;
  } cases[] = {
      {"*CENTER", 0, false},
      {"*CENTER X", 1, false},
      {"*CENTER y", 0, true},
      {"*CENTER XY", 1, true},
      {"*CENTER xR", 2, false},  // the later letter wins
      {"*CENTER Rx", 1, false},
      {"*CENTER abc", 0, false},
      // The trail byte of "ス" is "X": one character, not a letter X.
      {"*CENTER " + sjis::lit("ス"), 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const roll::Step s = roll::parse_line(c.line);
    EXPECT_EQ(s.op, Op::Center);
    EXPECT_EQ(s.horizontal, c.horizontal);
    EXPECT_EQ(s.vertical, c.vertical);
  }
}

TEST(RollScript, EveryNulEndedLineIsAStepEmptyOnesIncluded) {
  // The s suffix keeps the text beyond the first NUL. An escape such as \0 also swallows following
  // octal digits, so a line that starts with 0 to 7 cannot be written directly after it.
  const std::string block = "*GRA A,2\0first\0\0*PUT 1\0last"s;
  const auto steps = roll::parse_script(bytes(block));
  ASSERT_EQ(steps.size(), 5u);
  EXPECT_EQ(steps[0].op, Op::Gra);
  EXPECT_EQ(steps[1].text, "first");
  // Two NULs in a row enclose an empty line, which stays a text step of its own.
  EXPECT_EQ(steps[2].op, Op::Text);
  EXPECT_EQ(steps[2].text, "");
  EXPECT_EQ(steps[3].op, Op::Put);
  EXPECT_EQ(steps[4].text, "last") << "a last line without its NUL";
  // No bytes give no steps, not a single empty one.
  EXPECT_TRUE(roll::parse_script({}).empty());
}

// The brace must stand alone: " }" with its leading blank is kept as a line, and so is the empty
// line. The bare brace ends the list, is not part of it, and hides the "b" after it.
TEST(ScrollRollLines, TheLinesEndAtTheFirstLineThatIsExactlyABrace) {
  EXPECT_EQ(scroll_roll::read_lines(bytes("a\0 }\0\0}\0b\0"s)),
            (std::vector<std::string>{"a", " }", ""}));
  // Without a brace the lines run to the end of the data.
  EXPECT_EQ(scroll_roll::read_lines(bytes("a\0b"s)), (std::vector<std::string>{"a", "b"}));
}

TEST(EndingRollBlock, PeriodPictureLinesAndCreditsUpToTheStarLines) {
  // The period takes the leading digits of "40ms". The first star line switches from pictures to
  // credits and the second ends the block, so "after" is dropped. The empty line between STAFF and
  // END survives as a blank credit.
  const std::string text = "40ms\0SKY,3\0SEA,12\0*\0STAFF\0\0END\0*\0after\0"s;
  const ending_roll::Block b = ending_roll::parse_block(bytes(text));
  EXPECT_EQ(b.period, 40u);
  ASSERT_EQ(b.pictures.size(), 2u);
  EXPECT_EQ(b.pictures[0].name, "SKY");
  EXPECT_EQ(b.pictures[0].row, 3);
  EXPECT_EQ(b.pictures[1].name, "SEA");
  EXPECT_EQ(b.pictures[1].row, 12);
  EXPECT_EQ(b.credits, (std::vector<std::string>{"STAFF", "", "END"}));
}

TEST(EndingRollBlock, BrokenBlocksGiveWhatTheirLinesHold) {
  const ending_roll::Block empty = ending_roll::parse_block({});
  EXPECT_EQ(empty.period, 0u);
  EXPECT_TRUE(empty.pictures.empty());
  EXPECT_TRUE(empty.credits.empty());
  // No period digits, a picture line without a row, and no closing "*".
  const ending_roll::Block b = ending_roll::parse_block(bytes("x\0ONLY\0*\0one"s));
  // A first line without digits gives a period of 0 and is still used up as the period line, so
  // ONLY is the first picture.
  EXPECT_EQ(b.period, 0u);
  ASSERT_EQ(b.pictures.size(), 1u);
  EXPECT_EQ(b.pictures[0].row, 0);
  EXPECT_EQ(b.credits, (std::vector<std::string>{"one"}));
}

TEST(EndingRollStrip, LitPixelsRampUpFromTheTopAndDownToTheFoot) {
  // The level is twice the distance from the nearer edge, capped at 255: row 64 gives 128, and row
  // 535 is 64 rows from 599 and gives 128 again. Rows 128 to 471 are at full level.
  struct Case {
    int row, level;
  } cases[] = {{0, 0},     {1, 2},     {64, 128},  {127, 254}, {128, 255}, {300, 255},
               {471, 255}, {472, 254}, {535, 128}, {598, 2},   {599, 0}};
  for (const Case& c : cases) EXPECT_EQ(ending_roll::strip_level(c.row), c.level) << c.row;
}

TEST(EndingRollStrip, TheBackgroundShowsInTheOpeningAndFromTheSecondPicturesRow) {
  // Row 20 is reached at position 640, frame 320.
  struct Case {
    // The roll moves two pixels a frame and a picture row is 32 pixels high, so row 20 gives 20 x
    // 32 / 2 = 320. Each phase includes its last frame: 0 to 64 for the opening, 320 to 384 for
    // the second picture.
    int64_t frame;
    // Without a second picture only the opening phase remains, so frame 320 differs between the
    // two columns.
    bool with_second, without_second;
  } cases[] = {{0, true, true},     {64, true, true},     {65, false, false}, {319, false, false},
               {320, true, false},  {384, true, false},   {385, false, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(ending_roll::background_shown(c.frame, 20), c.with_second) << c.frame;
    EXPECT_EQ(ending_roll::background_shown(c.frame, std::nullopt), c.without_second) << c.frame;
  }
  // A second row of 2 falls inside the opening: the phases run into each other.
  EXPECT_TRUE(ending_roll::background_shown(96, 2));
  // Row 2 is reached at position 64, frame 32, while the opening still runs. Its own 64 frames
  // carry the background on to frame 96, and 97 is the first without it.
  EXPECT_FALSE(ending_roll::background_shown(97, 2));
}

}  // namespace
}  // namespace vestra
