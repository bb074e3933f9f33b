// The layer commands' argument forms and the set definition reader.
#include "graphics/layers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/transitions.h"

namespace vestra {
namespace {

// One argument string and what it must parse to. sides tells the parser whether a side letter
// counts; a transition of -1 and a side of 0 mean that none was given.
struct PictureCase {
  const char* arg;
  bool sides;
  const char* name;
  int32_t transition;
  char side;
};

TEST(PictureCommand, NameTransitionAndSide) {
  const std::vector<PictureCase> cases = {
      {"A100", true, "A100", -1, 0},        // digits in the name are the name's
      {"A100,5", true, "A100", 5, 0},
      {"A100 12 3", true, "A100", 3, 0},    // the last run of digits wins
      {"B01,1L", true, "B01", 1, 'L'},
      {"B01 r", true, "B01", -1, 'R'},
      {"B01L", true, "B01", -1, 'L'},       // the side letter written onto the name
      {"B01L", false, "B01L", -1, 0},       // bg knows no sides
      {"SF80]rest", true, "SF80", -1, 'R'}, // "]" ends the name; "rest" has an R
      {"", true, "", -1, 0},
  };
  for (const PictureCase& c : cases) {
    const PictureCommand p = parse_picture_command(c.arg, c.sides);
    EXPECT_EQ(p.name, c.name) << c.arg;
    EXPECT_EQ(p.transition, c.transition) << c.arg;
    EXPECT_EQ(p.side, c.side) << c.arg;
  }
}

TEST(PictureCommand, TheNameKeepsAtMost63BytesAndDigitsPastByte63AreNotRead) {
  const std::string longname(70, 'A');
  EXPECT_EQ(parse_picture_command(longname, true).name.size(), 63u);
  // "A1" and 62 spaces fill bytes 0 to 63, so the 7 is byte 64. A parser that read it would return
  // 7 instead of -1.
  const std::string late = "A1" + std::string(62, ' ') + "7";
  EXPECT_EQ(parse_picture_command(late, true).transition, -1);
}

// The three characters after the S are red, green and blue, with red in the low byte. F gives 15 *
// 16 = 240 and 8 gives 128; only G reaches 255.
TEST(SolidColour, HexDigitsGiveSixteenTimesAndGGivesFull) {
  EXPECT_EQ(solid_colour("SF80"), 240u | (128u << 8) | (0u << 16));
  EXPECT_EQ(solid_colour("sggg"), 0xFFFFFFu);
  EXPECT_EQ(solid_colour("SZ1"), 0u | (16u << 8));  // unknown letters and missing ones are 0
}

// Turns readable text into the reader's form, where each line ends in a 0 byte. Two newlines in a
// row become an empty line.
std::vector<uint8_t> block(const std::string& lines) {
  std::vector<uint8_t> b(lines.begin(), lines.end());
  for (uint8_t& c : b)
    if (c == '\n') c = 0;
  return b;
}

TEST(SetDefinitions, HeadersPartsCommentsAndTheEnd) {
  // "stray" comes before any header and so belongs to no set. ":END" is no set itself and stops
  // the reading, which is why ":after" is not found below.
  const auto b = block(
      "; comment\n\nstray\n:set1\nb01\nB02, 10 , -20\n:Two\nc01,5\n:END\n:after\nx\n");
  const SetDefinitions d = parse_set_definitions(b);
  ASSERT_EQ(d.sets.size(), 2u);
  EXPECT_FALSE(d.debug_out);
  // Case is ignored in the lookup, and part names come out in capitals: "b01" is read as "B01".
  const SetDefinition* one = d.find("Set1");
  ASSERT_NE(one, nullptr);
  ASSERT_EQ(one->parts.size(), 2u);
  EXPECT_EQ(one->parts[0].name, "B01");
  EXPECT_FALSE(one->parts[0].placed);
  EXPECT_EQ(one->parts[1].name, "B02");
  EXPECT_TRUE(one->parts[1].placed);
  EXPECT_EQ(one->parts[1].x, 10);
  EXPECT_EQ(one->parts[1].y, -20);
  // A name and one number is not a placed part.
  ASSERT_EQ(d.find("TWO")->parts.size(), 1u);
  EXPECT_FALSE(d.find("TWO")->parts[0].placed);
  EXPECT_EQ(d.find("AFTER"), nullptr);
}

TEST(SetDefinitions, EightPartsAtMostAndTheExportSwitch) {
  std::string text = "$debug_out\n:ROOM\n";
  // Ten parts, P0 to P9, are offered; the first eight stay, so the last one kept is P7 and the
  // rest are dropped without losing the set.
  for (int i = 0; i < 10; ++i) text += "P" + std::to_string(i) + "\n";
  const SetDefinitions d = parse_set_definitions(block(text));
  EXPECT_TRUE(d.debug_out);
  ASSERT_EQ(d.sets.size(), 1u);
  ASSERT_EQ(d.sets[0].parts.size(), 8u);
  EXPECT_EQ(d.sets[0].parts[7].name, "P7");
}

TEST(SetDefinitions, ALastLineWithoutItsEndIsRead) {
  const SetDefinitions d = parse_set_definitions(block(":A\nPIC"));  // no NUL after the last line
  ASSERT_NE(d.find("A"), nullptr);
  ASSERT_EQ(d.find("A")->parts.size(), 1u);
  EXPECT_EQ(d.find("A")->parts[0].name, "PIC");
}

// Row 16 still has values of its own, while 17 and anything below 1 fall back to row zero, so no
// number can index past the table.
TEST(TransitionSpeed, RowsOfTheTableAndRowZeroOutside) {
  EXPECT_EQ(transition_speed(5).step, 16);
  EXPECT_EQ(transition_speed(5).period, 12);
  EXPECT_EQ(transition_speed(5).c, 8);
  EXPECT_EQ(transition_speed(16).c, 140);
  for (int32_t outside : {0, -1, 17, 200}) {
    EXPECT_EQ(transition_speed(outside).step, 4) << outside;
    EXPECT_EQ(transition_speed(outside).period, 8) << outside;
    EXPECT_EQ(transition_speed(outside).c, 20) << outside;
  }
}

// The first argument is the count, the second the sprite's place in it. The expected values fit
// runs laid end to end: one sprite uses 80, two use 81 and 82, three 83 to 85, four 86 to 89. The
// y variables follow the same pattern from 90, so the run for four starts at 90 + 1 + 2 + 3 = 96.
TEST(SpriteLayout, VariablesOfEachCount) {
  EXPECT_EQ(sprite_x_variable(1, 0), 80);
  EXPECT_EQ(sprite_x_variable(2, 1), 82);
  EXPECT_EQ(sprite_x_variable(3, 2), 85);
  EXPECT_EQ(sprite_x_variable(4, 3), 89);
  EXPECT_EQ(sprite_y_variable(4, 0), 96);
  EXPECT_EQ(sprite_y_variable(1, 0), 90);
}

}  // namespace
}  // namespace vestra
