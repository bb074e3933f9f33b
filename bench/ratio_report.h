#pragma once
// Runs the registered benchmarks and prints one "NAME ratio=R fastest_ratio=F"
// line for each (name, reference) pair: the figure beside a reference measured
// in the same run, as medians and as the fastest repetitions.
// Gives every benchmark's time in nanoseconds (the median when repeated, and
// the fastest repetition as NAME#fastest), for callers that print more.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace vestra::bench {

inline std::map<std::string, double> run_with_ratios(
    int argc, char** argv, const std::vector<std::pair<std::string, std::string>>& pairs) {
  benchmark::Initialize(&argc, argv);
  struct Collect : benchmark::ConsoleReporter {
    std::map<std::string, double> ns, fastest;
    void ReportRuns(const std::vector<Run>& runs) override {
      for (const auto& r : runs) {
        // The fastest repetition: what the work costs when nothing else on the
        // machine takes the processor or its caches in the middle of it.
        if (r.run_type == Run::RT_Iteration) {
          const double t = r.GetAdjustedRealTime();
          auto [at, added] = fastest.emplace(r.benchmark_name(), t);
          if (!added && t < at->second) at->second = t;
        }
        // With repetitions, the median stands for the benchmark: the load of a
        // shared machine changes between runs.
        if (r.run_type == Run::RT_Aggregate) {
          if (r.aggregate_name == "median") ns[r.run_name.str()] = r.GetAdjustedRealTime();
        } else if (!ns.count(r.benchmark_name()) || r.repetitions <= 1) {
          ns[r.benchmark_name()] = r.GetAdjustedRealTime();
        }
      }
      // Repeated, only the aggregates are shown.
      std::vector<Run> shown;
      for (const auto& r : runs)
        if (r.run_type == Run::RT_Aggregate || r.repetitions <= 1) shown.push_back(r);
      if (!shown.empty()) ConsoleReporter::ReportRuns(shown);
    }
  } reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // A benchmark beside more than one reference is named with each: NAME/vs_REF.
  std::map<std::string, int> uses;
  for (const auto& pair : pairs) ++uses[pair.first];
  for (const auto& [name, reference] : pairs)
    if (reporter.ns.count(name) && reporter.ns[reference] > 0)
      std::printf("%s ratio=%.3f fastest_ratio=%.3f\n",
                  (uses[name] > 1 ? name + "/vs_" + reference : name).c_str(),
                  reporter.ns[name] / reporter.ns[reference],
                  reporter.fastest[name] / reporter.fastest[reference]);
  // The fastest repetitions are given too, as NAME#fastest.
  for (const auto& [name, t] : reporter.fastest) reporter.ns[name + "#fastest"] = t;
  return reporter.ns;
}

// As run_with_ratios, each benchmark repeated `times` times in random order and
// the medians compared (the machine's load changes between two benchmarks),
// unless the command line asks for repetitions itself.
inline std::map<std::string, double> run_repeated_with_ratios(
    int argc, char** argv, int times,
    const std::vector<std::pair<std::string, std::string>>& pairs) {
  std::vector<char*> args(argv, argv + argc);
  std::string repetitions = "--benchmark_repetitions=" + std::to_string(times),
              interleaving = "--benchmark_enable_random_interleaving=true";
  bool given = false;
  for (int i = 1; i < argc; ++i)
    given = given || std::string(argv[i]).find("repetitions") != std::string::npos;
  if (!given) {
    args.push_back(repetitions.data());
    args.push_back(interleaving.data());
  }
  return run_with_ratios(static_cast<int>(args.size()), args.data(), pairs);
}

}  // namespace vestra::bench
