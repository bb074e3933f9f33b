#pragma once
// Banks with a few values set, so that indirect and flag operands reach
// something, for the expression targets.
#include "script/banks.h"

namespace vestra::fuzz {

inline Banks seeded_banks() {
  Banks b;
  for (int i = 0; i < 1000; ++i) b.V(i) = i * 3 - 500;
  b.V(7) = 2500;
  b.V(8) = -1;
  b.V(9) = 1 << 31;
  for (int i = 0; i < 1024; i += 3) b.F.set(i);
  return b;
}

}  // namespace vestra::fuzz
