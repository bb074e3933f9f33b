// Script text of any bytes drawn at any position: the glyph renderer's strings
// and the plain text output must stay inside their targets.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "common/sjis.h"
#include "common/surface.h"
#include "text/font_text.h"
#include "text/glyph_renderer.h"

namespace {

struct Fonts {
  Fonts() {
    vestra::font::GlyphSettings s;
    s.font_name = vestra::sjis::lit("ＭＳ ゴシック");
    s.pitch_x = 11;
    glyphs = std::make_unique<vestra::font::GlyphRenderer>(s, vestra::Surface(24, 24),
                                                           [] { return 0xFFFFFFu; });
    text = std::make_unique<vestra::font::TextFont>(s.font_name, 18);
  }
  std::unique_ptr<vestra::font::GlyphRenderer> glyphs;
  std::unique_ptr<vestra::font::TextFont> text;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Fonts fonts;
  if (size < 4) return 0;
  // two signed bytes place the text around a small target, one picks the pitch
  // (its two extremes stand for the largest pitches game data can give)
  const int x = static_cast<int8_t>(data[0]), y = static_cast<int8_t>(data[1]);
  const int pitch = data[2] == 0x7F   ? INT_MAX
                    : data[2] == 0x80 ? INT_MIN
                                      : static_cast<int8_t>(data[2]) / 4;
  const int colour = data[3];
  const std::string_view text(reinterpret_cast<const char*>(data + 4), size - 4);
  vestra::Surface target(61, 47);
  fonts.glyphs->set_pitch_x(pitch);
  fonts.glyphs->DrawString(text, x, target, colour, y);
  fonts.glyphs->DrawStringCentredPitch(text, x, pitch, target, colour, y);
  fonts.text->draw(target, x, y, text, 0xFFFFFF);
  return 0;
}
