#pragma once
// Script sources as people edit them (UTF-8 or Shift-JIS text with ordinary line
// ends) and as the engine reads them (NUL-terminated Shift-JIS lines).
#include <optional>
#include <string>
#include <string_view>

#include "common/bytes.h"

namespace vestra::vsa {

// The engine's form of `text`, not yet negated. Nothing, with `error` set to
// "LABEL:LINE: reason", when a line has no Shift-JIS form or holds a NUL byte.
std::optional<Bytes> script_from_text(std::string_view text, const std::string& label,
                                      std::string& error);

// UTF-8 lines ending in "\n"; `lossy` is set when some bytes had no UTF-8 form.
std::string script_to_text(std::string_view script, bool& lossy);

bool is_utf8(std::string_view text);

}  // namespace vestra::vsa
