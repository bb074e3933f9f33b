#pragma once
// Reading definition blocks: the member last loaded with purpose 2 is walked
// line by line, each line ending at its NUL.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "archive/archives.h"
#include "script/script_state.h"

namespace vestra {

inline constexpr int kRunningScript = 1;
inline constexpr int kDefinitionBlock = 2;

// The size of the running-script load of `name` (the script patch archive
// first), or nothing when no script archive holds one that fits the buffer.
std::optional<int32_t> running_script_size(const Archives& archives, std::string_view name);

// The text from `position` to the next NUL (or to the end of the block when the
// last line has none); moves `position` past it. Callers stop once `position`
// reaches the definition size; a position outside the block gives "" and ends it.
std::string read_definition_line(const ScriptState& state, int32_t& position);
// The same over any block of NUL-terminated lines.
std::string read_block_line(std::span<const uint8_t> block, int32_t& position);

}  // namespace vestra
