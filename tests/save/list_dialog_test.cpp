// The rows of the save and load list and their sort.
#include <gtest/gtest.h>

#include "common/bytes.h"
#include "common/sjis.h"
#include "save/list_dialog.h"

namespace vestra {
namespace {

// Builds the 128-byte block that make_list_row splits: text in bytes 0-95, comment in 96-127. The
// zero fill ends any text shorter than its field.
std::vector<uint8_t> description(std::string_view text, std::string_view comment) {
  std::vector<uint8_t> d(128, 0);
  put_fixed_text(std::span(d).first(96), text);
  put_fixed_text(std::span(d).subspan(96, 32), comment);
  return d;
}

TEST(ListRows, CellsFromTheDescriptionOrNotRegistered) {
  // The date fills bytes 0-18 and byte 19, the first space, is dropped. The details start at byte
  // 20, so the second space stays in cell 2.
  const auto d = description("2026/12/22 12:00:00  " + sjis::lit("第一話") + "(Map)", "memo");
  const ListRow row = make_list_row(7, &d);
  EXPECT_EQ(row.cells[0], "07");
  EXPECT_EQ(row.cells[1], "2026/12/22 12:00:00");
  EXPECT_EQ(row.cells[2], " " + sjis::lit("第一話") + "(Map)");
  EXPECT_EQ(row.cells[3], "memo");
  EXPECT_TRUE(row_registered(row));

  const ListRow missing = make_list_row(98, nullptr);
  EXPECT_EQ(missing.cells[0], "98");
  EXPECT_EQ(missing.cells[1], " " + sjis::lit("未登録"));
  EXPECT_EQ(missing.cells[2], " ");
  EXPECT_EQ(missing.cells[3], " ");
  EXPECT_FALSE(row_registered(missing));

  // A description without terminators: the date ends at byte 19, the details at 95.
  std::vector<uint8_t> full(128, 'x');
  const ListRow run_on = make_list_row(1, &full);
  EXPECT_EQ(run_on.cells[1].size(), 19u);
  // Bytes 20 to 94 make 75; byte 95 is left out even when it holds text.
  EXPECT_EQ(run_on.cells[2].size(), 75u);
  EXPECT_EQ(run_on.cells[3].size(), 32u);
  // A file shorter than a description.
  std::vector<uint8_t> shorter(10, 'y');
  EXPECT_EQ(make_list_row(1, &shorter).cells[1], std::string(10, 'y'));
}

TEST(ListRows, DateSortPutsUnregisteredRowsFirstAscendingAndLastDescending) {
  const auto a = description("2026/01/01 00:00:00  a", ""), b = description("2025/06/01 00:00:00  b", "");
  std::vector<ListRow> rows = {make_list_row(1, &a), make_list_row(2, nullptr), make_list_row(3, &b)};
  // Column 1 is the date cell, and true sorts ascending. An unregistered row's date cell begins
  // with a space, which is below any digit.
  sort_list_rows(rows, 1, true);
  EXPECT_EQ(rows[0].slot, 2);
  EXPECT_EQ(rows[1].slot, 3);
  EXPECT_EQ(rows[2].slot, 1);
  sort_list_rows(rows, 1, false);
  EXPECT_EQ(rows[0].slot, 1);
  EXPECT_EQ(rows[2].slot, 2);
  // Comments compare without regard to letter case.
  const auto lower = description("x", "abc"), upper = description("x", "ABD");
  // By raw bytes "ABD" would come first, since 'A' is below 'a'. Ignoring case, c before d
  // decides, so slot 2 leads.
  std::vector<ListRow> by_comment = {make_list_row(1, &upper), make_list_row(2, &lower)};
  sort_list_rows(by_comment, 3, true);
  EXPECT_EQ(by_comment[0].slot, 2);
}

}  // namespace
}  // namespace vestra
