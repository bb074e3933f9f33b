// The pixel kernels on full 800x600 surfaces, scalar and fast forms, each beside
// a memcpy of one 800x600x3 surface measured in the same run; and presenting a
// frame beside one surface copy. Two further references show what moving the
// data alone costs when two or three surfaces are read for each one written,
// and two (the AVX2 and the SSE2 forms) what the masked draws' blend costs
// when every byte is blended.
#include <benchmark/benchmark.h>
#include <immintrin.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "graphics/graphics.h"
#include "graphics/mmx.h"
#include "platform/headless/headless_platform.h"
#include "platform/registry.h"
#include "ratio_report.h"
#include "shell/engine.h"

namespace {

using namespace vestra;
using mmx::RowKernels;

Surface noise(int w, int h, uint32_t seed, bool sprite_mask = false) {
  Surface s(w, h);
  std::mt19937 rng(seed);
  for (int y = 0; y < h; ++y)
    for (int i = 0; i < w * 3; ++i) {
      uint8_t v = static_cast<uint8_t>(rng());
      // A sprite's mask: clear at the sides, opaque in the middle, soft between.
      if (sprite_mask) v = i < w * 3 / 4 || i > w * 9 / 4 ? 0 : (i < w || i > w * 2 ? v : 255);
      s.row(y)[i] = v;
    }
  return s;
}

// What the masked draws are given as their mask: a sprite's (clear, soft and
// opaque runs), or one kind throughout.
enum class MaskKind { sprite, clear, opaque, soft };

Surface mask_of(MaskKind kind) {
  if (kind == MaskKind::sprite) return noise(800, 600, 4, true);
  Surface m = noise(800, 600, 4);
  for (int y = 0; y < 600; ++y)
    for (int i = 0; i < 2400; ++i) {
      uint8_t& v = m.row(y)[i];
      // Soft: every byte strictly between, so that each one is blended.
      v = kind == MaskKind::clear ? 0 : kind == MaskKind::opaque ? 255 : static_cast<uint8_t>(1 + v % 254);
    }
  return m;
}

struct Pictures {
  Surface a = noise(800, 600, 1), b = noise(800, 600, 2), out = noise(800, 600, 3);
  Surface mask;
  Surface wide = noise(1600, 600, 5), tall = noise(800, 1200, 6);
  explicit Pictures(MaskKind kind = MaskKind::sprite) : mask(mask_of(kind)) {
    for (int y = 0; y < 600; ++y) {
      std::memcpy(wide.row(y) + 2400, mask.row(y), 2400);
      std::memcpy(tall.row(y + 600), mask.row(y), 2400);
    }
  }
};

Pictures& pictures(MaskKind kind = MaskKind::sprite) {
  static Pictures sprite, clear(MaskKind::clear), opaque(MaskKind::opaque), soft(MaskKind::soft);
  switch (kind) {
    case MaskKind::clear: return clear;
    case MaskKind::opaque: return opaque;
    case MaskKind::soft: return soft;
    default: return sprite;
  }
}

void Memcpy(benchmark::State& state) {
  Pictures& p = pictures();
  for (auto _ : state) {
    std::memcpy(p.out.data(), p.a.data(), p.a.size_bytes());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(Memcpy);

// Beside memcpy, the least memory traffic of the blends: a pass that only
// combines two (or three) surfaces into a fourth, as fast as the processor goes.
// Written with the vector instructions themselves, so that it does not depend
// on what the compiler vectorizes at a given optimization level.
__attribute__((target("avx2"))) inline __m256i load(const uint8_t* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

__attribute__((target("avx2"))) void combine(const uint8_t* a, const uint8_t* b, const uint8_t* m,
                                             size_t n, uint8_t* out) {
  size_t i = 0;
  if (m) {
    for (; i + 64 <= n; i += 64) {
      const __m256i x = _mm256_xor_si256(_mm256_xor_si256(load(a + i), load(b + i)), load(m + i));
      const __m256i y =
          _mm256_xor_si256(_mm256_xor_si256(load(a + i + 32), load(b + i + 32)), load(m + i + 32));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), x);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i + 32), y);
    }
  } else {
    for (; i + 64 <= n; i += 64) {
      const __m256i x = _mm256_xor_si256(load(a + i), load(b + i));
      const __m256i y = _mm256_xor_si256(load(a + i + 32), load(b + i + 32));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), x);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i + 32), y);
    }
  }
  // Short rows end as the kernels end them: whole steps, then one step that
  // overlaps the last, so the floor pays no byte-at-a-time tail they do not.
  for (; i + 32 <= n; i += 32) {
    const __m256i x = _mm256_xor_si256(load(a + i), load(b + i));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), m ? _mm256_xor_si256(x, load(m + i)) : x);
  }
  if (i < n && n >= 32 && out != a) {
    const size_t last = n - 32;
    const __m256i x = _mm256_xor_si256(load(a + last), load(b + last));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + last), m ? _mm256_xor_si256(x, load(m + last)) : x);
    i = n;
  }
  for (; i < n; ++i) out[i] = static_cast<uint8_t>(a[i] ^ b[i] ^ (m ? m[i] : 0));
}

void TwoInputPass(benchmark::State& state) {
  Pictures& p = pictures();
  for (auto _ : state) {
    combine(p.a.data(), p.b.data(), nullptr, p.a.size_bytes(), p.out.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(TwoInputPass);

void ThreeInputPass(benchmark::State& state) {
  Pictures& p = pictures();
  for (auto _ : state) {
    combine(p.a.data(), p.b.data(), p.mask.data(), p.a.size_bytes(), p.out.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(ThreeInputPass);

// The masked draws read the destination, a picture and a mask and write the
// destination back: two inputs into a third that is read as well.
void InPlaceThreeInputPass(benchmark::State& state) {
  Pictures& p = pictures();
  for (auto _ : state) {
    combine(p.out.data(), p.b.data(), p.mask.data(), p.a.size_bytes(), p.out.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(InPlaceThreeInputPass);

// The least the masked draws' arithmetic can cost: (d * (255 - m) + p * m) >> 8
// on every byte, exact, in place, with no look at the mask for runs it could
// skip. The fastest exact form found for this: each byte pair multiplied and
// added in one step (pmaddubsw) with the pixels taken as signed, their bias
// (255 * 128) added back before the shift. Two 16-bit multiplies of the even
// and odd bytes in place (no unpacking) came out slower.
__attribute__((target("avx2"))) inline __m256i blend(__m256i d, __m256i p, __m256i m) {
  const __m256i bias = _mm256_set1_epi8(static_cast<char>(0x80));
  const __m256i inverse = _mm256_xor_si256(m, _mm256_set1_epi8(static_cast<char>(0xFF)));
  const __m256i ds = _mm256_xor_si256(d, bias), ps = _mm256_xor_si256(p, bias);
  const __m256i lo =
      _mm256_maddubs_epi16(_mm256_unpacklo_epi8(m, inverse), _mm256_unpacklo_epi8(ps, ds));
  const __m256i hi =
      _mm256_maddubs_epi16(_mm256_unpackhi_epi8(m, inverse), _mm256_unpackhi_epi8(ps, ds));
  const __m256i unbias = _mm256_set1_epi16(32640);
  return _mm256_packus_epi16(_mm256_srli_epi16(_mm256_add_epi16(lo, unbias), 8),
                             _mm256_srli_epi16(_mm256_add_epi16(hi, unbias), 8));
}

// n a whole number of 32-byte steps, as 800x600x3 and a row of 800 pixels are.
__attribute__((target("avx2"))) void blend_in_place(uint8_t* d, const uint8_t* p, const uint8_t* m,
                                                    size_t n) {
  size_t i = 0;
  for (; i + 64 <= n; i += 64) {
    const __m256i x = blend(load(d + i), load(p + i), load(m + i));
    const __m256i y = blend(load(d + i + 32), load(p + i + 32), load(m + i + 32));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), x);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i + 32), y);
  }
  if (i < n)
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), blend(load(d + i), load(p + i), load(m + i)));
}

void InPlaceMaskBlendPass(benchmark::State& state) {
  Pictures& p = pictures();
  for (auto _ : state) {
    blend_in_place(p.out.data(), p.b.data(), p.mask.data(), p.a.size_bytes());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(InPlaceMaskBlendPass);

// The same floor for the SSE2 forms, which have neither pmaddubsw (SSSE3) nor
// 32-byte steps: 16 bytes a step, the even and odd bytes multiplied in place
// as 16-bit lanes, as d + ((p - d) * m - d) >> 8. Unpacking the bytes to 16
// bits and multiplying both products came out slower (1.05-1.06x).
inline __m128i blend16(__m128i d, __m128i p, __m128i m) {
  const __m128i lo = _mm_set1_epi16(0x00FF);
  const __m128i de = _mm_and_si128(d, lo), dd = _mm_srli_epi16(d, 8);
  const __m128i te = _mm_sub_epi16(
      _mm_mullo_epi16(_mm_sub_epi16(_mm_and_si128(p, lo), de), _mm_and_si128(m, lo)), de);
  const __m128i to = _mm_sub_epi16(
      _mm_mullo_epi16(_mm_sub_epi16(_mm_srli_epi16(p, 8), dd), _mm_srli_epi16(m, 8)), dd);
  return _mm_add_epi8(d, _mm_or_si128(_mm_srli_epi16(te, 8), _mm_andnot_si128(lo, to)));
}

inline __m128i load16(const uint8_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// n a whole number of 16-byte steps.
void blend_in_place_sse2(uint8_t* d, const uint8_t* p, const uint8_t* m, size_t n) {
  size_t i = 0;
  for (; i + 64 <= n; i += 64) {
    const __m128i w = blend16(load16(d + i), load16(p + i), load16(m + i));
    const __m128i x = blend16(load16(d + i + 16), load16(p + i + 16), load16(m + i + 16));
    const __m128i y = blend16(load16(d + i + 32), load16(p + i + 32), load16(m + i + 32));
    const __m128i z = blend16(load16(d + i + 48), load16(p + i + 48), load16(m + i + 48));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), w);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i + 16), x);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i + 32), y);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i + 48), z);
  }
  for (; i < n; i += 16)
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i),
                     blend16(load16(d + i), load16(p + i), load16(m + i)));
}

void InPlaceMaskBlendPassSse2(benchmark::State& state) {
  Pictures& p = pictures();
  for (auto _ : state) {
    blend_in_place_sse2(p.out.data(), p.b.data(), p.mask.data(), p.a.size_bytes());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(InPlaceMaskBlendPassSse2);

// The same blend, a row at a time, over the bytes where the side-by-side and
// the stacked draws find them: the picture and its mask in one bitmap. The
// two halves of a wide bitmap's rows cost the memory more than three surfaces
// read straight through do, with the same arithmetic.
using BlendPass = void (*)(uint8_t*, const uint8_t*, const uint8_t*, size_t);

void blend_rows(BlendPass pass, Surface& dest, const Surface& bitmap, bool side_by_side) {
  for (int y = 0; y < 600; ++y) {
    const uint8_t* picture = bitmap.row(y);
    const uint8_t* mask = side_by_side ? picture + 2400 : bitmap.row(y + 600);
    pass(dest.row(y), picture, mask, 2400);
  }
}

void SideBySideMaskBlendPass(benchmark::State& state) {
  Pictures& p = pictures();
  for (auto _ : state) {
    blend_rows(blend_in_place, p.out, p.wide, true);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(SideBySideMaskBlendPass);

void SideBySideMaskBlendPassSse2(benchmark::State& state) {
  Pictures& p = pictures();
  for (auto _ : state) {
    blend_rows(blend_in_place_sse2, p.out, p.wide, true);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(SideBySideMaskBlendPassSse2);

void StackedMaskBlendPass(benchmark::State& state) {
  Pictures& p = pictures();
  for (auto _ : state) {
    blend_rows(blend_in_place, p.out, p.tall, false);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(StackedMaskBlendPass);

void StackedMaskBlendPassSse2(benchmark::State& state) {
  Pictures& p = pictures();
  for (auto _ : state) {
    blend_rows(blend_in_place_sse2, p.out, p.tall, false);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(StackedMaskBlendPassSse2);

// The floor is only a floor if it does the work: its bytes against the formula.
bool blend_pass_is_exact(BlendPass pass) {
  std::mt19937 rng(7);
  // 4064 bytes: whole 64-byte steps and the shorter steps after them.
  std::vector<uint8_t> d(4064), p(4064), m(4064);
  for (size_t i = 0; i < d.size(); ++i) d[i] = rng(), p[i] = rng(), m[i] = rng();
  m[0] = 0, m[1] = 255, d[1] = 0, p[1] = 255, d[2] = 255, p[2] = 0, m[2] = 0;
  std::vector<uint8_t> out = d;
  pass(out.data(), p.data(), m.data(), out.size());
  for (size_t i = 0; i < d.size(); ++i)
    if (out[i] != ((d[i] * (255u - m[i]) + p[i] * m[i]) >> 8)) return false;
  return true;
}

// The two-input pass over the 80x60 tiles the tile crossfade works on, one tile
// after another: the same bytes in the same short, scattered rows.
void TileTwoInputPass(benchmark::State& state) {
  Pictures& p = pictures();
  const size_t stride = static_cast<size_t>(p.a.stride());
  for (auto _ : state) {
    for (int y = 0; y < 600; y += 60)
      for (int x = 0; x < 800; x += 80)
        for (int r = 0; r < 60; ++r) {
          const size_t at = static_cast<size_t>(y + r) * stride + static_cast<size_t>(x) * 3;
          combine(p.a.data() + at, p.b.data() + at, nullptr, 240, p.out.data() + at);
        }
    benchmark::ClobberMemory();
  }
}
BENCHMARK(TileTwoInputPass);

using Kernel = std::function<void(Pictures&, const RowKernels&)>;

struct Entry {
  std::string name;
  Kernel run;
  // The pass that moves the same amount of data and does nothing else.
  const char* data_reference;
  // For the masked draws: the pass that also blends every byte.
  const char* blend_reference = nullptr;
  MaskKind mask = MaskKind::sprite;
  // and the same over the bytes where the draw finds them, when they differ.
  const char* layout_reference = nullptr;
};

const std::vector<Entry>& kernels() {
  static const std::vector<Entry> list = {
      {"FrameCrossfade",
       [](Pictures& p, const RowKernels& k) { mmx::frame_crossfade(p.a, p.b, 100, p.out, k); },
       "TwoInputPass"},
      {"TileCrossfade",
       [](Pictures& p, const RowKernels& k) {
         for (int y = 0; y < 600; y += 60)
           for (int x = 0; x < 800; x += 80) mmx::tile_crossfade(p.a, p.b, x, y, 77, p.out, k);
       },
       "TwoInputPass"},
      {"FrameMaskBlend",
       [](Pictures& p, const RowKernels& k) { mmx::frame_mask_blend(p.a, p.b, p.mask, p.out, k); },
       "ThreeInputPass"},
      {"RowMaskBlend",
       [](Pictures& p, const RowKernels& k) {
         for (int y = 0; y < 600; ++y)
           mmx::row_mask_blend(p.a.row(y), p.b.row(y), p.mask.row(y), 300, p.out.row(y), k);
       },
       "ThreeInputPass"},
      {"WeightedRowBlend",
       [](Pictures& p, const RowKernels& k) {
         mmx::WeightedRowBlend w;
         w.set_blend_weight(90);
         for (int y = 0; y < 600; ++y) w.blend(p.a.row(y), p.b.row(y), 300, p.out.row(y), k);
       },
       "TwoInputPass"},
      {"PixelCountBlend",
       [](Pictures& p, const RowKernels& k) {
         for (int y = 0; y < 600; ++y)
           mmx::pixel_count_blend(p.a.row(y), p.b.row(y), 800, 60, p.out.row(y), k);
       },
       "TwoInputPass"},
      {"BrightnessScale",
       [](Pictures& p, const RowKernels& k) { mmx::brightness_scale(p.a, p.out, 180, k); },
       "Memcpy"},
      {"AddConstant",
       [](Pictures& p, const RowKernels& k) { mmx::add_constant(p.a, p.out, 40, k); }, "Memcpy"},
      {"SubtractConstant",
       [](Pictures& p, const RowKernels& k) { mmx::subtract_constant(p.a, p.out, 40, k); },
       "Memcpy"},
  };
  static const std::vector<Entry> all = [] {
    std::vector<Entry> l = list;
    // The masked draws over the sprite mask (the plain name), then over one
    // kind of mask at a time.
    const std::pair<const char*, MaskKind> kinds[] = {{"", MaskKind::sprite},
                                                      {"/clear", MaskKind::clear},
                                                      {"/opaque", MaskKind::opaque},
                                                      {"/soft", MaskKind::soft}};
    for (const auto& [suffix, kind] : kinds) {
      const std::string s = suffix;
      l.push_back({"SeparateMaskDraw" + s,
                   [](Pictures& p, const RowKernels& k) {
                     mmx::separate_mask_draw(p.out, p.b, p.mask, 0, 0, k);
                   },
                   "InPlaceThreeInputPass", "InPlaceMaskBlendPass", kind});
      l.push_back({"SideBySideDraw" + s,
                   [](Pictures& p, const RowKernels& k) {
                     mmx::side_by_side_draw(p.out, 0, p.wide, 0, k);
                   },
                   "InPlaceThreeInputPass", "InPlaceMaskBlendPass", kind, "SideBySideMaskBlendPass"});
      l.push_back({"StackedDraw" + s,
                   [](Pictures& p, const RowKernels& k) { mmx::stacked_draw(p.out, 0, p.tall, 0, k); },
                   "InPlaceThreeInputPass", "InPlaceMaskBlendPass", kind, "StackedMaskBlendPass"});
    }
    return l;
  }();
  return all;
}

const std::vector<const RowKernels*> forms = {&mmx::reference_kernels(), &mmx::sse2_kernels(),
                                              &mmx::avx2_kernels()};

void register_kernels() {
  for (const auto& [name, run, reference, blend_reference, mask, layout_reference] : kernels())
    for (const RowKernels* k : forms) {
      if (k == &mmx::avx2_kernels() && !mmx::has_avx2()) continue;
      benchmark::RegisterBenchmark((name + "/" + k->name).c_str(),
                                   [run = run, k, mask = mask](benchmark::State& state) {
                                     Pictures& p = pictures(mask);
                                     for (auto _ : state) {
                                       run(p, *k);
                                       benchmark::ClobberMemory();
                                     }
                                   });
    }
}

struct Engine {
  headless::HeadlessPlatform platform{headless::Options{}};
  platform::MemoryRegistry registry;
  TForm1 engine{platform, registry, EngineOptions{}};
  Engine() { engine.create_surfaces(); }
};

void PresentFrame(benchmark::State& state) {
  static Engine e;
  e.engine.graphics.surfaces.frame.copy_from(pictures().a);
  for (auto _ : state) {
    present_frame(e.engine);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(PresentFrame);

}  // namespace

int main(int argc, char** argv) {
  if (!blend_pass_is_exact(blend_in_place) || !blend_pass_is_exact(blend_in_place_sse2)) {
    std::fprintf(stderr, "InPlaceMaskBlendPass does not give the blend's bytes\n");
    return 1;
  }
  register_kernels();
  std::printf("fast form: %s\n", mmx::kernels().name);
  std::vector<std::pair<std::string, std::string>> pairs;
  for (const auto& [name, run, reference, blend_reference, mask, layout_reference] : kernels())
    for (const RowKernels* k : forms) pairs.emplace_back(name + "/" + k->name, "Memcpy");
  pairs.emplace_back("PresentFrame", "Memcpy");
  pairs.emplace_back("TwoInputPass", "Memcpy");
  pairs.emplace_back("ThreeInputPass", "Memcpy");
  pairs.emplace_back("InPlaceThreeInputPass", "Memcpy");
  pairs.emplace_back("InPlaceMaskBlendPass", "InPlaceThreeInputPass");
  pairs.emplace_back("InPlaceMaskBlendPassSse2", "InPlaceMaskBlendPass");
  pairs.emplace_back("SideBySideMaskBlendPass", "InPlaceMaskBlendPass");
  pairs.emplace_back("StackedMaskBlendPass", "InPlaceMaskBlendPass");
  pairs.emplace_back("SideBySideMaskBlendPassSse2", "InPlaceMaskBlendPassSse2");
  pairs.emplace_back("StackedMaskBlendPassSse2", "InPlaceMaskBlendPassSse2");
  pairs.emplace_back("TileTwoInputPass", "TwoInputPass");
  auto ns = vestra::bench::run_repeated_with_ratios(argc, argv, 5, pairs);
  // Beside the pass that moves the same data: how much the arithmetic adds.
  for (const auto& [name, run, reference, blend_reference, mask, layout_reference] : kernels())
    for (const RowKernels* k : forms) {
      const std::string full = name + "/" + k->name;
      auto print = [&](const std::string& ref) {
        if (ns.count(full) && ns[ref] > 0 && ns[ref + "#fastest"] > 0)
          std::printf("%s/vs_%s ratio=%.3f fastest_ratio=%.3f\n", full.c_str(), ref.c_str(),
                      ns[full] / ns[ref], ns[full + "#fastest"] / ns[ref + "#fastest"]);
      };
      print(reference);
      // The SSE2 forms beside the same blends in SSE2 as well.
      const bool sse2 = k == &mmx::sse2_kernels();
      if (blend_reference) print(blend_reference);
      if (blend_reference && sse2) print(std::string(blend_reference) + "Sse2");
      if (layout_reference) print(layout_reference);
      if (layout_reference && sse2) print(std::string(layout_reference) + "Sse2");
      if (name == "TileCrossfade") print("TileTwoInputPass");
    }
}
