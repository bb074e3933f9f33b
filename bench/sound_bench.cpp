// Decoding ten seconds of 44,100 Hz stereo, WADY music and Ogg Vorbis, against a
// memcpy of the same number of output bytes; and a five-second mono voice from Ogg
// Vorbis against a memcpy of its decoded bytes and the same sound in the WADY
// effect coding.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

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

// Five seconds of a voice-like mono sound: a gliding pitch with its overtones
// under a syllable envelope.
const Pcm& voice(uint32_t rate) {
  static std::map<uint32_t, Pcm> made;
  auto [it, fresh] = made.try_emplace(rate);
  if (!fresh) return it->second;
  Pcm& p = it->second;
  p.channels = 1;
  p.rate = rate;
  p.format = pcm16_format(1, rate);
  const size_t frames = 5 * static_cast<size_t>(rate);
  double phase = 0;
  for (size_t i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / rate;
    phase += 2 * M_PI * (160 + 40 * std::sin(2 * M_PI * 0.7 * t)) / rate;
    const double envelope = 0.5 + 0.5 * std::sin(2 * M_PI * 4 * t);
    p.samples.push_back(static_cast<int16_t>(
        envelope * (7000 * std::sin(phase) + 3000 * std::sin(3 * phase) + 1500 * std::sin(7 * phase))));
  }
  return p;
}

void VoiceMemcpy(benchmark::State& state) {
  const Pcm& v = voice(static_cast<uint32_t>(state.range(0)));
  std::vector<int16_t> out(v.samples.size());
  for (auto _ : state) {
    std::memcpy(out.data(), v.samples.data(), v.samples.size() * 2);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(VoiceMemcpy)->Arg(22050)->Arg(44100);

void VoiceWadyEffectDecode(benchmark::State& state) {
  const auto member = *EncodeWadyEffect(voice(static_cast<uint32_t>(state.range(0))));
  for (auto _ : state) {
    auto pcm = DecodeWadyEffect(member);
    benchmark::DoNotOptimize(pcm->samples.data());
  }
}
BENCHMARK(VoiceWadyEffectDecode)->Arg(22050)->Arg(44100);

void VoiceOggDecode(benchmark::State& state) {
  const auto ogg = *EncodeOgg(voice(static_cast<uint32_t>(state.range(0))), 0.4f);
  for (auto _ : state) {
    auto pcm = DecodeOgg(ogg);
    benchmark::DoNotOptimize(pcm->samples.data());
  }
}
BENCHMARK(VoiceOggDecode)->Arg(22050)->Arg(44100);

}  // namespace

int main(int argc, char** argv) {
  auto ns = vestra::bench::run_with_ratios(argc, argv,
                                           {{"WadyMusicDecode", "MemcpyOutput"},
                                            {"OggDecode", "MemcpyOutput"},
                                            {"VoiceOggDecode/22050", "VoiceMemcpy/22050"},
                                            {"VoiceOggDecode/44100", "VoiceMemcpy/44100"}});
  // The same voice beside the effect coding, under names of their own.
  for (const char* rate : {"22050", "44100"}) {
    const std::string ogg = std::string("VoiceOggDecode/") + rate,
                      wady = std::string("VoiceWadyEffectDecode/") + rate;
    if (ns.count(ogg) && ns[wady] > 0)
      std::printf("VoiceOggDecodeVsWadyEffect/%s ratio=%.3f\n", rate, ns[ogg] / ns[wady]);
  }
}
