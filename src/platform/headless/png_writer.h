#pragma once
#include <filesystem>

#include "common/surface.h"

namespace vestra::headless {

// Writes a 24-bit surface as an 8-bit RGB PNG; false (with a line on standard
// error) when the file cannot be written.
bool write_png(const std::filesystem::path& path, const Surface& picture);

}  // namespace vestra::headless
