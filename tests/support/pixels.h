#pragma once
// Pixel values in test failures, and pictures as member bytes for test games.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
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

// The largest difference of one colour byte between two pictures (999 when
// their sizes differ).
inline int max_difference(const Surface& a, const Surface& b) {
  if (a.width() != b.width() || a.height() != b.height()) return 999;
  int worst = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int i = 0; i < a.width() * 3; ++i)
      worst = std::max(worst, std::abs(a.row(y)[i] - b.row(y)[i]));
  return worst;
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
  const Bytes b = encode_png(s, PngWrite::Fast);
  return std::string(b.begin(), b.end());
}

// The PNG bytes of a picture of one colour, given as the surface stores it.
inline std::string png(int w, int h, uint32_t colour) {
  Surface s(w, h);
  s.fill(colour);
  return png(s);
}

}  // namespace vestra::test
