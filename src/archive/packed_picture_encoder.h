#pragma once
// Writes packed pictures: the LZ stream, with the RLE and delta stages chosen to
// make the member smallest.
#include <cstdint>
#include <optional>
#include <span>

#include "archive/packed_picture.h"
#include "common/bytes.h"
#include "common/surface.h"

namespace vestra {

Bytes lz_encode(std::span<const uint8_t> data);
Bytes rle_encode(std::span<const uint8_t> data);
// The inverse of delta_decode, in place.
void delta_encode(std::span<uint8_t> raster);

// A packed picture with exactly the stages in `flags` (kPackedRle, kPackedDelta).
// Nothing for a picture wider or higher than 65535 pixels.
std::optional<Bytes> encode_packed_picture(const Surface& picture, uint8_t flags);
// The smallest of the four stage choices.
std::optional<Bytes> encode_packed_picture(const Surface& picture);

}  // namespace vestra
