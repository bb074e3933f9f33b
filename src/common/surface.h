#pragma once
// A 24-bit picture: rows top-down, bytes blue, green, red, each row padded to a
// multiple of four bytes as device-independent bitmaps are.
#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace vestra {

// Zeroed bytes for pictures. Large ones come from the system as pages that are
// only made and counted when first written, so a surface the game never draws
// into costs neither the time to clear it nor resident memory.
class PixelBuffer {
 public:
  PixelBuffer() = default;
  explicit PixelBuffer(size_t size) { allocate(size); }
  PixelBuffer(const PixelBuffer& o) : PixelBuffer(o.size_) {
    if (size_) std::memcpy(data_, o.data_, size_);
  }
  PixelBuffer(PixelBuffer&& o) noexcept
      : data_(std::exchange(o.data_, nullptr)), size_(std::exchange(o.size_, 0)) {}
  PixelBuffer& operator=(PixelBuffer o) noexcept {
    std::swap(data_, o.data_);
    std::swap(size_, o.size_);
    return *this;
  }
  ~PixelBuffer() { release(); }

  uint8_t* data() { return data_; }
  const uint8_t* data() const { return data_; }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

  // The bytes of every picture the process holds now (not all of them resident:
  // large ones only where they have been written), for the memory accounts.
  static size_t bytes_held() { return held_.load(std::memory_order_relaxed); }

 private:
  inline static std::atomic<size_t> held_{0};
  static constexpr size_t kPagedSize = 64 * 1024;
  void allocate(size_t size) {
    if (size == 0) return;
    void* p = size >= kPagedSize
                  ? mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)
                  : std::calloc(size, 1);
    if (p == MAP_FAILED || p == nullptr) throw std::bad_alloc();
    data_ = static_cast<uint8_t*>(p);
    size_ = size;
    held_.fetch_add(size, std::memory_order_relaxed);
  }
  void release() {
    if (!data_) return;
    held_.fetch_sub(size_, std::memory_order_relaxed);
    if (size_ >= kPagedSize)
      munmap(data_, size_);
    else
      std::free(data_);
    data_ = nullptr;
    size_ = 0;
  }
  uint8_t* data_ = nullptr;
  size_t size_ = 0;
};

class Surface {
 public:
  Surface() = default;
  Surface(int width, int height) { resize(width, height); }

  void resize(int width, int height) {
    width_ = width > 0 ? width : 0;
    height_ = height > 0 ? height : 0;
    stride_ = (width_ * 3 + 3) & ~3;
    pixels_ = PixelBuffer(static_cast<size_t>(stride_) * height_);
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

  // Block copy of the w x h rectangle of `src` at (sx, sy) to (dx, dy), cut to
  // both surfaces.
  // Positions and sizes may be anything a script asked for: they are cut in
  // 64 bits, where no sum of two of them overflows.
  void copy_rect(const Surface& src, int sx, int sy, int w, int h, int dx, int dy) {
    int64_t x0 = sx, y0 = sy, x1 = dx, y1 = dy, cw = w, ch = h;
    if (x0 < 0) cw += x0, x1 -= x0, x0 = 0;
    if (y0 < 0) ch += y0, y1 -= y0, y0 = 0;
    if (x1 < 0) cw += x1, x0 -= x1, x1 = 0;
    if (y1 < 0) ch += y1, y0 -= y1, y1 = 0;
    cw = std::min({cw, src.width_ - x0, width_ - x1});
    ch = std::min({ch, src.height_ - y0, height_ - y1});
    if (cw <= 0 || ch <= 0) return;
    sx = static_cast<int>(x0), sy = static_cast<int>(y0), dx = static_cast<int>(x1), dy = static_cast<int>(y1);
    w = static_cast<int>(cw), h = static_cast<int>(ch);
    const size_t n = static_cast<size_t>(w) * 3;
    // Only a copy within one surface can overlap; memcpy elsewhere (under the
    // address sanitizer memmove is a byte loop, several times slower).
    const bool within = &src == this;
    auto move = [within](uint8_t* to, const uint8_t* from, size_t bytes) {
      within ? std::memmove(to, from, bytes) : std::memcpy(to, from, bytes);
    };
    if (sx == 0 && dx == 0 && w == width_ && w == src.width_ && stride_ == src.stride_) {
      move(row(dy), src.row(sy), static_cast<size_t>(stride_) * h);
      return;
    }
    for (int y = 0; y < h; ++y) move(row(dy + y) + dx * 3, src.row(sy + y) + sx * 3, n);
  }
  // The whole of `src` placed at (x, y), cut to this surface.
  void copy_from(const Surface& src, int x = 0, int y = 0) {
    copy_rect(src, 0, 0, src.width_, src.height_, x, y);
  }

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
  PixelBuffer pixels_;
};

}  // namespace vestra
