#pragma once
// Pixel values in test failures, and pictures as member bytes for test games.
#include <ostream>
#include <string>

#include "archive/png_io.h"
#include "common/surface.h"

namespace vestra::test {

struct Rgb {
  int r, g, b;
  bool operator==(const Rgb&) const = default;
};

inline std::ostream& operator<<(std::ostream& o, const Rgb& c) {
  return o << "(" << c.r << "," << c.g << "," << c.b << ")";
}

// A surface as the bytes of a PNG file, to be packed by vsa.
inline std::string png(const Surface& s) {
  const Bytes b = encode_png(s);
  return std::string(b.begin(), b.end());
}

}  // namespace vestra::test
