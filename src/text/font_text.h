#pragma once
// Plain text output: Shift-JIS text in a face at a cell height, one colour over a
// transparent background, for the texts the glyph renderer does not draw (ruby,
// the completion count, the staff rolls).
#include <cstdint>
#include <string_view>

#include "common/surface.h"
#include "text/font_faces.h"

namespace vestra::font {

class TextFont {
 public:
  // `height` is the cell height in pixels (ascent plus descent), as fonts are
  // asked for by height.
  TextFont(std::string_view sjis_name, int height, bool bold = false);

  int height() const { return height_; }
  int ascent() const { return ascent_; }
  // Advance of the whole text in pixels.
  int width(std::string_view sjis);
  // Top-left of the text's cell at (x, y); clipped to the target.
  void draw(Surface& target, int x, int y, std::string_view sjis, uint32_t colour);
  FaceChain& faces() { return faces_; }

 private:
  template <typename F>
  void each_glyph(std::string_view sjis, F f);

  FaceChain faces_;
  int height_ = 0, ppem_ = 0, ascent_ = 0;
};

}  // namespace vestra::font
