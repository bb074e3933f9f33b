#include "text/font_codes.h"

#include <gtest/gtest.h>

#include <string>

namespace vestra::font {
namespace {

TEST(FontCodes, CharacterCodeFromBytes) {
  struct Case {
    std::string bytes;
    uint16_t code;
  };
  const Case cases[] = {
      {"A", 0x41},
      {"AB", 0x41},          // one character only
      {"\x82\xA0", 0x82A0},  // hiragana a
      {"\x9B\x95", 0x9B95},  // the gaiji
      {"\xE0\x40", 0xE040},  // second lead-byte range
      {"\xB1"
       "A",
       0xB1},          // half-width katakana is one byte
      {"\x82", 0x82},  // a lead byte with nothing after it
      {"", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(character_code(c.bytes), c.code) << c.bytes;
}

TEST(FontCodes, UnicodeOfCodePage932) {
  struct Case {
    uint16_t code;
    char32_t unicode;
  };
  const Case cases[] = {
      {0x0041, U'A'},      {0x007E, U'~'},
      {0x0020, U' '},      {0x00B1, U'\uFF71'},  // half-width katakana a
      {0x82A0, U'\u3042'},                       // hiragana a
      {0x8341, U'\u30A2'},                       // katakana a
      {0x93FA, U'\u65E5'},                       // 日
      {0x889F, U'\u4E9C'},                       // 亜, first level-1 kanji
      {0x8140, U'\u3000'},                       // full-width space
      {0x824F, U'\uFF10'},                       // full-width 0
      {0x8260, U'\uFF21'},                       // full-width A
      {0x8160, U'\uFF5E'},                       // wave dash as code page 932 has it
      {0x815F, U'\uFF3C'},                       // full-width reverse solidus
      {0x8740, U'\u2460'},                       // circled 1 (NEC row 13)
      {0x837F, 0},                               // 7F is not a trail byte
      {0x85A0, 0},                               // unassigned row
      {0x001B, 0},                               // control byte
      {0x0081, 0},                               // lone lead byte
  };
  for (const auto& c : cases) EXPECT_EQ(unicode_of(c.code), c.unicode) << std::hex << c.code;
}

}  // namespace
}  // namespace vestra::font
