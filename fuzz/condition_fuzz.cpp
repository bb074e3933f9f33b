// Any bytes as a condition.
#include <cstdint>
#include <string_view>

#include "script/expressions.h"
#include "script_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Fresh banks for each input, so a value changed by one condition can't alter the next.
  vestra::Banks banks = vestra::fuzz::seeded_banks();
  vestra::Random random;
  vestra::ScriptContext ctx{banks, random};
  // The bytes carry no terminating NUL, so only the view's length marks their end.
  vestra::evaluate_condition(ctx, std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
