#pragma once
// The reference of the text benchmarks: a copy of as many bytes as a page of
// glyph cells holds (100 x 32 x 36 x 3).
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "text/glyph_renderer.h"

namespace vestra::bench {

constexpr int kPageGlyphs = 100;
constexpr size_t kCellBytes = static_cast<size_t>(font::kCellWidth) * font::kCellHeight * 3;

inline void CellBytesCopy(benchmark::State& state) {
  std::vector<uint8_t> from(kCellBytes * kPageGlyphs, 1), to(kCellBytes * kPageGlyphs);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size());
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
}

}  // namespace vestra::bench
