// The script editor opened on an engine over the headless platform, its
// controls used through timed input: the source scrolled to the running line,
// searches with their thumbnails, composed picture lines and the preview,
// embedding, the edit kinds, saving with the edit note and backups, presets in
// the developer settings, and the folder dialog.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <regex>

#include "archive/png_io.h"
#include "common/sjis.h"
#include "devtools/edit_note.h"
#include "platform/headless/headless_platform.h"
#include "platform/registry.h"
#include "script/script_store.h"
#include "shell/engine.h"
#include "support/game_builder.h"
#include "support/pixels.h"
#include "support/test_support.h"

namespace vestra::test {
namespace {

namespace fs = std::filesystem;

// Blue, green, red of a pixel as one value with red in the low byte.
uint32_t pixel(const Surface& s, int x, int y) {
  const uint8_t* p = s.row(y) + x * 3;
  return p[2] | p[1] << 8 | p[0] << 16;
}

// Lines cut at "\n", each keeping anything else; nothing after a last line end.
std::vector<std::string> split(const std::string& text) {
  std::vector<std::string> out;
  size_t at = 0;
  for (size_t end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
    out.push_back(text.substr(at, end - at));
  if (at < text.size()) out.push_back(text.substr(at));
  return out;
}

std::string numbered(int n) {
  std::string s = std::to_string(n);
  return std::string(3 - s.size(), '0') + s;
}

class EditorSession : public ::testing::Test {
 protected:
  TempDir dir;
  std::string config = "TITLE:editor\nGAME_ID:editor\nMAKER_REG:Software\\VestraEditor\n";
  std::string main;
  GameSources game;
  platform::MemoryRegistry registry;
  std::unique_ptr<headless::HeadlessPlatform> platform;
  std::unique_ptr<TForm1> engine;
  uint32_t clock = 1000;
  std::string input;

  EditorSession() {
    main = ";editor\n*gra ABG\n";
    for (int i = 2; i < 30; ++i) main += "line " + std::to_string(i) + "\n";
    game["vs_gra"]["ABG.png"] = png(800, 600, 0x0000FF);
    game["vs_gra"]["ABG2.png"] = png(800, 600, 0x00FF00);
    game["vs_gra"]["BCH1.png"] = png(100, 200, 0xFF0000);
    game["vs_gra"]["MCH1.png"] = png(100, 200, 0xFFFFFF);
    game["vs_gra"]["BCH2.png"] = png(100, 200, 0x00FFFF);
    game["vs_gra"]["MCH2.png"] = png(100, 200, 0xFFFFFF);
  }

  fs::path sources() const { return dir / "src"; }
  fs::path source() const { return sources() / "MAIN.S"; }
  EditorDialog& editor() { return engine->script_editor.dialog; }

  // Each step a pump of its own: a dialog opened by one step sees the next.
  void steps(std::initializer_list<std::string> lines) {
    for (const auto& l : lines) {
      input += std::to_string(clock) + " " + l + "\n";
      clock += 40;
    }
  }

  void start(bool with_folder = true) {
    game["vs_data"]["_config"] = config;
    game["vs_data"]["main"] = main;
    ASSERT_TRUE(build_game(dir / "game", game));
    write_text(sources() / "_config.S", config);
    write_text(source(), main);
    if (with_folder) registry.write_string(kDeveloperKey, "DBG", "DBG_SCRIPT_PATH", sources().string());
    auto parsed = headless::parse_input(input);
    ASSERT_FALSE(parsed.error) << parsed.error->message;
    platform = std::make_unique<headless::HeadlessPlatform>(
        headless::Options{std::move(parsed.events), 600000, {1920, 1080}});
    EngineOptions options;
    options.game_dir = dir / "game";
    options.save_dir = dir / "save";
    engine = std::make_unique<TForm1>(*platform, registry, options);
    engine->FormCreate();
    ASSERT_TRUE(engine->load_script("MAIN", kRunningScript));
    engine->script.name = "MAIN";
  }
  // The offset of source line n as the stepper reads the packed script.
  int32_t offset_of(int n) {
    const auto& image = engine->script.image;
    int32_t at = 0;
    for (int line = 0; line < n; ++line)
      while (image[static_cast<size_t>(at++)] != 0) {
      }
    return at;
  }
  std::string dbg(const std::string& name) {
    return registry.read_string(kDeveloperKey, "DBG", name).value_or("<none>");
  }
};

TEST_F(EditorSession, OpensOnTheRunningLineFifthFromTheTopAndRestartsTenLinesEarlier) {
  // Line ends, a byte-order mark and two-byte text must not move the offsets.
  main = "\xEF\xBB\xBF;日本語の行\r\n";
  for (int i = 1; i < 30; ++i) main += "行" + std::to_string(i) + (i % 3 ? "\r\n" : "\r\n\r\n");
  steps({"item Button6"});
  steps({"item Button6"});
  steps({"item Button7"});
  start();
  const int32_t line20 = offset_of(20);
  EXPECT_EQ(engine->show_script_editor(line20), offset_of(10));
  ASSERT_EQ(editor().source_map.size(), editor().text.lines.size());
  for (size_t i = 0; i < editor().source_map.size(); ++i)
    EXPECT_EQ(editor().source_map[i], offset_of(static_cast<int>(i))) << "line " << i;
  EXPECT_EQ(editor().top_line, 16) << "line 20 is the fifth shown";
  EXPECT_EQ(editor().text.lines[0], sjis::lit(";日本語の行"));

  // An offset inside line 3 reaches line 4 first; ten lines back is line 0.
  EXPECT_EQ(engine->show_script_editor(offset_of(3) + 1), 0);
  EXPECT_EQ(editor().top_line, 0);
  // Closing gives the offset back as it came.
  EXPECT_EQ(engine->show_script_editor(line20 + 2), line20 + 2);
  EXPECT_EQ(dbg("EDIT_FONTSIZE"), "12");
}

TEST_F(EditorSession, AHundredHitsShowSixtyThumbnailsTwelveARow) {
  for (int i = 1; i <= 100; ++i)
    game["vs_gra"]["PIC" + numbered(i) + ".png"] = png(8, 6, static_cast<uint32_t>(i));
  steps({"item Edit3 pic", "item RadioButton3", "item Button7"});
  start();
  engine->show_script_editor(0);
  const EditorDialog& d = editor();
  EXPECT_EQ(d.active_word, 2);
  EXPECT_EQ(d.hits.size(), 61u) << "the scan stops once more than 60 are listed";
  EXPECT_EQ(d.layout.per_row, 12);
  EXPECT_EQ(d.layout.cell_width, 80);
  EXPECT_EQ(d.layout.cell_height, 60);
  EXPECT_FALSE(d.trimming);
  // Hit i (the picture of red i + 1) fills its cell at column i mod 12, row i / 12.
  for (int i : {0, 11, 12, 59})
    for (auto [dx, dy] : {std::pair{0, 0}, {79, 59}})
      EXPECT_EQ(pixel(d.grid, i % 12 * 80 + dx, i / 12 * 60 + dy), static_cast<uint32_t>(i + 1)) << i;
  EXPECT_EQ(d.drawn, 60) << "the sixty-first is not drawn";
}

TEST_F(EditorSession, AHashWordShowsBustUpsOfTheRestOfTheWord) {
  // A blue 400 x 600 picture, red in the rectangle x 100-299, y 50-199: the
  // bust-up of start 50 and size 150 is 199 x 150 at x 200 - 99, inside it.
  Surface s(400, 600);
  s.fill(0xFF0000);
  for (int y = 50; y < 200; ++y)
    for (int x = 100; x < 300; ++x) {
      uint8_t* p = s.row(y) + x * 3;
      p[0] = 0, p[2] = 0xFF;
    }
  game["vs_gra"]["XFIG.png"] = png(s);
  steps({"item CSpinEdit1 50", "item CSpinEdit2 150", "item Edit1 #fig", "item Button1", "item Button7"});
  steps({"item Edit1 fig", "item Button1", "item Button7"});
  start();
  engine->show_script_editor(0);
  ASSERT_EQ(editor().hits, std::vector<std::string>{"XFIG"});
  EXPECT_TRUE(editor().trimming);
  // Cell 0 of the one-hit grid is 192 x 150: all of it inside the bust-up.
  for (auto [x, y] : {std::pair{0, 0}, {191, 0}, {0, 149}, {191, 149}, {96, 75}})
    EXPECT_EQ(pixel(editor().grid, x, y), 0x0000FFu) << x << "," << y;
  EXPECT_EQ(pixel(editor().grid, 192, 0), 0x808080u) << "the grid's grey beside the cell";

  engine->show_script_editor(0);
  EXPECT_FALSE(editor().trimming) << "without the mark the whole picture is shown";
  EXPECT_EQ(pixel(editor().grid, 0, 0), 0xFF0000u);
  EXPECT_EQ(pixel(editor().grid, 96, 30), 0x0000FFu) << "picture (200, 120)";
  EXPECT_EQ(pixel(editor().grid, 96, 100), 0xFF0000u) << "picture (200, 400)";
}

TEST_F(EditorSession, ThumbnailClicksComposeLinesPreviewThemAndEmbedThem) {
  main = ";editor\n*gra ABG\ntext\n*gra BCH1,L\n*gra BCH2,R\nmore\nlast\n";
  steps({
      "item Edit1 CH", "item Edit18 M", "item RadioGroup1 2", "item Button1",  // BCH1, BCH2, not MCH1, MCH2
      "item Image1 down L 200 10",                                             // BCH2 to the left
      "item Image1 up L",
      "item Button4",  // no caret: replaces the last picture line
      "item SpeedButton1", "item Edit1 ABG", "item Edit18", "item Button1",    // ABG, ABG2
      "item Image1 down L 200 10",                                             // background ABG2
      "item Image1 up L",
      "item Memo1.Caret 2", "item Button4",  // inserted before line 2
      "item Image1 down R 0 0",
      "item Image1 up R",
      "item Button7"});
  start();
  engine->create_surfaces();
  auto run = [&](int line, const char* command, bool grb = false) {
    engine->script.line_start = offset_of(line);
    engine->cmd_gra(command, grb);
  };
  run(1, "ABG");
  run(3, "BCH1,L");
  run(4, "BCH2,R");
  const Surface background = engine->graphics.surfaces.background;
  const std::string sprites = engine->layers.sprite_line;

  engine->show_script_editor(offset_of(5));
  const EditorDialog& d = editor();
  EXPECT_EQ(d.fields[kStandLeft], "BCH2");
  EXPECT_EQ(d.fields[kStandRight], "BCH2") << "the right field came from the engine's record";
  EXPECT_EQ(d.stand, kStandBackground);
  EXPECT_EQ(d.background, "ABG2");
  EXPECT_EQ(d.line, "@bg ABG2");
  EXPECT_EQ(d.text.lines, (std::vector<std::string>{";editor", "*gra ABG", "@bg ABG2", "text", "*gra BCH1,L",
                                                    "@spr BCH2,BCH2", "more", "last"}));
  EXPECT_TRUE(d.modified);
  EXPECT_EQ(d.edit_kinds, kEditPicture);
  EXPECT_EQ(d.last_edited_line, 4) << "the line after the one put in before line 2";
  // The preview shows the green background; the sprites were cleared by the stand.
  EXPECT_EQ(pixel(d.preview, 144, 112), 0x00FF00u);
  EXPECT_EQ(pixel(d.preview, 0, 0), 0x00FF00u) << "the right button's picture went away on release";
  // The game's own picture state is as the script left it.
  EXPECT_EQ(engine->layers.sprite_line, sprites);
  EXPECT_EQ(engine->layers.background_name, "ABG");
  EXPECT_EQ(pixel(engine->graphics.surfaces.background, 10, 10), pixel(background, 10, 10));
  EXPECT_EQ(read_text(source()), main) << "closing without saving writes nothing";
}

TEST_F(EditorSession, TheStandsOfTheRecordPickTheirButtonAndThePreviewComposesTheSprites) {
  steps({"item Button7"});
  steps({"item SpeedButton2", "item Button7"});
  start();
  engine->reset_effects();  // the figures' places
  engine->script.line_start = offset_of(1);
  engine->cmd_gra("ABG", false);
  engine->cmd_gra("BCH1", false);  // one figure
  engine->show_script_editor(0);
  EXPECT_EQ(editor().stand, kStandOne);
  EXPECT_EQ(editor().fields[kStandOne], "BCH1");
  // A blue 100 x 200 figure centred at x 400 over red; the opaque mask blends
  // 255/256 of it.
  EXPECT_EQ(pixel(editor().preview, 0, 0), 0x0000FFu);
  int blue = 0, left = 289, right = 0;
  for (int y = 0; y < 225; ++y)
    for (int x = 0; x < 289; ++x)
      if (const uint32_t p = pixel(editor().preview, x, y); (p >> 16) >= 0xF0 && (p & 0xFF) <= 0x10) {
        ++blue;
        left = std::min(left, x);
        right = std::max(right, x);
      }
  EXPECT_GT(blue, 35 * 74) << "about 100 x 200 scaled by 289/800 and 225/600";
  EXPECT_LT(blue, 37 * 76);
  EXPECT_EQ(left, 350 * 289 / 800 + 1);
  EXPECT_EQ(right, 449 * 289 / 800);

  engine->show_script_editor(0);
  EXPECT_EQ(editor().line, "@spr BCH1") << "choosing the stand rebuilds the line";
}

TEST_F(EditorSession, EditsAreClassifiedAtTheCaretLine) {
  main = "a\nb\nc\n";
  steps({"item Memo1.Caret 1", "item Memo1 a\\n!V001=1\\nc", "item Memo1.Caret 2",
               "item Memo1 a\\n!V001=1\\n@if V001=1 goto X", "item Button7"});
  start();
  engine->show_script_editor(0);
  EXPECT_EQ(editor().text.lines, (std::vector<std::string>{"a", "!V001=1", "@if V001=1 goto X"}));
  EXPECT_EQ(editor().edit_kinds, kEditVariable | kEditBranch);
  EXPECT_EQ(editor().last_edited_line, 3);
  EXPECT_EQ(read_text(source()), main);
}

TEST_F(EditorSession, SavingAddsTheHistoryBacksUpAndReloadsTheScript) {
  main = "a\nb\n";
  for (int save = 1; save <= 6; ++save)
    steps({"item Memo1.Caret 0", "item Edit17 edit " + std::to_string(save), "item Button4", "item Button5",
           "item Edit1 c" + std::to_string(save), save == 1 ? "item CheckBox1" : "item CheckBox6",
           "item Button1"});
  start();
  for (int save = 1; save <= 6; ++save) {
    engine->script.image[0] = 0x55;  // shows whether the script was read again
    EXPECT_EQ(engine->show_script_editor(2), 2) << save;
    EXPECT_EQ(engine->script.image[0], 'a') << "reloaded " << save;
    EXPECT_EQ(engine->script.read_offset, 2) << "the story goes on where it was";
  }
  const std::string text = read_text(source());
  const std::string start_marker = sjis::to_utf8(edit_note::history_start());
  const std::string end_marker = sjis::to_utf8(edit_note::history_end());
  ASSERT_EQ(text.find(start_marker), text.rfind(start_marker)) << text;
  const auto lines = split(text);
  ASSERT_EQ(lines.size(), 6u + 2 + 2 + 6) << text;
  EXPECT_EQ(lines[0], "edit 6");
  EXPECT_EQ(lines[5], "edit 1");
  EXPECT_EQ(lines[7], "b");
  EXPECT_EQ(lines[8], start_marker);
  EXPECT_EQ(lines[15], end_marker);
  const std::string user = edit_note::user_name();
  const std::regex note(";\\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d " + user + " \\[行:2\\]\\[絵\\]\\[その他\\] c6");
  EXPECT_TRUE(std::regex_match(lines[9], note)) << lines[9];
  EXPECT_TRUE(lines[14].ends_with("[行:2] c1")) << "the first save unticked its picture mark: " << lines[14];

  for (int n = 1; n <= 5; ++n) {
    const std::string backup = read_text(sources() / ("MAIN.BK" + std::to_string(n)));
    EXPECT_NE(backup.find("edit " + std::to_string(6 - n)), std::string::npos) << n << backup;
    EXPECT_EQ(backup.find("edit " + std::to_string(7 - n)), std::string::npos) << n << backup;
  }
  EXPECT_FALSE(fs::exists(sources() / "MAIN.BK6"));

  const auto log = split(sjis::to_utf8(read_text(sources() / "_EDITLOG.TXT")));
  ASSERT_EQ(log.size(), 6u);
  EXPECT_EQ(log[0], "MAIN        : " + lines[9] + "\r");
  EXPECT_TRUE(log[5].ends_with(" c1\r")) << log[5];
}

TEST_F(EditorSession, TheCommentPlaceholderIsLeftOutAndCancelStillReloads) {
  main = "a\nb\n";
  steps({"item Memo1.Caret 0", "item Memo1 !x\\nb", "item Button5", "item Button1"});
  steps({"item Memo1.Caret 0", "item Memo1 ;y\\nb", "item Button5", "item Button2"});
  steps({"item Memo1 ;z\\nb", "item Button7"});
  start();
  engine->show_script_editor(0);
  const auto lines = split(read_text(source()));
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_TRUE(lines[3].ends_with(" [行:1][変数]")) << lines[3];
  const std::string saved = read_text(source());

  engine->script.image[0] = 0x55;
  engine->show_script_editor(0);
  EXPECT_EQ(read_text(source()), saved) << "the cancelled note writes nothing";
  EXPECT_EQ(engine->script.image[0], 'a') << "the script is read again all the same";
  EXPECT_EQ(split(read_text(sources() / "_EDITLOG.TXT")).size(), 1u);
  EXPECT_FALSE(fs::exists(sources() / "MAIN.BK2"));

  engine->script.image[0] = 0x55;
  engine->show_script_editor(0);
  EXPECT_EQ(read_text(source()), saved);
  EXPECT_EQ(engine->script.image[0], 0x55) << "closing reads nothing";
}

// The temporary file the new text goes to cannot be made: the source stays as
// it was, no log line is written, and the editor stays open over the edit.
// The disk refuses the new text (a file size limit stands in for a full disk):
// the backup of the old text fits, the longer new text does not.
TEST_F(EditorSession, AFailedWriteKeepsTheSourceAndTheEditorOpen) {
  std::string pad, pad_step;
  for (int i = 0; i < 4000; ++i) {
    pad += ";" + std::string(30, 'p') + "\n";
    pad_step += ";" + std::string(30, 'p') + "\\n";
  }
  main = "a\nb\n" + pad;
  steps({"item Memo1.Caret 0", "item Memo1 changed\\nb\\n" + pad_step, "item Button5", "item Button1",
         "dump " + (dir / "failed.json").string(), "item Button7"});
  start();
  engine->script.image[0] = 0x55;
  rlimit old{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  rlimit small = old;
  small.rlim_cur = main.size();
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  auto* previous = std::signal(SIGXFSZ, SIG_IGN);
  engine->show_script_editor(0);
  std::signal(SIGXFSZ, previous);
  ::setrlimit(RLIMIT_FSIZE, &old);
  EXPECT_EQ(read_json(dir / "failed.json")["ui"]["dialog"], "TForm3");
  EXPECT_EQ(read_text(source()), main);
  EXPECT_FALSE(fs::exists(sources() / "_EDITLOG.TXT"));
  EXPECT_EQ(engine->script.image[0], 0x55) << "nothing was reloaded";
  EXPECT_EQ(editor().text.lines[0], "changed");
}

TEST_F(EditorSession, PresetsAreStoredLoadedAndDeletedInTheDeveloperSettings) {
  registry.write_string(kDeveloperKey, "DBG", "DBG_FILTER00", "old,A,,,,,,,,,0,50,200");
  registry.write_string(kDeveloperKey, "DBG", "DBG_FILTER01", "gone,B,,,,,,,,,0,50,200");
  registry.write_string(kDeveloperKey, "DBG", "DBG_FILTER02", "kept,C,,,,,,,,,0,50,200");
  registry.write_string(kDeveloperKey, "DBG", "DBG_FILTER04", "unread,D,,,,,,,,,0,50,200");
  steps({"item ListBox1 1", "item Button3",                        // "gone" deleted
               "item Edit9 new", "item Edit2 #CH", "item Edit18 M", "item RadioGroup1 2",
               "item CSpinEdit1 70", "item CSpinEdit2 900", "item Button2",  // appended
               "item Edit9 old", "item Edit1 Z", "item Button2",            // replaces "old"
               "item CSpinEdit3 20", "item Button7"});
  steps({"item ListBox1 2", "item ListBox1 accept", "item Button7"});
  start();
  engine->show_script_editor(0);
  EXPECT_EQ(dbg("DBG_FILTER00"), "old,Z,#CH,,,,,,,M,2,70,600");
  EXPECT_EQ(dbg("DBG_FILTER01"), "kept,C,,,,,,,,,0,50,200");
  EXPECT_EQ(dbg("DBG_FILTER02"), "new,,#CH,,,,,,,M,2,70,600");
  for (int i : {3, 4, 99}) EXPECT_EQ(dbg("DBG_FILTER" + std::string(i < 10 ? "0" : "") + std::to_string(i)), "") << i;
  EXPECT_EQ(dbg("EDIT_FONTSIZE"), "20");
  EXPECT_NE(dbg("WinTop"), "<none>");

  engine->show_script_editor(0);
  const EditorDialog& d = editor();
  ASSERT_EQ(d.presets.size(), 3u);
  EXPECT_EQ(d.font_size, 20);
  EXPECT_EQ(d.preset_name, "new");
  EXPECT_EQ(d.words[0], "");
  EXPECT_EQ(d.words[1], "#CH");
  EXPECT_EQ(d.second, "M");
  EXPECT_EQ(d.combination, 2);
  EXPECT_EQ(d.trim_start, 70);
  EXPECT_EQ(d.trim_size, 600);
}

TEST_F(EditorSession, AFolderWithoutConfigAsksForAnotherUntilCancelled) {
  steps({"dump " + (dir / "asked.json").string(), "item Edit1 " + sources().string(), "item Button1", "item Button7"});
  steps({"item Button2", "item Button7"});
  // A folder of sources without "_CONFIG": its MAIN must not be the one edited.
  write_text(dir / "other/MAIN.S", "other\n");
  registry.write_string(kDeveloperKey, "DBG", "DBG_SCRIPT_PATH", (dir / "other").string());
  start(false);
  engine->show_script_editor(0);
  EXPECT_EQ(read_json(dir / "asked.json")["ui"]["dialog"], "SelectDirectory");
  EXPECT_EQ(dbg("DBG_SCRIPT_PATH"), sources().string());
  EXPECT_EQ(editor().text.lines[0], ";editor") << "the source came from the chosen folder";

  registry.write_string(kDeveloperKey, "DBG", "DBG_SCRIPT_PATH", (dir / "nowhere").string());
  engine->show_script_editor(0);
  EXPECT_TRUE(engine->script_editor.folder.names.empty()) << "cancel keeps what was found";
  EXPECT_TRUE(editor().text.lines.empty());
  EXPECT_EQ(dbg("DBG_SCRIPT_PATH"), (dir / "nowhere").string());
}

}  // namespace
}  // namespace vestra::test
