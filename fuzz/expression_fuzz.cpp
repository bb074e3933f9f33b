// Any bytes as an expression: evaluation stays inside the text and the banks.
#include <cstdint>
#include <string_view>

#include "script/expressions.h"
#include "script_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vestra::Banks banks = vestra::fuzz::seeded_banks();
  vestra::Random random;
  vestra::ScriptContext ctx{banks, random};
  std::string_view text(reinterpret_cast<const char*>(data), size);
  size_t end = 0;
  vestra::evaluate_expression(ctx, text, &end);
  if (end > size) __builtin_trap();
  return 0;
}
