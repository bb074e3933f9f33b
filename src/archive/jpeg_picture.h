#pragma once
// Baseline JFIF pictures through libjpeg-turbo, straight to and from the
// engine's blue-green-red rows.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "archive/packed_picture.h"
#include "common/bytes.h"
#include "common/surface.h"

namespace vestra {

// Decodes a JPEG at full scale into `target`, which takes the picture's size.
// A picture the decoder gives up on, or one larger than `max_pixels`, leaves the
// target as it was and gives false with the decoder's reason in `error`.
bool decode_jpeg(std::span<const uint8_t> data, Surface& target, std::string* error = nullptr,
                 uint64_t max_pixels = kMaxPicturePixels);

// A baseline JPEG of the picture at the given quality (1-100).
Bytes encode_jpeg(const Surface& picture, int quality = 90);

}  // namespace vestra
