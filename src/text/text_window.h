#pragma once
// What the text window draws with: the glyph renderer, the plain-text fonts, the
// window skin and the images composed from it. The page itself is in text_page.h.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/surface.h"
#include "text/font_text.h"
#include "text/glyph_renderer.h"

namespace vestra {

// Plain-text fonts by face and cell height, made on first use and kept.
class TextFonts {
 public:
  // The player's face (Shift-JIS); fonts made with the old face are dropped.
  void set_face(std::string_view sjis_face, bool bold);
  const std::string& face() const { return face_; }
  // The player's face at `height`.
  font::TextFont& get(int height) { return get(face_, height, bold_); }
  font::TextFont& get(std::string_view sjis_face, int height, bool bold = false);

 private:
  struct Entry {
    std::string face;
    int height = 0;
    bool bold = false;
    std::unique_ptr<font::TextFont> font;
  };
  std::string face_;
  bool bold_ = false;
  std::vector<Entry> entries_;
};

struct TextWindow {
  std::unique_ptr<font::GlyphRenderer> glyphs;
  TextFonts fonts;

  Surface gaiji;         // "sys_gaiji"
  Surface skin;          // "sys_tw" after tinting: colour rows, then opacity rows
  Surface click_source;  // "sys_clickw"
  Surface image;         // the window over the scene
  Surface cache;
  bool cache_valid = false;
  Surface plate_background, plate_image;
  Surface click_image;
  bool drawn = false;  // the screen holds text not yet presented

  // The click-wait mark.
  int32_t click_step = 0;
  bool click_erased = true;
  int click_x = 0, click_y = 0;

  // The confirmation band: the frame's rows under it, and its drawn forms.
  Surface band_saved, band_dark;
  std::string band_message;
  bool band_shown = false;
};

// Line-start-forbidden characters hang past the margin instead of wrapping.
bool line_start_forbidden(uint16_t code);

// Rows `skin_row` on of `skin` take `colour` in proportion to `mask`'s bytes.
void tint_rows(Surface& skin, int skin_row, const Surface& mask, uint32_t colour);

}  // namespace vestra
