// The "map" block reader: sections by name, entry lines and the colour keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/choices.h"

namespace vestra {
namespace {

// A decoded block: "\n" becomes the NUL that ends every line.
std::vector<uint8_t> block(const std::string& text) {
  std::vector<uint8_t> b(text.begin(), text.end());
  // The NUL takes the place of the newline, so the length of the block does not change.
  for (uint8_t& c : b)
    if (c == '\n') c = 0;
  return b;
}

TEST(MapEntry, RectanglesInOrderAndPicturePlaces) {
  struct Case {
    const char* line;
    ChoiceRect rect, picture;
    int32_t place_x, place_y;
  };
  // Corners may come in any order and are sorted per axis: 30,40,10,20 becomes left 10, top 20,
  // right 30, bottom 40. Missing numbers count as 0, so "*short,5" is sorted to left 0, right 5.
  // The place defaults to the picture's left and top, each on its own: with 90 alone, y stays 6.
  const Case cases[] = {
      {"*a,10,20,30,40", {10, 20, 30, 40}, {0, 0, 0, 0}, 0, 0},
      {"*a,30,40,10,20", {10, 20, 30, 40}, {0, 0, 0, 0}, 0, 0},
      {"b,30,20,10,40", {10, 20, 30, 40}, {0, 0, 0, 0}, 0, 0},
      {"#c,1,2,3,4,5,6,7,8", {1, 2, 3, 4}, {5, 6, 7, 8}, 5, 6},
      {"#c,1,2,3,4,5,6,7,8,90,91", {1, 2, 3, 4}, {5, 6, 7, 8}, 90, 91},
      {"#c,1,2,3,4,5,6,7,8,90", {1, 2, 3, 4}, {5, 6, 7, 8}, 90, 6},
      {"*short,5", {0, 0, 5, 0}, {0, 0, 0, 0}, 0, 0},
  };
  for (const Case& c : cases) {
    const MapRegion r = parse_map_entry(c.line);
    EXPECT_FALSE(r.colour) << c.line;
    EXPECT_EQ(r.rect.left, c.rect.left) << c.line;
    EXPECT_EQ(r.rect.top, c.rect.top) << c.line;
    EXPECT_EQ(r.rect.right, c.rect.right) << c.line;
    EXPECT_EQ(r.rect.bottom, c.rect.bottom) << c.line;
    EXPECT_EQ(r.picture.left, c.picture.left) << c.line;
    EXPECT_EQ(r.picture.bottom, c.picture.bottom) << c.line;
    EXPECT_EQ(r.place_x, c.place_x) << c.line;
    EXPECT_EQ(r.place_y, c.place_y) << c.line;
  }
}

TEST(MapEntry, PlaceFarPastThePictureIsNotRead) {
  // The first part is 18 characters long, so the 300 blanks push the place to offset 318. The
  // reader does not look that far and falls back to the picture's corner.
  const std::string far = "#c,1,2,3,4,5,6,7,8" + std::string(300, ' ') + ",90,91";
  const MapRegion r = parse_map_entry(far);
  EXPECT_EQ(r.place_x, 5);
  EXPECT_EQ(r.place_y, 6);
}

TEST(MapEntry, ColourKeysAndNames) {
  // Each hexadecimal digit is one colour channel in either letter case: f is 15, 8 is 8 and A is
  // 10. The number after the comma is the cursor.
  MapRegion r = parse_map_entry("$f8A,12");
  EXPECT_TRUE(r.colour);
  EXPECT_EQ(r.key_r, 15);
  EXPECT_EQ(r.key_g, 8);
  EXPECT_EQ(r.key_b, 10);
  EXPECT_EQ(r.cursor, 12);
  EXPECT_EQ(r.name, "$f8A");
  r = parse_map_entry("$zz");  // not hexadecimal: 0, and no cursor
  EXPECT_EQ(r.key_r + r.key_g + r.key_b, 0);
  EXPECT_EQ(r.cursor, 0);
  // A name that is too long is cut and not refused.
  EXPECT_EQ(parse_map_entry(std::string(80, 'n') + ",1,2,3,4").name.size(), kRegionNameMax);
}

TEST(MapSection, FoundByNameWithoutRegardToCase) {
  const auto b =
      block(":intro\n1\n*a,0,0,10,10\n:Room\n2\n*door,1,1,5,5\n$F00,3\n:x\n1\nq,0,0,1,1\n");
  auto r = read_map_section(b, "ROOM");
  // The ASSERT checks come first because the lines after them dereference the result and index
  // into it.
  ASSERT_TRUE(r.has_value());
  ASSERT_EQ(r->size(), 2u);
  EXPECT_EQ((*r)[0].name, "*door");
  EXPECT_TRUE((*r)[1].colour);
  // The section's name is matched over its own length.
  auto longer = read_map_section(b, "roomy");
  ASSERT_TRUE(longer.has_value());
  EXPECT_EQ(longer->size(), 2u);
  // "roo" lacks the fourth letter of "Room", so it does not match, whereas "roomy" agrees over all
  // four.
  EXPECT_FALSE(read_map_section(b, "roo").has_value());
  EXPECT_FALSE(read_map_section(b, "hall").has_value());
}

TEST(MapSection, CountsBeyondTheBlockOrTheLimit) {
  // Fewer entries than counted: the block's end stops the reading.
  auto r = read_map_section(block(":a\n5\n*p,0,0,1,1\n*q,0,0,1,1\n"), "a");
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->size(), 2u);
  std::string many = ":big\n40\n";
  // Writes as many entries as the count promises, so it is the limit that ends the reading and not
  // the end of the block.
  for (int i = 0; i < 40; ++i) many += "*r" + std::to_string(i) + ",0,0,1,1\n";
  r = read_map_section(block(many), "big");
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->size(), static_cast<size_t>(kMaxChoices));
  r = read_map_section(block(":neg\n-3\n*p,0,0,1,1\n"), "neg");
  ASSERT_TRUE(r.has_value());
  // A negative count still finds the section. The result is an empty list, not the missing value
  // that an unknown name gives.
  EXPECT_TRUE(r->empty());
  EXPECT_FALSE(read_map_section(block(":\n1\n*p,0,0,1,1\n"), "anything").has_value())
      << "an empty section name matches nothing";
}

TEST(ColourKey, HighFourBitsOfThePartsPixel) {
  Surface parts(4, 2);
  // Red sits in the lowest byte. The high four bits are F, 1 and 0, which is the key $F10; $F11
  // fails on blue alone.
  parts.fill(0x0A1BF2);  // red F2, green 1B, blue 0A
  const MapRegion key = parse_map_entry("$F10,1");
  EXPECT_TRUE(colour_key_hit(parts, key, 3, 1));
  EXPECT_FALSE(colour_key_hit(parts, parse_map_entry("$F11,1"), 3, 1));
  // The image is 4 pixels wide, so x = 3 is the last column and 4 is the first one outside.
  EXPECT_FALSE(colour_key_hit(parts, key, 4, 1)) << "outside the parts image";
  EXPECT_FALSE(colour_key_hit(parts, key, -1, 0));
  EXPECT_FALSE(colour_key_hit(Surface(), key, 0, 0));
}

}  // namespace
}  // namespace vestra
