#pragma once
// The timed input file of the headless runner: one event per line, "MS VERB ARGS".
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace vestra::headless {

struct ScriptedEvent {
  enum class Verb { Move, Click, Down, Up, Wheel, Key, KeyDown, KeyUp, Text, Answer, Shot, Dump,
                    Item, Focus, Close, Quit, Pad };
  uint32_t at_ms = 0;
  Verb verb = Verb::Move;
  int x = 0, y = 0;
  platform::MouseButton button = platform::MouseButton::Left;
  int notches = 0;   // wheel: positive up
  int key = 0;       // virtual key
  int character = 0; // the character a key types, 0 for none
  platform::PadButton pad = platform::PadButton::A;
  int pad_edges = 3;  // pad: 1 press, 2 release, 3 both
  bool flag = false; // answer: yes; focus: in
  std::string text;  // text, file path, item name
  std::string value; // item value
};

struct ParseError {
  int line = 0;
  std::string message;
};

struct ParsedInput {
  std::vector<ScriptedEvent> events;
  std::optional<ParseError> error;
};

// Parses the whole file. File paths are kept as written; the caller resolves them.
ParsedInput parse_input(std::string_view text);

// Key names of the input file to virtual key and typed character.
struct KeyName {
  int key = 0;
  int character = 0;
};
std::optional<KeyName> key_by_name(std::string_view name);

// Controller button names of the input file: A, B, X, Y, LB, RB, Back, Start,
// Up, Down, Left, Right.
std::optional<platform::PadButton> pad_button_by_name(std::string_view name);

}  // namespace vestra::headless
