// One idle call and one timer tick of an idle engine, against one copy of an
// 800x600 surface.
#include <benchmark/benchmark.h>

#include "ratio_report.h"
#include "surface_copy_reference.h"

#include <cstring>
#include <filesystem>

#include "common/surface.h"
#include "headless_engine.h"
#include "shell/engine.h"

namespace {

using namespace vestra;

struct IdleEngine : vestra::bench::HeadlessEngine {
  IdleEngine() { engine->modes.first_start = false; }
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
