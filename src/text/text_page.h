#pragma once
// The page of the text window and the text log: what the stepper has placed and
// logged, kept apart from how it is drawn.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace vestra {

inline constexpr int kPageLines = 20, kPageColumns = 100;
inline constexpr int kLogLines = 200, kLogLineSize = 70;
inline constexpr int kBacklogPages = 50;
// A cursor that runs on past the page (lines without a page end) stops at this
// line: far below the screen, and where no position computed from it overflows.
inline constexpr int32_t kTextLineLimit = 1000;
// The furthest column the cursor reaches: a character that may not start a line
// hangs up to two bytes past the margin (at most 98) and moves on by up to 3.
inline constexpr int32_t kTextColumnLimit = kPageColumns + 2;
// Pages recorded since the game began; the count stops here (a billion pages).
inline constexpr int32_t kBacklogCountLimit = 1 << 30;
inline constexpr uint32_t kWhite = 16777215, kYellow = 0x00FFFF;  // red in the low byte

struct BacklogPage {
  std::array<uint8_t, kPageLines * kPageColumns> text{};
  std::string scene;  // background name "," sprite arguments, at most 127 bytes
  std::array<int32_t, 10> sprite_x{}, sprite_y{};  // S080-S089, S090-S099
  int32_t novel = 0;
  int32_t s023 = 0;
  std::string voices;  // names each followed by a blank, at most 255 bytes
};

struct TextPage {
  std::array<uint8_t, kPageLines * kPageColumns> grid{};
  std::array<uint8_t, kPageLines * kPageColumns> colours{};
  bool empty = true;
  int32_t column = 0, line = 0;
  bool wide = false;  // the [2] tag's spacing
  int32_t colour_number = 0;
  int32_t characters = 0;  // placed since the page was cleared
  std::string speaker;
  bool shown = false;
  int32_t ruby_column = 0, ruby_line = 0;  // where the last ruby went

  // The text log: lines 0..log_count-1 are complete, log_count is being written.
  std::array<std::array<char, kLogLineSize>, kLogLines + 1> log{};
  int32_t log_count = 0;
  int32_t log_length = 0;

  std::array<BacklogPage, kBacklogPages> backlog{};
  int32_t backlog_count = 0;
  std::string voice_collector;  // at most 255 bytes

  uint8_t at(int line_no, int col) const { return grid[static_cast<size_t>(line_no * kPageColumns + col)]; }
  // Stores a byte of the grid; the cursor can run past the page, whose text is
  // then not kept.
  void store(int line_no, int col, uint8_t b) {
    if (line_no < 0 || line_no >= kPageLines || col < 0 || col >= kPageColumns) return;
    grid[static_cast<size_t>(line_no * kPageColumns + col)] = b;
  }
  void next_line() { line = std::min(line + 1, kTextLineLimit); }
  std::string_view log_line(int i) const {
    const auto& l = log[static_cast<size_t>(i)];
    size_t n = 0;
    while (n < l.size() && l[n]) ++n;
    return {l.data(), n};
  }
  // Appends to the line being written; a line keeps at most 69 bytes.
  void log_append(std::string_view bytes) {
    auto& l = log[static_cast<size_t>(log_count)];
    for (char c : bytes) {
      if (log_length >= kLogLineSize - 1) break;
      l[static_cast<size_t>(log_length++)] = c;
    }
    l[static_cast<size_t>(log_length)] = 0;
  }
  // The page as the dump shows it: each line up to its last written byte.
  std::array<std::string, kPageLines> lines() const;
};

}  // namespace vestra
