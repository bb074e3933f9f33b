/*
 * Turns the first bytes of a slot file into four text cells and sorts rows by them. A slot without
 * a file is known only by the placeholder in its date cell, which make_list_row writes and
 * row_registered compares.
 */
#include "save/list_dialog.h"

#include <algorithm>
#include <cstdio>

#include "common/bytes.h"
#include "common/sjis.h"

namespace vestra {

namespace {

const std::string& not_registered() {
  static const std::string text = " " + sjis::lit("未登録");
  return text;
}

// The end is exclusive and cut to the data: with 50 bytes, the field 20 to 95 reads bytes 20 to
// 49.
std::string field_text(const std::vector<uint8_t>& d, size_t from, size_t end) {
  if (from >= d.size()) return {};
  return std::string(fixed_text(std::span(d).subspan(from, std::min(end, d.size()) - from)));
}

int fold(uint8_t c) { return c >= 'a' && c <= 'z' ? c - 32 : c; }

bool less_nocase(const std::string& a, const std::string& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return fold(static_cast<uint8_t>(x)) < fold(static_cast<uint8_t>(y));
  });
}

}  // namespace

ListRow make_list_row(int slot, const std::vector<uint8_t>* d) {
  ListRow row;
  row.slot = slot;
  char caption[16];
  // Zero padding makes text order match slot order: "02" sorts before "10".
  std::snprintf(caption, sizeof caption, "%02d", slot);
  row.cells[0] = caption;
  if (!d) {
    row.cells[1] = not_registered();
    row.cells[2] = row.cells[3] = " ";
    return row;
  }
  row.cells[1] = field_text(*d, 0, 19);
  row.cells[2] = field_text(*d, 20, 95);
  row.cells[3] = field_text(*d, 96, 128);
  return row;
}

bool row_registered(const ListRow& row) { return row.cells[1] != not_registered(); }

void sort_list_rows(std::vector<ListRow>& rows, int column, bool ascending) {
  const size_t c = static_cast<size_t>(std::clamp(column, 0, 3));
  std::stable_sort(rows.begin(), rows.end(), [&](const ListRow& a, const ListRow& b) {
    // Descending swaps the arguments instead of negating the result, so equal rows still compare
    // as equal and keep their order.
    return ascending ? less_nocase(a.cells[c], b.cells[c]) : less_nocase(b.cells[c], a.cells[c]);
  });
}

}  // namespace vestra
