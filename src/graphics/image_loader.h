#pragma once
// Pictures by name: the JPEG archive first, then graphics volumes 3, 2 and 1.
#include <string_view>

#include "archive/archives.h"
#include "common/surface.h"

namespace vestra {

// Decodes the picture called `name` into `target`, which takes its size. False
// when no archive has the name, and also when the member cannot be read or
// decoded (one line on standard error); the target is then left as it was.
bool load_image(const Archives& archives, std::string_view name, Surface& target);

// Whether any picture archive has the name; reads no member data.
bool image_exists(const Archives& archives, std::string_view name);

}  // namespace vestra
