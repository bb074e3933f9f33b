// The engine's start-up, pacing and shutdown, played by the headless runner.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include "shell/command_line.h"
#include "support/game_builder.h"
#include "support/test_support.h"

namespace vestra::test {
namespace {

namespace fs = std::filesystem;

// These tests judge the engine mostly from outside: each makes a throwaway folder, starts the
// program with a timed input script or plain arguments, and checks the exit code, the error text
// and the JSON dumps the script asked for. A script line is a time in ms, a verb and its argument.
// Exit code 0 is a normal end, 1 a second instance, 2 missing data or bad arguments, 3 the time
// limit. The scale test alone calls the parser in-process. Dumps must be read before their TempDir
// goes out of scope.
const char kGameDataError[] = "message: Error!: ゲームデータを読み込めません。";
const char kCloseQuestion[] = "ゲームを終了しますか？";

// One box, and one line naming the first missing file and its folder; the exit
// status tells a launcher that the game did not run.
TEST(Startup, MissingGameDataShowsOneBoxAndClosesWithoutRunning) {
  struct Case {
    bool script_archive, picture_archive;
    // The archive that the error line must name. With both absent it is vs_data.vsa, so the script
    // archive is reported ahead of the picture archive.
    const char* missing;
  } cases[] = {{false, true, "vs_data.vsa"}, {true, false, "vs_gra.vsa"}, {false, false, "vs_data.vsa"}};
  for (const auto& c : cases) {
    TempDir dir;
    fs::path game = empty_game(dir, c.script_archive, c.picture_archive);
    auto r = run_headless(game, "0 dump " + (dir / "d.json").string() + "\n");
    EXPECT_EQ(r.exit_code, 2) << r.err;
    EXPECT_EQ(count_lines_with(r.err, "message:"), 1) << r.err;
    // This text itself starts with "message:", so together with the count above it proves that the
    // one box shown is this one.
    EXPECT_EQ(count_lines_with(r.err, kGameDataError), 1) << r.err;
    EXPECT_EQ(count_lines_with(r.err, std::string("cannot read the game data: no ") + c.missing + " in " +
                                          fs::canonical(game).string()),
              1)
        << r.err;
    // The input at 0 ms is still served after the failed load, so the dump exists and shows a
    // pending close with no script started.
    auto d = read_json(dir / "d.json");
    EXPECT_TRUE(d["script"]["close_request"]);
    EXPECT_FALSE(d["script"]["running"]);
    EXPECT_EQ(d["script"]["name"], "");
  }
}

TEST(Startup, SecondInstanceExitsWithOneAndDoesNothing) {
  TempDir dir;
  fs::path game = empty_game(dir);
  fs::path config = dir / "config";
  fs::create_directories(config);
  // The test itself plays the first instance by holding the lock on the file in the config folder.
  int fd = ::open((config / "VESTRAENGINE.lock").c_str(), O_RDWR | O_CREAT, 0644);
  ASSERT_GE(fd, 0);
  // LOCK_NB makes a lock held elsewhere fail the test at once instead of hanging it.
  ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
  auto r = run_headless(game, "0 dump " + (dir / "d.json").string() + "\n",
                        {"--config-dir", config.string()});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err, "");
  // Even the dump due at 0 ms is absent, so the second instance left before it served any input.
  EXPECT_FALSE(fs::exists(dir / "d.json"));
  ::close(fd);

  // Once the lock is free the same command runs.
  r = run_headless(game, "0 quit\n", {"--config-dir", config.string()});
  // The test closed the descriptor without deleting the lock file, so it is a held lock, not the
  // file's presence, that turns an instance away.
  EXPECT_EQ(r.exit_code, 0) << r.err;
}

// Two settings are only there for the scripts: they read them as S050 and S051.
TEST(Startup, DatePanelAndTxwStyleReachTheirSystemVariables) {
  struct Case {
    std::string stored;
    int s050, s051;
  } cases[] = {{"", 1, 1}, {"DatePanel=0\nTXWStyle=3\n", 0, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    TempDir dir;
    // MAKER_REG gives the path of the settings file below the config folder, and GAME_ID gives the
    // section in it: here Software/VestraStart.ini and [st].
    const std::string config = "TITLE:t\nGAME_ID:st\nMAKER_REG:Software\\VestraStart\n";
    ASSERT_TRUE(build_game(dir.path(), {{"vs_data", {{"_config", config}, {"main", "\\\n"}}}}));
    // The first case writes no settings file at all, so its expected 1 and 1 are the defaults.
    if (!c.stored.empty()) write_text(dir / "store/Software/VestraStart.ini", "[st]\n" + c.stored);
    auto r = run_headless(dir.path(), "100 dump " + (dir / "d.json").string() + "\n200 quit\n",
                          {"--config-dir", (dir / "store").string()});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    auto d = read_json(dir / "d.json");
    EXPECT_EQ(d["S"][50], c.s050);
    EXPECT_EQ(d["S"][51], c.s051);
  }
}

TEST(Shutdown, CloseQueryAnsweredNoKeepsTheGameAndYesEndsIt) {
  TempDir dir;
  fs::path game = empty_game(dir);
  // The answer is queued ahead of the close at the same time, so the question at 100 ms finds "no"
  // waiting. The close at 300 ms has no answer queued and is taken as yes, which is why the dump
  // at 400 ms must never appear.
  auto r = run_headless(game,
                        "100 answer no\n"
                        "100 close\n"
                        "200 dump " + (dir / "d.json").string() + "\n"
                        "300 close\n"
                        "400 dump " + (dir / "late.json").string() + "\n");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(count_lines_with(r.err, kCloseQuestion), 2) << r.err;
  auto d = read_json(dir / "d.json");
  EXPECT_EQ(d["time_ms"], 200);
  // Refusing must leave no close request behind, or the game would end without the second close.
  EXPECT_FALSE(d["script"]["close_request"]);
  EXPECT_FALSE(fs::exists(dir / "late.json"));
}

TEST(Shutdown, TimeLimitEndsTheRunWithCodeThree) {
  TempDir dir;
  fs::path game = empty_game(dir);
  // With no input nothing ends the run but the limit. 777 is not a multiple of the 20 ms step, and
  // the message must still report the limit as given.
  auto r = run_headless(game, "", {"--max-ms", "777"});
  EXPECT_EQ(r.exit_code, 3);
  EXPECT_EQ(count_lines_with(r.err, "headless: time limit reached at 777 ms"), 1) << r.err;
}

// The idle handler runs once every 20 ms and input arrives at the first pump at
// or after its time; the 55 ms timer fires at the first pump at or after each
// multiple of 55.
TEST(MainLoop, IdleAndTimerFollowTheVirtualClock) {
  TempDir dir;
  fs::path game = empty_game(dir);
  std::string input;
  // 0 and 1000 fall exactly on a pump; 105 and 2013 fall between two and are served late, at 120
  // and 2020.
  const int times[] = {0, 105, 1000, 2013};
  for (int t : times) input += std::to_string(t) + " dump " + (dir / (std::to_string(t) + ".json")).string() + "\n";
  auto r = run_headless(game, input + "3000 quit\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  for (int t : times) {
    auto d = read_json(dir / (std::to_string(t) + ".json"));
    // Rounds up to a multiple of 20: 105 gives 124 / 20 = 6, so 120, while 1000 gives 1019 / 20 =
    // 50 and stays 1000.
    int pump = (t + 19) / 20 * 20;
    EXPECT_EQ(d["time_ms"], pump) << t;
    // At 120 ms the idle handler has run at 0, 20 and so on to 100, which is 6 times: input is
    // served before the idle call of its own pump.
    EXPECT_EQ(d["shell"]["idle_counter"], pump / 20) << t;
    // Ticks whose pump came before this one (a tick due at this pump fires
    // after the input of the same pump).
    int ticks = 0;
    // For the dump at 120 ms, the tick due at 55 fires at 60 and counts; the one due at 110 fires
    // at 120 itself and does not, so one tick is expected.
    for (int due = 55; (due + 19) / 20 * 20 < pump; due += 55) ++ticks;
    EXPECT_EQ(d["shell"]["timer_counter"], ticks) << t;
  }
  auto first = read_json(dir / "0.json");
  EXPECT_TRUE(first["shell"]["first_start"]);
  EXPECT_FALSE(read_json(dir / "105.json")["shell"]["first_start"]);
}

TEST(CommandLine, RefusesBadArgumentsAndInputWithExitTwo) {
  TempDir dir;
  fs::path game = empty_game(dir);
  struct Case {
    std::vector<std::string> args;
    std::string expected;
  } cases[] = {
      {{"--headless", "--max-ms", "soon", game.string()}, "vestra: --max-ms"},
      {{"--headless", "--desktop", "800", game.string()}, "vestra: --desktop"},
      {{"--headless", "--frobnicate", game.string()}, "vestra: unknown option"},
      {{"--scale", "5", game.string()}, "vestra: --scale needs 1, 2, 3 or 4"},
      {{"--scale", "0", game.string()}, "vestra: --scale needs 1, 2, 3 or 4"},
      {{"--scale", "two", game.string()}, "vestra: --scale needs 1, 2, 3 or 4"},
      {{"--headless", "--scale", "2", game.string()}, "vestra: --scale is for the window"},
      {{"--desktop", "1024x768", game.string()}, "vestra: --input, --max-ms and --desktop need --headless"},
      {{"--max-ms", "100", game.string()}, "vestra: --input, --max-ms and --desktop need --headless"},
      {{"--check", "--desktop", "1024x768", game.string()}, "vestra: --check takes only"},
      {{"--headless", (dir / "nowhere").string()}, "vestra: no game folder"},
      {{"--headless", "--input", (dir / "missing.txt").string(), game.string()}, "vestra: cannot read"},
  };
  for (const auto& c : cases) {
    auto r = run_program(VESTRA_BIN, c.args);
    EXPECT_EQ(r.exit_code, 2) << c.expected;
    // A search limited to position 0 makes this a "starts with" test, so the wording after the
    // prefix is free to change.
    EXPECT_EQ(r.err.rfind(c.expected, 0), 0u) << r.err;
  }
  auto r = run_headless(game, "0 dump a.json\n20 wiggle\n");
  EXPECT_EQ(r.exit_code, 2);
  // The whole error text is compared: the faulty line is named by its number counted from 1, and
  // nothing else is printed.
  EXPECT_EQ(r.err, "input:2: unknown verb 'wiggle'\n");
  r = run_program(VESTRA_BIN, {"--version"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out.rfind("vestra ", 0), 0u);
}

TEST(CommandLine, ScaleOpensTheWindowThatManyTimesItsSize) {
  // Parsing in-process checks the accepted range without opening a window.
  for (int n = 1; n <= 4; ++n) {
    const auto r = parse_command_line({"--scale", std::to_string(n), "game"});
    EXPECT_TRUE(r.error.empty()) << r.error;
    EXPECT_EQ(r.line.scale, n);
  }
  // 0 can stand for "not given" because the option itself refuses 0.
  EXPECT_EQ(parse_command_line({"game"}).line.scale, 0) << "not given: the window as it was left";
  EXPECT_NE(std::string(kUsage).find("[--scale N]"), std::string::npos);
}

TEST(Dump, PathsAreTakenFromTheStartingFolderAndTextsAreUtf8) {
  TempDir dir;
  fs::path game = empty_game(dir);
  fs::path input = dir / "in.txt";
  write_text(input, "0 dump out/d.json\n0 quit\n");
  // The out folder exists only beside the game folder, so a dump path resolved against the game
  // folder would not reach the file read below.
  fs::create_directories(dir / "out");
  // Run from `dir`: the relative dump path is resolved there, not in the game folder.
  auto r = run_program("/bin/sh", {"-c", "cd '" + dir.path().string() + "' && exec '" +
                                             std::string(VESTRA_BIN) +
                                             "' --headless --input in.txt game"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  auto d = read_json(dir / "out/d.json");
  ASSERT_TRUE(d.is_object());
  EXPECT_EQ(d["V"].size(), 1000u);
  EXPECT_EQ(d["S"].size(), 1000u);
  EXPECT_EQ(d["P"].size(), 1000u);
  EXPECT_EQ(d["G"].size(), 10u);
  EXPECT_EQ(d["S"][0], 3);  // saving and loading are off until the script allows them
  EXPECT_EQ(d["S"][37], 16777215);
  EXPECT_EQ(d["registers"].size(), 10u);
  EXPECT_EQ(d["settings"]["FONTSIZE"], 19);
}

}  // namespace
}  // namespace vestra::test
