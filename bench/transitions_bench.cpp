// One step of each transition on 800x600, shown on the screen surface, and the
// scene composition with four sprites, each beside a memcpy of one surface.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "graphics/layers.h"
#include "graphics/transitions.h"
#include "platform/headless/headless_platform.h"
#include "platform/registry.h"
#include "ratio_report.h"
#include "shell/engine.h"

namespace vestra {
namespace {

// Fills an engine's surfaces with repeatable noise and times single transition steps and a scene
// composition on them. All the benchmarks share one engine, so what one leaves on the surfaces is
// there for the next. The transitions are registered at run time, one benchmark for each number,
// and main pairs them by name with the memcpy. The seed given to the generator decides the
// picture, so different seeds keep the surfaces from being alike.
void noise(Surface& s, uint32_t seed) {
  for (int y = 0; y < s.height(); ++y) {
    uint8_t* p = s.row(y);
    for (int i = 0; i < s.width() * 3; ++i) {
      seed = seed * 1103515245u + 12345u;
      p[i] = static_cast<uint8_t>(seed >> 16);
    }
  }
}

struct Engine {
  // The platform and registry stand before the engine because members are built in order and the
  // engine is constructed from both.
  headless::HeadlessPlatform platform{headless::Options{}};
  platform::MemoryRegistry registry;
  TForm1 engine{platform, registry, EngineOptions{}};
  Engine() {
    engine.create_surfaces();
    SurfaceSet& s = engine.graphics.surfaces;
    noise(s.frame, 1);
    noise(s.previous, 2);
    noise(s.background, 3);
    noise(s.wipe_mask, 4);
    Layers& l = engine.layers;
    for (int k = 0; k < 4; ++k) {
      const std::string name = "B0" + std::to_string(k + 1);
      // The same name goes into both lists at the same index, B01 to B04, tying each position to
      // its picture.
      l.cache_names[static_cast<size_t>(k)] = name;
      l.positions[static_cast<size_t>(k)] = name;
      noise(s.sprite_pictures[static_cast<size_t>(k)], 10 + k);
      // Half the mask shows the sprite, a quarter blends, a quarter is clear.
      Surface& m = s.sprite_masks[static_cast<size_t>(k)];
      // Columns 0 to 99 hold 255, columns 100 to 149 hold their own number, and the rest hold 0.
      for (int y = 0; y < m.height(); ++y)
        for (int x = 0; x < m.width(); ++x)
          std::memset(m.row(y) + x * 3, x < 100 ? 255 : x < 150 ? x : 0, 3);
    }
    l.count = 4;
    engine.reset_effects();  // the layout positions
  }
};

// Built on the first call, which each benchmark makes before its timed loop, so the setup is not
// measured.
Engine& engine() {
  static Engine e;
  return e;
}

void Memcpy(benchmark::State& state) {
  SurfaceSet& s = engine().engine.graphics.surfaces;
  for (auto _ : state) {
    std::memcpy(s.work.data(), s.frame.data(), s.frame.size_bytes());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(Memcpy);

// A step from the middle of each transition.
constexpr int kMiddle[23] = {0,  128, 128, 128, 0,  100, 35, 30,  50,  30,  40, 28,
                             5,  300, 25,  300, 47, 8,   200, 400, 128, 128, 128};

void register_steps() {
  for (int t = 1; t <= 22; ++t)
    benchmark::RegisterBenchmark(("Transition/" + std::to_string(t)).c_str(), [t](benchmark::State& state) {
      TransitionSteps steps(engine().engine);
      for (auto _ : state) {
        // Repeats one fixed step, not a whole transition: number 13 runs step 300 every time.
        steps.step(t, kMiddle[t]);
        benchmark::ClobberMemory();
      }
    });
}

void ComposeSceneFourSprites(benchmark::State& state) {
  Engine& e = engine();
  for (auto _ : state) {
    compose_scene(e.engine);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(ComposeSceneFourSprites);

}  // namespace
}  // namespace vestra

int main(int argc, char** argv) {
  // Must come before the run, which finds only benchmarks already registered; the pairs below
  // repeat the same names.
  vestra::register_steps();
  std::vector<std::pair<std::string, std::string>> pairs;
  for (int t = 1; t <= 22; ++t) pairs.emplace_back("Transition/" + std::to_string(t), "Memcpy");
  pairs.emplace_back("ComposeSceneFourSprites", "Memcpy");
  vestra::bench::run_with_ratios(argc, argv, pairs);
}
