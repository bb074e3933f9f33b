/*
 * Copies a picture of 3-byte pixels into a window's 32-bit buffer, skipping pixels or whole blocks
 * whose colours are already there. copy_changed_pixels cuts the area to the picture, hands each
 * row to the widest copier the processor supports and joins the reported columns into one
 * rectangle. The wide copiers leave the end of a row to a narrower one. A row's range starts as
 * first = width and last = -1, so a row without changes shows as last below zero.
 */
#include "platform/changed_pixels.h"

#include <immintrin.h>

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace vestra::platform {

namespace {

constexpr uint32_t kOpaque = 0xFF000000u;

// The first byte lands lowest: bytes 10, 20, 30 in hex give 0xFF302010.
inline uint32_t pixel_at(const uint8_t* p) {
  return kOpaque | p[0] | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16);
}

// One row from column `from`: the first and last columns written, or first > last.
void copy_row_scalar(const uint8_t* s, uint32_t* d, int from, int width, int& first, int& last) {
  for (int x = from; x < width; ++x) {
    const uint32_t p = pixel_at(s + 3 * x);
    // Forcing the fourth byte on both sides keeps whatever the window holds there from counting as
    // a change.
    if ((d[x] | kOpaque) == p) continue;
    d[x] = p;
    first = std::min(first, x);
    last = x;
  }
}

// Sixteen pixels a step: three 16-byte loads of the 24-bit row spread into four
// registers of four 32-bit pixels, compared with what the window holds.
__attribute__((target("ssse3"))) void copy_row_ssse3(const uint8_t* s, uint32_t* d, int width,
                                                       int& first, int& last) {
  // An index of -1 makes the shuffle write a zero byte, which `opaque` then fills.
  const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
  const __m128i opaque = _mm_set1_epi32(static_cast<int>(kOpaque));
  int x = 0;
  for (; x + 16 <= width; x += 16) {
    const uint8_t* p = s + 3 * x;
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 32));
    const __m128i p0 = _mm_or_si128(_mm_shuffle_epi8(a, spread), opaque);
    // Pixels 4 to 7 are bytes 12 to 27, across a and b; the next four are bytes 24 to 39, across b
    // and c.
    const __m128i p1 = _mm_or_si128(_mm_shuffle_epi8(_mm_alignr_epi8(b, a, 12), spread), opaque);
    const __m128i p2 = _mm_or_si128(_mm_shuffle_epi8(_mm_alignr_epi8(c, b, 8), spread), opaque);
    const __m128i p3 = _mm_or_si128(_mm_shuffle_epi8(_mm_srli_si128(c, 4), spread), opaque);
    __m128i* q = reinterpret_cast<__m128i*>(d + x);
    auto same = [opaque](const __m128i* at, __m128i px) __attribute__((target("ssse3"))) {
      const __m128i old = _mm_or_si128(_mm_loadu_si128(at), opaque);
      return _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(old, px)));
    };
    // A bit a pixel, lowest first.
    const int differ = ~(same(q, p0) | same(q + 1, p1) << 4 | same(q + 2, p2) << 8 | same(q + 3, p3) << 12) & 0xFFFF;
    if (!differ) continue;
    // One differing pixel stores the whole block: its neighbours get the colour they had, and only
    // differing pixels widen the range.
    _mm_storeu_si128(q, p0);
    _mm_storeu_si128(q + 1, p1);
    _mm_storeu_si128(q + 2, p2);
    _mm_storeu_si128(q + 3, p3);
    first = std::min(first, x + __builtin_ctz(static_cast<unsigned>(differ)));
    // The mask fills the low 16 of 32 bits: if pixel 15 differs, clz is 16 and last becomes x +
    // 15. The check above keeps zero out, for which clz is undefined.
    last = x + 31 - __builtin_clz(static_cast<unsigned>(differ));
  }
  copy_row_scalar(s, d, x, width, first, last);
}

// Thirty-two pixels a step: each 128-bit half takes the twelve bytes of four
// pixels, so a load reads four bytes past them; the last pixels of a row are
// left to the narrower steps.
__attribute__((target("avx2"))) void copy_row_avx2(const uint8_t* s, uint32_t* d, int width, int& first,
                                                     int& last) {
  const __m256i spread = _mm256_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1, 0, 1, 2, -1, 3, 4,
                                          5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
  const __m256i opaque = _mm256_set1_epi32(static_cast<int>(kOpaque));
  // The shuffle works within each 128-bit half, so the second half is loaded from byte 12, where
  // pixel 4 starts.
  auto load8 = [spread, opaque](const uint8_t* p) __attribute__((target("avx2"))) {
    const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 12));
    return _mm256_or_si256(_mm256_shuffle_epi8(_mm256_set_m128i(hi, lo), spread), opaque);
  };
  int x = 0;
  // The last load starts at byte 84 and ends with byte 99. A row of 33 pixels ends at byte 98, so
  // 34 must remain although 32 are consumed.
  for (; x + 34 <= width; x += 32) {
    const uint8_t* p = s + 3 * x;
    const __m256i p0 = load8(p), p1 = load8(p + 24), p2 = load8(p + 48), p3 = load8(p + 72);
    __m256i* q = reinterpret_cast<__m256i*>(d + x);
    auto same = [opaque](const __m256i* at, __m256i px) __attribute__((target("avx2"))) {
      const __m256i old = _mm256_or_si256(_mm256_loadu_si256(at), opaque);
      return static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpeq_epi32(old, px))));
    };
    // A bit a pixel, lowest first.
    const unsigned differ =
        ~(same(q, p0) | same(q + 1, p1) << 8 | same(q + 2, p2) << 16 | same(q + 3, p3) << 24);
    if (!differ) continue;
    _mm256_storeu_si256(q, p0);
    _mm256_storeu_si256(q + 1, p1);
    _mm256_storeu_si256(q + 2, p2);
    _mm256_storeu_si256(q + 3, p3);
    first = std::min(first, x + __builtin_ctz(differ));
    last = x + 31 - __builtin_clz(differ);
  }
  // The narrower copier counts from column x, so its range is kept apart and then shifted: x = 64
  // and l = 3 give last = 67.
  int f = width, l = -1;
  copy_row_ssse3(s + 3 * x, d + x, width - x, f, l);
  if (l >= 0) {
    first = std::min(first, x + f);
    last = x + l;
  }
}

}  // namespace

PixelRect copy_changed_pixels(const Surface& src, uint8_t* dst, int dst_pitch) {
  return copy_changed_pixels(src, {0, 0, src.width(), src.height()}, dst, dst_pitch);
}

PixelRect copy_changed_pixels(const Surface& src, PixelRect area, uint8_t* dst, int dst_pitch) {
  static const bool ssse3 = __builtin_cpu_supports("ssse3"), avx2 = __builtin_cpu_supports("avx2");
  const int x0 = std::max(area.x, 0), y0 = std::max(area.y, 0);
  const int x1 = std::min(area.x + area.width, src.width()), y1 = std::min(area.y + area.height, src.height());
  const int width = x1 - x0;
  if (width <= 0 || y1 <= y0) return {};
  int left = width, right = -1, top = -1, bottom = -1;
  for (int y = y0; y < y1; ++y) {
    int first = width, last = -1;
    const uint8_t* s = src.row(y) + 3 * x0;
    // The row offset is widened before multiplying so that it cannot overflow an int.
    uint32_t* d = reinterpret_cast<uint32_t*>(dst + static_cast<std::ptrdiff_t>(y) * dst_pitch) + x0;
    if (avx2) copy_row_avx2(s, d, width, first, last);
    else if (ssse3) copy_row_ssse3(s, d, width, first, last);
    else copy_row_scalar(s, d, 0, width, first, last);
    if (last < 0) continue;
    if (top < 0) top = y;
    bottom = y;
    left = std::min(left, first);
    right = std::max(right, last);
  }
  if (top < 0) return {};
  // Columns were counted from x0 but rows from the picture's top, so only the columns are shifted.
  return {x0 + left, top, right - left + 1, bottom - top + 1};
}

// An empty rectangle is passed over, since merging a default one at 0, 0 would stretch the result
// to the corner.
PixelRect bounding(PixelRect a, PixelRect b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
  const int x1 = std::max(a.x + a.width, b.x + b.width), y1 = std::max(a.y + a.height, b.y + b.height);
  return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace vestra::platform
