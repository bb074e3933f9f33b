#pragma once
// The engine's own compressed 24-bit picture: a 16-byte header, then an LZ
// stream, optionally followed by an RLE stage and a per-channel delta stage.
// Decoding trusts the header as far as it can without ever reading outside the
// compressed data or writing outside the raster: a damaged picture decodes to
// something, never out of bounds.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "common/bytes.h"
#include "common/surface.h"

namespace vestra {

inline constexpr size_t kPackedHeaderSize = 16;
inline constexpr uint8_t kPackedRle = 0x40, kPackedDelta = 0x80;
// Larger pictures are refused rather than allocated (a damaged header can ask
// for 65535 x 65535).
inline constexpr uint64_t kMaxPicturePixels = 32u << 20;

struct PackedHeader {
  uint8_t flags = 0;
  uint8_t bytes_per_pixel = 3;
  int32_t length = 0;     // compressed bytes after the header
  int32_t lz_length = 0;  // LZ output when the RLE stage follows
  uint16_t width = 0, height = 0;

  size_t raw_size() const { return size_t{width} * height * 3; }
};

// Nothing when fewer than 16 bytes are given.
std::optional<PackedHeader> parse_packed_header(std::span<const uint8_t> bytes);
void write_packed_header(const PackedHeader& header, uint8_t* out);

// The LZ stage alone: decodes `in` until `out` is full or the stream ends; the
// rest of `out` is set to zero. A match that reaches before the start of the
// output copies zeros. Gives the bytes produced.
size_t lz_decode(std::span<const uint8_t> in, std::span<uint8_t> out);
// The RLE stage: expands `in` into `out` until it is full or `in` runs out; the
// rest of `out` is set to zero. Gives the bytes produced.
size_t rle_decode(std::span<const uint8_t> in, std::span<uint8_t> out);
// The delta stage, in place: each of the three byte lanes is a running sum.
void delta_decode(std::span<uint8_t> raster);

// The raster (width x 3 bytes a row, no padding) of a packed picture given as
// its header and compressed data. Nothing for a picture that is not 3 bytes a
// pixel or is larger than `max_pixels`.
std::optional<Bytes> decode_packed_raster(std::span<const uint8_t> bytes,
                                          uint64_t max_pixels = kMaxPicturePixels);

// Decodes into `target`, which takes the picture's size. False, with one line on
// standard error and the target as it was, for a picture that cannot be decoded.
bool decode_packed_picture(std::span<const uint8_t> bytes, Surface& target,
                           uint64_t max_pixels = kMaxPicturePixels);

}  // namespace vestra
