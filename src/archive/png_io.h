#pragma once
// PNG files to and from 24-bit surfaces, for the archive tool and the tests.
#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "common/bytes.h"
#include "common/surface.h"

namespace vestra {

// Any PNG (grey, palette, 16-bit, with alpha) as 24-bit colour; alpha is
// dropped, as pictures carry none. Nothing, with the reason in `error`, when the
// bytes are not a PNG the library can read.
std::optional<Surface> decode_png(std::span<const uint8_t> data, std::string* error = nullptr);
std::optional<Surface> read_png(const std::filesystem::path& path, std::string* error = nullptr);

// An 8-bit RGB PNG of the picture. One that a program reads back (a shot of
// the headless runner, a test's picture) is written fast: in about a quarter
// of the time, a little larger.
enum class PngWrite { Small, Fast };
Bytes encode_png(const Surface& picture, PngWrite how = PngWrite::Small);
bool write_png_file(const std::filesystem::path& path, const Surface& picture,
                    PngWrite how = PngWrite::Small);

}  // namespace vestra
