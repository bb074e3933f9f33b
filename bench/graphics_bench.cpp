// The pixel kernels on full 800x600 surfaces, scalar and fast forms, each beside
// a memcpy of one 800x600x3 surface measured in the same run; and presenting a
// frame beside one surface copy. Two further references show what moving the
// data alone costs when two or three surfaces are read for each one written.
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

struct Pictures {
  Surface a = noise(800, 600, 1), b = noise(800, 600, 2), out = noise(800, 600, 3);
  Surface mask = noise(800, 600, 4, true);
  Surface wide = noise(1600, 600, 5), tall = noise(800, 1200, 6);
  Pictures() {
    for (int y = 0; y < 600; ++y) {
      std::memcpy(wide.row(y) + 2400, mask.row(y), 2400);
      std::memcpy(tall.row(y + 600), mask.row(y), 2400);
    }
  }
};

Pictures& pictures() {
  static Pictures p;
  return p;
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
      {"SeparateMaskDraw",
       [](Pictures& p, const RowKernels& k) {
         mmx::separate_mask_draw(p.out, p.b, p.mask, 0, 0, k);
       },
       "InPlaceThreeInputPass"},
      {"SideBySideDraw",
       [](Pictures& p, const RowKernels& k) { mmx::side_by_side_draw(p.out, 0, p.wide, 0, k); },
       "InPlaceThreeInputPass"},
      {"StackedDraw",
       [](Pictures& p, const RowKernels& k) { mmx::stacked_draw(p.out, 0, p.tall, 0, k); },
       "InPlaceThreeInputPass"},
  };
  return list;
}

const std::vector<const RowKernels*> forms = {&mmx::reference_kernels(), &mmx::sse2_kernels(),
                                              &mmx::avx2_kernels()};

void register_kernels() {
  for (const auto& [name, run, reference] : kernels())
    for (const RowKernels* k : forms) {
      if (k == &mmx::avx2_kernels() && !mmx::has_avx2()) continue;
      benchmark::RegisterBenchmark((name + "/" + k->name).c_str(),
                                   [run = run, k](benchmark::State& state) {
                                     Pictures& p = pictures();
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
  register_kernels();
  std::printf("fast form: %s\n", mmx::kernels().name);
  std::vector<std::pair<std::string, std::string>> pairs;
  for (const auto& [name, run, reference] : kernels())
    for (const RowKernels* k : forms) pairs.emplace_back(name + "/" + k->name, "Memcpy");
  pairs.emplace_back("PresentFrame", "Memcpy");
  pairs.emplace_back("TwoInputPass", "Memcpy");
  pairs.emplace_back("ThreeInputPass", "Memcpy");
  pairs.emplace_back("InPlaceThreeInputPass", "Memcpy");
  pairs.emplace_back("TileTwoInputPass", "TwoInputPass");
  auto ns = vestra::bench::run_repeated_with_ratios(argc, argv, 5, pairs);
  // Beside the pass that moves the same data: how much the arithmetic adds.
  for (const auto& [name, run, reference] : kernels())
    for (const RowKernels* k : forms) {
      const std::string full = name + "/" + k->name;
      auto print = [&](const std::string& ref) {
        if (ns.count(full) && ns[ref] > 0 && ns[ref + "#fastest"] > 0)
          std::printf("%s/vs_%s ratio=%.3f fastest_ratio=%.3f\n", full.c_str(), ref.c_str(),
                      ns[full] / ns[ref], ns[full + "#fastest"] / ns[ref + "#fastest"]);
      };
      print(reference);
      if (name == "TileCrossfade") print("TileTwoInputPass");
    }
}
