#pragma once
// Character codes of the glyph renderer: a Shift-JIS double-byte character is
// lead byte x 256 + trail byte, a single-byte character its byte value.
#include <cstdint>
#include <string_view>

namespace vestra::font {

// The double-byte lead-byte test of code page 932. Narrower than
// sjis::is_lead: half-width katakana (A1-DF) are single-byte characters here.
inline bool is_cp932_lead(uint8_t b) {
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// The code of the character that starts `bytes`; a lead byte with nothing after
// it stands alone. 0 for empty text.
uint16_t character_code(std::string_view bytes);

// The Unicode character of a code, or 0 when code page 932 has none for it
// (control bytes, invalid trail bytes, unassigned codes). The table behind it
// is built once, on first use.
char32_t unicode_of(uint16_t code);

}  // namespace vestra::font
