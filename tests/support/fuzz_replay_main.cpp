// Runs the libFuzzer targets without libFuzzer: `fuzz_replays TARGET CORPUS
// ROUNDS` runs every file of the target's corpus folder, then a fixed, seeded
// stream of mutations of them (byte flips, cuts, splices, random blocks), so
// that a plain test run covers the same readers. The targets are built into
// this one program under names of their own (fuzz_replay_targets.h).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

#include "fuzz_replay_targets.h"

int main(int argc, char** argv) {
  const FuzzTarget* target = nullptr;
  for (const FuzzTarget& t : kFuzzTargets)
    if (argc > 1 && std::strcmp(t.name, argv[1]) == 0) target = &t;
  if (!target) {
    std::fprintf(stderr, "usage: fuzz_replays TARGET [CORPUS [ROUNDS]]\n");
    return 2;
  }
  --argc, ++argv;  // the target's own arguments, as libFuzzer gives them
  auto* const one_input = target->test_one_input;
  // Targets that build something once (a running game) do it here, as libFuzzer calls it.
  if (target->initialize) target->initialize(&argc, &argv);
  std::vector<std::vector<uint8_t>> corpus;
  if (argc > 1 && std::filesystem::is_directory(argv[1])) {
    for (const auto& e : std::filesystem::recursive_directory_iterator(argv[1])) {
      if (!e.is_regular_file()) continue;
      std::ifstream in(e.path(), std::ios::binary);
      corpus.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
  }
  for (const auto& c : corpus) one_input(c.data(), c.size());
  if (corpus.empty()) corpus.emplace_back();
  std::mt19937 rng(12345);
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 3000;
  for (int i = 0; i < rounds; ++i) {
    std::vector<uint8_t> d = corpus[rng() % corpus.size()];
    int edits = 1 + static_cast<int>(rng() % 8);
    for (int k = 0; k < edits; ++k) {
      switch (rng() % 5) {
        case 0:
          if (!d.empty()) d[rng() % d.size()] ^= static_cast<uint8_t>(1u << (rng() % 8));
          break;
        case 1:
          if (!d.empty()) d.resize(rng() % d.size());
          break;
        case 2: {
          size_t n = rng() % 64;
          size_t at = d.empty() ? 0 : rng() % (d.size() + 1);
          std::vector<uint8_t> block(n);
          for (auto& b : block) b = static_cast<uint8_t>(rng());
          d.insert(d.begin() + static_cast<long>(at), block.begin(), block.end());
          break;
        }
        case 3:
          if (!d.empty()) d[rng() % d.size()] = static_cast<uint8_t>(rng() % 2 ? 0xFF : 0x00);
          break;
        default: {
          const auto& other = corpus[rng() % corpus.size()];
          if (!other.empty() && !d.empty()) {
            size_t from = rng() % other.size(), at = rng() % d.size();
            size_t n = std::min(other.size() - from, d.size() - at);
            std::copy_n(other.begin() + static_cast<long>(from), n, d.begin() + static_cast<long>(at));
          }
        }
      }
    }
    one_input(d.data(), d.size());
  }
  std::printf("%zu corpus files, %d mutations: no fault\n", corpus.size(), rounds);
  return 0;
}
