#pragma once
// A 24-bit picture: rows top-down, bytes blue, green, red, each row padded to a
// multiple of four bytes as device-independent bitmaps are.
#include <cstdint>
#include <vector>

namespace vestra {

class Surface {
 public:
  Surface() = default;
  Surface(int width, int height) { resize(width, height); }

  void resize(int width, int height) {
    width_ = width > 0 ? width : 0;
    height_ = height > 0 ? height : 0;
    stride_ = (width_ * 3 + 3) & ~3;
    pixels_.assign(static_cast<size_t>(stride_) * height_, 0);
  }

  int width() const { return width_; }
  int height() const { return height_; }
  int stride() const { return stride_; }
  bool empty() const { return pixels_.empty(); }

  uint8_t* row(int y) { return pixels_.data() + static_cast<size_t>(y) * stride_; }
  const uint8_t* row(int y) const { return pixels_.data() + static_cast<size_t>(y) * stride_; }
  uint8_t* data() { return pixels_.data(); }
  const uint8_t* data() const { return pixels_.data(); }
  size_t size_bytes() const { return pixels_.size(); }

  // colour as the system gives it: red in the low byte.
  void fill(uint32_t colour) {
    uint8_t r = colour & 0xFF, g = (colour >> 8) & 0xFF, b = (colour >> 16) & 0xFF;
    for (int y = 0; y < height_; ++y) {
      uint8_t* p = row(y);
      for (int x = 0; x < width_; ++x, p += 3) {
        p[0] = b;
        p[1] = g;
        p[2] = r;
      }
    }
  }

 private:
  int width_ = 0, height_ = 0, stride_ = 0;
  std::vector<uint8_t> pixels_;
};

}  // namespace vestra
