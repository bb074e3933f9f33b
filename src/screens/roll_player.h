#pragma once
// The roll player of `roll`: a definition block in a small language of its own
// (pictures cross-faded over the screen, text blocks faded in and out inside a
// rectangle, music, and waits against a clock so the show keeps to the music).
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/surface.h"

namespace vestra {

class TForm1;

namespace roll {

enum class Op { Text, Music, Gra, Win, Put, Era, Reset, Wait, Center, Ignored };

// One line of a roll script, its arguments read.
struct Step {
  Op op = Op::Ignored;
  std::string text;  // Text: the line; Gra: the picture name
  int32_t n = 0;     // Music, Put, Era, Wait: the number; Gra: the fade (default 1)
  int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // Win
  int horizontal = 0;  // Center: 0 left, 1 centre, 2 right
  bool vertical = false;
};

inline constexpr size_t kKeywordLimit = 10;

// The keyword of a command line (the text after "*" or "@"), upper-cased, and
// where its argument starts; nullopt for a text line.
struct Command {
  std::string keyword;
  std::string_view argument;
};
std::optional<Command> split_command(std::string_view line);

Step parse_line(std::string_view line);
// Every NUL-terminated line of the block in order; a last line without its NUL
// counts too.
std::vector<Step> parse_script(std::span<const uint8_t> block);

}  // namespace roll

struct RollPlayer {
  bool running = false;
  bool stop = false, pause = false;
  int x1 = 200, y1 = 200, x2 = 600, y2 = 600;
  int horizontal = 1;  // 0 left, 1 centre, 2 right
  bool vertical = true;
  Surface block, fade;  // the composed text block; the blend shown over the rectangle
  std::vector<std::string> lines;
  bool after_command = true;
  // No mark until the first RESET, HOOK or WAIT: a WAIT before them returns at once.
  std::optional<uint32_t> mark;
};

namespace roll {

inline constexpr int kTextHeight = 32;

// Plays the definition block `name` to its end or a stop; nothing when the
// block does not exist.
void play(TForm1& e, std::string_view name);

}  // namespace roll
}  // namespace vestra
