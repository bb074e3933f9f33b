/*
 * Draws Shift-JIS strings with TextFont on filled surfaces and judges the result from the pixels
 * alone. ink_of finds what was painted by comparing with the fill colour, and its extents are set
 * against the position given to draw and the advance reported by width. Clipping is checked by
 * drawing the same text on a small and a larger surface and comparing the area they share. Colour
 * arguments hold red in the low byte, while surface rows hold blue, green, red.
 */
#include "text/font_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "common/sjis.h"

namespace vestra::font {
namespace {

// The extents start inverted so that the first differing pixel sets all four. Without ink they
// stay that way, so `pixels` has to be checked first.
struct Ink {
  int top = 1 << 20, left = 1 << 20, bottom = -1, right = -1;
  int pixels = 0;
};

// Pixels that differ from the background colour (blue, green, red).
Ink ink_of(const Surface& s, uint8_t b, uint8_t g, uint8_t r) {
  Ink ink;
  for (int y = 0; y < s.height(); ++y)
    for (int x = 0; x < s.width(); ++x) {
      const uint8_t* p = s.row(y) + x * 3;
      if (p[0] == b && p[1] == g && p[2] == r) continue;
      ++ink.pixels;
      ink.top = std::min(ink.top, y);
      ink.bottom = std::max(ink.bottom, y);
      ink.left = std::min(ink.left, x);
      ink.right = std::max(ink.right, x);
    }
  return ink;
}

TEST(TextFont, TextStaysInsideItsCellAndAdvance) {
  const std::string text = sjis::lit("日本語の文字");
  for (int height : {9, 18, 20, 30, 32, 48}) {
    TextFont font(sjis::lit("ＭＳ ゴシック"), height);
    ASSERT_FALSE(font.faces().empty());
    Surface s(400, 100);
    s.fill(0x203040);  // red 40, green 30, blue 20
    const int w = font.width(text);
    font.draw(s, 10, 20, text, 0xFFFFFF);
    const Ink ink = ink_of(s, 0x20, 0x30, 0x40);
    ASSERT_GT(ink.pixels, 0) << height;
    EXPECT_GE(ink.top, 20) << height;
    EXPECT_LT(ink.bottom, 20 + height) << height;
    EXPECT_GE(ink.left, 10) << height;
    EXPECT_LT(ink.right, 10 + w) << height;
    // six full-width characters of about the cell height each
    EXPECT_GT(w, 6 * height / 2) << height;
    // The last 6 allows one extra pixel per character: at height 20 the width must be above 60 and
    // at most 126.
    EXPECT_LE(w, 6 * height + 6) << height;
  }
}

TEST(TextFont, WidthAddsUpAndGrowsWithHeight) {
  TextFont small(sjis::lit("ＭＳ 明朝"), 20), large(sjis::lit("ＭＳ 明朝"), 30);
  const std::string a = sjis::lit("スタッフ"), b = sjis::lit("ABC 123");
  EXPECT_EQ(small.width(a + b), small.width(a) + small.width(b));
  EXPECT_GT(large.width(a), small.width(a));
  EXPECT_EQ(small.width(""), 0);
  EXPECT_GT(small.width(" "), 0);
}

TEST(TextFont, OneColourOverATransparentBackground) {
  TextFont font(sjis::lit("ＭＳ ゴシック"), 32);
  Surface s(200, 60);
  s.fill(0x000000);
  font.draw(s, 0, 0, "\x81\xA1", 0x0000FF);  // ■ in red
  int full = 0;
  for (int y = 0; y < s.height(); ++y)
    for (int x = 0; x < s.width(); ++x) {
      const uint8_t* p = s.row(y) + x * 3;
      ASSERT_EQ(p[0], 0);
      ASSERT_EQ(p[1], 0);
      full += p[2] == 255;
    }
  EXPECT_GT(full, 100);
  // what lies around the glyph stays as it was
  Surface t(200, 60);
  t.fill(0x00FF00);
  font.draw(t, 50, 10, "\x81\xA1", 0x0000FF);
  // Pixel (5, 5) lies above and left of the origin (50, 10); row 55 is below the 32-row cell,
  // which ends at row 41.
  EXPECT_EQ(t.row(5)[5 * 3 + 1], 0xFF);
  EXPECT_EQ(t.row(55)[195 * 3 + 1], 0xFF);
}

TEST(TextFont, ClippedAtEveryEdgeAsOnALargerTarget) {
  TextFont font(sjis::lit("ＭＳ ゴシック"), 30);
  const std::string text = sjis::lit("■あ■");
  // A 40x40 target inside a 200x200 one at (80, 80).
  for (auto [x, y] : {std::pair{-20, -10}, std::pair{30, 25}, std::pair{-75, 0}, std::pair{0, 39},
                      std::pair{-20, -29}}) {
    Surface small(40, 40), large(200, 200);
    small.fill(0x102030);
    large.fill(0x102030);
    font.draw(small, x, y, text, 0xFFFFFF);
    font.draw(large, x + 80, y + 80, text, 0xFFFFFF);
    // 120 bytes are the 40 pixels of a small row; 240 bytes skip the 80 columns left of it on the
    // large one.
    for (int row = 0; row < 40; ++row)
      ASSERT_TRUE(std::equal(small.row(row), small.row(row) + 120, large.row(row + 80) + 240))
          << x << "," << y << " row " << row;
  }
  Surface s(40, 40);
  font.draw(s, -20, -10, text, 0xFFFFFF);
  EXPECT_EQ(s.row(0)[0], 255);  // the first square covers the corner
}

}  // namespace
}  // namespace vestra::font
