// Decoding ten seconds of 44,100 Hz stereo, WADY music and Ogg Vorbis, against a
// memcpy of the same number of output bytes.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>

#include "ratio_report.h"
#include "sound/ogg.h"
#include "sound/ogg_encoder.h"
#include "sound/wady.h"
#include "sound/wady_encoder.h"

namespace {

using namespace vestra::sound;

constexpr size_t kFrames = 441000;

const Pcm& ten_seconds() {
  static const Pcm pcm = [] {
    Pcm p;
    p.channels = 2;
    p.rate = 44100;
    p.format = pcm16_format(2, 44100);
    for (size_t i = 0; i < kFrames; ++i)
      for (int c = 0; c < 2; ++c)
        p.samples.push_back(static_cast<int16_t>(
            8000 * std::sin(0.0627 * static_cast<double>(i) + c) +
            3000 * std::sin(0.0031 * static_cast<double>(i) * (c + 1))));
    return p;
  }();
  return pcm;
}

void MemcpyOutput(benchmark::State& state) {
  std::vector<int16_t> a(kFrames * 2, 1), b(kFrames * 2);
  for (auto _ : state) {
    std::memcpy(b.data(), a.data(), a.size() * 2);
    benchmark::DoNotOptimize(b.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(MemcpyOutput);

void WadyMusicDecode(benchmark::State& state) {
  const auto member = *EncodeWadyMusic(ten_seconds(), 0);
  auto stream = MusicStream::open(member);
  std::vector<int16_t> out(kFrames * 2);
  int32_t play_once = 0;
  for (auto _ : state) {
    // The whole member, so every call decodes the same ten seconds.
    stream->decode(out.data(), kFrames, play_once);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(WadyMusicDecode);

void OggDecode(benchmark::State& state) {
  const auto ogg = *EncodeOgg(ten_seconds(), 0.4f);
  for (auto _ : state) {
    auto pcm = DecodeOgg(ogg);
    benchmark::DoNotOptimize(pcm->samples.data());
  }
}
BENCHMARK(OggDecode);

}  // namespace

int main(int argc, char** argv) {
  vestra::bench::run_with_ratios(argc, argv, {{"WadyMusicDecode", "MemcpyOutput"},
                                              {"OggDecode", "MemcpyOutput"}});
}
