#pragma once
// Per-pixel kernels on 24-bit surfaces. Bytes are treated alike whatever colour
// they hold; rows are processed in groups of 8 bytes, and every result is the
// exact integer formula, whichever code path computes it.
#include <cstddef>
#include <cstdint>

#include "common/surface.h"

namespace vestra::mmx {

// The row primitives every kernel is built from. Each kernel has a plain scalar
// reference and the fast forms (SSE2, AVX2 when the processor has it); they give
// the same bytes.
struct RowKernels {
  const char* name;
  // out = (q * a + p * (256 - a)) >> 8, a in 0..256
  void (*weighted)(const uint8_t* p, const uint8_t* q, size_t n, int a, uint8_t* out);
  // as weighted, on `rows` rows of n bytes a stride apart (the rows of a rectangle)
  void (*weighted_rows)(const uint8_t* p, size_t p_stride, const uint8_t* q, size_t q_stride,
                        size_t n, size_t rows, int a, uint8_t* out, size_t out_stride);
  // out = (a * (255 - m) + b * m) >> 8
  void (*masked)(const uint8_t* a, const uint8_t* b, const uint8_t* m, size_t n, uint8_t* out);
  // as masked, over whole groups of 8 bytes; a group whose mask is all 0 gives a
  void (*masked_groups)(const uint8_t* a, const uint8_t* b, const uint8_t* m, size_t groups,
                        uint8_t* out);
  // out = (s * v) >> 8, v in 0..256
  void (*scale)(const uint8_t* s, size_t n, int v, uint8_t* out);
  void (*add)(const uint8_t* s, size_t n, uint8_t v, uint8_t* out);
  void (*subtract)(const uint8_t* s, size_t n, uint8_t v, uint8_t* out);
};

const RowKernels& reference_kernels();
const RowKernels& sse2_kernels();
// The AVX2 forms when the processor runs them, else the SSE2 forms.
const RowKernels& avx2_kernels();
bool has_avx2();
// The fastest forms this processor runs: what every kernel uses by default.
const RowKernels& kernels();

// --- surface kernels: each works on the area the surfaces have in common ---

// (new x a + old x (256 - a)) >> 8
void frame_crossfade(const Surface& fresh, const Surface& old, int a, Surface& out,
                     const RowKernels& k = kernels());
// The 80x60 tile at (x, y): (old x e + new x (256 - e)) >> 8 into the same tile of `work`.
void tile_crossfade(const Surface& fresh, const Surface& old, int x, int y, int e, Surface& work,
                    const RowKernels& k = kernels());
// (A x (255 - M) + B x M) >> 8
void frame_mask_blend(const Surface& a, const Surface& b, const Surface& mask, Surface& out,
                      const RowKernels& k = kernels());
// min(255, (source x v) >> 8)
void brightness_scale(const Surface& source, Surface& out, int v, const RowKernels& k = kernels());
void add_constant(const Surface& source, Surface& out, int v, const RowKernels& k = kernels());
void subtract_constant(const Surface& source, Surface& out, int v, const RowKernels& k = kernels());

// --- row kernels ---

// A group whose 8 mask bytes are all 0 leaves A as it is; others blend.
void row_mask_blend(const uint8_t* a, const uint8_t* b, const uint8_t* m, int groups, uint8_t* out,
                    const RowKernels& k = kernels());

// The weight is set once and then used for many rows.
class WeightedRowBlend {
 public:
  void set_blend_weight(int a);
  // (Q x a + P x (256 - a)) >> 8 over `groups` groups of 8 bytes
  void blend(const uint8_t* p, const uint8_t* q, int groups, uint8_t* out,
             const RowKernels& k = kernels()) const;

 private:
  int a_ = 0;
};

// (Q x a + P x (256 - a)) >> 8 over `groups` groups of 8 bytes
void constant_opacity_row_blend(const uint8_t* p, const uint8_t* q, int groups, int a, uint8_t* out,
                                const RowKernels& k = kernels());
// (Q x b + P x (256 - b)) >> 8 over floor(3n / 8) groups; the bytes after them stay
void pixel_count_blend(const uint8_t* p, const uint8_t* q, int n, int b, uint8_t* out,
                       const RowKernels& k = kernels());

// --- masked draws: destination = (destination x (255 - m) + picture x m) >> 8 ---

// Clipped to the destination; the mask lies at the same place in `mask`.
void separate_mask_draw(Surface& dest, const Surface& picture, const Surface& mask, int y, int x,
                        const RowKernels& k = kernels());
// The bitmap's left half is the picture, its right half the mask.
void side_by_side_draw(Surface& dest, int x, const Surface& bitmap, int y,
                       const RowKernels& k = kernels());
// The bitmap's top half is the picture, its bottom half the mask. Not clipped:
// false, and nothing drawn, when the picture does not fit ("ILLEGAL BMP").
bool stacked_draw(Surface& dest, int x, const Surface& bitmap, int y,
                  const RowKernels& k = kernels());

}  // namespace vestra::mmx
