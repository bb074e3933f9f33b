#pragma once
// Windows bitmap files (the panic picture): uncompressed 1, 4, 8, 24 and 32 bits
// per pixel, bottom-up or top-down, with the old 12-byte or a newer header.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "common/surface.h"

namespace vestra {

// Nothing, with the reason in `error`, when the bytes are not such a bitmap, are
// cut short, or hold more than `max_pixels` pixels.
std::optional<Surface> decode_bmp(std::span<const uint8_t> data, std::string* error = nullptr,
                                  size_t max_pixels = size_t{1} << 26);

}  // namespace vestra
