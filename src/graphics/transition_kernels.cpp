/*
 * Works on rows of 3-byte pixels in three ways: moving old bytes toward new ones, mixing two rows
 * at a fixed level, and copying chosen source pixels side by side. The vector loops take whole
 * blocks and plain code finishes the rest, so a row may have any length. The mix and the gather
 * are set up first, and that setup also decides whether the fast way gives the exact bytes; if it
 * does not, a plain loop does the whole row.
 */
#include "graphics/transition_kernels.h"

#include <algorithm>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define VESTRA_X86 1
#endif

namespace vestra::transition_kernels {

namespace {

#ifdef VESTRA_X86
inline __m128i load16(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void store16(uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

bool has_ssse3() {
  static const bool yes = __builtin_cpu_supports("ssse3");
  return yes;
}
bool has_avx2() {
  static const bool yes = __builtin_cpu_supports("avx2");
  return yes;
}

#define AVX2 __attribute__((target("avx2")))

AVX2 inline __m256i load32(const uint8_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }

// Divides sixteen weighted sums by n at once: the high half of x times magic, shifted right. The
// sums are at most 255 x 128 = 32640 for n up to 128, so they fit 16-bit lanes.
AVX2 inline __m256i level_half(__m256i a, __m256i b, __m256i wa, __m256i wb, __m256i magic, __m128i shift) {
  const __m256i x = _mm256_add_epi16(_mm256_mullo_epi16(a, wa), _mm256_mullo_epi16(b, wb));
  return _mm256_srl_epi16(_mm256_mulhi_epu16(x, magic), shift);
}

// The level mix over 32 pixels a step; gives how many pixels it did.
AVX2 int level_mix_avx2(const uint8_t* old, const uint8_t* fresh, uint8_t* out, int pixels, int first, int weight_a,
                        int weight_b, uint16_t divide, int shift_by) {
  alignas(32) uint8_t pick[96];
  // 32 pixels are an even number, so the same masks fit each block; with first = 0, bytes 0-2 are
  // set, 3-5 clear, 6-8 set.
  for (int k = 0; k < 96; ++k) pick[k] = (k / 3) % 2 == first ? 0xFF : 0;
  const __m256i picks[3] = {load32(pick), load32(pick + 32), load32(pick + 64)};
  const __m256i z = _mm256_setzero_si256();
  const __m256i wa = _mm256_set1_epi16(static_cast<int16_t>(weight_a));
  const __m256i wb = _mm256_set1_epi16(static_cast<int16_t>(weight_b));
  const __m256i magic = _mm256_set1_epi16(static_cast<int16_t>(divide));
  const __m128i shift = _mm_cvtsi32_si128(shift_by);
  int p = 0;
  for (; p + 32 <= pixels; p += 32)
    for (int v = 0; v < 3; ++v) {
      const size_t at = static_cast<size_t>(p) * 3 + static_cast<size_t>(v) * 32;
      const __m256i a = load32(old + at), b = load32(fresh + at);
      // Unpacking and packing work within each 128-bit half, so the byte order holds.
      const __m256i mixed =
          _mm256_packus_epi16(level_half(_mm256_unpacklo_epi8(a, z), _mm256_unpacklo_epi8(b, z), wa, wb, magic, shift),
                              level_half(_mm256_unpackhi_epi8(a, z), _mm256_unpackhi_epi8(b, z), wa, wb, magic, shift));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + at),
                          _mm256_blendv_epi8(load32(out + at), mixed, picks[static_cast<size_t>(v)]));
    }
  // Clears the upper register halves, so that SSE code run next pays no penalty for mixing.
  _mm256_zeroupper();
  return p;
}
#endif

}  // namespace

// --- colour morph ---

void morph_toward_reference(uint8_t* old, const uint8_t* fresh, size_t n, int step) {
  for (size_t i = 0; i < n; ++i) {
    const int a = old[i], b = fresh[i];
    old[i] = static_cast<uint8_t>(a < b ? std::min(a + step, b) : std::max(a - step, b));
  }
}

// Toward b by step, not past it, is min(max(b, a - step), a + step) with both
// sums saturated to bytes.
void morph_toward(uint8_t* old, const uint8_t* fresh, size_t n, int step) {
  size_t i = 0;
#ifdef VESTRA_X86
  // A byte can hold no step above 255, and none is needed: 255 already reaches any target.
  const __m128i s = _mm_set1_epi8(static_cast<char>(std::clamp(step, 0, 255)));
  for (; i + 16 <= n; i += 16) {
    const __m128i a = load16(old + i), b = load16(fresh + i);
    // With a = 10, b = 100 and step 16: max(100, 0) = 100, then min(100, 26) = 26.
    store16(old + i, _mm_min_epu8(_mm_max_epu8(b, _mm_subs_epu8(a, s)), _mm_adds_epu8(a, s)));
  }
#endif
  morph_toward_reference(old + i, fresh + i, n - i, step);
}

// --- ordered fade ---

LevelMix::LevelMix(int m, int n) : m_(m), n_(std::max(n, 1)) {
  if (n_ < 2) return;
  // l is the smallest number with 2^l >= n, and magic is 2^(15+l) / n rounded up. For n = 3, l =
  // 2, magic = 43691 and shift_ = 1; the sum 765 gives 510 after the high multiply, then 255.
  int l = 0;
  while ((1 << l) < n_) ++l;
  const uint32_t magic = ((1u << (15 + l)) + static_cast<uint32_t>(n_) - 1) / static_cast<uint32_t>(n_);
  if (magic > 0xFFFF) return;
  magic_ = static_cast<uint16_t>(magic);
  shift_ = l - 1;
  // Tries each sum up to 255 n. A single mismatch leaves exact_ false, and pixels() then uses the
  // real division.
  for (uint32_t x = 0; x <= 255u * static_cast<uint32_t>(n_); ++x)
    if (((x * magic) >> 16 >> shift_) != x / static_cast<uint32_t>(n_)) return;
  exact_ = true;
}

void LevelMix::pixels_reference(const uint8_t* old, const uint8_t* fresh, uint8_t* out, int pixels,
                                int first) const {
  for (int p = first; p < pixels; p += 2)
    for (int i = p * 3; i < p * 3 + 3; ++i) out[i] = (*this)(old[i], fresh[i]);
}

void LevelMix::pixels(const uint8_t* old, const uint8_t* fresh, uint8_t* out, int pixels, int first) const {
  int p = 0;
#ifdef VESTRA_X86
  if (exact_ && has_avx2()) p = level_mix_avx2(old, fresh, out, pixels, first, n_ - m_, m_, magic_, shift_);
  if (exact_) {
    // 16 pixels in three vectors; the pixels of the pattern are picked by masks.
    alignas(16) uint8_t pick[48];
    // A 16-byte vector ends inside pixel 5, so three different masks are needed before the pattern
    // repeats at 48 bytes.
    for (int k = 0; k < 48; ++k) pick[k] = (k / 3) % 2 == first ? 0xFF : 0;
    const __m128i pick0 = load16(pick), pick1 = load16(pick + 16), pick2 = load16(pick + 32);
    const __m128i z = _mm_setzero_si128();
    const __m128i wa = _mm_set1_epi16(static_cast<int16_t>(n_ - m_)), wb = _mm_set1_epi16(static_cast<int16_t>(m_));
    const __m128i magic = _mm_set1_epi16(static_cast<int16_t>(magic_));
    const __m128i shift = _mm_cvtsi32_si128(shift_);
    auto half = [&](__m128i a, __m128i b) {
      const __m128i x = _mm_add_epi16(_mm_mullo_epi16(a, wa), _mm_mullo_epi16(b, wb));
      return _mm_srl_epi16(_mm_mulhi_epu16(x, magic), shift);
    };
    auto mix = [&](size_t at, __m128i keep_mask) {
      const __m128i a = load16(old + at), b = load16(fresh + at);
      const __m128i v = _mm_packus_epi16(half(_mm_unpacklo_epi8(a, z), _mm_unpacklo_epi8(b, z)),
                                         half(_mm_unpackhi_epi8(a, z), _mm_unpackhi_epi8(b, z)));
      const __m128i w = load16(out + at);
      // Takes mixed bytes where the mask is set and puts back what out held elsewhere.
      store16(out + at, _mm_or_si128(_mm_and_si128(keep_mask, v), _mm_andnot_si128(keep_mask, w)));
    };
    for (; p + 16 <= pixels; p += 16) {
      const size_t at = static_cast<size_t>(p) * 3;
      mix(at, pick0);
      mix(at + 16, pick1);
      mix(at + 32, pick2);
    }
  }
#endif
  // p is a multiple of 16, so even, and first still names the same pixels of the pattern.
  const size_t at = static_cast<size_t>(p) * 3;
  pixels_reference(old + at, fresh + at, out + at, pixels - p, first);
}

// --- row gather ---

void RowGather::prepare(const int32_t* columns, int pixels, int source_pixels) {
  columns_.assign(columns, columns + std::max(pixels, 0));
  // Keeps the gather inside the source row whatever columns were passed, given that the row has a
  // pixel.
  for (int32_t& c : columns_) c = std::clamp(c, 0, std::max(source_pixels - 1, 0));
  const size_t out_bytes = columns_.size() * 3, source_bytes = static_cast<size_t>(std::max(source_pixels, 0)) * 3;
  const size_t chunks = out_bytes / 16;
  starts_.resize(chunks);
  picks_.resize(chunks);
  // A shorter row cannot fill one 16-byte load, and source_bytes - 16 below would wrap round.
  fast_ = source_bytes >= 16;
#ifdef VESTRA_X86
  fast_ = fast_ && has_ssse3();
#else
  fast_ = false;
#endif
  for (size_t j = 0; j < chunks && fast_; ++j) {
    auto source_byte = [&](size_t ob) { return static_cast<size_t>(columns_[ob / 3]) * 3 + ob % 3; };
    // A repeated pixel's first byte comes after the byte before it.
    size_t lowest = source_byte(16 * j);
    for (size_t k = 1; k < 16; ++k) lowest = std::min(lowest, source_byte(16 * j + k));
    // Moved back near the end of the row so the load stays inside it: a row of 2400 bytes gives a
    // start of 2384 at most.
    const size_t start = std::min(lowest, source_bytes - 16);
    starts_[j] = static_cast<uint32_t>(start);
    for (size_t k = 0; k < 16; ++k) {
      const size_t sb = source_byte(16 * j + k);
      // One such byte turns the fast way off for the entire row, and the outer loop stops after
      // this chunk.
      if (sb < start || sb >= start + 16) fast_ = false;  // a jump wider than the window
      picks_[j][k] = static_cast<uint8_t>(sb - start);
    }
  }
}

void RowGather::gather_reference(const uint8_t* source, uint8_t* out) const {
  for (size_t i = 0; i < columns_.size(); ++i, out += 3) {
    const uint8_t* p = source + static_cast<size_t>(columns_[i]) * 3;
    out[0] = p[0], out[1] = p[1], out[2] = p[2];
  }
}

#ifdef VESTRA_X86
namespace {
// The target attribute lets this one function use SSSE3 in a build for older processors; gather()
// gets here only when prepare() has found it.
__attribute__((target("ssse3"))) void gather_ssse3(const uint8_t* source, uint8_t* out, const uint32_t* starts,
                                                   const std::array<uint8_t, 16>* picks, size_t chunks) {
  for (size_t j = 0; j < chunks; ++j)
    store16(out + 16 * j, _mm_shuffle_epi8(load16(source + starts[j]), load16(picks[j].data())));
}
}  // namespace
#endif

void RowGather::gather(const uint8_t* source, uint8_t* out) const {
  if (!fast_) {
    gather_reference(source, out);
    return;
  }
#ifdef VESTRA_X86
  gather_ssse3(source, out, starts_.data(), picks_.data(), starts_.size());
#endif
  // The bytes after the last whole chunk: 5 pixels make 15 bytes and no chunk at all, so they are
  // all copied here.
  for (size_t ob = starts_.size() * 16; ob < columns_.size() * 3; ++ob)
    out[ob] = source[static_cast<size_t>(columns_[ob / 3]) * 3 + ob % 3];
}

}  // namespace vestra::transition_kernels
