#pragma once
// Animation members from a recipe (NAME.vanim, UTF-8 text, one statement a line,
// "#" starts a comment; file names are relative to the recipe):
//
//   period 100              frame period in ms
//   size 80 60              picture size (used by the double-size form)
//   full f000.png           a picture covering the movie area
//   partial 10 20 f001.png  a smaller picture placed at (10, 20)
//   hold                    no new picture
//   sound chime.wav         the embedded sound, WADY music coding, played whole
//
// Pictures go in as baseline JPEG (quality 90).
#include <filesystem>
#include <optional>
#include <string>

#include "common/bytes.h"

namespace vestra::vsa {

// Nothing, with `error` naming the file and line, when the recipe cannot be built.
std::optional<Bytes> encode_animation(const std::filesystem::path& recipe, std::string& error);

}  // namespace vestra::vsa
