// Archive lookups and start-up index reads, each beside a reference measured in
// the same run: a hash-map lookup of the same upper-case names, and the reads of
// the demo archives' index bytes alone (open, read the header, read the records,
// close), the system calls no reader of these files can do without.
#include <benchmark/benchmark.h>
#include <fcntl.h>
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

// With a lookup of its own, as a start of the engine has.
void open_demo(Archives& a, const fs::path& game) {
  const FileLookup files;
  open_script_archives(a, game, files);
  open_remaining_archives(a, GameDefinition{}, {game, "NULL", false}, files);
}

// Every index the engine opens, with the bytes it holds.
struct IndexFile {
  std::string path;
  size_t header, bytes;
};

std::vector<IndexFile> demo_index_files() {
  Archives a;
  open_demo(a, demo_game());
  std::vector<const ArchiveIndex*> all = {&a.script_patch, &a.script, &a.jpeg, &a.music};
  for (auto* group : {a.graphics.data(), a.effect.data(), a.voice.data()})
    for (int i = 0; i < 3; ++i) all.push_back(group + i);
  for (auto& w : a.wave) all.push_back(&w);
  for (auto& m : a.animation) all.push_back(&m);
  std::vector<IndexFile> files;
  for (const ArchiveIndex* x : all) {
    if (!x->present()) continue;
    const bool is_a = x->layout == ArchiveLayout::A;
    const size_t header = is_a ? 4 : 8,
                 record = is_a ? kLayoutARecordSize : static_cast<size_t>(x->width) + 8;
    files.push_back({x->path, header, header + static_cast<size_t>(x->count()) * record});
  }
  return files;
}

void DemoIndexBytesRead(benchmark::State& state) {
  const std::vector<IndexFile> files = demo_index_files();
  if (files.empty()) state.SkipWithError("no demo game");
  std::vector<uint8_t> buffer;
  for (auto _ : state)
    for (const auto& f : files) {
      const int fd = ::open(f.path.c_str(), O_RDONLY | O_CLOEXEC);
      buffer.resize(f.bytes);
      benchmark::DoNotOptimize(::pread(fd, buffer.data(), f.header, 0));
      benchmark::DoNotOptimize(::pread(fd, buffer.data(), f.bytes, 0));
      ::close(fd);
    }
}
BENCHMARK(DemoIndexBytesRead);

void DemoIndexesOpen(benchmark::State& state) {
  const fs::path game = demo_game();
  for (auto _ : state) {
    Archives a;
    open_demo(a, game);
    benchmark::DoNotOptimize(a.script.count());
  }
}
BENCHMARK(DemoIndexesOpen);

}  // namespace

int main(int argc, char** argv) {
  vestra::bench::run_with_ratios(
      argc, argv, {{"FindMember", "MapLookup"}, {"DemoIndexesOpen", "DemoIndexBytesRead"}});
}
