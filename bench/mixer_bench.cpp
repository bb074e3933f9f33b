// Mixing one second of eight playing slots at 44,100 Hz, against memcpy of the
// same 176,400 output bytes. The slots mix the engine's usual sounds: stereo and
// mono, at the device rate and resampled, looping and one-shot; and the null
// output that only moves them on.
#include <cstring>
#include <memory>
#include <vector>

#include "ratio_report.h"
#include "sound/mixer.h"

namespace {

constexpr size_t kFrames = 44100;

std::shared_ptr<const vestra::sound::Pcm> noise(int channels, uint32_t rate, size_t frames) {
  auto p = std::make_shared<vestra::sound::Pcm>();
  p->channels = channels;
  p->rate = rate;
  uint32_t x = 12345;
  for (size_t i = 0; i < frames * static_cast<size_t>(channels); ++i) {
    x = x * 1664525u + 1013904223u;
    p->samples.push_back(static_cast<int16_t>(x >> 20));
  }
  return p;
}

std::unique_ptr<vestra::sound::Mixer> eight_slots() {
  auto m = std::make_unique<vestra::sound::Mixer>(44100);
  const struct {
    int channels;
    uint32_t rate;
  } kinds[8] = {{1, 22050}, {2, 44100}, {2, 44100}, {2, 44100},
                {2, 22050}, {1, 44100}, {2, 48000}, {1, 11025}};
  for (int i = 0; i < 8; ++i) {
    m->load(i, noise(kinds[i].channels, kinds[i].rate, 3 * kinds[i].rate));
    m->set_volume(i, -300 * i);
    m->play(i, true);
  }
  return m;
}

void MemcpyOutput(benchmark::State& state) {
  std::vector<int16_t> src(kFrames * 2, 7), dst(kFrames * 2);
  for (auto _ : state) {
    std::memcpy(dst.data(), src.data(), dst.size() * sizeof(int16_t));
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(MemcpyOutput);

void MixEightSlotsOneSecond(benchmark::State& state) {
  auto m = eight_slots();
  std::vector<int16_t> out(kFrames * 2);
  for (auto _ : state) {
    m->mix(out.data(), kFrames);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(MixEightSlotsOneSecond);

void NullOutputOneSecond(benchmark::State& state) {
  auto m = eight_slots();
  for (auto _ : state) {
    m->mix(nullptr, kFrames);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(NullOutputOneSecond);

}  // namespace

int main(int argc, char** argv) {
  vestra::bench::run_with_ratios(argc, argv, {{"MixEightSlotsOneSecond", "MemcpyOutput"},
                                              {"NullOutputOneSecond", "MemcpyOutput"}});
  return 0;
}
