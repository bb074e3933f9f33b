#pragma once
// The common reference: one copy of an 800x600 24-bit surface.
#include <benchmark/benchmark.h>

#include <cstring>

#include "common/surface.h"

namespace vestra::bench {

inline void SurfaceCopy(benchmark::State& state) {
  Surface a(800, 600), b(800, 600);
  for (auto _ : state) {
    std::memcpy(b.data(), a.data(), a.size_bytes());
    benchmark::DoNotOptimize(b.data());
  }
}

}  // namespace vestra::bench
