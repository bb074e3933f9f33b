#include "graphics/mmx.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define VESTRA_X86 1
#endif

namespace vestra::mmx {

namespace {

// --- the scalar reference: the formulas as they stand ---

void ref_weighted(const uint8_t* p, const uint8_t* q, size_t n, int a, uint8_t* out) {
  const unsigned wa = static_cast<unsigned>(a), wb = 256u - wa;
  for (size_t i = 0; i < n; ++i) out[i] = static_cast<uint8_t>((q[i] * wa + p[i] * wb) >> 8);
}

void ref_masked(const uint8_t* a, const uint8_t* b, const uint8_t* m, size_t n, uint8_t* out) {
  for (size_t i = 0; i < n; ++i)
    out[i] = static_cast<uint8_t>((a[i] * (255u - m[i]) + b[i] * m[i]) >> 8);
}

void ref_masked_groups(const uint8_t* a, const uint8_t* b, const uint8_t* m, size_t groups,
                       uint8_t* out) {
  for (size_t g = 0; g < groups; ++g, a += 8, b += 8, m += 8, out += 8) {
    bool clear = true;
    for (int i = 0; i < 8; ++i) clear = clear && m[i] == 0;
    if (clear) {
      if (out != a) std::memmove(out, a, 8);
    } else {
      ref_masked(a, b, m, 8, out);
    }
  }
}

void ref_scale(const uint8_t* s, size_t n, int v, uint8_t* out) {
  const unsigned f = static_cast<unsigned>(v);
  for (size_t i = 0; i < n; ++i) out[i] = static_cast<uint8_t>(std::min(255u, (s[i] * f) >> 8));
}

void ref_add(const uint8_t* s, size_t n, uint8_t v, uint8_t* out) {
  for (size_t i = 0; i < n; ++i) out[i] = static_cast<uint8_t>(std::min(255, s[i] + v));
}

void ref_subtract(const uint8_t* s, size_t n, uint8_t v, uint8_t* out) {
  for (size_t i = 0; i < n; ++i) out[i] = static_cast<uint8_t>(std::max(0, s[i] - v));
}

constexpr RowKernels kReference{"scalar",  ref_weighted, ref_masked,  ref_masked_groups,
                                ref_scale, ref_add,      ref_subtract};

#ifdef VESTRA_X86

// --- SSE2: 16 bytes (two groups) per step, products in 16-bit lanes ---

inline __m128i weigh16(__m128i p, __m128i q, __m128i wa, __m128i wb) {
  const __m128i z = _mm_setzero_si128();
  __m128i lo = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(q, z), wa),
                             _mm_mullo_epi16(_mm_unpacklo_epi8(p, z), wb));
  __m128i hi = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(q, z), wa),
                             _mm_mullo_epi16(_mm_unpackhi_epi8(p, z), wb));
  return _mm_packus_epi16(_mm_srli_epi16(lo, 8), _mm_srli_epi16(hi, 8));
}

inline __m128i mask16(__m128i a, __m128i b, __m128i m) {
  const __m128i z = _mm_setzero_si128(), full = _mm_set1_epi16(255);
  __m128i mlo = _mm_unpacklo_epi8(m, z), mhi = _mm_unpackhi_epi8(m, z);
  __m128i lo = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(a, z), _mm_sub_epi16(full, mlo)),
                             _mm_mullo_epi16(_mm_unpacklo_epi8(b, z), mlo));
  __m128i hi = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(a, z), _mm_sub_epi16(full, mhi)),
                             _mm_mullo_epi16(_mm_unpackhi_epi8(b, z), mhi));
  return _mm_packus_epi16(_mm_srli_epi16(lo, 8), _mm_srli_epi16(hi, 8));
}

inline __m128i load16(const uint8_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
inline void store16(uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

void sse2_weighted(const uint8_t* p, const uint8_t* q, size_t n, int a, uint8_t* out) {
  const __m128i wa = _mm_set1_epi16(static_cast<short>(a)),
                wb = _mm_set1_epi16(static_cast<short>(256 - a));
  size_t i = 0;
  for (; i + 16 <= n; i += 16) store16(out + i, weigh16(load16(p + i), load16(q + i), wa, wb));
  ref_weighted(p + i, q + i, n - i, a, out + i);
}

void sse2_masked(const uint8_t* a, const uint8_t* b, const uint8_t* m, size_t n, uint8_t* out) {
  size_t i = 0;
  for (; i + 16 <= n; i += 16)
    store16(out + i, mask16(load16(a + i), load16(b + i), load16(m + i)));
  ref_masked(a + i, b + i, m + i, n - i, out + i);
}

void sse2_masked_groups(const uint8_t* a, const uint8_t* b, const uint8_t* m, size_t groups,
                        uint8_t* out) {
  const size_t n = groups * 8;
  const __m128i z = _mm_setzero_si128();
  size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    __m128i mv = load16(m + i), av = load16(a + i);
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(mv, z)) == 0xFFFF) {
      if (out != a) store16(out + i, av);
      continue;
    }
    // Per group of 8 bytes: the sum of its mask bytes is 0 only when all are.
    __m128i clear = _mm_cmpeq_epi32(_mm_sad_epu8(mv, z), z);
    clear = _mm_shuffle_epi32(clear, _MM_SHUFFLE(2, 2, 0, 0));
    __m128i r = mask16(av, load16(b + i), mv);
    store16(out + i, _mm_or_si128(_mm_and_si128(clear, av), _mm_andnot_si128(clear, r)));
  }
  ref_masked_groups(a + i, b + i, m + i, (n - i) / 8, out + i);
}

void sse2_scale(const uint8_t* s, size_t n, int v, uint8_t* out) {
  const __m128i z = _mm_setzero_si128(), f = _mm_set1_epi16(static_cast<short>(v));
  size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    __m128i x = load16(s + i);
    __m128i lo = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(x, z), f), 8);
    __m128i hi = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(x, z), f), 8);
    store16(out + i, _mm_packus_epi16(lo, hi));
  }
  ref_scale(s + i, n - i, v, out + i);
}

void sse2_add(const uint8_t* s, size_t n, uint8_t v, uint8_t* out) {
  const __m128i c = _mm_set1_epi8(static_cast<char>(v));
  size_t i = 0;
  for (; i + 16 <= n; i += 16) store16(out + i, _mm_adds_epu8(load16(s + i), c));
  ref_add(s + i, n - i, v, out + i);
}

void sse2_subtract(const uint8_t* s, size_t n, uint8_t v, uint8_t* out) {
  const __m128i c = _mm_set1_epi8(static_cast<char>(v));
  size_t i = 0;
  for (; i + 16 <= n; i += 16) store16(out + i, _mm_subs_epu8(load16(s + i), c));
  ref_subtract(s + i, n - i, v, out + i);
}

constexpr RowKernels kSse2{"sse2",     sse2_weighted, sse2_masked,  sse2_masked_groups,
                           sse2_scale, sse2_add,      sse2_subtract};

// --- AVX2: 32 bytes per step; unpack and pack work within 128-bit lanes, which
// keeps the byte order ---

#define AVX2 __attribute__((target("avx2")))

// The tails run in the SSE2 forms: clear the upper halves first, or the
// processor pays for the switch between the two encodings.
AVX2 inline void tail() { _mm256_zeroupper(); }

AVX2 inline __m256i load32(const uint8_t* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}
AVX2 inline void store32(uint8_t* p, __m256i v) {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}

AVX2 inline __m256i weigh32(__m256i p, __m256i q, __m256i wa, __m256i wb) {
  const __m256i z = _mm256_setzero_si256();
  __m256i lo = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(q, z), wa),
                                _mm256_mullo_epi16(_mm256_unpacklo_epi8(p, z), wb));
  __m256i hi = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(q, z), wa),
                                _mm256_mullo_epi16(_mm256_unpackhi_epi8(p, z), wb));
  return _mm256_packus_epi16(_mm256_srli_epi16(lo, 8), _mm256_srli_epi16(hi, 8));
}

AVX2 inline __m256i mask32(__m256i a, __m256i b, __m256i m) {
  const __m256i z = _mm256_setzero_si256(), full = _mm256_set1_epi16(255);
  __m256i mlo = _mm256_unpacklo_epi8(m, z), mhi = _mm256_unpackhi_epi8(m, z);
  __m256i lo =
      _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(a, z), _mm256_sub_epi16(full, mlo)),
                       _mm256_mullo_epi16(_mm256_unpacklo_epi8(b, z), mlo));
  __m256i hi =
      _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(a, z), _mm256_sub_epi16(full, mhi)),
                       _mm256_mullo_epi16(_mm256_unpackhi_epi8(b, z), mhi));
  return _mm256_packus_epi16(_mm256_srli_epi16(lo, 8), _mm256_srli_epi16(hi, 8));
}

AVX2 void avx2_weighted(const uint8_t* p, const uint8_t* q, size_t n, int a, uint8_t* out) {
  const __m256i wa = _mm256_set1_epi16(static_cast<short>(a)),
                wb = _mm256_set1_epi16(static_cast<short>(256 - a));
  size_t i = 0;
  for (; i + 32 <= n; i += 32) store32(out + i, weigh32(load32(p + i), load32(q + i), wa, wb));
  tail();
  sse2_weighted(p + i, q + i, n - i, a, out + i);
}

AVX2 void avx2_masked(const uint8_t* a, const uint8_t* b, const uint8_t* m, size_t n,
                      uint8_t* out) {
  size_t i = 0;
  for (; i + 32 <= n; i += 32)
    store32(out + i, mask32(load32(a + i), load32(b + i), load32(m + i)));
  tail();
  sse2_masked(a + i, b + i, m + i, n - i, out + i);
}

AVX2 void avx2_masked_groups(const uint8_t* a, const uint8_t* b, const uint8_t* m, size_t groups,
                             uint8_t* out) {
  const size_t n = groups * 8;
  const __m256i z = _mm256_setzero_si256();
  size_t i = 0;
  for (; i + 32 <= n; i += 32) {
    __m256i mv = load32(m + i), av = load32(a + i);
    if (_mm256_testz_si256(mv, mv)) {
      if (out != a) store32(out + i, av);
      continue;
    }
    __m256i clear = _mm256_cmpeq_epi64(_mm256_sad_epu8(mv, z), z);
    __m256i r = mask32(av, load32(b + i), mv);
    store32(out + i, _mm256_blendv_epi8(r, av, clear));
  }
  tail();
  sse2_masked_groups(a + i, b + i, m + i, (n - i) / 8, out + i);
}

AVX2 void avx2_scale(const uint8_t* s, size_t n, int v, uint8_t* out) {
  const __m256i z = _mm256_setzero_si256(), f = _mm256_set1_epi16(static_cast<short>(v));
  size_t i = 0;
  for (; i + 32 <= n; i += 32) {
    __m256i x = load32(s + i);
    __m256i lo = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(x, z), f), 8);
    __m256i hi = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(x, z), f), 8);
    store32(out + i, _mm256_packus_epi16(lo, hi));
  }
  tail();
  sse2_scale(s + i, n - i, v, out + i);
}

AVX2 void avx2_add(const uint8_t* s, size_t n, uint8_t v, uint8_t* out) {
  const __m256i c = _mm256_set1_epi8(static_cast<char>(v));
  size_t i = 0;
  for (; i + 32 <= n; i += 32) store32(out + i, _mm256_adds_epu8(load32(s + i), c));
  tail();
  sse2_add(s + i, n - i, v, out + i);
}

AVX2 void avx2_subtract(const uint8_t* s, size_t n, uint8_t v, uint8_t* out) {
  const __m256i c = _mm256_set1_epi8(static_cast<char>(v));
  size_t i = 0;
  for (; i + 32 <= n; i += 32) store32(out + i, _mm256_subs_epu8(load32(s + i), c));
  tail();
  sse2_subtract(s + i, n - i, v, out + i);
}

#undef AVX2

constexpr RowKernels kAvx2{"avx2",     avx2_weighted, avx2_masked,  avx2_masked_groups,
                           avx2_scale, avx2_add,      avx2_subtract};

#endif  // VESTRA_X86

int clamp_weight(int a) { return std::clamp(a, 0, 256); }
uint8_t clamp_byte(int v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); }

size_t row_bytes(int width) { return static_cast<size_t>(width) * 3; }

// Calls f(y, bytes) for each row of the w x h area, or once for the whole area
// when every surface holds its rows at that width without padding.
template <typename F>
void for_rows(int w, int h, std::initializer_list<const Surface*> all, F&& f) {
  bool whole = true;
  for (const Surface* s : all) whole = whole && s->width() == w && s->stride() == w * 3;
  if (whole) {
    if (h > 0) f(0, row_bytes(w) * static_cast<size_t>(h));
    return;
  }
  for (int y = 0; y < h; ++y) f(y, row_bytes(w));
}

}  // namespace

const RowKernels& reference_kernels() { return kReference; }

#ifdef VESTRA_X86
const RowKernels& sse2_kernels() { return kSse2; }
bool has_avx2() {
  static const bool yes = __builtin_cpu_supports("avx2");
  return yes;
}
const RowKernels& avx2_kernels() { return has_avx2() ? kAvx2 : kSse2; }
#else
const RowKernels& sse2_kernels() { return kReference; }
bool has_avx2() { return false; }
const RowKernels& avx2_kernels() { return kReference; }
#endif

const RowKernels& kernels() { return avx2_kernels(); }

void frame_crossfade(const Surface& fresh, const Surface& old, int a, Surface& out,
                     const RowKernels& k) {
  a = clamp_weight(a);
  const int w = std::min({fresh.width(), old.width(), out.width()});
  const int h = std::min({fresh.height(), old.height(), out.height()});
  for_rows(w, h, {&fresh, &old, &out},
           [&](int y, size_t n) { k.weighted(old.row(y), fresh.row(y), n, a, out.row(y)); });
}

void tile_crossfade(const Surface& fresh, const Surface& old, int x, int y, int e, Surface& work,
                    const RowKernels& k) {
  e = clamp_weight(e);
  const int w = std::min({fresh.width(), old.width(), work.width()});
  const int h = std::min({fresh.height(), old.height(), work.height()});
  if (x >= w || y >= h || x <= -80 || y <= -60) return;
  const int x0 = std::max(x, 0), x1 = std::min(x + 80, w);
  const int y0 = std::max(y, 0), y1 = std::min(y + 60, h);
  const size_t at = row_bytes(x0), n = row_bytes(x1 - x0);
  for (int r = y0; r < y1; ++r)
    k.weighted(fresh.row(r) + at, old.row(r) + at, n, e, work.row(r) + at);
}

void frame_mask_blend(const Surface& a, const Surface& b, const Surface& mask, Surface& out,
                      const RowKernels& k) {
  const int w = std::min({a.width(), b.width(), mask.width(), out.width()});
  const int h = std::min({a.height(), b.height(), mask.height(), out.height()});
  for_rows(w, h, {&a, &b, &mask, &out},
           [&](int y, size_t n) { k.masked(a.row(y), b.row(y), mask.row(y), n, out.row(y)); });
}

void brightness_scale(const Surface& source, Surface& out, int v, const RowKernels& k) {
  v = clamp_weight(v);
  const int w = std::min(source.width(), out.width()), h = std::min(source.height(), out.height());
  for_rows(w, h, {&source, &out},
           [&](int y, size_t n) { k.scale(source.row(y), n, v, out.row(y)); });
}

void add_constant(const Surface& source, Surface& out, int v, const RowKernels& k) {
  const int w = std::min(source.width(), out.width()), h = std::min(source.height(), out.height());
  const uint8_t c = clamp_byte(v);
  for_rows(w, h, {&source, &out}, [&](int y, size_t n) { k.add(source.row(y), n, c, out.row(y)); });
}

void subtract_constant(const Surface& source, Surface& out, int v, const RowKernels& k) {
  const int w = std::min(source.width(), out.width()), h = std::min(source.height(), out.height());
  const uint8_t c = clamp_byte(v);
  for_rows(w, h, {&source, &out},
           [&](int y, size_t n) { k.subtract(source.row(y), n, c, out.row(y)); });
}

void row_mask_blend(const uint8_t* a, const uint8_t* b, const uint8_t* m, int groups, uint8_t* out,
                    const RowKernels& k) {
  if (groups > 0) k.masked_groups(a, b, m, static_cast<size_t>(groups), out);
}

void WeightedRowBlend::set_blend_weight(int a) { a_ = clamp_weight(a); }

void WeightedRowBlend::blend(const uint8_t* p, const uint8_t* q, int groups, uint8_t* out,
                             const RowKernels& k) const {
  if (groups > 0) k.weighted(p, q, static_cast<size_t>(groups) * 8, a_, out);
}

void constant_opacity_row_blend(const uint8_t* p, const uint8_t* q, int groups, int a, uint8_t* out,
                                const RowKernels& k) {
  if (groups > 0) k.weighted(p, q, static_cast<size_t>(groups) * 8, clamp_weight(a), out);
}

void pixel_count_blend(const uint8_t* p, const uint8_t* q, int n, int b, uint8_t* out,
                       const RowKernels& k) {
  if (n <= 0) return;
  const size_t groups = static_cast<size_t>(n) * 3 / 8;
  k.weighted(p, q, groups * 8, clamp_weight(b), out);
}

namespace {

// The visible part of a picture placed at (x, y) on a destination.
struct Clip {
  int src_x = 0, src_y = 0, dst_x = 0, dst_y = 0, width = 0, height = 0;
};

bool clip(int dest_w, int dest_h, int pic_w, int pic_h, int x, int y, Clip& c) {
  if (y >= dest_h || x >= dest_w || y <= -pic_h || x <= -pic_w) return false;
  c.src_y = y < 0 ? -y : 0;
  c.dst_y = y < 0 ? 0 : y;
  c.height = std::min(pic_h - c.src_y, dest_h - c.dst_y);
  c.src_x = x < 0 ? -x : 0;
  c.dst_x = x < 0 ? 0 : x;
  c.width = std::min(pic_w - c.src_x, dest_w - c.dst_x);
  return c.height >= 1 && c.width >= 1;
}

// Eight pixels at a time through the group blend, then the last 0-7 pixels byte
// by byte, each with its own mask byte.
void draw_row(uint8_t* d, const uint8_t* p, const uint8_t* m, int pixels, const RowKernels& k) {
  const int whole = pixels / 8 * 8;
  if (whole) k.masked_groups(d, p, m, static_cast<size_t>(whole) * 3 / 8, d);
  const size_t at = static_cast<size_t>(whole) * 3;
  k.masked(d + at, p + at, m + at, static_cast<size_t>(pixels - whole) * 3, d + at);
}

}  // namespace

void separate_mask_draw(Surface& dest, const Surface& picture, const Surface& mask, int y, int x,
                        const RowKernels& k) {
  // A mask smaller than its picture limits the drawn area: nothing is read past it.
  const int pw = std::min(picture.width(), mask.width());
  const int ph = std::min(picture.height(), mask.height());
  Clip c;
  if (!clip(dest.width(), dest.height(), pw, ph, x, y, c)) return;
  const size_t sx = row_bytes(c.src_x), dx = row_bytes(c.dst_x);
  for (int r = 0; r < c.height; ++r)
    draw_row(dest.row(c.dst_y + r) + dx, picture.row(c.src_y + r) + sx, mask.row(c.src_y + r) + sx,
             c.width, k);
}

void side_by_side_draw(Surface& dest, int x, const Surface& bitmap, int y, const RowKernels& k) {
  const int half = bitmap.width() / 2;
  Clip c;
  if (!clip(dest.width(), dest.height(), half, bitmap.height(), x, y, c)) return;
  const size_t sx = row_bytes(c.src_x), dx = row_bytes(c.dst_x), mx = row_bytes(c.src_x + half);
  for (int r = 0; r < c.height; ++r) {
    const uint8_t* src = bitmap.row(c.src_y + r);
    draw_row(dest.row(c.dst_y + r) + dx, src + sx, src + mx, c.width, k);
  }
}

bool stacked_draw(Surface& dest, int x, const Surface& bitmap, int y, const RowKernels& k) {
  const int w = bitmap.width(), h = bitmap.height() / 2;
  if (x < 0 || y < 0 || int64_t{x} + w > dest.width() || int64_t{y} + h > dest.height())
    return false;
  const int groups = w * 3 / 8;
  const size_t dx = row_bytes(x);
  for (int r = 0; r < h; ++r) {
    uint8_t* d = dest.row(y + r) + dx;
    row_mask_blend(d, bitmap.row(r), bitmap.row(r + h), groups, d, k);
  }
  return true;
}

}  // namespace vestra::mmx
