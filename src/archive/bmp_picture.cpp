/*
 * Decodes a bitmap in stages: header fields, limits, palette, then pixels. The palette and pixel
 * ranges are checked against the input before they are read, and the surface is created only after
 * the last check. Colours are copied in the file's blue-green-red order.
 */
#include "archive/bmp_picture.h"

#include <array>

#include "common/bytes.h"

namespace vestra {

namespace {

std::optional<Surface> fail(std::string* error, const char* why) {
  if (error) *error = why;
  return std::nullopt;
}

}  // namespace

std::optional<Surface> decode_bmp(std::span<const uint8_t> d, std::string* error,
                                  size_t max_pixels) {
  // 26 bytes are the 14-byte file header plus the smallest info header, 12 bytes, which covers the
  // reads up to offset 24.
  if (d.size() < 26 || d[0] != 'B' || d[1] != 'M') return fail(error, "not a bitmap");
  const uint32_t bits_at = read_u32le(d, 10);
  const uint32_t header = read_u32le(d, 14);
  int64_t width = 0, height = 0;
  uint32_t bpp = 0, compression = 0, colours = 0, entry = 4;
  if (header == 12) {
    width = read_u16le(d, 18);
    height = static_cast<int16_t>(read_u16le(d, 20));
    bpp = read_u16le(d, 24);
    entry = 3;
  } else if (header >= 40) {
    if (d.size() < 54) return fail(error, "bitmap header cut short");
    width = read_i32le(d, 18);
    height = read_i32le(d, 22);
    bpp = read_u16le(d, 28);
    compression = read_u32le(d, 30);
    colours = read_u32le(d, 46);
  } else {
    return fail(error, "unknown bitmap header");
  }
  if (compression != 0) return fail(error, "compressed bitmaps are not read");
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32)
    return fail(error, "unsupported bits per pixel");
  // A negative height marks rows stored from the top down. The 64-bit type lets even the lowest
  // 32-bit value be negated.
  const bool top_down = height < 0;
  if (top_down) height = -height;
  if (width <= 0 || height <= 0 || width > 65535 || height > 65535 ||
      static_cast<uint64_t>(width) * static_cast<uint64_t>(height) > max_pixels)
    return fail(error, "bitmap size out of range");

  std::array<std::array<uint8_t, 3>, 256> palette{};
  if (bpp <= 8) {
    const uint32_t most = 1u << bpp;
    // Zero means a full palette. Entries beyond a shorter one stay black, so any pixel index
    // remains valid.
    if (colours == 0 || colours > most) colours = most;
    const uint64_t at = 14 + static_cast<uint64_t>(header);
    if (at + static_cast<uint64_t>(colours) * entry > d.size())
      return fail(error, "bitmap palette cut short");
    for (uint32_t i = 0; i < colours; ++i) {
      const size_t p = static_cast<size_t>(at + static_cast<uint64_t>(i) * entry);
      palette[i] = {d[p], d[p + 1], d[p + 2]};
    }
  }
  // Rows are padded to four bytes: 5 pixels at 24 bits give (120 + 31) / 32 * 4 = 16.
  const uint64_t stride = (static_cast<uint64_t>(width) * bpp + 31) / 32 * 4;
  // Dividing the remaining bytes avoids a product; the stride is at least 4 because the width is
  // positive.
  if (bits_at > d.size() || (d.size() - bits_at) / stride < static_cast<uint64_t>(height))
    return fail(error, "bitmap pixels cut short");

  const int w = static_cast<int>(width), h = static_cast<int>(height);
  Surface out(w, h);
  for (int y = 0; y < h; ++y) {
    const uint8_t* src = d.data() + bits_at + static_cast<size_t>(stride) * static_cast<size_t>(y);
    uint8_t* dst = out.row(top_down ? y : h - 1 - y);
    for (int x = 0; x < w; ++x, dst += 3) {
      if (bpp >= 24) {
        // At 32 bits per pixel the fourth byte is skipped.
        const uint8_t* p = src + static_cast<size_t>(x) * (bpp / 8);
        dst[0] = p[0], dst[1] = p[1], dst[2] = p[2];
        continue;
      }
      const size_t bit = static_cast<size_t>(x) * bpp;
      // The leftmost pixel sits in the highest bits: at 4 bits, x = 2 starts at bit 8 and shifts
      // by 4, while x = 3 shifts by 0.
      const unsigned index = (src[bit / 8] >> (8 - bpp - bit % 8)) & ((1u << bpp) - 1);
      const auto& c = palette[index];
      dst[0] = c[0], dst[1] = c[1], dst[2] = c[2];
    }
  }
  return out;
}

}  // namespace vestra
