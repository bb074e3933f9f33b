#pragma once
// Windows bitmap files written by hand, for the tests of the bitmap reader.
#include <cstdint>
#include <string>
#include <vector>

#include "common/surface.h"

namespace vestra::test {

struct BmpLayout {
  int bits = 24;                      // 1, 4, 8, 24 or 32
  bool top_down = false;              // negative height
  std::vector<uint32_t> palette;      // 0x00RRGGBB, for 1, 4 and 8 bits
  std::vector<uint8_t> indices;       // one per pixel, rows top-down, for 1, 4 and 8 bits
  uint32_t compression = 0;
};

// The file bytes of `picture` (24 and 32 bits) or of `layout.indices` (palette).
inline std::string bmp_file(const Surface& picture, const BmpLayout& layout = {}) {
  const int w = picture.width(), h = picture.height(), bits = layout.bits;
  const uint32_t stride = (static_cast<uint32_t>(w) * bits + 31) / 32 * 4;
  const uint32_t colours = static_cast<uint32_t>(layout.palette.size());
  const uint32_t bits_at = 14 + 40 + 4 * colours;
  std::string out;
  auto u16 = [&](uint32_t v) { out += static_cast<char>(v & 0xFF), out += static_cast<char>((v >> 8) & 0xFF); };
  auto u32 = [&](uint32_t v) { u16(v & 0xFFFF), u16(v >> 16); };
  out += "BM";
  u32(bits_at + stride * static_cast<uint32_t>(h)), u32(0), u32(bits_at);
  u32(40), u32(static_cast<uint32_t>(w)), u32(static_cast<uint32_t>(layout.top_down ? -h : h)), u16(1),
      u16(static_cast<uint32_t>(bits)), u32(layout.compression), u32(stride * static_cast<uint32_t>(h)),
      u32(2835), u32(2835), u32(colours), u32(0);
  for (uint32_t c : layout.palette) u32(c);
  for (int i = 0; i < h; ++i) {
    const int y = layout.top_down ? i : h - 1 - i;
    std::string row(stride, '\0');
    for (int x = 0; x < w; ++x) {
      if (bits >= 24) {
        const uint8_t* p = picture.row(y) + x * 3;
        for (int k = 0; k < 3; ++k) row[static_cast<size_t>(x * (bits / 8) + k)] = static_cast<char>(p[k]);
        continue;
      }
      const unsigned index = layout.indices[static_cast<size_t>(y * w + x)];
      const size_t bit = static_cast<size_t>(x) * static_cast<size_t>(bits);
      row[bit / 8] = static_cast<char>(static_cast<uint8_t>(row[bit / 8]) | index << (8 - bits - bit % 8));
    }
    out += row;
  }
  return out;
}

}  // namespace vestra::test
