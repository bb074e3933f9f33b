// One idle call and one timer tick of an idle engine, against one copy of an
// 800x600 surface.
#include <benchmark/benchmark.h>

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

void SurfaceCopy(benchmark::State& state) {
  Surface a(800, 600), b(800, 600);
  for (auto _ : state) {
    std::memcpy(b.data(), a.data(), a.size_bytes());
    benchmark::DoNotOptimize(b.data());
  }
}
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
  benchmark::Initialize(&argc, argv);
  struct Collect : benchmark::ConsoleReporter {
    std::map<std::string, double> ns;
    void ReportRuns(const std::vector<Run>& runs) override {
      for (const auto& r : runs) ns[r.benchmark_name()] = r.GetAdjustedRealTime();
      ConsoleReporter::ReportRuns(runs);
    }
  } reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  double copy = reporter.ns["SurfaceCopy"];
  for (const char* n : {"IdleCall", "TimerTick"})
    if (copy > 0 && reporter.ns.count(n)) std::printf("%s ratio=%.4f\n", n, reporter.ns[n] / copy);
}
