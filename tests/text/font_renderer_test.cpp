#include <ft2build.h>
#include <gtest/gtest.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <climits>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "common/sjis.h"
#include "text/font_codes.h"
#include "text/glyph_renderer.h"

namespace vestra::font {
namespace {

struct Box {
  int top = kCellHeight, left = kCellWidth, bottom = -1, right = -1;  // inclusive
  bool empty() const { return bottom < 0; }
};

Box ink_box(const Glyph& g) {
  Box b;
  for (int r = 0; r < kCellHeight; ++r)
    for (int c = 0; c < kCellWidth; ++c)
      if (g.at(r, c)) {
        b.top = std::min(b.top, r);
        b.bottom = std::max(b.bottom, r);
        b.left = std::min(b.left, c);
        b.right = std::max(b.right, c);
      }
  return b;
}

std::string bytes_of(uint16_t code) {
  if (code < 0x100) return std::string(1, static_cast<char>(code));
  return {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
}

void fill(Surface& s, uint8_t v) { std::fill(s.data(), s.data() + s.size_bytes(), v); }

const uint8_t* pixel(const Surface& s, int x, int y) { return s.row(y) + x * 3; }

bool same_pixels(const Surface& a, const Surface& b) {
  if (a.width() != b.width() || a.height() != b.height()) return false;
  for (int y = 0; y < a.height(); ++y)
    if (!std::equal(a.row(y), a.row(y) + a.width() * 3, b.row(y))) return false;
  return true;
}

GlyphSettings gothic_settings() {
  GlyphSettings s;
  s.font_name = sjis::lit("ＭＳ ゴシック");
  s.font_size = 19;
  s.pitch_x = 11;
  return s;
}

// One renderer for the tests that leave its cache as the preloaded set built it.
class GlyphRendererTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    renderer_ = std::make_unique<GlyphRenderer>(gothic_settings(), Surface(), [] { return s037_; });
  }
  static void TearDownTestSuite() { renderer_.reset(); }
  void SetUp() override {
    ASSERT_FALSE(renderer_->faces().empty()) << "no font installed";
    s037_ = 0xFFFFFF;
    renderer_->set_pitch_x(11);
  }
  static std::unique_ptr<GlyphRenderer> renderer_;
  static uint32_t s037_;
};
std::unique_ptr<GlyphRenderer> GlyphRendererTest::renderer_;
uint32_t GlyphRendererTest::s037_ = 0xFFFFFF;

TEST(GlyphLevels, CoverageReducedToSixtyFiveLevelsThenMapped) {
  struct Case {
    int coverage, level;
    uint8_t mask;
  };
  // level = round(coverage x 64 / 255); mask = min(255, 3 x level + 90), 0 stays 0
  const Case cases[] = {{0, 0, 0},      {1, 0, 0},      {2, 1, 93},     {6, 2, 96},
                        {128, 32, 186}, {215, 54, 252}, {219, 55, 255}, {255, 64, 255}};
  for (const auto& c : cases) {
    EXPECT_EQ(reduce_coverage(c.coverage), c.level) << c.coverage;
    EXPECT_EQ(mask_level(reduce_coverage(c.coverage)), c.mask) << c.coverage;
  }
  std::set<int> levels;
  int last = 0;
  for (int c = 0; c <= 255; ++c) {
    const int g = reduce_coverage(c);
    levels.insert(g);
    EXPECT_GE(g, last);
    last = g;
  }
  EXPECT_EQ(levels.size(), 65u);
  EXPECT_EQ(*levels.rbegin(), 64);
}

TEST_F(GlyphRendererTest, PreloadedSetInOrderWithoutBlanksOrNonCharacters) {
  std::vector<uint16_t> expected{kGaijiCode};
  for (uint16_t c = 0x829F; c <= 0x82F1; ++c) expected.push_back(c);
  for (uint16_t c = 0x8340; c <= 0x8396; ++c)
    if (c != 0x837F) expected.push_back(c);  // 7F is no trail byte: no character
  for (uint16_t c = 0x824F; c <= 0x8258; ++c) expected.push_back(c);
  // the full-width space 8140 has an empty outline and is left out
  for (uint16_t c : {0x8175, 0x8176, 0x8169, 0x816A, 0x8163, 0x8142, 0x8141, 0x8145, 0x8149, 0x8148,
                     0x93FA, 0x8177, 0x8178})
    expected.push_back(c);
  EXPECT_EQ(renderer_->cache_codes(), expected);
  EXPECT_FALSE(renderer_->cached(0x8140));
}

TEST_F(GlyphRendererTest, CachedMasksHaveInkOfTheMappedLevelsOnly) {
  for (uint16_t code : renderer_->cache_codes()) {
    if (code == kGaijiCode) continue;
    const Glyph& g = renderer_->glyph(code);
    EXPECT_FALSE(g.blank()) << std::hex << code;
    for (int r = 0; r < kCellHeight; ++r)
      for (int c = 0; c < kCellWidth; ++c) {
        const int v = g.at(r, c);
        ASSERT_TRUE(v == 0 || v >= 93) << std::hex << code << " " << r << "," << c << " " << v;
        // the three colour bytes of a mask pixel are alike
        ASSERT_EQ(g.row(r)[c * 3 + 1], v);
        ASSERT_EQ(g.row(r)[c * 3 + 2], v);
      }
  }
}

TEST_F(GlyphRendererTest, SpacesDrawNothing) {
  for (const std::string& text : {std::string("\x81\x40"), std::string(" ")}) {
    renderer_->PrepareGlyph(text);
    EXPECT_TRUE(renderer_->coverage_mask().blank());
    EXPECT_TRUE(renderer_->shadow_mask().blank());
    Surface s(100, 50), before(100, 50);
    fill(s, 77);
    fill(before, 77);
    renderer_->DrawString(text + "A", 0, s, 0, 0);
    // the space occupies position 1, the A lands after it
    Surface a(100, 50);
    fill(a, 77);
    renderer_->PrepareGlyph("A");
    renderer_->DrawGlyph(a, 11 * (static_cast<int>(text.size()) + 1), 0);
    EXPECT_TRUE(same_pixels(s, a));
    EXPECT_FALSE(same_pixels(s, before));
  }
}

TEST_F(GlyphRendererTest, PointSizesAtNinetySixPixelsPerInch) {
  const int expected[][2] = {{18, 24}, {19, 25}, {20, 27}, {21, 28}, {22, 29}, {23, 31}};
  for (const auto& e : expected) {
    renderer_->set_font_size(e[0]);
    EXPECT_EQ(renderer_->pixels_per_em(), e[1]) << e[0];
  }
  renderer_->set_font_size(19);
}

// The black box from FreeType, placed with its top A - Oy + 2 rows down and its
// left Ox columns in, A being the Windows ascent of the face.
TEST_F(GlyphRendererTest, BlackBoxPlacedByAscentAndOrigin) {
  const std::string file = renderer_->faces().primary_file();
  FT_Library lib;
  ASSERT_EQ(FT_Init_FreeType(&lib), 0);
  FT_Face face;
  ASSERT_EQ(FT_New_Face(lib, file.c_str(), 0, &face), 0);
  const int ppem = renderer_->pixels_per_em();
  ASSERT_EQ(FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(ppem)), 0);
  auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  ASSERT_NE(os2, nullptr);
  const int ascent =
      static_cast<int>((os2->usWinAscent * ppem + face->units_per_EM / 2) / face->units_per_EM);
  EXPECT_EQ(renderer_->ascent(), ascent);

  // Solid shapes, so that their edge rows and columns carry ink.
  for (uint16_t code : {0x81A1 /* ■ */, 0x815B /* ー */, 0x0049 /* I */, 0x005F /* _ */}) {
    const char32_t u = unicode_of(code);
    ASSERT_EQ(FT_Load_Char(face, u, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP), 0);
    ASSERT_EQ(FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL), 0);
    const FT_GlyphSlot slot = face->glyph;
    const int top = ascent - slot->bitmap_top + 2, left = slot->bitmap_left;
    const Box b = ink_box(renderer_->glyph(code));
    ASSERT_FALSE(b.empty()) << std::hex << code;
    EXPECT_EQ(b.top, std::max(0, top)) << std::hex << code;
    EXPECT_EQ(b.left, std::max(0, left)) << std::hex << code;
    EXPECT_EQ(b.bottom, std::min(kCellHeight - 1, top + static_cast<int>(slot->bitmap.rows) - 1))
        << std::hex << code;
    EXPECT_EQ(b.right, std::min(kCellWidth - 1, left + static_cast<int>(slot->bitmap.width) - 1))
        << std::hex << code;
  }
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
}

TEST_F(GlyphRendererTest, TextPalette) {
  s037_ = 0x0040A0F0;  // red F0, green A0, blue 40
  struct Case {
    int number;
    Rgb rgb;
  };
  const Case cases[] = {{0, {0xF0, 0xA0, 0x40}}, {1, {0, 128, 0}},     {2, {255, 0, 0}},
                        {3, {128, 0, 128}},      {4, {255, 255, 0}},   {5, {0, 0, 255}},
                        {6, {0, 255, 255}},      {7, {192, 192, 192}}, {8, {0xF0, 0xA0, 0x40}},
                        {9, {0, 128, 0}},        {15, {192, 192, 192}}};
  for (const auto& c : cases) {
    renderer_->SelectTextColour(c.number);
    EXPECT_EQ(renderer_->drawing_colour(), c.rgb) << c.number;
  }
}

TEST_F(GlyphRendererTest, GlyphDrawnInTheSelectedColour) {
  // inside ■ the coverage is full: 255 x 255 >> 8 = 254 of each colour byte
  const Box b = ink_box(renderer_->glyph(0x81A1));
  const int cx = (b.left + b.right) / 2, cy = (b.top + b.bottom) / 2;
  struct Case {
    int number;
    uint8_t b, g, r;
  };
  s037_ = 0x000000FF;
  for (const Case& c :
       {Case{2, 0, 0, 254}, Case{5, 254, 0, 0}, Case{0, 0, 0, 254}, Case{7, 191, 191, 191}}) {
    Surface s(120, 60);
    renderer_->DrawString("\x81\xA1", 0, s, c.number, 10);
    const uint8_t* p = pixel(s, 11 + cx, 10 + cy);
    EXPECT_EQ(p[0], c.b) << c.number;
    EXPECT_EQ(p[1], c.g) << c.number;
    EXPECT_EQ(p[2], c.r) << c.number;
  }
}

TEST_F(GlyphRendererTest, StringPositions) {
  struct Case {
    const char* name;
    std::string text;
    int x0, pitch;
    bool centred;
    std::vector<std::pair<std::string, int>> placed;
  };
  const std::string nichi = "\x93\xFA", hon = "\x96\x7B";  // 日, 本
  const Case cases[] = {
      {"single bytes", "AB", 100, 11, false, {{"A", 111}, {"B", 122}}},
      {"double bytes", nichi + hon, 100, 11, false, {{nichi, 111}, {hon, 133}}},
      {"mixed", "A" + nichi + "B", 0, 12, false, {{"A", 12}, {nichi, 24}, {"B", 48}}},
      {"lead byte at the end", "A\x93", 100, 11, false, {{"A", 111}, {"\x93", 122}}},
      {"stops at NUL", std::string("A\0B", 3), 100, 11, false, {{"A", 111}}},
      // x0 + i p - (n p) / 2
      {"centred even", "AB", 100, 11, true, {{"A", 100}, {"B", 111}}},
      {"centred odd", "ABC", 100, 11, true, {{"A", 95}, {"B", 106}, {"C", 117}}},
      {"centred double", nichi, 400, 24, true, {{nichi, 400}}},
  };
  for (const auto& c : cases) {
    Surface drawn(600, 60), expected(600, 60);
    fill(drawn, 40);
    fill(expected, 40);
    if (c.centred)
      renderer_->DrawStringCentredPitch(c.text, c.x0, c.pitch, drawn, 0, 12);
    else {
      renderer_->set_pitch_x(c.pitch);
      renderer_->DrawString(c.text, c.x0, drawn, 0, 12);
    }
    for (const auto& [bytes, x] : c.placed) {
      renderer_->PrepareGlyph(bytes);
      renderer_->DrawGlyph(expected, x, 12);
    }
    EXPECT_TRUE(same_pixels(drawn, expected)) << c.name;
  }
  // DrawStringCentred takes TX_PITCH_X
  renderer_->set_pitch_x(11);
  Surface a(300, 60), b(300, 60);
  renderer_->DrawStringCentred("ABC", 100, a, 0, 0);
  renderer_->DrawStringCentredPitch("ABC", 100, 11, b, 0, 0);
  EXPECT_TRUE(same_pixels(a, b));
}

TEST_F(GlyphRendererTest, PitchesBeyondTheTargetDrawNothing) {
  // pitches come from game data; positions no int holds are not drawn
  Surface s(100, 50), blank(100, 50);
  renderer_->DrawStringCentredPitch("ABC", 0, INT_MAX, s, 0, 0);
  renderer_->DrawStringCentredPitch("ABC", 0, INT_MIN, s, 0, 0);
  renderer_->set_pitch_x(INT_MAX);
  renderer_->DrawString("ABCD", INT_MAX, s, 0, 0);
  renderer_->DrawString("ABCD", -40, s, 0, INT_MAX);
  renderer_->set_pitch_x(11);
  EXPECT_TRUE(same_pixels(s, blank));
  // the same text at a sane pitch does draw
  renderer_->DrawString("ABCD", 0, s, 0, 0);
  EXPECT_FALSE(same_pixels(s, blank));
}

TEST_F(GlyphRendererTest, CutAtTheTargetEdgesAsOnALargerTarget) {
  renderer_->PrepareGlyph("\x81\xA1");
  struct Case {
    int x, y;
  };
  // A 40x40 target inside a 120x120 one at (40, 40).
  for (const Case& c : {Case{20, 0}, Case{-10, 10}, Case{38, 20}, Case{-31, 0}, Case{0, 20}}) {
    Surface small(40, 40), large(120, 120);
    fill(small, 90);
    fill(large, 90);
    renderer_->DrawGlyph(small, c.x, c.y);
    renderer_->DrawGlyph(large, c.x + 40, c.y + 40);
    for (int y = 0; y < 40; ++y)
      ASSERT_TRUE(std::equal(small.row(y), small.row(y) + 120, large.row(y + 40) + 120))
          << c.x << "," << c.y << " row " << y;
  }
  // rows are drawn from the top while they are inside: none when the top is above
  Surface s(40, 40), blank(40, 40);
  renderer_->DrawGlyph(s, 0, -1);
  EXPECT_TRUE(same_pixels(s, blank));
}

TEST_F(GlyphRendererTest, PutGlyphOnScreenDrawsEverywhereAndShowsTheShownFrame) {
  renderer_->PrepareGlyph("\x81\xA1");
  Surface frame(200, 100), anim0(200, 100), anim1(200, 100), screen(200, 100);
  fill(frame, 10);
  fill(anim0, 20);
  fill(anim1, 30);
  fill(screen, 50);
  Surface* frames[] = {&anim0, &anim1};
  GlyphScreen gs{&frame, frames, 1, &screen};
  renderer_->PutGlyphOnScreen(gs, 60, 30);
  for (const Surface* f : {&frame, &anim0, &anim1}) {
    Surface expected(200, 100);
    fill(expected, f == &frame ? 10 : f == &anim0 ? 20 : 30);
    renderer_->DrawGlyph(expected, 60, 30);
    EXPECT_TRUE(same_pixels(*f, expected));
  }
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 200; ++x) {
      const bool inside = x >= 60 && x < 92 && y >= 30 && y < 66;
      ASSERT_EQ(pixel(screen, x, y)[1], inside ? pixel(anim1, x, y)[1] : 50) << x << "," << y;
    }
  // without an animation the frame is shown
  fill(screen, 50);
  renderer_->PutGlyphOnScreen(GlyphScreen{&frame, {}, -1, &screen}, 60, 30);
  EXPECT_EQ(pixel(screen, 75, 45)[0], pixel(frame, 75, 45)[0]);
  EXPECT_NE(pixel(frame, 75, 45)[0], 10);
}

// The gaiji: a picture with two lit pixels shows exactly where the coverage,
// the shadow and both blends go.
TEST(GlyphGaiji, CutFromThePictureWithItsShadow) {
  Surface pic(48, 24);  // two cells; only the first is used
  pic.row(5)[5 * 3] = 255;
  pic.row(3)[10 * 3] = 100;  // blue is the coverage; red and green are ignored
  pic.row(3)[10 * 3 + 1] = 7;
  pic.row(3)[10 * 3 + 2] = 9;
  pic.row(0)[30 * 3] = 255;  // second cell
  GlyphRenderer r(gothic_settings(), pic, [] { return 0x0000FFu; });
  ASSERT_EQ(r.cache_codes().front(), kGaijiCode);

  r.PrepareGlyph("\x9B\x95");
  const Glyph& m = r.coverage_mask();
  for (int row = 0; row < kCellHeight; ++row)
    for (int col = 0; col < kCellWidth; ++col) {
      const int want = (row == 7 && col == 7) ? 255 : (row == 5 && col == 12) ? 100 : 0;
      ASSERT_EQ(m.at(row, col), want) << row << "," << col;
    }
  // shadow row j+1, column k = (M[j-1][k] + M[j][k-1] + M[j][k+1] + M[j+1][k]) / 4
  const Glyph& s = r.shadow_mask();
  const std::pair<int, int> lit[] = {{7, 7}, {8, 6}, {8, 8}, {9, 7}};
  const std::pair<int, int> dim[] = {{5, 12}, {6, 11}, {6, 13}, {7, 12}};
  for (int row = 0; row < kCellHeight; ++row)
    for (int col = 0; col < kCellWidth; ++col) {
      int want = 0;
      for (auto [lr, lc] : lit)
        if (row == lr && col == lc) want = 63;
      for (auto [lr, lc] : dim)
        if (row == lr && col == lc) want = 25;
      ASSERT_EQ(s.at(row, col), want) << row << "," << col;
    }

  // Drawn at (40, 30) over grey 200 in red: shadow one pixel right, glyph as is.
  Surface t(120, 80);
  fill(t, 200);
  r.DrawString("\x9B\x95", 40 - 11, t, 2, 30);  // pitch 11: the first character at x0 + 11
  const auto at = [&](int cx, int cy) { return pixel(t, 40 + cx, 30 + cy); };
  // glyph pixel: (target x 0 + colour x 255) >> 8
  EXPECT_EQ(at(7, 7)[2], 254);
  EXPECT_EQ(at(7, 7)[1], 0);
  EXPECT_EQ(at(7, 7)[0], 0);
  // shadow M = 63 at cell (7,7) drawn at column 8: 200 x 192 >> 8, grey
  for (int i = 0; i < 3; ++i) EXPECT_EQ(at(8, 7)[i], 150);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(at(7, 8)[i], 150);  // from shadow (8,6)
  for (int i = 0; i < 3; ++i) EXPECT_EQ(at(9, 8)[i], 150);  // from shadow (8,8)
  for (int i = 0; i < 3; ++i) EXPECT_EQ(at(8, 9)[i], 150);  // from shadow (9,7)
  // the second cell's pixel is not part of the gaiji: row 0 has no ink
  for (int x = 0; x < 34; ++x) EXPECT_EQ(at(x, 0)[0], 200) << x;
  // a group of 8 mask bytes with some ink blends all its bytes: a zero mask
  // byte beside ink gives 200 x 255 >> 8
  EXPECT_EQ(at(6, 7)[0], 199);
  // groups without ink are left alone
  EXPECT_EQ(at(1, 7)[0], 200);
  EXPECT_EQ(at(20, 7)[0], 200);
}

TEST(GlyphCache, StopsGrowingAtOneThousandAndStillRenders) {
  GlyphRenderer r(gothic_settings(), Surface(), [] { return 0xFFFFFFu; });
  ASSERT_FALSE(r.faces().empty());
  const std::vector<uint16_t> preloaded = r.cache_codes();
  uint16_t code = 0x889F;  // level-1 kanji onwards
  const auto next_kanji = [&]() {
    for (;; ++code)
      if (unicode_of(code) != 0 && !r.cached(code)) return code++;
  };
  uint16_t first_kanji = 0;
  while (r.cache_size() < kCacheLimit) {
    const uint16_t c = next_kanji();
    if (!first_kanji) first_kanji = c;
    r.glyph(c);
  }
  ASSERT_TRUE(r.cached(first_kanji));
  const uint16_t extra = next_kanji();
  const Glyph& once = r.glyph(extra);
  ASSERT_FALSE(once.blank());
  const Glyph copy = once;
  EXPECT_EQ(r.cache_size(), kCacheLimit);
  EXPECT_FALSE(r.cached(extra));
  // rendered again, the same mask, and drawn
  EXPECT_TRUE(std::equal(copy.row(0), copy.row(kCellHeight), r.glyph(extra).row(0)));
  r.PrepareGlyph(bytes_of(extra));
  Surface s(64, 48);
  r.DrawGlyph(s, 0, 0);
  EXPECT_FALSE(same_pixels(s, Surface(64, 48)));
  // the first entries are kept in their order
  EXPECT_TRUE(std::equal(preloaded.begin(), preloaded.end(), r.cache_codes().begin()));

  // a font change empties the cache down to the preloaded set
  r.set_font(sjis::lit("ＭＳ 明朝"), false);
  r.RebuildGlyphCache();
  EXPECT_FALSE(r.cached(first_kanji));
  EXPECT_EQ(r.cache_codes(), preloaded);
}

TEST(GlyphCache, SizeChangeReachesOnlyGlyphsNotCached) {
  GlyphRenderer r(gothic_settings(), Surface(), [] { return 0xFFFFFFu; });
  ASSERT_FALSE(r.faces().empty());
  const Box filled = ink_box(r.glyph(0x81A1));  // ■, cached at 19 points
  r.set_font_size(23);
  const Box still = ink_box(r.glyph(0x81A1));
  EXPECT_EQ(still.right - still.left, filled.right - filled.left);
  const Box hollow = ink_box(r.glyph(0x81A0));  // □, first drawn at 23 points
  EXPECT_GT(hollow.right - hollow.left, filled.right - filled.left);
  r.RebuildGlyphCache();
  const Box rebuilt = ink_box(r.glyph(0x81A1));
  EXPECT_EQ(rebuilt.right - rebuilt.left, hollow.right - hollow.left);
}

// The preloaded set is drawn when the first glyph is asked for, but with the
// face and size the cache was built with, as if it had been drawn then.
TEST(GlyphCache, PreloadedSetKeepsTheFaceAndSizeItWasBuiltWith) {
  const auto same = [](const Glyph& a, const Glyph& b) {
    return std::equal(a.row(0), a.row(kCellHeight), b.row(0));
  };
  GlyphRenderer built(gothic_settings(), Surface(), [] { return 0xFFFFFFu; });
  ASSERT_FALSE(built.faces().empty());
  const Glyph a19 = built.glyph(0x82A0);  // あ, preloaded at 19 points
  const Glyph square19 = built.glyph(0x81A1);  // ■, not preloaded
  built.set_font_size(23);
  const Glyph square23 = built.glyph(0x81A0);  // □, first drawn at 23 points
  ASSERT_FALSE(same(a19, Glyph()));

  GlyphRenderer later(gothic_settings(), Surface(), [] { return 0xFFFFFFu; });
  later.set_font_size(23);  // before any glyph
  EXPECT_TRUE(same(later.glyph(0x82A0), a19));
  EXPECT_FALSE(same(later.glyph(0x81A1), square19));  // drawn now, at 23 points
  EXPECT_TRUE(same(later.glyph(0x81A0), square23));

  // A new face before any glyph: the cache still holds what the old face drew
  // until it is built again.
  GlyphRenderer changed(gothic_settings(), Surface(), [] { return 0xFFFFFFu; });
  changed.set_font(sjis::lit("ＭＳ 明朝"), false);
  EXPECT_TRUE(same(changed.glyph(0x82A0), a19));
  changed.RebuildGlyphCache();
  EXPECT_FALSE(same(changed.glyph(0x82A0), a19));
}

TEST(GlyphCache, OutlinesOfTwoThousandThreeHundredFourBytesAreRefused) {
  GlyphRenderer r(gothic_settings(), Surface(), [] { return 0xFFFFFFu; });
  ASSERT_FALSE(r.faces().empty());
  r.set_font_size(60);  // 80 pixels per em: ■ needs far more than 2,304 bytes
  r.PrepareGlyph("\x81\xA1");
  EXPECT_TRUE(r.coverage_mask().blank());
  EXPECT_FALSE(r.cached(0x81A1));
  // a small outline at that size is kept, cut to the cell
  r.PrepareGlyph("\x81\x45");  // ・
  EXPECT_TRUE(r.cached(0x8145));
  r.glyph(0x2D);  // '-': its black box lies mostly outside the cell
  EXPECT_TRUE(r.cached(0x2D));
}

TEST(GlyphBold, BoldGlyphsCarryMoreInk) {
  auto ink = [](GlyphRenderer& r, uint16_t code) {
    const Glyph& g = r.glyph(code);
    long sum = 0;
    for (int row = 0; row < kCellHeight; ++row)
      for (int col = 0; col < kCellWidth; ++col) sum += g.at(row, col);
    return sum;
  };
  GlyphSettings s = gothic_settings();
  GlyphRenderer regular(s, Surface(), [] { return 0xFFFFFFu; });
  s.bold = true;
  GlyphRenderer bold(s, Surface(), [] { return 0xFFFFFFu; });
  for (uint16_t code : {0x8ABF /* 漢 */, 0x82A0 /* あ */, 0x0041})
    EXPECT_GT(ink(bold, code), ink(regular, code) * 11 / 10) << std::hex << code;
}

}  // namespace
}  // namespace vestra::font
