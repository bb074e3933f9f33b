// The script editor as a developer meets it in a headless run: opened with
// "Script Editor" from the developer controls, starting the story ten source
// lines earlier, and saving an edit with its note while the story waits.
#include <gtest/gtest.h>

#include "common/sjis.h"
#include "devtools/edit_note.h"
#include "support/game_builder.h"
#include "support/test_support.h"

namespace vestra::test {
namespace {

namespace fs = std::filesystem;

// The page's text without the blanks the window's layout puts around it.
std::string page_text(const nlohmann::json& dump) {
  std::string out;
  for (const auto& line : dump["text"]["page"])
    for (char c : line.get<std::string>())
      if (c != ' ') out += c;
  return out;
}

TEST(EditorScenario, RestartsTenLinesEarlierAndSavesWhileTheStoryWaits) {
  TempDir dir;
  // Page k shows "文k" from source line 2k + 1; its end marker is line 2k + 2.
  std::string main = ";editor\n";
  for (int k = 0; k < 12; ++k) main += "文" + std::to_string(k) + "\n\\\n";
  const std::string config = "TITLE:editor\nGAME_ID:editor\nMAKER_REG:Software\\VestraEditor\n";
  ASSERT_TRUE(build_game(dir / "game", {{"vs_data", {{"_config", config}, {"main", main}}}}));
  const fs::path sources = dir / "src";
  write_text(sources / "_config.S", config);
  write_text(sources / "chapter/MAIN.S", main);
  write_text(dir / "store/vestra/developer.ini",
             "[DBG]\nDBG_EDIT_ENA=1\nDBG_SCRIPT_PATH=" + sources.string() + "\n");
  const std::string at = dir.path().string() + "/";
  std::string input;
  for (int k = 1; k <= 6; ++k) input += std::to_string(1000 * k) + " click 400 300\n";
  input +=
      "6500 dump " + at + "before.json\n"
      "7000 item Button1\n"
      "7100 dump " + at + "open.json\n"
      "7200 item Button6\n"  // ten lines back from line 15, the line after page 6's end
      "7500 dump " + at + "back.json\n"
      "8000 click 400 300\n"
      "8500 dump " + at + "next.json\n"
      "9000 item Button1\n"
      "9100 item Memo1.Caret 1\n"
      "9200 item Memo1 ;editor\\n;first page\n"
      "9300 item Button5\n"
      "9400 dump " + at + "note.json\n"
      "9500 item Edit1 " + "見直し\n"
      "9600 item Button1\n"
      "9700 dump " + at + "saved.json\n"
      "10000 click 400 300\n"
      "10500 dump " + at + "after.json\n";
  auto r = run_headless(dir / "game", input + "20000 quit\n",
                        {"--developer", "--seed", "1", "--config-dir", (dir / "store").string()});
  ASSERT_EQ(r.exit_code, 0) << r.err;

  const auto before = read_json(dir / "before.json");
  EXPECT_EQ(page_text(before), "文6");
  const auto open = read_json(dir / "open.json");
  EXPECT_EQ(open["ui"]["dialog"], "TForm3");
  EXPECT_TRUE(open["text"]["shown"]);

  const auto back = read_json(dir / "back.json");
  EXPECT_EQ(back["ui"]["dialog"], "");
  // Line 15 less ten is line 5, "文2": 8 bytes of ";editor", then two pages of
  // four bytes' text (two for the character, one digit) and "\".
  EXPECT_EQ(back["script"]["read_offset"], 8 + 2 * (4 + 2)) << back["script"];
  EXPECT_EQ(back["text"]["page"], nlohmann::json::array()) << "the page was cleared";
  const auto next = read_json(dir / "next.json");
  EXPECT_EQ(page_text(next), "文2") << "the story goes on from line 5";

  EXPECT_EQ(read_json(dir / "note.json")["ui"]["dialog"], "TForm7") << "the note shows over the editor";
  const auto saved = read_json(dir / "saved.json");
  EXPECT_EQ(saved["ui"]["dialog"], "");
  EXPECT_EQ(saved["script"]["read_offset"], next["script"]["read_offset"])
      << "the reloaded script goes on where it stood";
  const std::string text = read_text(sources / "chapter/MAIN.S");
  EXPECT_TRUE(text.starts_with(";editor\n;first page\n" + sjis::to_utf8(edit_note::history_start()) + "\n;"))
      << text;
  EXPECT_NE(text.find("[行:2][その他] 見直し\n"), std::string::npos) << text;
  EXPECT_EQ(read_text(sources / "chapter/MAIN.BK1"), main);
  const std::string log = sjis::to_utf8(read_text(sources / "_EDITLOG.TXT"));
  EXPECT_TRUE(log.starts_with("MAIN        : ;")) << log;
  EXPECT_TRUE(log.ends_with(" 見直し\r\n")) << log;
  const auto after = read_json(dir / "after.json");
  EXPECT_EQ(page_text(after), "文3");
}

}  // namespace
}  // namespace vestra::test
