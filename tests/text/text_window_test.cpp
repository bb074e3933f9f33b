// The text window's compositing rules on an engine without a game: the skin's
// tint, the window over the scene and its cache, the page redraw, the
// confirmation band.
#include "text/text_window.h"

#include <gtest/gtest.h>

#include <memory>

#include "common/sjis.h"
#include "platform/headless/headless_platform.h"
#include "platform/registry.h"
#include "shell/engine.h"

namespace vestra {
namespace {

// Sets every byte of the rows from y0 up to but not including y1, so they become a flat grey and
// one sampled byte stands for a whole row.
void fill_rows(Surface& s, int y0, int y1, uint8_t v) {
  for (int y = y0; y < y1; ++y)
    for (int x = 0; x < s.width() * 3; ++x) s.row(y)[x] = v;
}

// Some byte of the 32x36 cell at (x, y) of `s` differs from `background`.
bool cell_has_ink(const Surface& s, int x, int y, uint8_t background) {
  // Nothing is clipped here, so the whole cell must lie inside the surface. The background must be
  // flat, since each byte is compared with the same value.
  for (int j = y; j < y + 36; ++j)
    for (int i = x * 3; i < (x + 32) * 3; ++i)
      if (s.row(j)[i] != background) return true;
  return false;
}

TEST(TintRows, EachByteTakesTheColourInProportionToTheMask) {
  Surface skin(4, 3), mask(4, 2);
  fill_rows(skin, 0, 3, 100);
  const uint8_t m[4] = {0, 128, 255, 64};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x)
      for (int c = 0; c < 3; ++c) mask.row(y)[x * 3 + c] = m[x];
  // Red 200, green 0, blue 50, red in the low byte; rows from 1 on.
  tint_rows(skin, 1, mask, 200 | (50u << 16));
  // The same colour in the byte order of a surface row: blue, green, red.
  const int bgr[3] = {50, 0, 200};
  for (int x = 0; x < 4; ++x)
    for (int c = 0; c < 3; ++c) {
      EXPECT_EQ(skin.row(0)[x * 3 + c], 100) << "row 0 is before the tinted rows";
      // The two mask rows cover skin rows 1 and 2. For mask 128 the red byte becomes (100 x 127 +
      // 200 x 128) >> 8 = 149. For mask 0 it still drops from 100 to 99, because the weights add
      // up to 255 but the shift divides by 256.
      for (int y = 1; y < 3; ++y)
        EXPECT_EQ(skin.row(y)[x * 3 + c], (100 * (255 - m[x]) + bgr[c] * m[x]) >> 8)
            << x << "," << c;
    }
}

TEST(LineStart, ForbiddenCharactersAreDoubleByteCodesOnly) {
  for (uint16_t c : {0x8140, 0x8142, 0x815B, 0x82C1, 0x8396})
    EXPECT_TRUE(line_start_forbidden(c)) << c;
  for (uint16_t c : {0x8175, 0x82A0, 0x0041, 0x0000, 0x8397})
    EXPECT_FALSE(line_start_forbidden(c)) << c;
}

// Builds an engine on the headless platform with an 800x200 text window at row 400 and flat
// surfaces in place of game pictures. The tests change the scene, banks or settings, call the
// engine's methods directly and read the pixels back from the frame or the platform's screen.
class WindowDrawing : public ::testing::Test {
 protected:
  WindowDrawing() : platform(headless::Options{}), f(platform, registry, EngineOptions{}) {
    GameDefinition& d = f.definition;
    d.TXW_OFS_X = 0, d.TXW_OFS_Y = 400, d.TXW_SIZE_X = 800, d.TXW_SIZE_Y = 200;
    // A double-byte character advances two pitches, 24 pixels, which is less than the 32-pixel
    // glyph cell, so neighbouring cells overlap.
    d.TX_OFS_X = 20, d.TX_OFS_Y = 10, d.TX_PITCH_X = 12, d.TX_PITCH_Y = 36;
    d.MOJI_MAX_X = 40, d.MOJI_MAX_Y = 5;
    d.NP_OFS_X = 10, d.NP_OFS_Y = 400, d.NP_SZ_X = 200, d.NP_SZ_Y = 40;
    f.settings.Delay = 1;
    f.reset_script_runtime();
    f.create_surfaces();
    TextWindow& w = f.text_window;
    // The callback reads S(37) each time it is called, so a later change of the bank is seen. It
    // captures `this` and is valid only as long as the fixture.
    w.glyphs =
        std::make_unique<font::GlyphRenderer>(font::GlyphSettings{"", 19, false, 0, 12}, Surface(),
                                              [this] { return uint32_t(f.banks.S(37)); });
    w.skin.resize(800, 400);
    fill_rows(w.skin, 0, 200, 160);   // colour
    fill_rows(w.skin, 200, 400, 64);  // opacity
    w.image.resize(800, 200);
    w.plate_background.resize(200, 40);
    w.plate_image.resize(200, 40);
  }
  Surface& frame() { return f.graphics.surfaces.frame; }
  Surface& scene() { return f.graphics.surfaces.scene; }

  // `f` is constructed from the platform and the registry, so both must be declared before it;
  // members are also destroyed in reverse order, `f` first.
  headless::HeadlessPlatform platform;
  platform::MemoryRegistry registry;
  TForm1 f;
};

TEST_F(WindowDrawing, TheWindowIsTheSkinOverTheSceneAndItsCacheKeepsTheOldScene) {
  fill_rows(scene(), 0, 600, 40);
  f.text.shown = true;
  f.PaintTextWindow();
  // (40 x 191 + 160 x 64) >> 8 = 69. Row 500 lies inside the window, and row 399 is the last one
  // above it.
  const int window = (40 * (255 - 64) + 160 * 64) >> 8;
  EXPECT_EQ(frame().row(500)[300], window);
  EXPECT_EQ(frame().row(399)[300], 40) << "above the window the scene shows";
  // With the cache valid a new scene does not change the window...
  fill_rows(scene(), 0, 600, 80);
  f.PaintTextWindow();
  EXPECT_EQ(frame().row(500)[300], window);
  EXPECT_EQ(frame().row(399)[300], 80);
  // ...until the screen update says the scene changed.
  f.paint_text_window_into_frame();
  // The window is now blended from the new scene: (80 x 191 + 160 x 64) >> 8 = 99 instead of 69.
  EXPECT_EQ(frame().row(500)[300], (80 * (255 - 64) + 160 * 64) >> 8);
}

TEST_F(WindowDrawing, RedrawPageRepaintsTheTextOverAFreshWindow) {
  f.text.shown = true;
  f.PaintTextWindow();
  // Sampled before any character is put, as the level that later counts as "no ink".
  const uint8_t window = frame().row(500)[300];
  f.PutChar(sjis::lit("あ"));
  f.PutChar(sjis::lit("い"));
  // The first cell is at (44, 446): two pitches right of the text offset and one line of 36 below
  // it. The second is 24 pixels further on.
  const int x = 2 * 12 + 20, y = 36 + 400 + 10;
  ASSERT_TRUE(cell_has_ink(frame(), x, y, window));
  ASSERT_TRUE(cell_has_ink(platform.screen(), x + 24, y, window)) << "the cell went to the screen";
  f.paint_text_window_into_frame();
  EXPECT_TRUE(cell_has_ink(frame(), x, y, window));
  EXPECT_TRUE(cell_has_ink(frame(), x + 24, y, window));
  // The second cell covers columns 68 to 99; this check starts at column 102.
  EXPECT_FALSE(cell_has_ink(frame(), x + 58, y, window)) << "past the second cell";
  // A page marked empty (after win_close) draws nothing.
  f.text.empty = true;
  f.paint_text_window_into_frame();
  EXPECT_FALSE(cell_has_ink(frame(), x, y, window));
}

TEST_F(WindowDrawing, NovelModeDarkensTheSceneIntoTheNovelLayer) {
  fill_rows(scene(), 0, 600, 200);
  f.settings.TXBG_A2 = 100;
  f.banks.S(150) = 1;
  f.text.shown = true;
  f.PaintTextWindow();
  // The subtraction and product come before the shift: 200 x 155 >> 8 = 121.
  const int dark = 200 * (255 - 100) >> 8;
  EXPECT_EQ(f.graphics.surfaces.novel.row(10)[10], dark);
  EXPECT_EQ(frame().row(10)[10], dark);
  EXPECT_EQ(frame().row(500)[10], dark) << "no window skin in novel mode";
}

TEST_F(WindowDrawing, ConfirmationBandDarkensItsRowsAndSwapsTheAnswerColours) {
  fill_rows(frame(), 0, 600, 200);
  f.show_confirmation(sjis::lit("タイトルへ戻りますか？"));
  const Surface& screen = platform.screen();
  EXPECT_EQ(frame().row(149)[5], 200) << "above the band";
  EXPECT_EQ(frame().row(150)[5], 200) << "the edge row keeps its brightness";
  EXPECT_EQ(frame().row(150 + 40)[5], 200 * 63 >> 8) << "inner rows at 63/256";
  EXPECT_EQ(frame().row(150 + 87)[5], 200);
  // The darkening is graded towards the edge: row 158 must lie strictly between the inner level 49
  // and the untouched 200.
  EXPECT_LT(frame().row(150 + 8)[5], 200);
  EXPECT_GT(frame().row(150 + 8)[5], 200 * 63 >> 8);
  EXPECT_EQ(screen.row(190)[5], frame().row(190)[5]) << "shown on the screen too";
  // The yes answer's pixels: grey until hovered, then yellow (no blue).
  auto yes_has_blue = [&] {
    // Only pixels with both blue and red above 150 count. The darkened band is at 49 and yellow
    // lacks blue, so neither is mistaken for the grey answer.
    for (int y = 194; y < 224; ++y)
      for (int x = 300; x < 340; ++x)
        if (screen.row(y)[x * 3] > 150 && screen.row(y)[x * 3 + 2] > 150) return true;
    return false;
  };
  EXPECT_TRUE(yes_has_blue());
  EXPECT_EQ(f.confirmation_button_at(310, 200), 1);
  EXPECT_EQ(f.confirmation_button_at(370, 200), 2);
  f.highlight_confirmation(1);
  EXPECT_FALSE(yes_has_blue());
  // Hiding must bring back the old pixels in the frame and on the screen: row 190 returns from 49
  // to 200.
  f.hide_confirmation();
  EXPECT_EQ(frame().row(190)[5], 200);
  EXPECT_EQ(screen.row(190)[5], 200);
}

// The ring of 50 pages: entry count mod 50, the voice collector emptied into it,
// the sprite positions and the mode at recording.
TEST_F(WindowDrawing, RecordPageFillsTheRingInTurn) {
  // 52 pages are two more than the ring holds, so the last two wrap round to entries 0 and 1.
  for (int i = 0; i < 52; ++i) {
    f.text.grid[0] = static_cast<uint8_t>('A' + i % 26);
    f.text.voice_collector = "V" + std::to_string(i) + " ";
    f.banks.S(80) = i;
    f.banks.S(99) = -i;
    f.banks.S(150) = i % 2;
    // Set before each recording so that the check below shows RecordPage itself clearing it.
    f.banks.S(39) = 1;
    f.RecordPage();
    EXPECT_EQ(f.banks.S(39), 0);
    EXPECT_TRUE(f.text.voice_collector.empty());
  }
  // The count runs on past 50 and is not wrapped; the newest page, number 51, sits at 51 mod 50 =
  // 1.
  EXPECT_EQ(f.text.backlog_count, 52);
  // Pages 50 and 51 replaced entries 0 and 1; entry 2 is still page 2.
  const BacklogPage& newest = f.text.backlog[1];
  EXPECT_EQ(newest.text[0], 'A' + 51 % 26);
  EXPECT_EQ(newest.voices, "V51 ");
  EXPECT_EQ(newest.sprite_x[0], 51);
  EXPECT_EQ(newest.sprite_y[9], -51);
  EXPECT_EQ(newest.novel, 1);
  EXPECT_EQ(f.text.backlog[2].voices, "V2 ");
  EXPECT_EQ(f.text.backlog[0].voices, "V50 ");
  EXPECT_LE(newest.scene.size(), 127u) << "the scene fits its 128-byte field";
}

// After each character: go on at once, or end the step with the text wait set.
TEST_F(WindowDrawing, PacingAfterEachCharacter) {
  struct Case {
    const char* what;
    int delay, speed, auto_speed;
    bool name_line, flush, skip;
    bool ends_step;
    int text_wait;
  };
  const Case cases[] = {
      {"normal, delay 1", 1, 0, 0, false, false, false, true, 0},
      {"normal, delay 4", 4, 0, 0, false, false, false, true, 3},
      {"delay 0", 0, 0, 0, false, false, false, false, -1},
      {"name line in novel mode", 1, 0, 0, true, false, false, false, -1},
      {"flushed", 3, 0, 0, false, true, false, false, -1},
      {"skipping", 3, 0, 0, false, false, true, false, -1},
      {"fast", 3, 1, 0, false, false, false, false, -1},
      {"fast in auto mode", 3, 1, 5, false, false, false, true, 2},
  };
  for (const Case& c : cases) {
    f.script.character_delay = c.delay;
    // `speed` goes into the player's setting and `delay` into the script's own delay. A step that
    // ends waits for `delay` - 1, so 4 gives 3; in auto mode the wait of 2 likewise comes from the
    // delay of 3, not from the auto speed of 5.
    f.settings.Delay = c.speed;
    f.banks.S(26) = c.auto_speed;
    f.script.name_line = c.name_line;
    f.script.flush_line = c.flush;
    f.modes.skip_mode = c.skip;
    // Reset for each case, so that a -1 afterwards means the call left the wait alone and not that
    // an earlier case set it.
    f.modes.text_wait = -1;
    EXPECT_EQ(f.AfterCharacter(), c.ends_step) << c.what;
    EXPECT_EQ(f.modes.text_wait, c.text_wait) << c.what;
  }
}

}  // namespace
}  // namespace vestra
