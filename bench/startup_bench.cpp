// The headless start of the demo game to its first dump, as a player's or a
// test's run starts it (a new process), against a small program that loads the
// libraries every start needs and does nothing else.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "quiet_run.h"
#include "ratio_report.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// The processor time, user and system, of the last program run, in microseconds.
long last_processor_us = 0;

// Runs a program to its end with its output thrown away; its exit status.
// `extra_env` ("NAME=value") is put before the bench's own environment.
int run(std::vector<std::string> args, std::vector<std::string> extra_env = {}) {
  const QuietRun r = quiet_run(std::move(args), std::move(extra_env));
  last_processor_us = (r.use.ru_utime.tv_sec + r.use.ru_stime.tv_sec) * 1000000L + r.use.ru_utime.tv_usec +
                      r.use.ru_stime.tv_usec;
  return r.status;
}

struct Scratch {
  fs::path dir;
  Scratch() {
    char t[] = "/tmp/vestra-startup-XXXXXX";
    dir = mkdtemp(t) ? fs::path(t) : fs::path();
    std::ofstream(dir / "first.in") << "0 dump " << (dir / "first.json").string() << "\n0 quit\n";
  }
  ~Scratch() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

void ReferenceStart(benchmark::State& state) {
  for (auto _ : state)
    if (run({VESTRA_STARTUP_REFERENCE}) != 0) state.SkipWithError("the reference failed");
}
BENCHMARK(ReferenceStart)->UseRealTime()->Unit(benchmark::kMillisecond);

// The same with the font lookup the engine makes for its first text when it
// has no faces kept from its last start.
void ReferenceStartWithFonts(benchmark::State& state) {
  for (auto _ : state)
    if (run({VESTRA_STARTUP_FONT_REFERENCE}) != 0) state.SkipWithError("the reference failed");
}
BENCHMARK(ReferenceStartWithFonts)->UseRealTime()->Unit(benchmark::kMillisecond);

// Every start after the first: the faces come from what the last start kept in
// the cache folder (one start before the timing fills it).
void DemoFirstDump(benchmark::State& state) {
  Scratch s;
  const std::vector<std::string> cache = {"XDG_CACHE_HOME=" + (s.dir / "cache").string()};
  run({VESTRA_BIN, "--headless", "--input", (s.dir / "first.in").string(), VESTRA_DEMO_GAME}, cache);
  for (auto _ : state) {
    run({VESTRA_BIN, "--headless", "--input", (s.dir / "first.in").string(), VESTRA_DEMO_GAME},
        cache);
    if (!fs::exists(s.dir / "first.json")) state.SkipWithError("no dump written");
    fs::remove(s.dir / "first.json");
  }
}
BENCHMARK(DemoFirstDump)->UseRealTime()->Unit(benchmark::kMillisecond);

// The first start after the fonts or their configuration changed: the faces
// the engine keeps from its last start are not there. They are looked up when
// the first glyph is drawn, which the first dump of the demo does not need, so
// this start stays as short as the one with the kept faces.
void DemoFirstDumpLookingUpFaces(benchmark::State& state) {
  Scratch s;
  const fs::path cache = s.dir / "cache";
  for (auto _ : state) {
    std::error_code ec;
    fs::remove_all(cache, ec);
    run({VESTRA_BIN, "--headless", "--input", (s.dir / "first.in").string(), VESTRA_DEMO_GAME},
        {"XDG_CACHE_HOME=" + cache.string()});
    if (!fs::exists(s.dir / "first.json")) state.SkipWithError("no dump written");
    fs::remove(s.dir / "first.json");
  }
}
BENCHMARK(DemoFirstDumpLookingUpFaces)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  vestra::bench::run_repeated_with_ratios(
      argc, argv, 9,
      {{"DemoFirstDump/real_time", "ReferenceStart/real_time"},
       {"DemoFirstDump/real_time", "ReferenceStartWithFonts/real_time"},
       {"DemoFirstDumpLookingUpFaces/real_time", "ReferenceStart/real_time"},
       {"DemoFirstDumpLookingUpFaces/real_time", "ReferenceStartWithFonts/real_time"},
       {"ReferenceStartWithFonts/real_time", "ReferenceStart/real_time"}});
  // On a loaded machine a start waits its turn for a processor; the processor
  // time the two starts take, one after the other, does not.
  std::vector<long> demo, reference, with_fonts;
  Scratch s;
  const std::vector<std::string> cache = {"XDG_CACHE_HOME=" + (s.dir / "cache").string()};
  run({VESTRA_BIN, "--headless", "--input", (s.dir / "first.in").string(), VESTRA_DEMO_GAME}, cache);
  for (int i = 0; i < 21; ++i) {
    run({VESTRA_STARTUP_REFERENCE});
    reference.push_back(last_processor_us);
    run({VESTRA_STARTUP_FONT_REFERENCE});
    with_fonts.push_back(last_processor_us);
    run({VESTRA_BIN, "--headless", "--input", (s.dir / "first.in").string(), VESTRA_DEMO_GAME},
        cache);
    demo.push_back(last_processor_us);
  }
  std::sort(demo.begin(), demo.end());
  std::sort(reference.begin(), reference.end());
  std::sort(with_fonts.begin(), with_fonts.end());
  std::printf("DemoFirstDump/processor/vs_ReferenceStartWithFonts ratio=%.3f\n",
              static_cast<double>(demo[demo.size() / 2]) /
                  static_cast<double>(std::max(1L, with_fonts[with_fonts.size() / 2])));
  std::printf("DemoFirstDump/processor %.1f ms, ReferenceStart/processor %.1f ms\n",
              static_cast<double>(demo[demo.size() / 2]) / 1000.0,
              static_cast<double>(reference[reference.size() / 2]) / 1000.0);
  std::printf("DemoFirstDump/processor ratio=%.3f\n",
              static_cast<double>(demo[demo.size() / 2]) /
                  static_cast<double>(std::max(1L, reference[reference.size() / 2])));
}
