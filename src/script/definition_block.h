#pragma once
// Reading the game definition block "_config" into the GameDefinition record.
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <span>
#include <string_view>

#include "script/game_definition.h"

namespace vestra {

// Walks a decoded block of NUL-terminated lines up to its end or an "END" line.
// A bad integer becomes 0 with one line on standard error naming key and value.
GameDefinition parse_game_definition(std::span<const uint8_t> block);

// Numbers beyond this are cut to it as they are read: no sum or product of the
// block's positions and sizes can overflow.
inline constexpr int32_t kDefinitionNumberLimit = 1000000;

// Cuts the sizes of the window's pictures to the screen and the text margins
// and line counts to the page, each cut with one line on standard error.
void fit_to_screen(GameDefinition& definition);

// Applies one line; false when the line is "END".
bool apply_definition_line(GameDefinition& definition, std::string_view line);

// A whole decimal number (sign allowed, spaces around ignored) within 32 bits.
std::optional<int32_t> parse_decimal(std::string_view text);

// Red, green and blue from the first three letters of `field`: a hexadecimal
// digit d is 16 * d, "G" is 255, anything else 0; an empty field is white.
uint32_t speaker_colour(std::string_view field);

// Every key of the block, texts in UTF-8; "NAME" lists the defined speakers.
nlohmann::json definition_json(const GameDefinition& definition);

}  // namespace vestra
