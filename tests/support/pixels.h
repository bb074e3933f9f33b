#pragma once
// Pixel values in test failures, and pictures as member bytes for test games.
#include <gtest/gtest.h>

#include <filesystem>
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

// A picture of one colour, and the colour of one pixel.
inline Surface solid_picture(int w, int h, Rgb c) {
  Surface s(w, h);
  s.fill(static_cast<uint32_t>(c.r | c.g << 8 | c.b << 16));
  return s;
}

inline Rgb pixel_at(const Surface& s, int x, int y) {
  const uint8_t* p = s.row(y) + x * 3;
  return {p[2], p[1], p[0]};
}

// A shot the runner wrote. A missing or unreadable file fails the test and
// reads as a black picture, so the pixel checks after it fail plainly.
inline Surface read_shot(const std::filesystem::path& file) {
  auto s = read_png(file);
  EXPECT_TRUE(s.has_value()) << file;
  return s ? *s : Surface(800, 600);
}

// A surface as the bytes of a PNG file, to be packed by vsa.
inline std::string png(const Surface& s) {
  const Bytes b = encode_png(s);
  return std::string(b.begin(), b.end());
}

}  // namespace vestra::test
