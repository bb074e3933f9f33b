// One idle call and one timer tick of an idle engine, against one copy of an
// 800x600 surface.
#include <benchmark/benchmark.h>

#include "ratio_report.h"
#include "surface_copy_reference.h"

#include <cstring>
#include <filesystem>

#include "common/surface.h"
#include "platform/headless/headless_platform.h"
#include "platform/registry.h"
#include "shell/engine.h"

namespace {

using namespace vestra;

struct IdleEngine {
  IdleEngine() {
    headless::Options o;
    o.max_ms = 0xFFFFFFFF;
    platform = std::make_unique<headless::HeadlessPlatform>(o);
    engine = std::make_unique<TForm1>(*platform, registry, EngineOptions{});
    engine->modes.first_start = false;
  }
  platform::MemoryRegistry registry;
  std::unique_ptr<headless::HeadlessPlatform> platform;
  std::unique_ptr<TForm1> engine;
};

using vestra::bench::SurfaceCopy;
BENCHMARK(SurfaceCopy);

void IdleCall(benchmark::State& state) {
  IdleEngine e;
  for (auto _ : state) e.engine->AppIdle();
}
BENCHMARK(IdleCall);

void TimerTick(benchmark::State& state) {
  IdleEngine e;
  for (auto _ : state) e.engine->Timer1Timer();
}
BENCHMARK(TimerTick);

}  // namespace

int main(int argc, char** argv) {
  vestra::bench::run_with_ratios(argc, argv,
                                 {{"IdleCall", "SurfaceCopy"}, {"TimerTick", "SurfaceCopy"}});
}
