#pragma once
// Runs the registered benchmarks and prints one "NAME ratio=R" line for each
// (name, reference) pair: the figure beside a reference measured in the same run.
// Gives every benchmark's time in nanoseconds (the median when repeated), for
// callers that print more.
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
    std::map<std::string, double> ns;
    void ReportRuns(const std::vector<Run>& runs) override {
      for (const auto& r : runs) {
        // With repetitions, the median stands for the benchmark: the load of a
        // shared machine changes between runs.
        if (r.run_type == Run::RT_Aggregate) {
          if (r.aggregate_name == "median") ns[r.run_name.str()] = r.GetAdjustedRealTime();
        } else if (!ns.count(r.benchmark_name()) || r.repetitions <= 1) {
          ns[r.benchmark_name()] = r.GetAdjustedRealTime();
        }
      }
      ConsoleReporter::ReportRuns(runs);
    }
  } reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // A benchmark beside more than one reference is named with each: NAME/vs_REF.
  std::map<std::string, int> uses;
  for (const auto& pair : pairs) ++uses[pair.first];
  for (const auto& [name, reference] : pairs)
    if (reporter.ns.count(name) && reporter.ns[reference] > 0)
      std::printf("%s ratio=%.3f\n",
                  (uses[name] > 1 ? name + "/vs_" + reference : name).c_str(),
                  reporter.ns[name] / reporter.ns[reference]);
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
              interleaving = "--benchmark_enable_random_interleaving=true",
              aggregates = "--benchmark_report_aggregates_only=true";
  bool given = false;
  for (int i = 1; i < argc; ++i)
    given = given || std::string(argv[i]).find("repetitions") != std::string::npos;
  if (!given) {
    args.push_back(repetitions.data());
    args.push_back(interleaving.data());
    args.push_back(aggregates.data());
  }
  return run_with_ratios(static_cast<int>(args.size()), args.data(), pairs);
}

}  // namespace vestra::bench
