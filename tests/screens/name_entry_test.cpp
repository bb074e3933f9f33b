// The name-entry dialog that `setname` shows, driven by its controls: names
// typed and accepted, refused names put back, the defaults button, and the
// game held still behind the dialog.
#include <gtest/gtest.h>

#include <string>

#include "common/sjis.h"
#include "screens/name_entry.h"
#include "screens/screens_game.h"

namespace vestra::test {
namespace {

// The page shows the names the script reads after the dialog closed.
const std::string kMain = "*setname\n＄０＄１です。\n\\\n";

std::string repeated(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

class NameEntryGame : public ScreensGame {
 protected:
  NameEntryGame() { config += "DEFAULT_NAME:山田\nDEFAULT_NAME2:太郎\n"; }
  // The steps run from 1000 on; the dialog opens with the first script step.
  RunResult enter(const std::string& steps) { return play(kMain, "500 dump @open.json\n" + steps); }
};

TEST_F(NameEntryGame, TypedNamesGoIntoTheRegistersTheSettingsAndTheText) {
  auto r = enter(
      "1000 click 400 300\n"  // held back from the game while the dialog is up
      "1100 key Return\n"
      "1200 item Edit1 佐藤\n"
      "1300 item Edit2 花\n"
      "1400 text 子\n"  // typed into the field last used
      "1500 dump @typed.json\n"
      "1600 item Button1\n"
      "4000 dump @after.json\n");
  const auto open = dump("open.json");
  EXPECT_EQ(open["ui"]["dialog"], "TForm2");
  EXPECT_EQ(open["registers"][0], "山田");
  EXPECT_EQ(open["registers"][1], "太郎");
  EXPECT_EQ(open["text"]["page"], nlohmann::json::array());

  const auto typed = dump("typed.json");
  EXPECT_EQ(typed["ui"]["dialog"], "TForm2");
  EXPECT_EQ(typed["registers"][0], "山田") << "nothing is stored before the accept";
  EXPECT_EQ(typed["text"]["page"], nlohmann::json::array()) << "the click did not reach the game";

  const auto after = dump("after.json");
  EXPECT_EQ(after["ui"]["dialog"], "");
  EXPECT_EQ(after["registers"][0], "佐藤");
  EXPECT_EQ(after["registers"][1], "花子");
  EXPECT_EQ(after["settings"]["PlayerName"], "佐藤");
  EXPECT_EQ(after["settings"]["PlayerName2"], "花子");
  EXPECT_EQ(after["S"][6], 1) << "the names differ from the defaults";
  EXPECT_EQ(after["text"]["page"], nlohmann::json::array({"", "  佐藤花子です。"}));
  const std::string stored = stored_settings();
  EXPECT_NE(stored.find("PlayerName=佐藤\n"), std::string::npos) << stored;
  EXPECT_NE(stored.find("PlayerName2=花子\n"), std::string::npos) << stored;
}

// A refused family name is replaced by $0 and the dialog stays; a second accept
// then takes the name put back. An edit with a character that has no Shift-JIS
// form is refused as it is made, so the field keeps what it held.
TEST_F(NameEntryGame, FamilyNamesBreakingTheRuleAreRefused) {
  struct Case {
    const char* what;
    std::string edits;
    bool accepted;       // the first accept closes the dialog
    std::string family;  // $0 in the end
  } cases[] = {
      {"one full-width character", "1000 item Edit1 林\n", true, "林"},
      {"four full-width characters", "1000 item Edit1 あいうえ\n", true, "あいうえ"},
      {"empty", "1000 item Edit1\n", false, "山田"},
      {"five full-width characters", "1000 item Edit1 あいうえお\n", false, "山田"},
      {"half-width letters", "1000 item Edit1 ab\n", false, "山田"},
      {"a half-width letter after a full-width one", "1000 item Edit1 佐a\n", false, "山田"},
      {"a half-width letter before a full-width one", "1000 item Edit1 a佐\n", false, "山田"},
      {"half-width katakana", "1000 item Edit1 ｱｲ\n", false, "山田"},
      {"longer than a register", "1000 item Edit1 " + repeated("あ", 40) + "\n", false, "山田"},
      {"no Shift-JIS form", "1000 item Edit1 佐藤\n1050 item Edit1 佐𠮷\n", true, "佐藤"},
      {"no Shift-JIS form, typed", "1000 item Edit1 佐藤\n1050 text 𠮷\n", true, "佐藤"},
  };
  for (const Case& c : cases) {
    enter(c.edits + "1100 item Button1\n1200 dump @first.json\n1300 item Button1\n1400 dump @second.json\n");
    const auto first = dump("first.json");
    EXPECT_EQ(first["ui"]["dialog"], c.accepted ? "" : "TForm2") << c.what;
    EXPECT_EQ(first["registers"][0], c.accepted ? c.family : "山田") << c.what;
    const auto second = dump("second.json");
    EXPECT_EQ(second["ui"]["dialog"], "") << c.what << ": the name put back is accepted";
    EXPECT_EQ(second["registers"][0], c.family) << c.what;
    EXPECT_EQ(second["registers"][1], "太郎") << c.what;
    EXPECT_EQ(second["S"][6], c.family == "山田" ? 0 : 1) << c.what;
  }
}

TEST_F(NameEntryGame, AValidFamilyNameStaysWhenTheGivenNameIsRefused) {
  const std::string refuse = "1000 item Edit1 佐藤\n1100 item Edit2 abc\n1200 item Button1\n1300 dump @refused.json\n";
  enter(refuse);  // the run ends with the dialog still up
  const auto refused = dump("refused.json");
  EXPECT_EQ(refused["ui"]["dialog"], "TForm2");
  EXPECT_EQ(refused["registers"][0], "佐藤");
  EXPECT_EQ(refused["registers"][1], "太郎");
  EXPECT_EQ(refused["settings"]["PlayerName"], "佐藤");
  EXPECT_EQ(stored_settings().find("PlayerName"), std::string::npos)
      << "nothing is written before a full accept: " << stored_settings();

  enter(refuse + "1400 item Button1\n1500 dump @closed.json\n");
  const auto closed = dump("closed.json");
  EXPECT_EQ(closed["ui"]["dialog"], "");
  EXPECT_EQ(closed["registers"][0], "佐藤");
  EXPECT_EQ(closed["registers"][1], "太郎");
  EXPECT_EQ(closed["S"][6], 1);
  const std::string stored = stored_settings();
  EXPECT_NE(stored.find("PlayerName=佐藤\n"), std::string::npos) << stored;
  EXPECT_NE(stored.find("PlayerName2=太郎\n"), std::string::npos) << stored;
}

TEST_F(NameEntryGame, TheDefaultsButtonFillsTheFieldsAndAnAcceptStoresThem) {
  settings_ini = "PlayerName=佐藤\nPlayerName2=花子\n";
  enter("1000 item Button2\n1100 dump @filled.json\n1200 item Button1\n1300 dump @closed.json\n");
  const auto open = dump("open.json");
  EXPECT_EQ(open["registers"][0], "佐藤");
  EXPECT_EQ(open["S"][6], 1);
  const auto filled = dump("filled.json");
  EXPECT_EQ(filled["ui"]["dialog"], "TForm2");
  EXPECT_EQ(filled["registers"][0], "佐藤") << "the defaults button stores nothing";
  const auto closed = dump("closed.json");
  EXPECT_EQ(closed["ui"]["dialog"], "");
  EXPECT_EQ(closed["registers"][0], "山田");
  EXPECT_EQ(closed["registers"][1], "太郎");
  EXPECT_EQ(closed["S"][6], 0);
  const std::string stored = stored_settings();
  EXPECT_NE(stored.find("PlayerName=山田\n"), std::string::npos) << stored;
  EXPECT_NE(stored.find("PlayerName2=太郎\n"), std::string::npos) << stored;
}

// No close box and no cancel: the dialog ends only through a valid accept.
TEST_F(NameEntryGame, OnlyAValidAcceptClosesTheDialog) {
  auto r = enter("1000 item Button4\n1100 key Escape\n1200 item SpeedButton1\n1300 dump @still.json\n");
  EXPECT_EQ(count_lines_with(r.err, "Button4 is not available"), 1) << r.err;
  EXPECT_EQ(count_lines_with(r.err, "SpeedButton1 is not available"), 1) << r.err;
  EXPECT_EQ(dump("still.json")["ui"]["dialog"], "TForm2");
}

TEST(NameRule, WholeDoubleByteCharactersUpToEightBytes) {
  struct Case {
    std::string name;
    bool valid;
  } cases[] = {
      {"", false},
      {sjis::lit("あ"), true},
      {sjis::lit("あいうえ"), true},
      {sjis::lit("あいうえお"), false},
      {sjis::lit("あa"), false},
      {"\x82", false},                  // a lead byte without its trail
      {sjis::lit("あ") + "\x82", false},  // the same after a whole character
      {"\xB1\xB2", false},              // half-width katakana are single bytes
      {"\x82\x20", false},              // a space is no trail byte
  };
  for (const Case& c : cases) EXPECT_EQ(name_entry::valid_name(c.name), c.valid) << sjis::to_utf8(c.name);
}

TEST(NameRule, FieldTextIsCutBetweenCharacters) {
  EXPECT_EQ(name_entry::cut_whole(sjis::lit("あいう"), 5), sjis::lit("あい"));
  EXPECT_EQ(name_entry::cut_whole(sjis::lit("あいう"), 6), sjis::lit("あいう"));
  EXPECT_EQ(name_entry::cut_whole("a" + sjis::lit("あ"), 2), "a");
  EXPECT_EQ(name_entry::cut_whole("\xB1\xB2\xB3", 2), "\xB1\xB2");
  EXPECT_EQ(name_entry::cut_whole(sjis::lit("あ") + "\x82", 8), sjis::lit("あ")) << "a lead byte alone is dropped";
}

}  // namespace
}  // namespace vestra::test
