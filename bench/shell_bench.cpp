// One idle call and one timer tick of the engine with the demo game loaded and
// waiting for a click on its first page, against one copy of an 800x600 surface.
#include <benchmark/benchmark.h>

#include "ratio_report.h"
#include "surface_copy_reference.h"

#include "headless_engine.h"
#include "shell/engine.h"

namespace {

using namespace vestra;

using vestra::bench::SurfaceCopy;
BENCHMARK(SurfaceCopy);

void IdleCall(benchmark::State& state) {
  vestra::bench::DemoEngine e(VESTRA_DEMO_GAME);
  for (auto _ : state) e.engine->AppIdle();
}
BENCHMARK(IdleCall);

void TimerTick(benchmark::State& state) {
  vestra::bench::DemoEngine e(VESTRA_DEMO_GAME);
  for (auto _ : state) e.engine->Timer1Timer();
}
BENCHMARK(TimerTick);

}  // namespace

int main(int argc, char** argv) {
  vestra::bench::run_repeated_with_ratios(argc, argv, 5,
                                          {{"IdleCall", "SurfaceCopy"}, {"TimerTick", "SurfaceCopy"}});
}
