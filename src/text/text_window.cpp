/*
 * Keeps plain-text fonts in a cache keyed by face, height and weight, tells which Shift-JIS
 * characters may not start a line, and tints skin rows through a mask.
 */
#include "text/text_window.h"

#include <algorithm>

#include "graphics/mmx.h"

namespace vestra {

void TextFonts::set_face(std::string_view sjis_face, bool bold) {
  if (face_ == sjis_face && bold_ == bold) return;
  face_.assign(sjis_face);
  bold_ = bold;
  // Destroys the dropped fonts, so references get() gave out for them must not be used after a
  // change of face or weight.
  std::erase_if(entries_, [&](const Entry& e) { return e.face != face_ || e.bold != bold_; });
}

font::TextFont& TextFonts::get(std::string_view sjis_face, int height, bool bold) {
  for (Entry& e : entries_)
    if (e.height == height && e.bold == bold && e.face == sjis_face) return *e.font;
  entries_.push_back({std::string(sjis_face), height, bold,
                      std::make_unique<font::TextFont>(sjis_face, height, bold)});
  // The font sits behind its own pointer, so this reference stays good when entries_ grows and
  // moves its elements.
  return *entries_.back().font;
}

bool line_start_forbidden(uint16_t c) {
  static constexpr uint16_t kCodes[] = {
      0x8140, 0x8141, 0x8142, 0x8148, 0x8149, 0x815B, 0x8160, 0x816A, 0x8176, 0x8178, 0x8193,
      0x81F4, 0x829F, 0x82A1, 0x82A3, 0x82A5, 0x82A7, 0x82C1, 0x82E1, 0x82E3, 0x82E5, 0x82EC,
      0x8340, 0x8342, 0x8344, 0x8346, 0x8348, 0x8362, 0x8383, 0x8385, 0x8387, 0x838E, 0x8396};
  return std::find(std::begin(kCodes), std::end(kCodes), c) != std::end(kCodes);
}

void tint_rows(Surface& skin, int skin_row, const Surface& mask, uint32_t colour) {
  const int w = std::min(skin.width(), mask.width());
  if (w <= 0) return;
  Surface solid(w, 1);
  solid.fill(colour);
  const mmx::RowKernels& k = mmx::kernels();
  for (int r = 0; r < mask.height() && skin_row + r < skin.height(); ++r) {
    uint8_t* row = skin.row(skin_row + r);
    // The kernel takes bytes, three to a pixel, and the row is both source and destination.
    k.masked(row, solid.row(0), mask.row(r), static_cast<size_t>(w) * 3, row);
  }
}

}  // namespace vestra
