#pragma once
// The ending roll of `special` 5: the "endroll" block's credit lines rise in a
// faded strip at the right of the screen while the left shows the background in
// its opening phase and again once the roll reaches the second picture's row.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vestra {

class TForm1;

namespace ending_roll {

inline constexpr int kPitch = 32, kTop = 600, kFontHeight = 30;
inline constexpr int kBitmapWidth = 320, kStripX = 544, kStripSource = 64, kStripWidth = 256;
inline constexpr int kRamp = 128, kPhaseFrames = 65;

struct Picture {
  std::string name;
  int32_t row = 0;
};

struct Block {
  uint32_t period = 0;  // ms a step of two pixels
  std::vector<Picture> pictures;
  std::vector<std::string> credits;
};

Block parse_block(std::span<const uint8_t> block);

// The grey a lit pixel takes in strip row r (0-599).
int strip_level(int r);
// Whether frame `frame` (the position is 2 x frame) shows the background's left
// part; `second_row` is the second picture line's row, when there is one.
bool background_shown(int64_t frame, std::optional<int32_t> second_row);

void play(TForm1& e);

}  // namespace ending_roll
}  // namespace vestra
