// The developer controls below the picture: shown only with --developer, the
// watcher list refreshed every 16th timer tick and kept in the developer
// settings, and the trace mode's one line per click.
#include "devtools/developer_controls.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "devtools_game.h"
#include "shell/command_line.h"

namespace vestra::test {
namespace {

// Two pages: V001 is 5 and F003 is 1 while the first waits, and the click that ends it sets V001
// to 9 before DEF. The watcher test uses that change to tell a refreshed value from a stale one.
constexpr const char* kWaitingGame = "!V001=5\n!F003=1\nABC▼\n!V001=9\nDEF▼\n";

std::vector<std::vector<std::string>> rows(const platform::UiDialogControl& list) { return list.rows; }

// Input naming a developer control is reported on the error stream and skipped, so the run still
// reaches its dump and quits with code 0.
TEST(DeveloperOption, WithoutItTheControlsAreNotThere) {
  TempDir dir;
  GameSources game;
  game["vs_data"]["_config"] = kDevtoolsConfig;
  game["vs_data"]["main"] = "ABC▼\n";
  ASSERT_TRUE(build_game(dir / "game", game));
  const auto r = run_headless(dir / "game",
                              "100 item Button2\n200 item Button3\n300 item CheckBox2\n"
                              "400 item TForm4.Button1\n500 dump " + (dir / "d.json").string() +
                                  "\n600 quit\n");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  for (const char* name : {"Button2", "Button3", "CheckBox2", "TForm4.Button1"})
    EXPECT_EQ(count_lines_with(r.err, std::string("input: ") + name + " is not available"), 1) << r.err;
  const auto d = read_json(dir / "d.json");
  EXPECT_EQ(d["ui"]["dialog"], "");
  EXPECT_FALSE(d["script"]["trace_mode"]);
}

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class DeveloperControlsGame : public DevtoolsGame {};

// An empty band name is how the platform's state says there is no band, so the run without the
// option is checked by the name alone.
TEST_F(DeveloperControlsGame, TheBandIsPublishedOnlyWithTheOption) {
  start(kWaitingGame, "", false);
  until(300);
  EXPECT_TRUE(platform->ui().developer.name.empty());
  start(kWaitingGame, "");
  until(300);
  const auto& band = platform->ui().developer;
  ASSERT_FALSE(band.name.empty());
  for (const char* name : {"Button1", "Button2", "Button3", "Button4", "Button5", "CheckBox1",
                           "CheckBox2", "CheckBox3", "Edit1", "ListView1"})
    EXPECT_NE(find(band, name), nullptr) << name;
  EXPECT_EQ(developer("Button3").caption, "Script Selector");
  EXPECT_EQ(developer("CheckBox3").caption, "編集有効");
  EXPECT_FALSE(developer("Button1").enabled) << "the editor waits for 編集有効";
}

// Each Edit1 and Button4 pair adds one row, and CheckBox1 at 200 starts the refreshing. The reads
// fall just before and just after a refresh is due, so moving a script time means working out the
// ticks again.
TEST_F(DeveloperControlsGame, WatchersShowTheirValuesEverySixteenthTickAndPersist) {
  start(kWaitingGame,
        "100 item Edit1 v001\n110 item Button4\n"  // typed in lower case
        "120 item Edit1 F003\n130 item Button4\n"
        "140 item Edit1 E005\n150 item Button4\n"
        "160 item Edit1 XYZ1\n170 item Button4\n"
        "180 item Edit1 \n185 item Button4\n"  // nothing typed: nothing added
        "200 item CheckBox1\n"
        "1150 click 400 300\n"  // V001 becomes 9 at the next page
        "2200 item ListView1 1\n2210 item Button5\n");
  until(240);
  const std::vector<std::vector<std::string>> added = {
      {"V001", ""}, {"F003", ""}, {"E005", ""}, {"XYZ1", ""}};
  EXPECT_EQ(rows(developer("ListView1")), added) << "no value before the first refresh";
  // The list is stored as a count and names numbered from Watch00, under the game's own id.
  EXPECT_EQ(registry.read_int(kDeveloperKey, "devgame", "WatchCount"), 4);
  EXPECT_EQ(registry.read_string(kDeveloperKey, "devgame", "Watch00"), "V001");
  EXPECT_EQ(registry.read_string(kDeveloperKey, "devgame", "Watch03"), "XYZ1");

  // Ticks every 55 ms from the start: the 16th after the check box (at 200) is
  // the one at 19 x 55 = 1045.
  until(1040);
  EXPECT_EQ(rows(developer("ListView1")), added);
  until(1100);
  // F003 and E005 are flags, shown as 1 or 0. XYZ1 names no bank, yet its row stays and reads 0.
  const std::vector<std::vector<std::string>> first = {
      {"V001", "5"}, {"F003", "1"}, {"E005", "0"}, {"XYZ1", "0"}};
  EXPECT_EQ(rows(developer("ListView1")), first);
  EXPECT_TRUE(developer("CheckBox1").checked);

  until(1900);  // V001 is 9 now, but the next refresh is at 35 x 55 = 1925
  EXPECT_EQ(engine->banks.V(1), 9);
  EXPECT_EQ(rows(developer("ListView1")), first);
  until(1950);
  EXPECT_EQ(rows(developer("ListView1"))[0], (std::vector<std::string>{"V001", "9"}));

  // ListView1 1 picks the second row, counted from 0, which is F003, and Button5 removes it. The
  // next refresh would be at 51 x 55 = 2805, so the 9 and the zeros here are those of 1925, kept
  // through the removal.
  until(2300);
  const std::vector<std::vector<std::string>> left = {{"V001", "9"}, {"E005", "0"}, {"XYZ1", "0"}};
  EXPECT_EQ(rows(developer("ListView1")), left);
  // The stored names close up after a removal: E005 moves from Watch02 to Watch01 and XYZ1 from
  // Watch03 to Watch02.
  EXPECT_EQ(registry.read_int(kDeveloperKey, "devgame", "WatchCount"), 3);
  EXPECT_EQ(registry.read_string(kDeveloperKey, "devgame", "Watch01"), "E005");
  EXPECT_EQ(registry.read_string(kDeveloperKey, "devgame", "Watch02"), "XYZ1");

  // The next start reads the list back.
  start(kWaitingGame, "");
  until(300);
  // Names are kept between starts but values are not, so the rows come back blank.
  const std::vector<std::vector<std::string>> read = {{"V001", ""}, {"E005", ""}, {"XYZ1", ""}};
  EXPECT_EQ(rows(developer("ListView1")), read);
}

TEST_F(DeveloperControlsGame, EditCheckIsStoredAndEnablesTheEditorButton) {
  start(kWaitingGame, "100 item CheckBox3\n");
  until(200);
  EXPECT_TRUE(developer("Button1").enabled);
  // Stored under DBG, not under the game's id as the watcher list is.
  EXPECT_EQ(registry.read_int(kDeveloperKey, "DBG", "DBG_EDIT_ENA"), 1);
  // This start has no input, so the tick can come only from the stored setting.
  start(kWaitingGame, "");
  until(300);
  EXPECT_TRUE(developer("CheckBox3").checked) << "read back at the next start";
  EXPECT_TRUE(developer("Button1").enabled);
}

TEST_F(DeveloperControlsGame, TraceModeRunsOneLinePerClick) {
  start("ABC▼\n!V001=1\n!V002=2\n!V003=3\n",
        "200 item CheckBox2\n"
        "300 click 400 300\n"   // the page ends; one line runs, then the step waits
        "700 click 400 300\n"   // the next line
        "1100 item CheckBox2\n1200 click 400 300\n");  // off: the rest runs at once
  until(250);
  EXPECT_TRUE(engine->script.trace_mode);
  EXPECT_TRUE(developer("CheckBox2").checked);
  // Still 0 well after the click at 300: that click let V001's line run and no further.
  until(650);
  EXPECT_EQ(engine->banks.V(1), 1);
  EXPECT_EQ(engine->banks.V(2), 0);
  until(1050);
  EXPECT_EQ(engine->banks.V(2), 2);
  EXPECT_EQ(engine->banks.V(3), 0);
  until(1600);
  EXPECT_FALSE(engine->script.trace_mode);
  EXPECT_EQ(engine->banks.V(3), 3);
}

TEST(DeveloperOption, IsParsedForTheWindowAndTheHeadlessRunner) {
  for (const bool headless : {false, true}) {
    // The option stands before the directory, so the check of game_dir also shows that it takes no
    // value and does not swallow "game".
    std::vector<std::string> args = {"--developer", "game"};
    if (headless) args.insert(args.begin(), "--headless");
    const auto r = parse_command_line(args);
    EXPECT_TRUE(r.error.empty()) << r.error;
    EXPECT_TRUE(r.line.developer);
    EXPECT_EQ(r.line.game_dir, "game");
  }
  EXPECT_FALSE(parse_command_line({"game"}).line.developer);
  EXPECT_NE(std::string(kUsage).find("[--developer]"), std::string::npos);
}

TEST(WatchValue, ReadsTheBankOfItsLetter) {
  Banks banks;
  banks.V(12) = -4;
  banks.S(999) = 77;
  banks.F.set(7);
  banks.E.set(999);
  struct Case {
    const char* name;
    int32_t value;
  };
  // A name is a bank letter and exactly three decimal digits: V012 reads V(12), leading zero and
  // all. Too few digits, an unknown letter, a letter among the digits or an empty name give 0, the
  // same as an unset flag such as F008.
  for (const Case& c : {Case{"V012", -4}, {"S999", 77}, {"F007", 1}, {"F008", 0}, {"E999", 1},
                        {"V12", 0}, {"G001", 0}, {"VX12", 0}, {"", 0}})
    EXPECT_EQ(developer_controls::watch_value(banks, c.name), c.value) << c.name;
}

}  // namespace
}  // namespace vestra::test
