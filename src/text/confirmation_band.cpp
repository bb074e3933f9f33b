// The yes/no question as a darkened band across the picture, with the message and
// the two answers drawn as plain text.
#include <algorithm>

#include "common/sjis.h"
#include "graphics/mmx.h"
#include "shell/engine.h"

namespace vestra {

namespace {

// The band covers screen rows 150 to 237; the answers' y is counted from its top.
constexpr int kBandY = 150, kBandHeight = 88, kEdgeRows = 16, kInner = 63;
constexpr int kAnswerY = 44, kYesX = 300, kNoX = 390;
constexpr uint32_t kGrey = 0xC0C0C0;

// Brightness of band row r out of 256: full at the edges, falling over 16 rows to
// the inner level.
int band_level(int r) {
  const int edge = std::min(r, kBandHeight - 1 - r);
  if (edge >= kEdgeRows) return kInner;
  // Row 0 gives 256, row 8 gives 256 - 193 * 8 / 16 = 160, and rows 16 to 71 stay at 63. The lower
  // edge mirrors the upper one, as `edge` is the distance to the nearer border.
  return 256 - (256 - kInner) * edge / kEdgeRows;
}

void draw_band(TForm1& f, int hovered) {
  TextWindow& w = f.text_window;
  Surface& frame = f.graphics.surfaces.frame;
  // Starting from the darkened copy each time keeps a new highlight from being drawn over the old
  // answers.
  frame.copy_from(w.band_dark, 0, kBandY);
  font::TextFont& big = w.fonts.get(24);
  const int x = (frame.width() - big.width(w.band_message)) / 2;
  big.draw(frame, x, kBandY + 12, w.band_message, kWhite);
  // Anything but 1 marks the second answer, so the band opens with "no" in yellow.
  const bool yes = hovered == 1;
  big.draw(frame, kYesX, kBandY + kAnswerY, sjis::lit("はい"), yes ? kYellow : kGrey);
  big.draw(frame, kNoX, kBandY + kAnswerY, sjis::lit("いいえ"), yes ? kGrey : kYellow);
  f.platform.screen().copy_rect(frame, 0, kBandY, frame.width(), kBandHeight, 0, kBandY);
  f.platform.present();
}

}  // namespace

void TForm1::show_confirmation(std::string_view message) {
  // The five confirmation methods each branch on this flag, so it must not change between showing
  // and hiding a question.
  if (confirmation_panel.usable) {
    show_confirmation_panel(*this, message);
    return;
  }
  TextWindow& w = text_window;
  const Surface& frame = graphics.surfaces.frame;
  // The untouched strip is kept for hide_confirmation. It is read from the frame, into which
  // draw_band paints, so one question must be hidden before the next is shown.
  w.band_saved.resize(frame.width(), kBandHeight);
  w.band_saved.copy_rect(frame, 0, kBandY, frame.width(), kBandHeight, 0, 0);
  w.band_dark = w.band_saved;
  const mmx::RowKernels& k = mmx::kernels();
  for (int r = 0; r < w.band_dark.height(); ++r)
    k.scale(w.band_dark.row(r), static_cast<size_t>(w.band_dark.width()) * 3, band_level(r),
            w.band_dark.row(r));
  w.band_message.assign(message);
  w.band_shown = true;
  draw_band(*this, 0);
}

void TForm1::highlight_confirmation(int hovered) {
  if (confirmation_panel.usable) highlight_confirmation_panel(*this, hovered);
  else if (text_window.band_shown) draw_band(*this, hovered);
}

int TForm1::confirmation_button_at(int x, int y) {
  if (confirmation_panel.usable) return confirmation_panel_button_at(*this, x, y);
  // Only the "yes" area, x 300 to 369 and y 194 to 223, gives 1. Every other point counts as "no",
  // so there is no result for a miss.
  return (x >= kYesX && x < kYesX + 70 && y >= kBandY + kAnswerY && y < kBandY + kAnswerY + 30) ? 1
                                                                                                : 2;
}

ChoiceRect TForm1::confirmation_button_rect(int button) {
  if (confirmation_panel.usable) return confirmation_panel_button_rect(*this, button);
  const int x = button == 1 ? kYesX : kNoX, y = kBandY + kAnswerY;
  return {x, y, x + 70, y + 30};
}

void TForm1::hide_confirmation() {
  if (confirmation_panel.usable) {
    hide_confirmation_panel(*this);
    return;
  }
  TextWindow& w = text_window;
  // Without a band on show, the saved strip may be empty or stem from an earlier question.
  if (!w.band_shown) return;
  Surface& frame = graphics.surfaces.frame;
  frame.copy_from(w.band_saved, 0, kBandY);
  platform.screen().copy_rect(frame, 0, kBandY, frame.width(), kBandHeight, 0, kBandY);
  platform.present();
  w.band_shown = false;
}

}  // namespace vestra
