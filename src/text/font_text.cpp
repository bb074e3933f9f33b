/*
 * Measures and draws a line of Shift-JIS text with glyphs taken from a chain of faces. Both width
 * and draw go through each_glyph, which cuts the bytes into codes and renders each at the size
 * fixed in the constructor, so a measured text and a drawn one advance alike.
 */
#include "text/font_text.h"

#include <algorithm>

#include "text/font_codes.h"

namespace vestra::font {

TextFont::TextFont(std::string_view sjis_name, int height, bool bold)
    : faces_(sjis_name, bold), height_(std::max(0, height)) {
  ppem_ = height_ > 0 ? faces_.ppem_for_cell_height(height_) : 0;
  ascent_ = faces_.ascent(ppem_);
}

template <typename F>
void TextFont::each_glyph(std::string_view sjis, F f) {
  for (size_t i = 0; i < sjis.size();) {
    // A lead byte with nothing after it is read as a single byte.
    const size_t n = (is_cp932_lead(static_cast<uint8_t>(sjis[i])) && i + 1 < sjis.size()) ? 2 : 1;
    const uint16_t code = character_code(sjis.substr(i, n));
    i += n;
    // A zero code ends the text; a code without a character or a glyph is skipped and takes no
    // width.
    if (code == 0) break;
    if (const char32_t u = unicode_of(code))
      if (auto g = faces_.render(u, ppem_)) f(*g);
  }
}

int TextFont::width(std::string_view sjis) {
  int w = 0;
  each_glyph(sjis, [&](const RenderedGlyph& g) { w += g.advance; });
  return w;
}

void TextFont::draw(Surface& target, int x, int y, std::string_view sjis, uint32_t colour) {
  const uint8_t bgr[3] = {static_cast<uint8_t>((colour >> 16) & 0xFF),
                          static_cast<uint8_t>((colour >> 8) & 0xFF),
                          static_cast<uint8_t>(colour & 0xFF)};
  long long pen = x;
  each_glyph(sjis, [&](const RenderedGlyph& g) {
    const long long left = pen + g.left, top = static_cast<long long>(y) + ascent_ - g.top;
    // Advanced before the clipping test, so a glyph outside the target still takes up its room.
    pen += g.advance;
    if (left >= target.width() || left + g.width <= 0) return;
    for (int j = 0; j < g.rows; ++j) {
      const long long ty = top + j;
      if (ty < 0 || ty >= target.height()) continue;
      const uint8_t* src = g.buffer + static_cast<ptrdiff_t>(j) * g.pitch;
      uint8_t* row = target.row(static_cast<int>(ty));
      for (int k = 0; k < g.width; ++k) {
        const long long tx = left + k;
        const unsigned c = src[k];
        if (c == 0 || tx < 0 || tx >= target.width()) continue;
        uint8_t* p = row + tx * 3;
        // Adding 127 rounds the division: 100 under colour 200 at coverage 128 gives 38427 / 255 =
        // 150.
        for (int i = 0; i < 3; ++i)
          p[i] = static_cast<uint8_t>((p[i] * (255 - c) + bgr[i] * c + 127) / 255);
      }
    }
  });
}

}  // namespace vestra::font
