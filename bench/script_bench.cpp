// Stepping a long script of assignment, label and comment lines, and a label
// search over a full script image, each against memchr over the same bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ratio_report.h"

#include "headless_engine.h"
#include "shell/engine.h"

namespace {

using namespace vestra;

// Fills an engine's script image with NUL-terminated lines and times the engine's work on it
// beside bare memchr loops over the same bytes. Each benchmark builds its own engine, fills it
// before its timed loop and reads back the size that the fill stored. Stepping is paired with a
// hunt for line ends, and the label jump with a hunt for colons, so each ratio shows the cost
// above a plain scan. The engine benchmarks rewind the read offset on every iteration and check
// afterwards that the end was reached.
struct ScriptEngine : vestra::bench::HeadlessEngine {
  // Fills the image with lines from `pattern` up to `bytes`; returns the line count.
  int fill(const std::vector<std::string>& pattern, size_t bytes, const std::string& last = "") {
    auto& img = engine->script.image;
    size_t at = 0;
    int lines = 0;
    for (size_t i = 0;; ++i) {
      const std::string& l = pattern[i % pattern.size()];
      // Leaves room for this line, `last` and their NULs. The four lines of kLines take 74 bytes,
      // so 3542 rounds fill 262108 of 262144; one more first line fits and the next does not,
      // giving 14169 lines.
      if (at + l.size() + 1 + last.size() + 1 > bytes) break;
      std::memcpy(img.data() + at, l.data(), l.size());
      img[at + l.size()] = 0;
      at += l.size() + 1;
      ++lines;
    }
    if (!last.empty()) {
      std::memcpy(img.data() + at, last.data(), last.size());
      img[at + last.size()] = 0;
      at += last.size() + 1;
    }
    engine->script.size = static_cast<int32_t>(at);
    return lines;
  }
};

const std::vector<std::string> kLines = {"!V001=V001+1;V002=V001*3", ":LABEL_0001",
                                         "; a comment line", "!F010=1;S100=V002%7"};
constexpr size_t kScriptBytes = 262144;

void MemchrLines(benchmark::State& state) {
  ScriptEngine e;
  const int lines = e.fill(kLines, kScriptBytes);
  const auto* base = e.engine->script.image.data();
  const size_t size = static_cast<size_t>(e.engine->script.size);
  for (auto _ : state) {
    size_t at = 0, n = 0;
    while (at < size) {
      // Cannot come back null: the size ends just after a NUL, so a terminator lies ahead whenever
      // `at` is below it.
      const void* nul = std::memchr(base + at, 0, size - at);
      at = static_cast<size_t>(static_cast<const uint8_t*>(nul) - base) + 1;
      ++n;
    }
    benchmark::DoNotOptimize(n);
  }
  state.SetItemsProcessed(state.iterations() * lines);
}
BENCHMARK(MemchrLines);

void StepLines(benchmark::State& state) {
  ScriptEngine e;
  const int lines = e.fill(kLines, kScriptBytes);
  auto& s = e.engine->script;
  // Ten above the line count, so the limit does not cut the step short of the script's end.
  s.step_line_limit = lines + 10;
  for (auto _ : state) {
    s.read_offset = 0;
    s.need_line = true;
    e.engine->step_script();  // one step runs the whole script
    benchmark::DoNotOptimize(e.engine->banks.V(1));
  }
  if (s.read_offset != s.size) state.SkipWithError("the step stopped early");
  state.SetItemsProcessed(state.iterations() * lines);
}
BENCHMARK(StepLines);

void MemchrColons(benchmark::State& state) {
  ScriptEngine e;
  e.fill(kLines, kScriptBytes, ":TARGET");
  const auto* base = e.engine->script.image.data();
  const size_t size = static_cast<size_t>(e.engine->script.size);
  for (auto _ : state) {
    size_t at = 0, n = 0;
    // The scan meets one colon in each label line and one in the closing :TARGET, then runs to the
    // end, as the jump must.
    while (const void* c = std::memchr(base + at, ':', size - at)) {
      at = static_cast<size_t>(static_cast<const uint8_t*>(c) - base) + 1;
      ++n;
    }
    benchmark::DoNotOptimize(n);
  }
}
BENCHMARK(MemchrColons);

void JumpToLabel(benchmark::State& state) {
  ScriptEngine e;
  e.fill(kLines, kScriptBytes, ":TARGET");
  for (auto _ : state) {
    e.engine->script.read_offset = 0;
    e.engine->jump_to_label("target");
    benchmark::DoNotOptimize(e.engine->script.read_offset);
  }
  // The target is the last line, so a jump that found it leaves the offset at the end of the
  // script.
  if (e.engine->script.read_offset != e.engine->script.size) state.SkipWithError("label not found");
}
BENCHMARK(JumpToLabel);

}  // namespace

// StepLines reports its lines a second (items_per_second); 2 million is the floor.
int main(int argc, char** argv) {
  vestra::bench::run_with_ratios(argc, argv,
                                 {{"StepLines", "MemchrLines"}, {"JumpToLabel", "MemchrColons"}});
}
