#pragma once
// Row kernels of the transitions that the blend kernels do not cover: the colour
// morph, the ordered fade's level mix and the zoom's row gather. Each has a plain
// reference and a fast form that gives the same bytes.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vestra::transition_kernels {

// Every byte of `old` moves `step` levels toward the byte of `fresh`, not past it.
void morph_toward(uint8_t* old, const uint8_t* fresh, size_t n, int step);
void morph_toward_reference(uint8_t* old, const uint8_t* fresh, size_t n, int step);

// The ordered fade's level m of n (1 <= m <= n <= 128): (a x (n - m) + b x m) / n
// for an old byte a and a new byte b.
class LevelMix {
 public:
  LevelMix(int m, int n);
  uint8_t operator()(int a, int b) const { return static_cast<uint8_t>((a * (n_ - m_) + b * m_) / n_); }
  // Every other pixel of a row of `pixels` 3-byte pixels, starting with pixel
  // `first` (0 or 1), becomes the mix of `old` and `fresh` in `out`; the other
  // pixels keep their bytes.
  void pixels(const uint8_t* old, const uint8_t* fresh, uint8_t* out, int pixels, int first) const;
  void pixels_reference(const uint8_t* old, const uint8_t* fresh, uint8_t* out, int pixels,
                        int first) const;

 private:
  int m_, n_;
  // The division as a 16-bit high multiply and a shift, when that is exact for
  // every sum the mix can make.
  uint16_t magic_ = 0;
  int shift_ = 0;
  bool exact_ = false;
};

// A row made of whole source pixels in a non-decreasing order that advances by
// at most one pixel at a time, as a magnification picks them.
class RowGather {
 public:
  // `columns[i]` is the source pixel of output pixel i.
  void prepare(const int32_t* columns, int pixels, int source_pixels);
  void gather(const uint8_t* source, uint8_t* out) const;
  void gather_reference(const uint8_t* source, uint8_t* out) const;

 private:
  std::vector<int32_t> columns_;
  // 16 output bytes each: a source offset and the byte picked for each.
  std::vector<uint32_t> starts_;
  std::vector<std::array<uint8_t, 16>> picks_;
  bool fast_ = false;
};

}  // namespace vestra::transition_kernels
