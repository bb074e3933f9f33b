/*
 * Changes 3-byte pixels of a surface in place, row by row, and works out the signed offsets of a
 * jolt.
 */
#include "graphics/screen_effects.h"

#include <algorithm>

#include "graphics/mmx.h"

namespace vestra::special {

// Bit 1 of d flips at each step of two, so the sign alternates: d = 20 gives -20, d = 18 gives
// +20.
int jolt_offset(int d) { return (d & 2) ? kJoltAmplitude : -kJoltAmplitude; }

void darken_bands(Surface& s, int32_t top, int32_t bottom, int32_t level) {
  const int h = s.height();
  top = std::clamp<int32_t>(top, 0, h);
  // When bottom <= top, no row is spared.
  bottom = std::clamp<int32_t>(bottom, 0, h);
  // byte x level / 16 is (byte x 16 level) >> 8.
  const int v = std::clamp<int32_t>(level, 0, 16) * 16;
  const size_t n = static_cast<size_t>(s.width()) * 3;
  const auto& k = mmx::kernels();
  for (int y = 0; y < h; ++y)
    if (y < top || y >= bottom) k.scale(s.row(y), n, v, s.row(y));
}

void sepia(Surface& s) {
  for (int y = 0; y < s.height(); ++y) {
    uint8_t* p = s.row(y);
    for (int x = 0; x < s.width(); ++x, p += 3) {
      const int g = (p[0] + p[1] + p[2]) / 3;
      p[0] = static_cast<uint8_t>(g / 4);
      p[1] = static_cast<uint8_t>(3 * g / 4);
      p[2] = static_cast<uint8_t>(g);
    }
  }
}

}  // namespace vestra::special
