#pragma once
// The script's arithmetic: expressions, conditions and assignment lists over the
// variable banks. Errors are silent: an invalid expression is worth 0 and an
// invalid assignment is skipped.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "script/banks.h"
#include "shell/random.h"

namespace vestra {

struct ScriptContext {
  Banks& banks;
  Random& random;
  // Called when S000 or S028 is assigned: the menus follow those two at once.
  void (*menus_changed)(void* owner) = nullptr;
  void* owner = nullptr;
};

// Evaluates from the start of `text` up to its first terminator (the end of the
// text counts as a NUL). `end`, when given, receives the index at which the
// evaluation stopped.
int32_t evaluate_expression(const ScriptContext& ctx, std::string_view text,
                            size_t* end = nullptr);

// A condition, with or without its opening parenthesis.
bool evaluate_condition(const ScriptContext& ctx, std::string_view text);

// "V001=5;F010=1": the text of `calc` and `!` lines.
void run_assignment_list(const ScriptContext& ctx, std::string_view text);

// Leading decimal digits from `at`, 0 when there are none; wraps at 32 bits.
// `at` moves past the digits.
int32_t parse_number(std::string_view text, size_t& at);
inline int32_t parse_number(std::string_view text) {
  size_t at = 0;
  return parse_number(text, at);
}

// The same with an optional minus sign before the digits, for the arguments that
// give a negative number a meaning of its own.
int32_t parse_signed_number(std::string_view text, size_t& at);
inline int32_t parse_signed_number(std::string_view text) {
  size_t at = 0;
  return parse_signed_number(text, at);
}

}  // namespace vestra
