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

// The rows of a rectangle, one row primitive call each.
template <void (*Row)(const uint8_t*, const uint8_t*, size_t, int, uint8_t*)>
void weighted_rows(const uint8_t* p, size_t ps, const uint8_t* q, size_t qs, size_t n, size_t rows,
                   int a, uint8_t* out, size_t os) {
  for (size_t r = 0; r < rows; ++r) Row(p + r * ps, q + r * qs, n, a, out + r * os);
}

constexpr RowKernels kReference{"scalar",   ref_weighted,      weighted_rows<ref_weighted>,
                                ref_masked, ref_masked_groups, ref_scale,
                                ref_add,    ref_subtract};

#ifdef VESTRA_X86

// --- SSE2: 16 bytes (two groups) per step ---
//
// The byte lanes are worked on in place as the even and odd bytes of 16-bit
// lanes, without unpacking. Each blend is rewritten as x + (d * w) >> 8 for a
// signed difference d; the result is a byte, so only bits 8..15 of the 16-bit
// product are needed, and those are exact even where the product wraps:
//   (q * a + p * (256 - a)) >> 8 = p + ((q - p) * a) >> 8
//   (a * (255 - m) + b * m) >> 8 = a + ((b - a) * m - a) >> 8
// The tail is one more whole step ending at the last byte; it is computed before
// anything is stored, so the output may be the same buffer as an input.

inline __m128i load16(const uint8_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
inline void store16(uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

// Bits 8..15 of the even and odd 16-bit products, as one byte each.
inline __m128i high_bytes16(__m128i even, __m128i odd) {
  return _mm_or_si128(_mm_srli_epi16(even, 8), _mm_andnot_si128(_mm_set1_epi16(0x00FF), odd));
}

inline __m128i weigh16(__m128i p, __m128i q, __m128i w) {
  const __m128i lo = _mm_set1_epi16(0x00FF);
  __m128i de = _mm_sub_epi16(_mm_and_si128(q, lo), _mm_and_si128(p, lo));
  __m128i dd = _mm_sub_epi16(_mm_srli_epi16(q, 8), _mm_srli_epi16(p, 8));
  return _mm_add_epi8(p, high_bytes16(_mm_mullo_epi16(de, w), _mm_mullo_epi16(dd, w)));
}

// The rounding term before the add; `a` plus it is the blend.
inline __m128i mask_delta16(__m128i a, __m128i b, __m128i m) {
  const __m128i lo = _mm_set1_epi16(0x00FF);
  __m128i ae = _mm_and_si128(a, lo), ao = _mm_srli_epi16(a, 8);
  __m128i te = _mm_sub_epi16(
      _mm_mullo_epi16(_mm_sub_epi16(_mm_and_si128(b, lo), ae), _mm_and_si128(m, lo)), ae);
  __m128i to = _mm_sub_epi16(
      _mm_mullo_epi16(_mm_sub_epi16(_mm_srli_epi16(b, 8), ao), _mm_srli_epi16(m, 8)), ao);
  return high_bytes16(te, to);
}

inline __m128i mask16(__m128i a, __m128i b, __m128i m) {
  return _mm_add_epi8(a, mask_delta16(a, b, m));
}

// A group of 8 bytes whose mask is all 0 keeps a.
inline __m128i mask_groups16(__m128i a, __m128i b, __m128i m) {
  const __m128i z = _mm_setzero_si128();
  __m128i clear = _mm_cmpeq_epi32(_mm_sad_epu8(m, z), z);
  clear = _mm_shuffle_epi32(clear, _MM_SHUFFLE(2, 2, 0, 0));
  return _mm_add_epi8(a, _mm_andnot_si128(clear, mask_delta16(a, b, m)));
}

// (s * v) >> 8: the even bytes as (s << 8) * v >> 16, the odd ones in place.
inline __m128i scale16(__m128i s, __m128i v) {
  __m128i e = _mm_mulhi_epu16(_mm_slli_epi16(s, 8), v);
  __m128i o = _mm_mullo_epi16(_mm_srli_epi16(s, 8), v);
  return _mm_or_si128(e, _mm_andnot_si128(_mm_set1_epi16(0x00FF), o));
}

// Stores step(i) for each 16-byte step of n >= 16 bytes, the last one ending at
// n. The steps run in address order; the last one and the one it overlaps are
// both computed before either is stored.
template <typename Step, typename Store>
inline void steps16(size_t n, Step&& step, Store&& store) {
  const size_t last = n - 16;
  size_t i = 0;
  for (; i + 16 <= last; i += 16) store(i, step(i));
  const __m128i tail = step(last);
  if (i < last) store(i, step(i));
  store(last, tail);
}

void sse2_weighted(const uint8_t* p, const uint8_t* q, size_t n, int a, uint8_t* out) {
  if (n < 16) return ref_weighted(p, q, n, a, out);
  const __m128i w = _mm_set1_epi16(static_cast<short>(a));
  steps16(
      n, [&](size_t i) { return weigh16(load16(p + i), load16(q + i), w); },
      [&](size_t i, __m128i v) { store16(out + i, v); });
}

void sse2_masked(const uint8_t* a, const uint8_t* b, const uint8_t* m, size_t n, uint8_t* out) {
  if (n < 16) return ref_masked(a, b, m, n, out);
  steps16(
      n, [&](size_t i) { return mask16(load16(a + i), load16(b + i), load16(m + i)); },
      [&](size_t i, __m128i v) { store16(out + i, v); });
}

// Whether either group of 8 bytes is all 0. Over the least mask byte of each
// place in a run of steps, no such group means no step of the run has one.
inline bool any_clear_group16(__m128i least) {
  const int zero = _mm_movemask_epi8(_mm_cmpeq_epi8(least, _mm_setzero_si128()));
  return (zero & 0xFF) == 0xFF || (zero & 0xFF00) == 0xFF00;
}

// The first 8 mask bytes of a run as one word: a cheap first look, on the
// integer side, before the vector test that a run is opaque throughout.
inline uint64_t first_group(const uint8_t* m) {
  uint64_t v;
  std::memcpy(&v, m, 8);
  return v;
}

void sse2_masked_groups(const uint8_t* a, const uint8_t* b, const uint8_t* m, size_t groups,
                        uint8_t* out) {
  const size_t n = groups * 8;
  if (n < 16) return ref_masked_groups(a, b, m, groups, out);
  const __m128i z = _mm_setzero_si128(), ones = _mm_set1_epi8(static_cast<char>(0xFF));
  const bool in_place = out == a;
  const size_t last = n - 16;
  size_t i = 0;
  // Eight steps (128 bytes) are looked at together, as the AVX2 form does.
  for (; i + 128 <= last; i += 128) {
    // The run's first group, on the integer side, tells which test to make first.
    const uint64_t first = first_group(m + i);
    if (first == 0) {
      __m128i any = load16(m + i);
#pragma GCC unroll 8
      for (size_t j = 16; j < 128; j += 16) any = _mm_or_si128(any, load16(m + i + j));
      if (_mm_movemask_epi8(_mm_cmpeq_epi8(any, z)) == 0xFFFF) {
        // All clear: a as it is, and in place nothing to store.
        if (!in_place)
          for (size_t j = i; j < i + 128; j += 16) store16(out + j, load16(a + j));
        continue;
      }
    }
    __m128i least = load16(m + i);
#pragma GCC unroll 8
    for (size_t j = 16; j < 128; j += 16) least = _mm_min_epu8(least, load16(m + i + j));
    if (!any_clear_group16(least)) {
      // No group of the least bytes is all 0, so no step has a clear group:
      // every byte is the blend.
      if (first == ~uint64_t{0} && _mm_movemask_epi8(_mm_cmpeq_epi8(least, ones)) == 0xFFFF) {
        // Opaque throughout: (a * 0 + b * 255) >> 8 is b less one, 0 staying 0.
        const __m128i one = _mm_set1_epi8(1);
#pragma GCC unroll 8
        for (size_t j = i; j < i + 128; j += 16) store16(out + j, _mm_subs_epu8(load16(b + j), one));
        continue;
      }
#pragma GCC unroll 8
      for (size_t j = i; j < i + 128; j += 16)
        store16(out + j, mask16(load16(a + j), load16(b + j), load16(m + j)));
      continue;
    }
#pragma GCC unroll 8
    for (size_t j = i; j < i + 128; j += 16)
      store16(out + j, mask_groups16(load16(a + j), load16(b + j), load16(m + j)));
  }
  // The rest of the row, one to eight steps, the last one ending at n. Without
  // a clear group among them they take the blend alone; the last step is
  // computed before the one it may overlap is stored.
  {
    __m128i least = load16(m + last);
    for (size_t j = i; j < last; j += 16) least = _mm_min_epu8(least, load16(m + j));
    if (!any_clear_group16(least)) {
      const __m128i end = mask16(load16(a + last), load16(b + last), load16(m + last));
      for (; i < last; i += 16) store16(out + i, mask16(load16(a + i), load16(b + i), load16(m + i)));
      return store16(out + last, end);
    }
  }
  // Otherwise a step at a time.
  const uint8_t *ra = a + i, *rb = b + i, *rm = m + i;
  uint8_t* ro = out + i;
  auto step = [&](size_t j) {
    __m128i mv = load16(rm + j), av = load16(ra + j);
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(mv, z)) == 0xFFFF) return av;
    return mask_groups16(av, load16(rb + j), mv);
  };
  auto store = [&](size_t j, __m128i v) {
    if (!in_place || _mm_movemask_epi8(_mm_cmpeq_epi8(load16(rm + j), z)) != 0xFFFF)
      store16(ro + j, v);
  };
  steps16(n - i, step, store);
}

void sse2_scale(const uint8_t* s, size_t n, int v, uint8_t* out) {
  if (n < 16) return ref_scale(s, n, v, out);
  const __m128i f = _mm_set1_epi16(static_cast<short>(v));
  steps16(
      n, [&](size_t i) { return scale16(load16(s + i), f); },
      [&](size_t i, __m128i r) { store16(out + i, r); });
}

void sse2_add(const uint8_t* s, size_t n, uint8_t v, uint8_t* out) {
  if (n < 16) return ref_add(s, n, v, out);
  const __m128i c = _mm_set1_epi8(static_cast<char>(v));
  steps16(
      n, [&](size_t i) { return _mm_adds_epu8(load16(s + i), c); },
      [&](size_t i, __m128i r) { store16(out + i, r); });
}

void sse2_subtract(const uint8_t* s, size_t n, uint8_t v, uint8_t* out) {
  if (n < 16) return ref_subtract(s, n, v, out);
  const __m128i c = _mm_set1_epi8(static_cast<char>(v));
  steps16(
      n, [&](size_t i) { return _mm_subs_epu8(load16(s + i), c); },
      [&](size_t i, __m128i r) { store16(out + i, r); });
}

constexpr RowKernels kSse2{"sse2",      sse2_weighted,      weighted_rows<sse2_weighted>,
                           sse2_masked, sse2_masked_groups, sse2_scale,
                           sse2_add,    sse2_subtract};

// --- AVX2: 32 bytes per step ---

#define AVX2 __attribute__((target("avx2")))

// Below 32 bytes the SSE2 forms run: clear the upper halves first, or the
// processor pays for the switch between the two encodings.
AVX2 inline void tail() { _mm256_zeroupper(); }

AVX2 inline __m256i load32(const uint8_t* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}
AVX2 inline void store32(uint8_t* p, __m256i v) {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}

// The two blends multiply and add each pair of bytes in one step (pmaddubsw):
// the pair of a picture byte from each input, taken as signed (x - 128), and
// the pair of weights as unsigned bytes. The bias comes out exactly:
//   (256 - a)(p - 128) + a(q - 128) = q*a + p*(256 - a) - 32768
//   m(b - 128) + (255 - m)(a - 128) = a*(255 - m) + b*m - 32640
// and both sums lie in the signed 16-bit range, so nothing saturates.

// `w` holds the pairs 256 - a, a, for 1 <= a <= 255.
AVX2 inline __m256i weigh32(__m256i p, __m256i q, __m256i w) {
  const __m256i bias = _mm256_set1_epi8(static_cast<char>(0x80));
  const __m256i ps = _mm256_xor_si256(p, bias), qs = _mm256_xor_si256(q, bias);
  const __m256i lo = _mm256_maddubs_epi16(w, _mm256_unpacklo_epi8(ps, qs));
  const __m256i hi = _mm256_maddubs_epi16(w, _mm256_unpackhi_epi8(ps, qs));
  // (sum >> 8) + 128 is the result: shifted as signed, packed, the bias flipped back.
  return _mm256_xor_si256(_mm256_packs_epi16(_mm256_srai_epi16(lo, 8), _mm256_srai_epi16(hi, 8)),
                          bias);
}

AVX2 inline __m256i mask32(__m256i a, __m256i b, __m256i m) {
  const __m256i bias = _mm256_set1_epi8(static_cast<char>(0x80));
  const __m256i inverse = _mm256_xor_si256(m, _mm256_set1_epi8(static_cast<char>(0xFF)));
  const __m256i as = _mm256_xor_si256(a, bias), bs = _mm256_xor_si256(b, bias);
  const __m256i lo =
      _mm256_maddubs_epi16(_mm256_unpacklo_epi8(m, inverse), _mm256_unpacklo_epi8(bs, as));
  const __m256i hi =
      _mm256_maddubs_epi16(_mm256_unpackhi_epi8(m, inverse), _mm256_unpackhi_epi8(bs, as));
  const __m256i unbias = _mm256_set1_epi16(32640);
  return _mm256_packus_epi16(_mm256_srli_epi16(_mm256_add_epi16(lo, unbias), 8),
                             _mm256_srli_epi16(_mm256_add_epi16(hi, unbias), 8));
}

// A group of 8 bytes whose mask is all 0 keeps a.
AVX2 inline __m256i mask_groups32(__m256i a, __m256i b, __m256i m) {
  const __m256i clear = _mm256_cmpeq_epi64(m, _mm256_setzero_si256());
  return _mm256_blendv_epi8(mask32(a, b, m), a, clear);
}

AVX2 inline __m256i scale32(__m256i s, __m256i v) {
  __m256i e = _mm256_mulhi_epu16(_mm256_slli_epi16(s, 8), v);
  __m256i o = _mm256_mullo_epi16(_mm256_srli_epi16(s, 8), v);
  return _mm256_or_si256(e, _mm256_andnot_si256(_mm256_set1_epi16(0x00FF), o));
}

// As steps16, for n >= 32, two steps at a time where it can.
template <typename Step, typename Store>
AVX2 inline void steps32(size_t n, Step&& step, Store&& store) {
  const size_t last = n - 32;
  size_t i = 0;
  for (; i + 64 <= last; i += 64) {
    __m256i x = step(i), y = step(i + 32);
    store(i, x);
    store(i + 32, y);
  }
  if (i + 32 <= last) store(i, step(i)), i += 32;
  const __m256i end = step(last);
  if (i < last) store(i, step(i));
  store(last, end);
}

// One row, leaving the upper register halves to the caller.
AVX2 inline void avx2_weighted_row(const uint8_t* p, const uint8_t* q, size_t n, int a,
                                   uint8_t* out) {
  if (n < 32) return tail(), sse2_weighted(p, q, n, a, out);
  if (a <= 0 || a >= 256) {
    // The weights 256 and 0 do not fit the byte pairs; the result is one input.
    const uint8_t* from = a <= 0 ? p : q;
    if (from != out) std::memmove(out, from, n);
    return;
  }
  const __m256i w = _mm256_set1_epi16(static_cast<short>(a << 8 | (256 - a)));
  steps32(
      n, [&](size_t i) AVX2 { return weigh32(load32(p + i), load32(q + i), w); },
      [&](size_t i, __m256i v) AVX2 { store32(out + i, v); });
}

AVX2 void avx2_weighted(const uint8_t* p, const uint8_t* q, size_t n, int a, uint8_t* out) {
  avx2_weighted_row(p, q, n, a, out);
  tail();
}

AVX2 void avx2_weighted_rows(const uint8_t* p, size_t ps, const uint8_t* q, size_t qs, size_t n,
                             size_t rows, int a, uint8_t* out, size_t os) {
  for (size_t r = 0; r < rows; ++r) avx2_weighted_row(p + r * ps, q + r * qs, n, a, out + r * os);
  tail();
}

AVX2 void avx2_masked(const uint8_t* a, const uint8_t* b, const uint8_t* m, size_t n,
                      uint8_t* out) {
  if (n < 32) return tail(), sse2_masked(a, b, m, n, out);
  steps32(
      n, [&](size_t i) AVX2 { return mask32(load32(a + i), load32(b + i), load32(m + i)); },
      [&](size_t i, __m256i v) AVX2 { store32(out + i, v); });
  tail();
}

AVX2 void avx2_masked_groups(const uint8_t* a, const uint8_t* b, const uint8_t* m, size_t groups,
                             uint8_t* out) {
  const size_t n = groups * 8;
  if (n < 32) return tail(), sse2_masked_groups(a, b, m, groups, out);
  // A step whose mask is all 0 is a as it is: nothing to compute, and in place
  // nothing to store either.
  const bool in_place = out == a;
  auto clear = [&](size_t i) AVX2 {
    const __m256i mv = load32(m + i);
    return _mm256_testz_si256(mv, mv);
  };
  auto step = [&](size_t i)
                  AVX2 { return mask_groups32(load32(a + i), load32(b + i), load32(m + i)); };
  auto run = [&](size_t i) AVX2 {
    if (!clear(i))
      store32(out + i, step(i));
    else if (!in_place)
      store32(out + i, load32(a + i));
  };
  const size_t last = n - 32;
  size_t i = 0;
  // Four steps are looked at together: runs of clear and of opaque groups are
  // long in sprites, and a soft run takes the blend alone. The run's first
  // group, looked at on the integer side, tells which test to make first.
  const __m256i zero = _mm256_setzero_si256(), ones = _mm256_set1_epi8(static_cast<char>(0xFF));
  for (; i + 128 <= last; i += 128) {
    const __m256i m0 = load32(m + i), m1 = load32(m + i + 32), m2 = load32(m + i + 64),
                  m3 = load32(m + i + 96);
    const uint64_t first = first_group(m + i);
    if (first == 0) {
      const __m256i any = _mm256_or_si256(_mm256_or_si256(m0, m1), _mm256_or_si256(m2, m3));
      if (_mm256_testz_si256(any, any)) {
        // All clear: a as it is, and in place nothing to store.
        if (!in_place)
          for (size_t j = i; j < i + 128; j += 32) store32(out + j, load32(a + j));
        continue;
      }
    }
    const __m256i least = _mm256_min_epu8(_mm256_min_epu8(m0, m1), _mm256_min_epu8(m2, m3));
    if (_mm256_movemask_epi8(_mm256_cmpeq_epi64(least, zero)) == 0) {
      // No group of the least bytes is all 0, so no step has a clear group:
      // every byte is the blend, with no select of a for clear groups.
      if (first == ~uint64_t{0} && _mm256_testc_si256(least, ones)) {
        // Opaque throughout, as the middle of a sprite is: (a * 0 + b * 255) >> 8
        // is b less one (0 stays 0), and a is not read at all.
        const __m256i one = _mm256_set1_epi8(1);
        for (size_t j = i; j < i + 128; j += 32)
          store32(out + j, _mm256_subs_epu8(load32(b + j), one));
        continue;
      }
      store32(out + i, mask32(load32(a + i), load32(b + i), m0));
      store32(out + i + 32, mask32(load32(a + i + 32), load32(b + i + 32), m1));
      store32(out + i + 64, mask32(load32(a + i + 64), load32(b + i + 64), m2));
      store32(out + i + 96, mask32(load32(a + i + 96), load32(b + i + 96), m3));
      continue;
    }
    store32(out + i, mask_groups32(load32(a + i), load32(b + i), m0));
    store32(out + i + 32, mask_groups32(load32(a + i + 32), load32(b + i + 32), m1));
    store32(out + i + 64, mask_groups32(load32(a + i + 64), load32(b + i + 64), m2));
    store32(out + i + 96, mask_groups32(load32(a + i + 96), load32(b + i + 96), m3));
  }
  // The rest of the row, one to four steps, the last one ending at n. Without
  // a clear group among them they take the blend alone; the last step is
  // computed before the one it may overlap is stored.
  {
    __m256i least = load32(m + last);
    for (size_t j = i; j < last; j += 32) least = _mm256_min_epu8(least, load32(m + j));
    if (_mm256_movemask_epi8(_mm256_cmpeq_epi64(least, zero)) == 0) {
      const __m256i end = mask32(load32(a + last), load32(b + last), load32(m + last));
      for (; i < last; i += 32) store32(out + i, mask32(load32(a + i), load32(b + i), load32(m + i)));
      store32(out + last, end);
      return tail();
    }
  }
  for (; i + 32 <= last; i += 32) run(i);
  if (i < last) {
    // The last step overlaps this one: both are computed before either is stored.
    const bool skip_i = clear(i) && in_place, skip_last = clear(last) && in_place;
    const __m256i x = step(i), y = step(last);
    if (!skip_i) store32(out + i, x);
    if (!skip_last) store32(out + last, y);
  } else {
    run(last);
  }
  tail();
}

AVX2 void avx2_scale(const uint8_t* s, size_t n, int v, uint8_t* out) {
  if (n < 32) return tail(), sse2_scale(s, n, v, out);
  const __m256i f = _mm256_set1_epi16(static_cast<short>(v));
  steps32(
      n, [&](size_t i) AVX2 { return scale32(load32(s + i), f); },
      [&](size_t i, __m256i r) AVX2 { store32(out + i, r); });
  tail();
}

AVX2 void avx2_add(const uint8_t* s, size_t n, uint8_t v, uint8_t* out) {
  if (n < 32) return tail(), sse2_add(s, n, v, out);
  const __m256i c = _mm256_set1_epi8(static_cast<char>(v));
  steps32(
      n, [&](size_t i) AVX2 { return _mm256_adds_epu8(load32(s + i), c); },
      [&](size_t i, __m256i r) AVX2 { store32(out + i, r); });
  tail();
}

AVX2 void avx2_subtract(const uint8_t* s, size_t n, uint8_t v, uint8_t* out) {
  if (n < 32) return tail(), sse2_subtract(s, n, v, out);
  const __m256i c = _mm256_set1_epi8(static_cast<char>(v));
  steps32(
      n, [&](size_t i) AVX2 { return _mm256_subs_epu8(load32(s + i), c); },
      [&](size_t i, __m256i r) AVX2 { store32(out + i, r); });
  tail();
}

#undef AVX2

constexpr RowKernels kAvx2{"avx2",      avx2_weighted,      avx2_weighted_rows,
                           avx2_masked, avx2_masked_groups, avx2_scale,
                           avx2_add,    avx2_subtract};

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
  k.weighted_rows(fresh.row(y0) + at, static_cast<size_t>(fresh.stride()), old.row(y0) + at,
                  static_cast<size_t>(old.stride()), n, static_cast<size_t>(y1 - y0), e,
                  work.row(y0) + at, static_cast<size_t>(work.stride()));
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
