// The text part of TForm1: the font, the text window with its page, the pacing
// of the message, the click-wait mark and the text log.
#include <algorithm>
#include <nlohmann/json.hpp>

#include "common/sjis.h"
#include "graphics/image_loader.h"
#include "graphics/mmx.h"
#include "shell/engine.h"

namespace vestra {

namespace {

// Two bytes as one Shift-JIS code, lead byte high: 0x81 0x75 becomes 0x8175. Single-byte
// characters give 0, which equals none of the codes PutChar compares with.
uint16_t code(std::string_view c) {
  if (c.size() < 2) return 0;
  return static_cast<uint16_t>((static_cast<uint8_t>(c[0]) << 8) | static_cast<uint8_t>(c[1]));
}

// Asked afresh at each use, so a change of S(150) switches layout, margins and drawing target from
// the next call on.
bool novel_mode(TForm1& f) { return f.banks.S(150) != 0; }

// Red sits in the lowest byte: (255, 128, 0) becomes 0x0080FF. Clamping keeps a value out of range
// from spilling into its neighbour.
uint32_t rgb(int32_t r, int32_t g, int32_t b) {
  return static_cast<uint32_t>(std::clamp(r, 0, 255)) |
         static_cast<uint32_t>(std::clamp(g, 0, 255)) << 8 |
         static_cast<uint32_t>(std::clamp(b, 0, 255)) << 16;
}

struct Point {
  int x = 0, y = 0;
};

// Top-left of the glyph cell of (line, column).
Point cell_at(TForm1& f, int32_t line, int32_t column) {
  const GameDefinition& d = f.definition;
  // Worked out wide: whatever the cursor and the definition hold, a position
  // far off the screen stays a position far off the screen.
  const int64_t l = line, c = column;
  if (novel_mode(f))
    return {off_screen_cut(c * d.TX2_PITCH_X + d.TX2_OFS_X), off_screen_cut(l * d.TX2_PITCH_Y + d.TX2_OFS_Y)};
  // In window mode the text offset counts from the window's corner, so both are added. With pitch
  // 13, window at 20 and text offset 30, column 2 lies at 26 + 20 + 30 = 76.
  return {off_screen_cut(c * d.TX_PITCH_X + d.TXW_OFS_X + d.TX_OFS_X),
          off_screen_cut(l * d.TX_PITCH_Y + d.TXW_OFS_Y + d.TX_OFS_Y)};
}

void select_colour(TForm1& f, int number) {
  if (f.text_window.glyphs) f.text_window.glyphs->SelectTextColour(number);
}

// Into the frame surface, and that cell onto the screen.
void draw_character(TForm1& f, std::string_view c, Point at) {
  font::GlyphRenderer* g = f.text_window.glyphs.get();
  if (!g) return;
  g->PrepareGlyph(c);
  const BackgroundAnimation& b = f.effects.background;
  const font::GlyphScreen screen{&f.graphics.surfaces.frame, b.pictures, b.shown, &f.platform.screen()};
  g->PutGlyphOnScreen(screen, at.x, at.y);
}

// The w x h area at (x, y) of `source` onto the screen at the same place.
void show_area(TForm1& f, const Surface& source, int x, int y, int w, int h) {
  f.platform.screen().copy_rect(source, x, y, w, h, x, y);
}

// The window's skin over `under`, the picture's region under the window, into
// `out` (as large as `under`); where the skin is missing the picture shows.
void skin_over(TForm1& f, const Surface& under, Surface& out) {
  const Surface& skin = f.text_window.skin;
  if (out.width() != under.width() || out.height() != under.height()) out.resize(under.width(), under.height());
  // The whole picture goes in first; rows and columns that the blend below leaves out then already
  // hold it.
  out.copy_from(under);
  const int h = under.height();
  // A window placed partly left of the screen starts its blend at the first visible column: an x
  // offset of -8 gives 8.
  const int x0 = std::max(0, -f.definition.TXW_OFS_X);
  const int cols = std::min(under.width(), skin.width()) - x0;
  const mmx::RowKernels& k = mmx::kernels();
  for (int r = 0; r < h && cols > 0; ++r) {
    // The skin stacks its colours over its mask, each as high as the window, so row r has its mask
    // at row h + r.
    if (h + r >= skin.height()) break;
    const size_t at = static_cast<size_t>(x0) * 3;
    k.masked(under.row(r) + at, skin.row(r) + at, skin.row(h + r) + at, static_cast<size_t>(cols) * 3,
             out.row(r) + at);
  }
}

// On screen from `from` to `to`: the level rises by `step` per frame of `period`
// ms; a click (the transition abort request) ends it at once.
void fade_on_screen(TForm1& f, const Surface& from, const Surface& to, int step, uint32_t period) {
  Modes& m = f.modes;
  // The flags are put back to what they were rather than cleared, so a fade begun inside another
  // busy phase does not end that phase.
  const int32_t busy = m.modal_busy;
  const bool running = m.transition_running;
  m.modal_busy = 1;
  m.transition_running = true;
  m.transition_abort = 0;
  start_frame_clock(f);
  for (int level = 0; level < 256;) {
    mmx::frame_crossfade(to, from, level, f.platform.screen());
    f.platform.present();
    const uint32_t frames = wait_frame(f, period);
    if (m.transition_abort || f.closed()) break;
    // The level follows the frames that have passed, so a slow machine skips steps instead of
    // taking longer. Step 8 at 10 ms needs 32 frames, about 320 ms. The limit of 256 keeps the
    // product small. Level 256 itself is not drawn here: the callers present the final picture.
    level += step * static_cast<int>(std::min<uint32_t>(frames, 256));
  }
  m.modal_busy = busy;
  m.transition_running = running;
  // A close asked for during the fade is asked again now that it is over.
  const bool close_asked = m.transition_abort == 2;
  m.transition_abort = 0;
  // Comes last, when the busy flags are restored and the abort request is reset.
  if (close_asked) f.close();
}

// Shows what the page has drawn since the screen was last presented.
void present_text(TForm1& f) {
  // Drawing and presenting are separate: characters set `drawn`, and this shows them together,
  // when a character pause starts or a log line is committed.
  if (!f.text_window.drawn) return;
  f.text_window.drawn = false;
  f.platform.present();
}

}  // namespace

// --- fonts ---

void TForm1::create_text_font() {
  text_window.fonts.set_face(settings.FontName, settings.FONTBold != 0);
}

void TForm1::create_text_window() {
  TextWindow& w = text_window;
  // Loaded ahead of the glyph renderer, whose constructor is given this picture.
  if (!load_image(archives, "sys_gaiji", w.gaiji)) w.gaiji = Surface();
  const std::string face = settings.FontName.empty() ? definition.FONT_NAME : settings.FontName;
  w.glyphs = std::make_unique<font::GlyphRenderer>(
      font::GlyphSettings{face, settings.FONTSIZE, settings.FONTBold != 0, settings.FONTAA,
                          definition.TX_PITCH_X},
      w.gaiji, [this] { return static_cast<uint32_t>(banks.S(37)); });
  if (!load_image(archives, "sys_clickw", w.click_source)) w.click_source = Surface();
  const GameDefinition& d = definition;
  w.image.resize(d.TXW_SIZE_X, d.TXW_SIZE_Y);
  w.cache.resize(d.TXW_SIZE_X, d.TXW_SIZE_Y);
  w.plate_background.resize(d.NP_SZ_X, d.NP_SZ_Y);
  w.plate_image.resize(d.NP_SZ_X, d.NP_SZ_Y);
  w.click_image.resize(d.CLICK_WAIT_SIZE_X, d.CLICK_WAIT_SIZE_Y);
  BuildWindowSkin();
}

void TForm1::reset_text_colour_state() { select_colour(*this, 0); }
void TForm1::reset_font_state() { select_colour(*this, 0); }

// The [1] and [2] tags: the size is applied again for the glyphs still to come.
void TForm1::reapply_text_font() {
  if (text_window.glyphs) text_window.glyphs->set_font_size(settings.FONTSIZE);
}

// --- the window ---

void TForm1::BuildWindowSkin() {
  // Tints the skin only where the player's settings differ from the game's own values. The colour
  // goes on the rows from 0, the opacity as a grey on the rows from mask.height(): TXBG_A 128
  // becomes 0x808080 there.
  TextWindow& w = text_window;
  const GameDefinition& d = definition;
  if (!load_image(archives, "sys_tw", w.skin)) w.skin = Surface();
  Surface mask;
  if (load_image(archives, "sys_tw1", mask)) {
    if (settings.TXBG_R != d.TXW_COLOR_R || settings.TXBG_G != d.TXW_COLOR_G ||
        settings.TXBG_B != d.TXW_COLOR_B)
      tint_rows(w.skin, 0, mask, rgb(settings.TXBG_R, settings.TXBG_G, settings.TXBG_B));
    if (settings.TXBG_A != d.TXW_ALPHA)
      tint_rows(w.skin, mask.height(), mask,
                rgb(settings.TXBG_A, settings.TXBG_A, settings.TXBG_A));
  }
  // The cached image was blended with the former skin.
  w.cache_valid = false;
}

void TForm1::invalidate_text_window_cache() { text_window.cache_valid = false; }

void TForm1::BuildTextWindowImage() {
  TextWindow& w = text_window;
  SurfaceSet& s = graphics.surfaces;
  const GameDefinition& d = definition;
  // The cache holds the window without text or name. During a screen animation it is passed over,
  // because the scene behind the window changes.
  if (w.cache_valid && !screen_animation_active()) {
    w.image.copy_from(w.cache);
    return;
  }
  if (novel_mode(*this)) {
    // The full-scene page uses no skin, just the scene dimmed by TXBG_A2: 0 gives factor 255, 255
    // gives factor 0. This path does not touch the cache or its flag.
    mmx::brightness_scale(s.scene, s.novel, 255 - std::clamp(settings.TXBG_A2, 0, 255));
    return;
  }
  // Where the skin is missing the scene shows through unchanged.
  w.image.copy_rect(s.scene, d.TXW_OFS_X, d.TXW_OFS_Y, w.image.width(), w.image.height(), 0, 0);
  const int h = w.image.height();
  const int x0 = std::max(0, -d.TXW_OFS_X);
  // The narrowest of image, skin and the scene right of the window decides, so that no row is read
  // past its end.
  const int cols = std::min({w.image.width(), w.skin.width(), s.scene.width() - d.TXW_OFS_X}) - x0;
  const mmx::RowKernels& k = mmx::kernels();
  for (int r = 0; r < h && cols > 0; ++r) {
    const int sy = d.TXW_OFS_Y + r;
    if (sy < 0 || sy >= s.scene.height() || h + r >= w.skin.height()) continue;
    const size_t at = static_cast<size_t>(x0) * 3;
    k.masked(s.scene.row(sy) + (d.TXW_OFS_X + x0) * 3, w.skin.row(r) + at, w.skin.row(h + r) + at,
             static_cast<size_t>(cols) * 3, w.image.row(r) + at);
  }
  take_quick_button_backgrounds();
  w.cache.copy_from(w.image);
  // Taken before any name is drawn; ShowNamePlate starts from it each time. The plate's position
  // is given on the screen, so the window's corner is subtracted.
  w.plate_background.copy_rect(w.image, d.NP_OFS_X - d.TXW_OFS_X, d.NP_OFS_Y - d.TXW_OFS_Y,
                               d.NP_SZ_X, d.NP_SZ_Y, 0, 0);
  w.cache_valid = true;
}

void TForm1::PaintTextWindow() {
  // Rebuilds the frame in layers: scene, window, quick buttons, then the page from its stored
  // characters. It does not present; that is left to the caller.
  SurfaceSet& s = graphics.surfaces;
  const bool novel = novel_mode(*this);
  if (novel) {
    s.frame.copy_from(text.shown ? s.novel : s.scene);
    text_window.cache_valid = false;
  } else {
    s.frame.copy_from(s.scene);
  }
  // In novel mode this writes s.novel anew, which is why the frame is copied from it again below.
  BuildTextWindowImage();
  if (!text.shown) return;
  if (novel)
    s.frame.copy_from(s.novel);
  else
    s.frame.copy_from(text_window.image, definition.TXW_OFS_X, definition.TXW_OFS_Y);
  refresh_quick_buttons(0);
  RedrawPage();
}

void TForm1::paint_text_window_into_frame() {
  // Forces a fresh blend with the present scene, where PaintTextWindow alone might use the cached
  // one.
  text_window.cache_valid = false;
  PaintTextWindow();
}

void TForm1::OpenTextWindow() {
  if (text.shown) return;
  SurfaceSet& s = graphics.surfaces;
  // Start picture of the fade; PaintTextWindow overwrites the frame.
  s.previous.copy_from(s.frame);
  // Has to precede PaintTextWindow, which stops after the bare scene while the window counts as
  // hidden.
  text.shown = true;
  PaintTextWindow();
  if (!modes.skip_mode) fade_on_screen(*this, s.previous, s.frame, 8, 10);
  // Needed after the fade too, as a click can end it at any level, and in skip mode nothing has
  // been shown yet.
  present_frame(*this);
}

void TForm1::CloseTextWindow() {
  if (novel_mode(*this) || !text.shown) return;
  text.column = text.line = 0;
  text.wide = false;
  text.colour_number = 0;
  SurfaceSet& s = graphics.surfaces;
  if (!modes.skip_mode) fade_on_screen(*this, s.frame, s.scene, 8, 10);
  present_surface(*this, s.scene);
  s.frame.copy_from(s.scene);
  text.shown = false;
  // The grid keeps its characters, but with this flag set RedrawPage does not draw them.
  text.empty = true;
}

void TForm1::SetNovelMode(int32_t n) {
  text_window.cache_valid = false;
  banks.S(37) = static_cast<int32_t>(kWhite);
  select_colour(*this, 0);
  if (banks.S(150) != n) {
    // The two modes place lines and columns differently, so a page laid out for one is not carried
    // into the other.
    ClearPageBuffer();
    if (banks.S(150) != 0) {
      banks.S(150) = 0;
      refresh_quick_buttons();
    } else {
      // The mode must be stored before painting, because PaintTextWindow and what it calls read it
      // from S(150).
      banks.S(150) = 1;
      text.shown = true;  // novel mode opens the window over the whole scene
      PaintTextWindow();
    }
  }
  update_screen(6);
}

void TForm1::tw_set(int32_t n) {
  // Changes the state without painting; NewPage builds the missing window image when the next page
  // begins.
  ClearPageBuffer();
  text.shown = n != 0;
}

// --- the page ---

void TForm1::ClearPageBuffer() {
  // A zero byte is an empty cell, and `colours` runs parallel to the grid. Nothing is drawn here,
  // so the old page remains visible until the window is painted again.
  text.grid.fill(0);
  text.colours.fill(0);
  text.column = text.line = 0;
  text.wide = false;
  text.colour_number = 0;
  text.characters = 0;
  banks.S(38) = 0;
  text.empty = true;
}

void TForm1::NewPage() {
  // Emptying the page first matters for the branches that paint: RedrawPage then finds nothing to
  // draw and the window comes up blank.
  ClearPageBuffer();
  banks.S(37) = static_cast<int32_t>(kWhite);
  select_colour(*this, 0);
  SurfaceSet& s = graphics.surfaces;
  const GameDefinition& d = definition;
  if (novel_mode(*this)) {
    if (text.shown) {
      // The page is empty, so painting the shown window is the layer and the buttons.
      s.frame.copy_from(s.novel);
      refresh_quick_buttons();
    } else {
      // The page layer is not on the screen yet, so it fades in, with larger and slower steps than
      // the window: step 24 at 40 ms takes 11 frames, about 440 ms.
      s.previous.copy_from(s.frame);
      s.frame.copy_from(s.novel);
      refresh_quick_buttons();
      if (!modes.skip_mode) fade_on_screen(*this, s.previous, s.frame, 24, 40);
      text.shown = true;
    }
    present_frame(*this);
  } else if (text.shown) {
    // A window shown only logically (tw_set) has no image yet.
    if (!text_window.cache_valid) BuildTextWindowImage();
    s.frame.copy_from(text_window.image, d.TXW_OFS_X, d.TXW_OFS_Y);
    // The frames of a running background animation carry the page as well (the
    // characters are drawn into each): each gets the empty window over its own
    // picture, or the old page would come back with the next frame.
    BackgroundAnimation& b = effects.background;
    // Shows the frame surface, unless a background animation is running: then the picture of its
    // current step, so the screen does not jump to another one.
    const Surface* shown = &s.frame;
    for (size_t k = 0; k < b.pictures.size() && k < b.frames.size(); ++k) {
      BackgroundFrame& f = b.frames[k];
      // Each step keeps its picture without window in `clean`; the skin goes over that into
      // `window`, and the result into `picture`. Blending from `clean` keeps the window from
      // darkening further with every page.
      skin_over(*this, f.clean, f.window);
      f.picture.copy_from(f.window, d.TXW_OFS_X, d.TXW_OFS_Y);
      if (static_cast<int32_t>(k) == b.shown) shown = &f.picture;
    }
    show_area(*this, *shown, d.TXW_OFS_X, d.TXW_OFS_Y, d.TXW_SIZE_X, d.TXW_SIZE_Y);
    platform.present();
  } else {
    text.shown = true;
    PaintTextWindow();
    present_frame(*this);
  }
  text.speaker.clear();
}

void TForm1::NewLine() { text.next_line(); }

// Ends the line for both page and log, whereas NewLine only moves the page's cursor.
void TForm1::EndTextLine() {
  banks.S(154) = 0;
  CommitLogLine();
  text.column = 0;
  text.next_line();
  script.name_line = false;
}

// Stores one character in the grid, draws it and moves the cursor. The grid is what RedrawPage
// works from, so a character drawn without being stored would vanish at the next repaint. `c`
// holds the bytes of a single character, each taking one column.
void TForm1::PutChar(std::string_view c) {
  if (c.empty()) return;
  if (!text.shown) NewPage();
  const bool novel = novel_mode(*this);
  if (!novel && text.column == 0 && text.line == 0 && !script.name_line) text.line = 1;
  const uint16_t cc = code(c);
  // Two columns are kept free behind the margin for a character that hangs over it.
  const int32_t margin =
      std::clamp(novel ? definition.MOJI_MAX2_X : definition.MOJI_MAX_X, 0, kPageColumns - 2);
  // A character that may not start a line can hang over the margin. With margin 40, a full stop at
  // column 40 stays on the line, but at column 42 any character wraps.
  if (text.column >= margin && !(line_start_forbidden(cc) && text.column < margin + 2)) {
    text.column = 0;
    text.next_line();
    CommitLogLine();
    // Marks the new line as wrapped rather than begun by the script. It must follow CommitLogLine,
    // which resets S(38).
    banks.S(38) = 1;
  }
  if (!novel) {
    // Lines are indented by two columns, except when they open with one of three Shift-JIS opening
    // brackets, which stand at the edge.
    if (text.column == 0 && text.line != 0 && cc != 0x8175 && cc != 0x8169 && cc != 0x8177)
      text.column = 2;
    // 0x8140 is the full-width space. Right after a wrap it would deepen the indent, so it is
    // dropped, and the cursor stays at column 2.
    if (text.column == 2 && banks.S(38) && cc == 0x8140) return;
  }
  for (size_t i = 0; i < c.size(); ++i)
    text.store(text.line, text.column + static_cast<int>(i), static_cast<uint8_t>(c[i]));
  draw_character(*this, c, cell_at(*this, text.line, text.column));
  text_window.drawn = true;
  text.empty = false;
  ++text.characters;
  // Wide text takes three columns per character in window mode; the column left between them stays
  // 0 in the grid, and RedrawPage steps over it.
  text.column += (text.wide && !novel) ? 3 : static_cast<int32_t>(c.size());
}

void TForm1::ShowNamePlate(std::string_view name) {
  uint32_t colour = kWhite;
  // The search starts at speaker 1, and the first defined entry with this name decides. An unknown
  // name stays white.
  for (int i = 1; i < static_cast<int>(definition.speakers.size()); ++i) {
    const Speaker& s = definition.speakers[static_cast<size_t>(i)];
    if (s.defined && s.name == name) {
      colour = s.colour;
      break;
    }
  }
  if (modes.screen_type == kPageReview) colour = kYellow;
  // Set in both modes, as the glyph renderer's callback returns S(37). The plate itself exists in
  // window mode only.
  banks.S(37) = static_cast<int32_t>(colour);
  if (novel_mode(*this)) return;
  // Line 0 holds the name in window mode, so that a redraw can show the plate again.
  for (int col = 0; col < kPageColumns; ++col)
    text.store(0, col,
               col < static_cast<int>(name.size())
                   ? static_cast<uint8_t>(name[static_cast<size_t>(col)])
                   : 0);
  text.empty = false;
  TextWindow& w = text_window;
  // Begins with the plate's background, so the previous name does not show through.
  w.plate_image.copy_from(w.plate_background);
  if (w.glyphs) w.glyphs->DrawString(name, 4, w.plate_image, 0, 6);
  const GameDefinition& d = definition;
  graphics.surfaces.frame.copy_from(w.plate_image, d.NP_OFS_X, d.NP_OFS_Y);
  show_area(*this, graphics.surfaces.frame, d.NP_OFS_X, d.NP_OFS_Y, d.NP_SZ_X, d.NP_SZ_Y);
  w.drawn = true;
}

// Draws small text above the cell where the next character is expected. The cursor is worked out
// on copies and stays put for PutChar; the place used is kept in ruby_column and ruby_line.
void TForm1::DrawRuby(std::string_view ruby) {
  // The character after the ruby would open the window and paint over it.
  if (!text.shown) NewPage();
  const bool novel = novel_mode(*this);
  if (!novel && text.column == 0 && text.line == 0 && !script.name_line) text.line = 1;
  const GameDefinition& d = definition;
  const int32_t margin = novel ? d.MOJI_MAX2_X : d.MOJI_MAX_X;
  int32_t column = text.column, line = text.line;
  // Mirrors the window-mode indent and wrap: at column 0 the next character moves to column 2, and
  // at the margin to column 2 of the next line.
  if (column == 0) {
    column = 2;
  } else if (column == margin) {
    column = 2;
    ++line;
  }
  text.ruby_column = column;
  text.ruby_line = line;
  Point at = cell_at(*this, line, column);
  // Three pixels right and seven up from the cell's corner, so the ruby sits over the character.
  at.x += 3;
  at.y -= 7;
  font::TextFont& f = text_window.fonts.get(9);
  Surface& frame = graphics.surfaces.frame;
  f.draw(frame, at.x, at.y, ruby, kWhite);
  show_area(*this, frame, at.x, at.y, f.width(ruby) + 1, f.height() + 1);
  text_window.drawn = true;
}

// Draws the page again from the grid, without touching cursor, log or character count. The frame
// must already show the empty window, as old glyphs are not erased here.
void TForm1::RedrawPage() {
  if (text.empty) return;
  const bool novel = novel_mode(*this);
  const GameDefinition& d = definition;
  if (!novel) {
    // The stored name ends at its first zero byte. The plate comes first, because ShowNamePlate
    // sets S(37) for the speaker before the text is drawn.
    const uint8_t* l0 = &text.grid[0];
    size_t n = 0;
    while (n < static_cast<size_t>(kPageColumns) && l0[n]) ++n;
    ShowNamePlate(std::string(reinterpret_cast<const char*>(l0), n));
  }
  const int first = novel ? 0 : 1;
  const int last = std::min(novel ? d.MOJI_MAX2_Y - 1 : d.MOJI_MAX_Y - 1, kPageLines - 1);
  // Two columns more than the margin, to include the characters that PutChar let hang over it.
  const int end = std::min((novel ? d.MOJI_MAX2_X : d.MOJI_MAX_X) + 2, kPageColumns);
  // The first character selects its colour too: the colour last drawn with may
  // belong to another page (one shown before a load, with another S037).
  int selected = -1;
  for (int line = first; line <= last; ++line) {
    for (int col = 0; col < end;) {
      const uint8_t b = text.at(line, col);
      const int width = (b >= 0x80 && col + 1 < kPageColumns) ? 2 : 1;
      if (b != 0) {
        const int colour = text.colours[static_cast<size_t>(line * kPageColumns + col)];
        if (colour != selected) {
          select_colour(*this, colour);
          selected = colour;
        }
        const std::string c(reinterpret_cast<const char*>(
                                &text.grid[static_cast<size_t>(line * kPageColumns + col)]),
                            static_cast<size_t>(width));
        draw_character(*this, c, cell_at(*this, line, col));
      }
      col += width;
    }
  }
  // Leaves colour 0 selected for the characters still to come. A page without any drawn character
  // ends at -1 and is reset as well.
  if (selected != 0) select_colour(*this, 0);
  text_window.drawn = true;
}

// --- pacing and waits ---

bool TForm1::AfterCharacter() {
  if (script.name_line) return false;
  if (script.character_delay == 0) return false;
  if (script.flush_line || modes.skip_mode) return false;
  if (settings.Delay == 1 && banks.S(26) == 0) return false;
  // A delay of 1 gives a wait of 0 and a delay of 4 a wait of 3; 0 has already returned above.
  modes.text_wait = script.character_delay == 1 ? 0 : script.character_delay - 1;
  present_text(*this);
  return true;
}

void TForm1::set_flush_line() { script.flush_line = true; }

void TForm1::advance_text_window() { NewPage(); }

void TForm1::animate_click_wait_mark() {
  if (modes.skip_mode || screen_animation_active()) return;
  TextWindow& w = text_window;
  const GameDefinition& d = definition;
  // Done before the position is set anew, since erasing uses the old click_x and click_y.
  if (!w.click_erased) erase_click_wait_mark();
  ++w.click_step;
  const int timing = std::clamp(d.CLICK_WAIT_TIMING, 0, 30);
  const int frames = std::max(1, d.CLICK_WAIT_PAT);
  // Each picture lasts 2^timing calls. With timing 3 and 4 pictures, steps 8 to 15 show picture 1,
  // and step 32 is back at picture 0.
  const int f = (w.click_step >> timing) % frames;
  Point at{d.CLICK_WAIT_OFS_X, d.CLICK_WAIT_OFS_Y};
  if (novel_mode(*this)) at = cell_at(*this, text.line, text.column);
  w.click_x = at.x;
  w.click_y = at.y;
  const Surface& frame = graphics.surfaces.frame;
  const Surface& src = w.click_source;
  const int sw = d.CLICK_WAIT_SIZE_X, sh = d.CLICK_WAIT_SIZE_Y;
  const int sx = f * sw;
  // Columns and rows outside the frame or the mark's picture are left out.
  const int x0 = std::max(0, -at.x);
  const int cols =
      std::min({sw, frame.width() - at.x, src.width() - sx, w.click_image.width()}) - x0;
  const mmx::RowKernels& k = mmx::kernels();
  for (int r = 0; r < sh && cols > 0 && r < w.click_image.height(); ++r) {
    const int y = at.y + r;
    if (y < 0 || y >= frame.height() || sh + r >= src.height()) continue;
    // The pictures lie side by side with their masks `sh` rows below. The mark is blended over the
    // frame's pixels into click_image and from there onto the screen; the frame never holds it,
    // which lets erase_click_wait_mark restore the place from the frame.
    k.masked(frame.row(y) + (at.x + x0) * 3, src.row(r) + (sx + x0) * 3,
             src.row(sh + r) + (sx + x0) * 3, static_cast<size_t>(cols) * 3,
             w.click_image.row(r) + x0 * 3);
  }
  platform.screen().copy_rect(w.click_image, x0, 0, cols, sh, at.x + x0, at.y);
  platform.present_area(at.x, at.y, sw, sh);
  w.click_erased = false;
}

void TForm1::erase_click_wait_mark() {
  TextWindow& w = text_window;
  // The mark's own size where it is larger than the usual 24 x 24.
  const int sw = std::max(24, definition.CLICK_WAIT_SIZE_X);
  const int sh = std::max(24, definition.CLICK_WAIT_SIZE_Y);
  show_area(*this, graphics.surfaces.frame, w.click_x, w.click_y, sw, sh);
  platform.present_area(w.click_x, w.click_y, sw, sh);
  w.click_erased = true;
}

// --- the text log and the page ring ---

void TForm1::clear_text_log() {
  // Clears the entry still being filled along with the finished lines.
  for (auto& l : text.log) l.fill(0);
  text.log_count = 0;
  text.log_length = 0;
}

void TForm1::CommitLogLine() {
  // Log lines end where page lines do, so this also brings characters to the screen that were
  // drawn without a pause.
  present_text(*this);
  // Entries below log_count are finished, and the one at log_count is being filled. In a full log,
  // every line moves down by one and the oldest is lost; as index kLogLines is read too, the array
  // needs one entry more than that.
  if (text.log_count < kLogLines) {
    ++text.log_count;
  } else {
    for (int i = 0; i < kLogLines; ++i)
      text.log[static_cast<size_t>(i)] = text.log[static_cast<size_t>(i + 1)];
  }
  text.log[static_cast<size_t>(text.log_count)].fill(0);
  text.log_length = 0;
  banks.S(38) = 0;
}

void TForm1::RecordPage() {
  // Position in the ring of recorded pages. The second modulo keeps the index valid for a negative
  // count: -1 becomes the last slot.
  BacklogPage& p = text.backlog[static_cast<size_t>(
      ((text.backlog_count % kBacklogPages) + kBacklogPages) % kBacklogPages)];
  p.text = text.grid;
  const SlotLayers layers = slot_layers();
  // At most 127 bytes of the layer description are kept.
  p.scene = (layers.background + "," + layers.sprite_args).substr(0, 127);
  for (int i = 0; i < 10; ++i) {
    // Variables 80 to 89 are stored as x and 90 to 99 as y of the ten sprites.
    p.sprite_x[static_cast<size_t>(i)] = banks.S(80 + i);
    p.sprite_y[static_cast<size_t>(i)] = banks.S(90 + i);
  }
  p.novel = banks.S(150);
  p.s023 = banks.S(23);
  // The voices gathered so far belong to this page; the collector is emptied below so that the
  // next page starts its own list.
  p.voices = text.voice_collector;
  banks.S(39) = 0;
  text.voice_collector.clear();
  text.backlog_count = std::min(text.backlog_count + 1, kBacklogCountLimit);
}

void TForm1::dump_text(nlohmann::json& out) {
  using sjis::to_utf8;
  nlohmann::json page = nlohmann::json::array();
  const auto lines = text.lines();
  // Empty lines at the end are cut off, while those between lines of text stay and keep the line
  // numbers right.
  size_t used = lines.size();
  while (used > 0 && lines[used - 1].empty()) --used;
  for (size_t i = 0; i < used; ++i) page.push_back(to_utf8(lines[i]));
  out["text"] = {{"shown", text.shown},
                 {"novel", banks.S(150) != 0},
                 {"page", page},
                 {"speaker", to_utf8(text.speaker)},
                 {"column", text.column},
                 {"line", text.line},
                 {"colour", banks.S(37)},
                 {"empty", text.empty},
                 {"wide", text.wide},
                 {"colour_number", text.colour_number},
                 {"characters", text.characters},
                 {"pages_recorded", text.backlog_count}};
  nlohmann::json log = nlohmann::json::array();
  for (int i = 0; i < text.log_count; ++i) log.push_back(to_utf8(text.log_line(i)));
  out["log"] = log;
  out["backlog"] = {{"open", modes.backlog_open},
                    {"offset", logview.log.offset},
                    {"hovered", logview.log.hovered},
                    {"review_page", logview.review.position},
                    {"panic", logview.panic}};
}

// Backlog, page review and screen hiding (backlog.cpp, page_review.cpp, scene_only.cpp).
bool TForm1::text_window_shown() { return text.shown; }
void TForm1::hide_text_window() { ViewSceneOnly(*this); }
// The qualification is needed here: inside the class the plain name finds the member EndSceneOnly,
// which takes no argument, and not the free function.
void TForm1::show_text_window() { vestra::EndSceneOnly(*this); }
void TForm1::EndSceneOnly() { vestra::EndSceneOnly(*this); }
bool TForm1::panic_shown() { return logview.panic; }
void TForm1::ShowPanic() { vestra::ShowPanic(*this); }
void TForm1::EndPanic() { vestra::EndPanic(*this); }
void TForm1::open_backlog() { OpenTextLog(*this); }
void TForm1::close_backlog() { CloseTextLog(*this); }
void TForm1::backlog_click(int x, int y) { TextLogMouseDown(*this, false, x, y); }
void TForm1::backlog_hover(int x, int y) { TextLogMouseMove(*this, x, y); }
void TForm1::backlog_release() { TextLogMouseUp(*this); }
void TForm1::backlog_scroll(int notches) {
  // TextLogWheel looks only at the sign of its argument, so it is called once per notch: -3 moves
  // by 4 lines three times towards the newest text.
  for (int i = 0; i < std::abs(notches); ++i) TextLogWheel(*this, notches);
}
void TForm1::OpenPageReview() { vestra::OpenPageReview(*this); }
void TForm1::close_page_review() { ClosePageReview(*this); }
void TForm1::page_review_step(bool older) { StepPageReview(*this, older ? 1 : -1); }

}  // namespace vestra
