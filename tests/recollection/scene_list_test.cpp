// The scene list read from "sys_flashbak" and the slot rules of a drop, on
// their own: what the screen's scenarios build on.
#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "common/sjis.h"
#include "screens/recollection.h"

namespace vestra::test {
namespace {

// NUL-terminated lines, as a loaded script member holds them.
std::vector<uint8_t> member(const std::vector<std::string>& lines) {
  // Each line is converted to Shift-JIS and closed by its own NUL, so an empty string becomes a
  // lone NUL, which is an empty line to the parser. An empty list gives no bytes.
  std::vector<uint8_t> out;
  for (const auto& l : lines) {
    const std::string s = sjis::lit(l);
    out.insert(out.end(), s.begin(), s.end());
    out.push_back(0);
  }
  return out;
}

// Lines under the setting header each become one tab, split at commas, until the next line that
// starts with a colon. From there each line fills one display entry and one script entry. The
// script name follows the first comma or colon and stops at the next comma: "夜の場面:s_b,extra" gives
// S_B. Page and script names come out in upper case, whatever the member holds.
TEST(SceneList, SettingsGiveTabsAndTheListGivesParallelDisplayAndScriptLines) {
  const auto l = recollection::parse_scene_list(member({
      ":setting", "p1,p2", "", "p3",
      ":p1", "*春", "桜の場面,s_a", "", "夜の場面:s_b,extra", "*",
      ":p3", "名前だけ",
      ":end", "後の場面,s_c", ":p4",
  }));
  ASSERT_EQ(l.tabs.size(), 2u);
  EXPECT_EQ(l.tabs[0], (std::vector<std::string>{"P1", "P2"}));
  EXPECT_EQ(l.tabs[1], (std::vector<std::string>{"P3"}));
  const std::vector<std::string> display{":P1", "*春", "桜の場面", "夜の場面", "*", ":P3",
                                         "名前だけ", ":END"};
  std::vector<std::string> expected_display;
  for (const auto& d : display) expected_display.push_back(sjis::lit(d));
  EXPECT_EQ(l.display, expected_display) << "nothing after :END, empty lines skipped";
  // Both lists have eight entries, so one index serves both; headers, star lines and a name
  // without a script hold an empty string.
  EXPECT_EQ(l.scripts, (std::vector<std::string>{"", "", "S_A", "S_B", "", "", "", ""}));
}

// Nine tab lines of ten pages each are cut to seven tabs of eight; the surplus is dropped without
// an error.
TEST(SceneList, AtMostSevenTabsOfEightPages) {
  std::vector<std::string> lines{":SETTING"};
  for (int t = 0; t < 9; ++t) lines.push_back("A,B,C,D,E,F,G,H,I,J");
  lines.push_back(":A");
  const auto l = recollection::parse_scene_list(member(lines));
  ASSERT_EQ(l.tabs.size(), 7u);
  for (const auto& tab : l.tabs) EXPECT_EQ(tab.size(), 8u);
  // The member has no end line, yet the list closes with one.
  EXPECT_EQ(l.display, (std::vector<std::string>{":A", ":END"}));
}

TEST(SceneList, AMemberWithoutLinesStillEndsTheList) {
  const auto l = recollection::parse_scene_list({});
  EXPECT_TRUE(l.tabs.empty());
  EXPECT_EQ(l.display, (std::vector<std::string>{":END"}));
  EXPECT_EQ(l.scripts, (std::vector<std::string>{""}));
}

// n must not exceed the array's size. Only the first n entries are compared, so the entry count
// has to be checked as well to notice one too many.
std::vector<int32_t> first(const std::array<int32_t, kRecollectionEntries>& a, size_t n) {
  return {a.begin(), a.begin() + static_cast<std::ptrdiff_t>(n)};
}

// Slot entries as a list (the rest zero), a drop, the entries it leaves.
TEST(SlotDrop, InsertMoveRemoveAndTheRowLimit) {
  std::vector<int32_t> full(25);
  std::iota(full.begin(), full.end(), 1);  // 1..25
  // Inserting 99 at row 3 shifts 4 to 24 down by one and pushes 25 out.
  std::vector<int32_t> full_after_row3{1, 2, 3, 99};
  for (int32_t v = 4; v <= 24; ++v) full_after_row3.push_back(v);
  std::vector<int32_t> full_after_row24(full.begin(), full.end() - 1);
  full_after_row24.push_back(99);
  struct Case {
    const char* what;
    std::vector<int32_t> before;
    // -1 stands for a scene from the grid; otherwise it is the row being moved, and scene repeats
    // the value held there.
    int from_row;
    int32_t scene;
    // No value means a drop outside the list. The target counts rows before the moved one is taken
    // out: moving row 0 of 7, 8, 9, 6 to row 2 puts 7 above the 9, giving 8, 7, 9, 6.
    std::optional<int> target;
    std::vector<int32_t> after;
  } cases[] = {
      {"into an empty slot, below the end", {}, -1, 99, 5, {99}},
      {"on the first row", {7, 8}, -1, 99, 0, {99, 7, 8}},
      {"between rows", {7, 8, 9}, -1, 99, 1, {7, 99, 8, 9}},
      {"on the last row", {7, 8, 9}, -1, 99, 2, {7, 8, 99, 9}},
      {"after the last row", {7, 8, 9}, -1, 99, 3, {7, 8, 9, 99}},
      {"a full slot loses its 25th", full, -1, 99, 3, full_after_row3},
      {"a full slot, on row 24", full, -1, 99, 24, full_after_row24},
      {"a full slot takes nothing after its end", full, -1, 99, 25, full},
      {"a row moved down lands above the target", {7, 8, 9, 6}, 0, 7, 2, {8, 7, 9, 6}},
      {"a row moved up", {7, 8, 9, 6}, 3, 6, 0, {6, 7, 8, 9}},
      {"a row dropped on itself", {7, 8, 9}, 1, 8, 1, {7, 8, 9}},
      {"a row moved past the end", {7, 8, 9}, 0, 7, 10, {8, 9, 7}},
      {"a row dropped outside is removed", {7, 8, 9}, 1, 8, std::nullopt, {7, 9}},
      {"a grid scene dropped outside changes nothing", {7, 8}, -1, 99, std::nullopt, {7, 8}},
  };
  for (const Case& c : cases) {
    // Zero marks an empty entry, so the array must start zeroed for the list to end after the
    // copied values.
    std::array<int32_t, kRecollectionEntries> entries{};
    std::copy(c.before.begin(), c.before.end(), entries.begin());
    recollection::drop(entries, c.from_row, c.scene, c.target);
    EXPECT_EQ(first(entries, c.after.size()), c.after) << c.what;
    EXPECT_EQ(recollection::entry_count(entries), static_cast<int>(c.after.size())) << c.what;
  }
}

// Entries after the first empty one are stray data; a drop clears them.
TEST(SlotDrop, EntriesAfterAGapAreCleared) {
  std::array<int32_t, kRecollectionEntries> entries{};
  entries[0] = 7;
  entries[2] = 8;
  entries[40] = 9;
  recollection::drop(entries, -1, 99, 0);
  // The whole array is compared, since the stray 8 and 9 lie beyond the two entries that remain.
  std::array<int32_t, kRecollectionEntries> expected{};
  expected[0] = 99;
  expected[1] = 7;
  EXPECT_EQ(entries, expected);
}

}  // namespace
}  // namespace vestra::test
