// The text log list: the last lines of text over the darkened scene, a scroll
// bar, and the voice of a voiced line played again from its row.
#include <algorithm>

#include "common/log.h"
#include "graphics/image_loader.h"
#include "graphics/mmx.h"
#include "shell/engine.h"
#include "text/logview.h"

namespace vestra {

namespace {

constexpr int kBarX = 680, kBarY = 10;
constexpr int kListX = 80, kListY = 10, kRowPitch = 19;
// A press counts on the track from row 28 to row 563, while only 514 rows of travel change the
// offset; the clamp in track_offset absorbs the rest.
constexpr int kTrackTop = 28, kTrackBottom = 563, kTrackRange = 514;

bool on_up_button(int x, int y) { return x >= 681 && x <= 711 && y >= 10 && y <= 27; }
bool on_down_button(int x, int y) { return x >= 681 && x <= 711 && y >= 564 && y <= 583; }

// Zero for a log that fits on one page, which keeps the bounds of the clamp in set_offset in
// order.
int32_t max_offset(const TForm1& e) { return std::max(0, e.text.log_count - kLogRows); }

// Offsets count lines back from the newest page, 0 being the newest. The mouse and wheel handlers
// go through here, so they may pass values out of range.
void set_offset(TForm1& e, int32_t offset) {
  e.logview.log.offset = std::clamp(offset, 0, max_offset(e));
}

// The track maps its 514 pixels onto the lines above the newest page of rows.
int32_t track_offset(const TForm1& e, int y, int top) {
  const int32_t lines = e.text.log_count - kLogRows;
  // Top of the track is the oldest text. With 100 lines above the newest page, 257 pixels down
  // gives 257 * 100 / 514 = 50, and 514 or more gives 0. A log shorter than a page makes `lines`
  // negative, which set_offset turns into 0.
  return (kTrackRange - std::clamp(y - top, 0, kTrackRange)) * lines / kTrackRange;
}

// The 32 pixels of `base` under the bar's colour from x `colour_x` of row `bar_row`,
// with the bar's mask, into `out`.
void blend_bar_row(const Surface& bar, int bar_row, int colour_x, const uint8_t* base,
                   uint8_t* out) {
  // The bar's picture holds its colours from x 0 and x 32 and its mask from x 96, 32 pixels each,
  // hence the width of 128. When the bar was not loaded, the background stays as it is.
  if (bar_row < 0 || bar_row >= bar.height() || bar.width() < 128) return;
  mmx::kernels().masked(base, bar.row(bar_row) + colour_x * 3, bar.row(bar_row) + 96 * 3, 32 * 3,
                        out);
}

void draw_mark(const Surface& mark, Surface& frame, int row) {
  if (!mmx::stacked_draw(frame, kListX, mark, 8 + kRowPitch * row)) log("ILLEGAL BMP");
}

// A 32 x 20 piece of the bar in its highlighted colour over the log background.
void show_highlight(TForm1& e, int background_row, int bar_row, int screen_y) {
  // Goes straight to the screen and not into the frame, so DrawTextLog is enough to take the
  // highlight away again. Background rows are screen rows, and `bar_row` is the same row counted
  // from the bar's top.
  TextLogViewer& v = e.logview.log;
  Surface piece(32, 20);
  for (int r = 0; r < 20; ++r) {
    const int y = background_row + r;
    if (y < 0 || y >= v.background.height()) continue;
    const uint8_t* base = v.background.row(y) + kBarX * 3;
    std::copy(base, base + 32 * 3, piece.row(r));
    blend_bar_row(v.bar, bar_row + r, 32, base, piece.row(r));
  }
  e.platform.screen().copy_from(piece, kBarX, screen_y);
  e.platform.present();
}

}  // namespace

void OpenTextLog(TForm1& e) {
  if (e.banks.S(28) == 0 || e.modes.backlog_open) return;
  TextLogViewer& v = e.logview.log;
  SurfaceSet& s = e.graphics.surfaces;
  e.PlayVoice("SSE09");
  // CloseTextLog puts this copy back, so it has to be taken before DrawTextLog paints over the
  // frame.
  v.saved = s.frame;
  for (auto [name, target] : {std::pair{"sys_bl_bar", &v.bar}, {"sys_bl_cur", &v.thumb},
                              {"sys_blVR", &v.mark}, {"sys_blVR2", &v.mark_hover}})
    if (!load_image(e.archives, name, *target)) *target = Surface();
  // The darkened scene and the bar are mixed once here; each redraw of the list then only copies
  // the result.
  v.background.resize(s.scene.width(), s.scene.height());
  mmx::brightness_scale(s.scene, v.background, 40);
  uint8_t row[32 * 3];
  for (int r = 0; kBarY + r < v.background.height() && v.background.width() >= kBarX + 32; ++r) {
    uint8_t* p = v.background.row(kBarY + r) + kBarX * 3;
    // The blend reads its base from this copy, as its output goes over the same pixels of the
    // background.
    std::copy(p, p + sizeof row, row);
    blend_bar_row(v.bar, r, 0, row, p);
  }
  v.offset = 0;
  v.hovered = 0;
  v.highlight = 0;
  DrawTextLog(e);
  e.modes.backlog_open = true;
  e.modes.menu_lock = true;
  e.refresh_menu_enabling();
  v.drag = 0;
}

void DrawTextLog(TForm1& e) {
  TextLogViewer& v = e.logview.log;
  Surface& frame = e.graphics.surfaces.frame;
  frame.copy_from(v.background);
  font::TextFont& font = e.text_window.fonts.get(18);
  const int32_t count = e.text.log_count;
  const int32_t first = std::max(0, count - v.offset - kLogRows);
  // Scrolling gives the rows other lines, so voices of the previous layout must not stay
  // clickable.
  for (auto& voice : v.row_voice) voice.clear();
  for (int i = 0; i < kLogRows && first + i < count; ++i) {
    const std::string_view line = e.text.log_line(first + i);
    // A line starting with '@' is no text: the remainder names a voice, which is kept by row for
    // TextLogMouseDown to play.
    if (!line.empty() && line[0] == '@') {
      if (i == 0) continue;  // the top row shows no mark
      v.row_voice[static_cast<size_t>(i)] = std::string(line.substr(1));
      draw_mark(v.mark, frame, i);
    } else {
      font.draw(frame, kListX, kListY + kRowPitch * i, line, kWhite);
    }
  }
  // The thumb runs from y 528 at the newest page up to y 30 at the oldest. With 100 lines above
  // the newest page, offset 50 gives 528 - 249 = 279. The test on `count` also keeps the divisor
  // above zero.
  if (count > kLogRows && !v.thumb.empty())
    mmx::side_by_side_draw(frame, 684, v.thumb, 528 - v.offset * 498 / (count - kLogRows));
  present_frame(e);
}

void CloseTextLog(TForm1& e) {
  // A second close would copy an already released picture into the frame.
  if (!e.modes.backlog_open) return;
  TextLogViewer& v = e.logview.log;
  Surface& frame = e.graphics.surfaces.frame;
  frame.copy_from(v.saved);
  present_frame(e);
  v.saved = Surface();
  v.background = Surface();
  v.bar = v.thumb = v.mark = v.mark_hover = Surface();
  e.modes.backlog_open = false;
  e.modes.menu_lock = false;
  e.refresh_menu_enabling();
  e.banks.S(65) = 0;
  e.refresh_quick_buttons();
}

void TextLogMouseDown(TForm1& e, bool right, int x, int y) {
  TextLogViewer& v = e.logview.log;
  if (right) {
    CloseTextLog(e);
    return;
  }
  if (on_up_button(x, y)) {
    set_offset(e, v.offset + 2);
    DrawTextLog(e);
    // `drag` tells what the button is held on: 1 and 2 for the arrows, 3 for the track, 0 for
    // nothing. Only 3 makes mouse moves scroll; 1 and 2 just suspend hovering until
    // TextLogMouseUp.
    v.drag = 1;
  } else if (on_down_button(x, y)) {
    set_offset(e, v.offset - 2);
    DrawTextLog(e);
    v.drag = 2;
  } else if (x >= 681 && x <= 711 && y >= kTrackTop && y <= kTrackBottom) {
    v.drag = 3;
    set_offset(e, track_offset(e, y, 30));
    DrawTextLog(e);
  } else if (x >= kListX && x <= 359 && y >= 10 && y <= 560) {
    // The limits on y keep the row between 0 and (560 - 10) / 19 = 28.
    const std::string& voice = v.row_voice[static_cast<size_t>((y - 10) / kRowPitch)];
    if (!voice.empty()) e.PlayVoice(voice);
  }
}

void TextLogMouseMove(TForm1& e, int x, int y) {
  TextLogViewer& v = e.logview.log;
  if (v.drag == 3) {
    const int32_t before = v.offset;
    set_offset(e, track_offset(e, y, 40));
    if (v.offset != before) DrawTextLog(e);
    return;
  }
  if (v.drag != 0) return;
  // The rows first: leaving them redraws the whole list.
  const int mark_width = v.mark.width();
  if (x >= kListX && x <= kListX - 1 + mark_width && y >= 10 && y <= 560) {
    const int row = (y - 10) / kRowPitch;
    // Row 0 can double as "no row hovered" because DrawTextLog never gives the top row a voice.
    if (row != v.hovered) {
      // The redraw removes the mark highlighted before and fills row_voice again, which the next
      // test reads.
      DrawTextLog(e);
      if (!v.row_voice[static_cast<size_t>(row)].empty()) {
        Surface& frame = e.graphics.surfaces.frame;
        draw_mark(v.mark_hover, frame, row);
        e.platform.screen().copy_rect(frame, kListX, 3 + kRowPitch * row, 256, 26, kListX,
                                      3 + kRowPitch * row);
        e.platform.present();
      }
      v.hovered = row;
    }
  } else if (v.hovered != 0) {
    DrawTextLog(e);
    v.hovered = 0;
  }
  const int button = on_up_button(x, y) ? 1 : on_down_button(x, y) ? 2 : 0;
  if (button != v.highlight) {
    if (v.highlight) DrawTextLog(e);
    v.highlight = button;
    if (button == 1) show_highlight(e, 10, 0, 10);
    // Screen row 561 lies 551 rows below the bar's top at y 10.
    if (button == 2) show_highlight(e, 561, 551, 561);
  }
}

void TextLogMouseUp(TForm1& e) { e.logview.log.drag = 0; }

void TextLogWheel(TForm1& e, int direction) {
  TextLogViewer& v = e.logview.log;
  set_offset(e, v.offset + (direction > 0 ? 4 : -4));
  DrawTextLog(e);
}

}  // namespace vestra
