// The "_sprset" and "_bgset" readers over arbitrary decoded blocks.
#include <cstdint>
#include <cstdlib>

#include "graphics/layers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const vestra::SetDefinitions d = vestra::parse_set_definitions({data, size});
  for (const vestra::SetDefinition& s : d.sets) {
    if (s.parts.size() > vestra::kSetParts) std::abort();
    if (d.find(s.name) == nullptr) std::abort();
  }
  return 0;
}
