// Whole games built from text: the archives, the definition and the first script
// as the headless runner sees them.
#include <gtest/gtest.h>

#include "support/game_builder.h"
#include "support/test_support.h"

namespace vestra::test {
namespace {

namespace fs = std::filesystem;

// Runs the game with a two-line input script, a state dump at 100 ms and a quit at 200 ms, then
// parses the dump. The run's exit code and standard error go into `r`. The result is a null JSON
// value when the game ends before the dump is due, so a test that expects a start checks
// `r.exit_code` before it reads fields.
nlohmann::json run_and_dump(const fs::path& game, RunResult& r,
                            const std::vector<std::string>& args = {}) {
  fs::path dump = game / "dump.json";
  // A test may run the same folder twice. Without this, a second run that never reaches its dump
  // would hand back the first run's state.
  fs::remove(dump);
  r = run_headless(game, "100 dump " + dump.string() + "\n200 quit\n", args);
  return read_json(dump);
}

// Both archives hold a `_config`, and the values expected are those of vs_data2. Its lower-case
// `title:` still sets TITLE, and the TITLE line after END must not replace 修正版. The script is
// stored as MAIN but reported as `main`.
TEST(GameData, ThePatchArchiveOverridesTheDefinitionAndMainStarts) {
  TempDir dir;
  ASSERT_TRUE(build_game(
      dir.path(),
      {
          {"vs_data",
           {{"_config", "TITLE:元のタイトル\nGAME_ID:base\n"}, {"MAIN", "最初の行\n\\\n"}}},
          {"vs_data2",
           {{"_config",
             "title:修正版\nGAME_ID:patched\nMAKER_REG:Software\\Test\n"
             "NAME:1,美咲,GAC\nCFG_CLOSE:1,2,3,4\nEND\nTITLE:after end\n"}}},
      }));
  RunResult r;
  auto d = run_and_dump(dir.path(), r);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(d["definition"]["TITLE"], "修正版");
  EXPECT_EQ(d["definition"]["GAME_ID"], "patched");
  EXPECT_EQ(d["definition"]["MAKER_REG"], "Software\\Test");
  EXPECT_EQ(d["definition"]["CFG_CLOSE"], nlohmann::json({1, 2, 3, 4}));
  EXPECT_EQ(d["definition"]["NAME"],
            nlohmann::json::parse(R"([{"index":1,"name":"美咲","colour":12624127}])"));
  EXPECT_EQ(d["script"]["name"], "main");
  EXPECT_EQ(d["script"]["last_loaded"], "main");
  EXPECT_TRUE(d["script"]["running"]);
}

TEST(GameData, WithoutConfigTheGameRunsWithTheEmptyDefinitionAndSaysSoOnce) {
  TempDir dir;
  ASSERT_TRUE(build_game(dir.path(), {{"vs_data", {{"main", "text\n"}}}}));
  RunResult r;
  auto d = run_and_dump(dir.path(), r);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(count_lines_with(r.err, "_config"), 1) << r.err;
  // Start-up failures show as `message:` lines, so a missing definition has to stay a plain note.
  EXPECT_EQ(count_lines_with(r.err, "message:"), 0) << r.err;
  EXPECT_EQ(d["definition"]["TITLE"], "");
  EXPECT_EQ(d["definition"]["FONT_SIZE"], 0);
  EXPECT_TRUE(d["script"]["running"]);
}

TEST(GameData, ABadNumberInTheDefinitionIsReportedAndTheGameStillStarts) {
  TempDir dir;
  ASSERT_TRUE(build_game(
      dir.path(),
      {{"vs_data", {{"_config", "FONT_SIZE:24pt\nTXW_OFS_Y:440\n"}, {"main", "text\n"}}}}));
  RunResult r;
  auto d = run_and_dump(dir.path(), r);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(count_lines_with(r.err, "FONT_SIZE: '24pt'"), 1) << r.err;
  // The number is rejected whole: 24pt gives 0, not 24. The 440 from the next line shows that
  // reading goes on after the bad one.
  EXPECT_EQ(d["definition"]["FONT_SIZE"], 0);
  EXPECT_EQ(d["definition"]["TXW_OFS_Y"], 440);
  EXPECT_TRUE(d["script"]["running"]);
}

// The first picture archive may come from the media folder that the settings name.
TEST(GameData, TheFirstPictureArchiveMayComeFromTheMediaFolder) {
  TempDir dir;
  fs::path game = dir / "game", media = dir / "media disc";
  ASSERT_TRUE(build_game(game, {{"vs_data",
                                 {{"_config", "MAKER_REG:Software\\T\nGAME_ID:g\nVSD_GRA:1\n"},
                                  {"main", "text\n"}}}}));
  fs::create_directories(media);
  // Moved, not copied, so the game folder can't supply the volume itself.
  fs::rename(game / "vs_gra.vsa", media / "vs_gra.vsa");
  fs::path config = dir / "config";
  // The settings path follows the definition: MAKER_REG `Software\T` leads to Software/T.ini, and
  // GAME_ID `g` picks the section [g].
  write_text(config / "Software" / "T.ini", "[g]\nCDDir=" + media.string() + "/\n");
  RunResult r;
  auto d = run_and_dump(game, r, {"--config-dir", config.string()});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(count_lines_with(r.err, "message:"), 0) << r.err;
  EXPECT_TRUE(d["script"]["running"]);

  // Without VSD_GRA the missing volume is not looked for there: the game cannot start.
  ASSERT_TRUE(build_game(
      game,
      {{"vs_data", {{"_config", "MAKER_REG:Software\\T\nGAME_ID:g\n"}, {"main", "text\n"}}}}));
  // The copy in the media folder and the CDDir setting both stay, so the missing VSD_GRA line is
  // what separates this run from the first.
  fs::remove(game / "vs_gra.vsa");
  d = run_and_dump(game, r, {"--config-dir", config.string()});
  EXPECT_EQ(count_lines_with(r.err, "message: Error!: ゲームデータを読み込めません。"), 1) << r.err;
  EXPECT_TRUE(d.is_null());  // it closed before the dump was due
}

TEST(GameData, TheDemoGameStartsWithItsDefinition) {
  RunResult r;
  TempDir dir;
  // `run_and_dump` would write its dump into the game folder, so this test keeps its own in the
  // temporary one.
  fs::path dump = dir / "d.json";
  // The saves go elsewhere so that no run leaves read marks in the demo game.
  r = run_headless(VESTRA_DEMO_GAME, "100 dump " + dump.string() + "\n200 quit\n",
                   {"--save-dir", dir.path().string()});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  auto d = read_json(dump);
  EXPECT_EQ(d["definition"]["TITLE"], "Vestra デモ ～春の駅～");
  EXPECT_EQ(d["definition"]["GAME_ID"], "demo");
  EXPECT_EQ(d["definition"]["NAME"].size(), 4u);
  // main starts and hands over to the title at once.
  EXPECT_EQ(d["script"]["last_loaded"], "STITLE");
  EXPECT_EQ(d["script"]["call_depth"], 0) << "chained to, not called";
  EXPECT_TRUE(d["script"]["running"]);
}

}  // namespace
}  // namespace vestra::test
