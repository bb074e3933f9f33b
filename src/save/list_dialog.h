#pragma once
// The save and load list (TForm9): its rows made from the slot files'
// descriptions, the sort of its columns, and the state it keeps between showings.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "common/surface.h"

namespace vestra {

struct ListRow {
  int slot = 0;
  std::array<std::string, 4> cells;  // Shift-JIS: slot, date, details, comment
};

// A row for a slot whose file has these first bytes (nothing: no file).
ListRow make_list_row(int slot, const std::vector<uint8_t>* description);
// " 未登録" in the date cell: the slot has no file.
bool row_registered(const ListRow& row);
// Case-blind byte order of one column; the slot column compares the captions.
void sort_list_rows(std::vector<ListRow>& rows, int column, bool ascending);

struct ListDialog {
  bool open = false;
  bool save_mode = true;
  std::vector<ListRow> rows;
  int selected = -1;
  bool register_enabled = false;  // Button3
  bool accept_enabled = true;     // Button1
  // The selected row's slot picture as its file holds it; empty for a row
  // without one.
  Surface picture;
  // Kept for the whole run.
  int remembered_row = 0;
  int sort_column = 0, sort_marker = -1;
};

}  // namespace vestra
