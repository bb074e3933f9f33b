#pragma once
// The engine's one random generator: the C runtime's linear congruential
// sequence, so that a seed gives the same numbers on every machine.
#include <cstdint>

namespace vestra {

class Random {
 public:
  void seed(uint32_t s) { state_ = s; }
  // 0..32767, as rand() gives.
  int next() {
    state_ = state_ * 22695477u + 1u;
    return static_cast<int>((state_ >> 16) & 0x7FFF);
  }
  // 0..n-1 for n > 0, 0 otherwise.
  int below(int n) { return n > 0 ? next() % n : 0; }

 private:
  uint32_t state_ = 1;
};

}  // namespace vestra
