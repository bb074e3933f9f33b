// The save and load list driven by its controls: saving into a chosen slot with
// a comment, refusing an empty slot in load mode, deleting, and the game held
// still behind it.
#include <gtest/gtest.h>

#include <string>

#include "common/bytes.h"
#include "common/files.h"
#include "common/sjis.h"
#include "support/game_builder.h"
#include "support/test_support.h"

namespace vestra::test {
namespace {

namespace fs = std::filesystem;

const std::string kSaveListConfig = "TITLE:list\nGAME_ID:listtest\nMAKER_REG:Software\\VestraTest\n";
const std::string kSaveListMain =
    "!S000=0\n!S028=1\n*title 第一話\n!V001=1\n一頁目\n\\\n!V001=2\n二頁目\n\\\n!V001=3\n\\\n";

class SaveList : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(build_game(game.path(), {{"vs_data", {{"_config", kSaveListConfig}, {"main", kSaveListMain}}}}));
  }
  RunResult play(std::string input) {
    for (size_t at; (at = input.find('@')) != std::string::npos;) input.replace(at, 1, out.path().string() + "/");
    auto r = run_headless(game.path(), input + "30000 quit\n", {"--seed", "2"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    return r;
  }
  nlohmann::json dump(const std::string& name) { return read_json(out / name); }
  TempDir game, out;
};

TEST_F(SaveList, SaveIntoAChosenSlotThenLoadIt) {
  auto r = play(
      "1000 key s\n"
      "1100 dump @open.json\n"
      "1200 click 400 300\n"  // held back from the game while the list is up
      "1300 item ListView1 2\n"
      "1400 item Edit1 メモ\n"
      "1500 item Button1\n"
      "1700 dump @saved.json\n"
      "2000 click 400 300\n"
      "3000 key l\n"
      "3100 item ListView1 5\n"
      "3200 item Button1\n"
      "3300 dump @refused.json\n"
      "3400 item ListView1 2\n"
      "3500 item Button1\n"
      "5000 dump @loaded.json\n");
  const auto open = dump("open.json");
  EXPECT_EQ(open["ui"]["dialog"], "TForm9");
  EXPECT_EQ(open["script"]["running"], false);
  const auto saved = dump("saved.json");
  EXPECT_EQ(saved["ui"]["dialog"], "");
  EXPECT_EQ(saved["V"][1], 1) << "the click while the list was up did not reach the game";
  EXPECT_EQ(saved["script"]["running"], true);
  EXPECT_EQ(saved["settings"]["LastSaveSlot"], 3);

  const auto file = read_file(game / "save/save03.dat");
  ASSERT_TRUE(file);
  EXPECT_EQ(fixed_text(std::span(*file).subspan(96, 32)), sjis::lit("メモ"));

  const auto refused = dump("refused.json");
  EXPECT_EQ(refused["ui"]["dialog"], "TForm9") << "an empty slot cannot be loaded";
  EXPECT_EQ(refused["V"][1], 2);
  const auto loaded = dump("loaded.json");
  EXPECT_EQ(loaded["ui"]["dialog"], "");
  EXPECT_EQ(loaded["V"][1], 1);
  EXPECT_EQ(loaded["script"]["running"], true);
}

TEST_F(SaveList, DeleteRemovesTheFileAndCommentsAreCut) {
  const std::string long_comment(31, 'c');
  play("1000 key s\n1100 item ListView1 0\n1200 item Button1\n"  // slot 01
       "1500 key s\n1600 item ListView1 1\n1700 item Button1\n"  // slot 02
       "2000 key s\n2100 item ListView1 0\n2200 item Edit1 " + long_comment + "\n2300 item Button3\n"
       "2400 item ListView1 1\n2500 item Button2\n2600 key Escape\n3000 dump @d.json\n");
  EXPECT_EQ(dump("d.json")["ui"]["dialog"], "");
  EXPECT_FALSE(fs::exists(game / "save/save02.dat"));
  const auto file = read_file(game / "save/save01.dat");
  ASSERT_TRUE(file);
  EXPECT_EQ(fixed_text(std::span(*file).subspan(96, 32)), std::string(30, 'c'));
}

// A comment with a character Shift-JIS cannot hold leaves the field as it was,
// so the slot keeps the last comment that could be written.
TEST_F(SaveList, ACommentWithoutAShiftJisFormIsNotTaken) {
  play("1000 key s\n1100 item ListView1 0\n1200 item Edit1 メモ\n1300 item Edit1 メモ\U0001F600\n"
       "1400 item Button1\n");
  const auto file = read_file(game / "save/save01.dat");
  ASSERT_TRUE(file);
  EXPECT_EQ(fixed_text(std::span(*file).subspan(96, 32)), sjis::lit("メモ"));
}

TEST_F(SaveList, TheRegisterButtonNeedsARegisteredRow) {
  auto r = play("1000 key s\n1100 item ListView1 4\n1200 item Button3\n1300 item Button4\n"
                "1400 dump @d.json\n");
  EXPECT_EQ(count_lines_with(r.err, "Button3 is not available"), 1) << r.err;
  EXPECT_EQ(dump("d.json")["ui"]["dialog"], "");
  EXPECT_FALSE(fs::exists(game / "save/save05.dat"));
}

// The remembered row is shared by both modes: row 98 (slot 99) chosen in load
// mode becomes the last row, 97 (slot 98), when the save list opens next.
TEST_F(SaveList, ARememberedRowPastTheSaveRowsBecomesTheLastOne) {
  play("1000 key l\n1100 item ListView1 98\n1200 item Button4\n1500 key s\n1600 item Button1\n2000 dump @d.json\n");
  EXPECT_EQ(dump("d.json")["ui"]["dialog"], "");
  EXPECT_TRUE(fs::exists(game / "save/save98.dat"));
  EXPECT_EQ(dump("d.json")["settings"]["LastSaveSlot"], 0) << "slots above 60 are not remembered";
}

// Slot 2 holds page one with the comment "b", slot 5 page two with "a"; the
// game is on page three when the load list opens. A click on a column header is
// `ListView1 sort N`. The comment column in ascending order puts the 97 rows
// without a file first (their comment cell is a space), then "a", then "b".
TEST_F(SaveList, AColumnHeaderSortsTheRowsAndAgainReversesThem) {
  struct Case {
    const char* what;
    std::string steps;  // from 3100 on, with the list open in load mode
    int row;            // the row accepted afterwards
    int page;           // V001 after the load; 3 when nothing was loaded
  } cases[] = {
      {"one click: ascending", "3100 item ListView1 sort 3\n", 97, 2},
      {"two clicks: descending", "3100 item ListView1 sort 3\n3150 item ListView1 sort 3\n", 0, 1},
      {"three clicks: ascending again",
       "3100 item ListView1 sort 3\n3150 item ListView1 sort 3\n3200 item ListView1 sort 3\n", 97, 2},
      {"another column first: still ascending", "3100 item ListView1 sort 1\n3150 item ListView1 sort 3\n",
       97, 2},
      {"shown again: the rows in slot order",
       "3100 item ListView1 sort 3\n3150 item Button4\n3200 key l\n", 4, 2},
      {"shown again: the direction is kept",
       "3100 item ListView1 sort 3\n3150 item Button4\n3200 key l\n3250 item ListView1 sort 3\n", 0, 1},
  };
  for (const Case& c : cases) {
    std::error_code ec;
    std::filesystem::remove_all(game / "save", ec);
    play("1000 key s\n1100 item ListView1 1\n1200 item Edit1 b\n1300 item Button1\n1500 click 400 300\n"
         "2000 key s\n2100 item ListView1 4\n2200 item Edit1 a\n2300 item Button1\n2500 click 400 300\n"
         "3000 key l\n" + c.steps + "3500 item ListView1 " + std::to_string(c.row) +
         "\n3600 item Button1\n6000 dump @d.json\n");
    const auto d = dump("d.json");
    EXPECT_EQ(d["V"][1], c.page) << c.what;
    EXPECT_EQ(d["ui"]["dialog"], "") << c.what;
    EXPECT_TRUE(fs::exists(game / "save/save02.dat")) << c.what << ": sorting changes no file";
  }
}

}  // namespace
}  // namespace vestra::test
