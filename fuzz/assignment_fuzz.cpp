// Any bytes as an assignment list: writes stay inside the banks.
#include <cstdint>
#include <string_view>

#include "script/expressions.h"
#include "script_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vestra::Banks banks = vestra::fuzz::seeded_banks();
  vestra::Random random;
  int refreshes = 0;
  vestra::ScriptContext ctx{banks, random, [](void* n) { ++*static_cast<int*>(n); }, &refreshes};
  vestra::run_assignment_list(ctx, std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
