// Archive lookups and start-up index reads, each beside a reference measured in
// the same run: a hash-map lookup of the same upper-case names, and a plain read
// of the same archive files.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

#include "archive/archives.h"
#include "common/files.h"
#include "common/sjis.h"
#include "ratio_report.h"

namespace {

using namespace vestra;
namespace fs = std::filesystem;

constexpr int kNames = 20000;

std::string member_name(int i) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "Bg%05d_Evening", i);
  return buf;
}

struct Names {
  Names() {
    for (int i = 0; i < kNames; ++i) {
      index.add(member_name(i), i * 100, 100);
      map.emplace(index.names.back(), i);
      asked.push_back(member_name((i * 7919) % kNames));  // as a script writes them
      asked_upper.push_back(sjis::upper(asked.back()));
    }
  }
  ArchiveIndex index;
  std::unordered_map<std::string, int32_t> map;
  std::vector<std::string> asked, asked_upper;
};

const Names& names() {
  static const Names n;
  return n;
}

void MapLookup(benchmark::State& state) {
  const Names& n = names();
  size_t i = 0;
  for (auto _ : state) {
    auto it = n.map.find(n.asked_upper[i]);
    benchmark::DoNotOptimize(it);
    i = (i + 1) % n.asked_upper.size();
  }
}
BENCHMARK(MapLookup);

void FindMember(benchmark::State& state) {
  const Names& n = names();
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(n.index.find_member(n.asked[i]));
    i = (i + 1) % n.asked.size();
  }
}
BENCHMARK(FindMember);

fs::path demo_game() {
  if (const char* env = std::getenv("VESTRA_DEMO_GAME")) return env;
  std::error_code ec;
  return fs::read_symlink("/proc/self/exe", ec).parent_path().parent_path() / "demo-game";
}

void DemoFilesRead(benchmark::State& state) {
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(demo_game()))
    if (e.path().extension() == ".vsa") files.push_back(e.path());
  if (files.empty()) state.SkipWithError("no demo game");
  for (auto _ : state)
    for (const auto& f : files) benchmark::DoNotOptimize(read_file(f));
}
BENCHMARK(DemoFilesRead);

void DemoIndexesOpen(benchmark::State& state) {
  const fs::path game = demo_game();
  GameDefinition d;
  for (auto _ : state) {
    Archives a;
    open_script_archives(a, game);
    open_remaining_archives(a, d, {game, "NULL", false});
    benchmark::DoNotOptimize(a.script.count());
  }
}
BENCHMARK(DemoIndexesOpen);

}  // namespace

int main(int argc, char** argv) {
  vestra::bench::run_with_ratios(
      argc, argv, {{"FindMember", "MapLookup"}, {"DemoIndexesOpen", "DemoFilesRead"}});
}
