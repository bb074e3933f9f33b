#pragma once
// The picture as a window shows it: 32-bit pixels (blue, green, red, unused), as
// X11 framebuffers and streaming textures hold them. Presenting copies only the
// pixels that differ from what the window already has, and says where they are.
#include <cstdint>

#include "common/surface.h"

namespace vestra::platform {

struct PixelRect {
  int x = 0, y = 0, width = 0, height = 0;
  bool empty() const { return width <= 0 || height <= 0; }
};

// Writes into `dst` (src.width() x src.height() pixels of 4 bytes, `dst_pitch`
// bytes a row) every pixel of `src` whose colour differs from the one there (the
// fourth byte is not compared), and returns the smallest rectangle holding every
// pixel written; empty when nothing differed.
PixelRect copy_changed_pixels(const Surface& src, uint8_t* dst, int dst_pitch);
// The same within `area` of the picture alone (cut to the picture); `dst` still
// points at the picture's first pixel.
PixelRect copy_changed_pixels(const Surface& src, PixelRect area, uint8_t* dst, int dst_pitch);

// The smallest rectangle holding both.
PixelRect bounding(PixelRect a, PixelRect b);

}  // namespace vestra::platform
