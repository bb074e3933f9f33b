#pragma once
// The selection tree of the `seltree` command: a column of top-level entries over
// the current scene, a second column of the chosen entry's sub-entries, and a
// confirmation; the two chosen values go to S115 and S116.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "common/surface.h"

namespace vestra {

class TForm1;

inline constexpr int kTreeCount = 12;
inline constexpr int kTreeLinesMax = 500;
inline constexpr int kTreeRowsMax = 15;
inline constexpr int kTreeDepthMax = 9;

struct TreeEntry {
  int depth = 0;        // leading spaces, at most 9 counted
  std::string text;     // Shift-JIS, shown on the plate
  int32_t number = 0;   // kept, not used by the screen
  int32_t value = 0;    // S115 for a top-level entry, S116 for a sub-entry
};

using TreeTable = std::array<std::vector<TreeEntry>, kTreeCount>;

struct SelectionTree {
  TreeTable trees;  // read from "seltree" at start-up
  // While the tree shows.
  bool open = false;
  int tree = 0;
  int stage = 0;     // 0 left column, 1 right column, 2 confirming
  int hovered = 0;   // 0 none, 1 + row (1 yes, 2 no in stage 2), 99 the return button
  int chosen = 0;    // the chosen left row
  std::vector<int> left, right;  // each row's entry index in the tree
  Surface plate, plate_lit, confirm_base, yes, yes_lit, no, no_lit;
  // The layers the tree borrows, given back when it closes.
  Surface kept_background, kept_scene;
};

namespace selection_tree {

inline constexpr int kReturnHover = 99;

// The trees of a "seltree" member: decoded lines ending at NULs.
TreeTable parse(std::span<const uint8_t> member);
// Row under the pointer in the left or right column, -1 for none.
int left_row_at(int x, int y, int rows);
int right_row_at(int x, int y, int rows);
// The yes (1) or no (2) button of the confirmation, 0 for none.
int confirmation_button_at(int x, int y);
bool on_return_button(int x, int y);

void read(TForm1& e);
void open(TForm1& e, int32_t number);
void hover(TForm1& e, int x, int y);
void click(TForm1& e, bool right_button);
void close(TForm1& e);

}  // namespace selection_tree
}  // namespace vestra
