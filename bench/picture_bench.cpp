// Decoding an 800x600 photo-like picture as a packed picture, beside
// libjpeg-turbo decoding the same picture as a quality-90 baseline JPEG.
#include <benchmark/benchmark.h>

#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <span>
#include <string>

#include "archive/jpeg_picture.h"
#include "archive/packed_picture.h"
#include "archive/packed_picture_encoder.h"
#include "ratio_report.h"

namespace {

using namespace vestra;

// Soft gradients, shaded shapes, flat areas and fine grain, as a drawn scene has.
Surface photo_like() {
  Surface s(800, 600);
  std::mt19937 rng(11);
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x) {
      uint8_t* p = s.row(y) + x * 3;
      double sky = 0.5 + 0.5 * std::sin(x * 0.004 + y * 0.002);
      double dx = x - 520, dy = y - 330;
      bool disc = dx * dx + dy * dy < 150 * 150;
      bool wall = y > 420 && x < 300;
      int grain = static_cast<int>(rng() % 7) - 3;
      int b = wall ? 90 : disc ? 60 + static_cast<int>(dy / 3) : static_cast<int>(120 + 100 * sky);
      int g = wall ? 80 : disc ? 140 - static_cast<int>(dx / 4) : static_cast<int>(90 + 60 * sky);
      int r = wall ? 70 : disc ? 200 : static_cast<int>(40 + 40 * sky);
      if (!wall) b += grain, g += grain, r += grain;
      p[0] = static_cast<uint8_t>(std::clamp(b, 0, 255));
      p[1] = static_cast<uint8_t>(std::clamp(g, 0, 255));
      p[2] = static_cast<uint8_t>(std::clamp(r, 0, 255));
    }
  return s;
}

struct Encoded {
  Surface picture = photo_like();
  Bytes packed = *encode_packed_picture(picture);
  Bytes jpeg = encode_jpeg(picture, 90);
};

const Encoded& encoded() {
  static const Encoded e;
  return e;
}

// Both decoders into a fresh picture each time: the JPEG decoder always builds
// its picture anew, so the packed decoder gets a target that it has to size.
void JpegDecode(benchmark::State& state) {
  const Encoded& e = encoded();
  for (auto _ : state) {
    Surface target;
    decode_jpeg(e.jpeg, target);
    benchmark::DoNotOptimize(target.data());
  }
  state.counters["bytes"] = static_cast<double>(e.jpeg.size());
}
BENCHMARK(JpegDecode);

void PackedDecode(benchmark::State& state) {
  const Encoded& e = encoded();
  for (auto _ : state) {
    Surface target;
    decode_packed_picture(e.packed, target);
    benchmark::DoNotOptimize(target.data());
  }
  state.counters["bytes"] = static_cast<double>(e.packed.size());
  state.counters["flags"] = e.packed[2];
}
BENCHMARK(PackedDecode);

// Into a picture that already has the size, as the engine's backgrounds have.
void PackedDecodeSized(benchmark::State& state) {
  const Encoded& e = encoded();
  Surface target(800, 600);
  for (auto _ : state) {
    decode_packed_picture(e.packed, target);
    benchmark::DoNotOptimize(target.data());
  }
}
BENCHMARK(PackedDecodeSized);

// The stages on their own: the LZ stream into the raster, then the delta stage
// over it, which is what the encoder chooses for this picture.
void PackedLzStage(benchmark::State& state) {
  const Encoded& e = encoded();
  Bytes raster(e.picture.size_bytes());
  const auto data = std::span<const uint8_t>(e.packed).subspan(kPackedHeaderSize);
  for (auto _ : state) {
    lz_decode(data, raster);
    benchmark::DoNotOptimize(raster.data());
  }
}
BENCHMARK(PackedLzStage);

void PackedDeltaStage(benchmark::State& state) {
  Bytes raster(encoded().picture.size_bytes(), 3);
  for (auto _ : state) {
    delta_decode(raster);
    benchmark::DoNotOptimize(raster.data());
  }
}
BENCHMARK(PackedDeltaStage);

// Only the walk from token to token that every decoder of the stream has to
// make one step after another, nothing copied: what the LZ stage cannot go below.
// With LZCNT as the decoder has it (BSR would make the count of literals the
// longer chain).
#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("lzcnt")))
#endif
size_t walk_tokens(const uint8_t* ip, const uint8_t* iend) {
  size_t tokens = 0;
  while (iend - ip > 1 + 8 * 41) {
    uint32_t bits = (uint32_t{*ip++} << 24) | 0x00800000u;
    for (;;) {
      const int literals = __builtin_clz(bits);
      ip += literals;
      bits <<= literals;
      if (bits == 0x80000000u) break;
      bits <<= 1;
      const unsigned f = *ip;
      // branches, as a decoder has them: a select would lengthen each step
      if (f >= 0x80)
        ip += f >> 6;
      else if ((f & 3) == 3)
        ip += (f >> 2) + 10;
      else
        ip += 1;
      ++tokens;
    }
  }
  return tokens;
}

void PackedTokenWalk(benchmark::State& state) {
  const Encoded& e = encoded();
#if defined(__x86_64__) || defined(__i386__)
  unsigned a = 0, b = 0, c = 0, d = 0;
  if (!__get_cpuid(0x80000001, &a, &b, &c, &d) || !(c & (1u << 5))) {
    state.SkipWithError("no LZCNT");
    return;
  }
#endif
  for (auto _ : state) {
    size_t tokens = walk_tokens(e.packed.data() + kPackedHeaderSize, e.packed.data() + e.packed.size());
    benchmark::DoNotOptimize(tokens);
  }
}
BENCHMARK(PackedTokenWalk);

// A fresh 800x600 target written once: the pages a decode into a new picture
// must take from the system and fill.
void FreshTarget(benchmark::State& state) {
  for (auto _ : state) {
    Surface target(800, 600);
    std::memset(target.data(), 0, target.size_bytes());
    benchmark::DoNotOptimize(target.data());
  }
}
BENCHMARK(FreshTarget);

}  // namespace

int main(int argc, char** argv) {
  auto ns = vestra::bench::run_repeated_with_ratios(argc, argv, 7,
                                          {{"PackedDecode", "JpegDecode"},
                                           {"PackedDecodeSized", "JpegDecode"},
                                           {"PackedLzStage", "JpegDecode"},
                                           {"PackedDeltaStage", "JpegDecode"},
                                           {"PackedTokenWalk", "JpegDecode"}});
  // The decode beside its floor: the walk no decoder of the stream avoids, the
  // delta stage and a fresh target.
  auto floor = [&](const char* kind) {
    return ns[std::string("PackedTokenWalk") + kind] + ns[std::string("PackedDeltaStage") + kind] +
           ns[std::string("FreshTarget") + kind];
  };
  if (ns.count("PackedDecode") && floor("") > 0 && floor("#fastest") > 0)
    std::printf("PackedDecode/vs_floor ratio=%.3f fastest_ratio=%.3f\n", ns["PackedDecode"] / floor(""),
                ns["PackedDecode#fastest"] / floor("#fastest"));
}
