/*
 * Maps character codes to Unicode through a table of 65536 entries, filled on first use by
 * converting every candidate byte sequence with the Shift-JIS converter. Codes that are skipped or
 * do not convert to exactly one character stay 0. Callers take a code from text first and then
 * look it up.
 */
#include "text/font_codes.h"

#include <array>
#include <memory>
#include <string>

#include "common/sjis.h"

namespace vestra::font {

namespace {

// The first code point of a UTF-8 text, or 0 when it is not one well-formed
// character.
char32_t decode_single(const std::string& s) {
  if (s.empty()) return 0;
  const auto b = [&](size_t i) { return static_cast<uint8_t>(s[i]); };
  size_t n;
  char32_t c;
  if (b(0) < 0x80) {
    n = 1;
    c = b(0);
  } else if ((b(0) & 0xE0) == 0xC0) {
    n = 2;
    c = b(0) & 0x1F;
  } else if ((b(0) & 0xF0) == 0xE0) {
    n = 3;
    c = b(0) & 0x0F;
  } else if ((b(0) & 0xF8) == 0xF0) {
    n = 4;
    c = b(0) & 0x07;
  } else {
    return 0;
  }
  // Text of several characters is refused as well as a truncated one.
  if (s.size() != n) return 0;
  for (size_t i = 1; i < n; ++i) {
    if ((b(i) & 0xC0) != 0x80) return 0;
    c = (c << 6) | (b(i) & 0x3F);
  }
  // U+FFFD stands for bytes that could not be converted, so it counts as no character.
  return c == 0xFFFD ? 0 : c;
}

struct Tables {
  std::array<char32_t, 65536> to_unicode{};

  Tables() {
    for (int b = 0x20; b <= 0xFF; ++b) {
      // Lead bytes alone keep 0; they only mean something with a trail byte.
      if (b == 0x7F || is_cp932_lead(static_cast<uint8_t>(b))) continue;
      set(static_cast<uint16_t>(b), std::string(1, static_cast<char>(b)));
    }
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
      if (!is_cp932_lead(static_cast<uint8_t>(lead))) continue;
      for (int trail = 0x40; trail <= 0xFC; ++trail) {
        if (trail == 0x7F) continue;
        const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
        set(static_cast<uint16_t>(lead * 256 + trail), std::string(pair, 2));
      }
    }
  }

  void set(uint16_t code, const std::string& bytes) {
    to_unicode[code] = decode_single(sjis::to_utf8(bytes));
  }
};

const Tables& tables() {
  // Later calls only read the table.
  static const std::unique_ptr<Tables> t = std::make_unique<Tables>();
  return *t;
}

}  // namespace

uint16_t character_code(std::string_view bytes) {
  if (bytes.empty()) return 0;
  const auto lead = static_cast<uint8_t>(bytes[0]);
  // Bytes 82 A0 give 0x82 * 256 + 0xA0 = 0x82A0.
  if (bytes.size() >= 2 && is_cp932_lead(lead))
    return static_cast<uint16_t>(lead * 256 + static_cast<uint8_t>(bytes[1]));
  return lead;
}

char32_t unicode_of(uint16_t code) { return tables().to_unicode[code]; }

}  // namespace vestra::font
