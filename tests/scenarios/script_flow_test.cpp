// Small games played by the headless runner: calls, chains, returns, blocks,
// text and sleeps as a player's run goes through them.
#include <gtest/gtest.h>

#include <string>

#include "support/game_builder.h"
#include "support/test_support.h"

namespace vestra::test {
namespace {

const std::string kScriptFlowConfig =
    "TITLE:flow\nGAME_ID:flow\nMAKER_REG:Software\\VestraTest\nMOJI_MAX_X:40\nMOJI_MAX_Y:5\n"
    "MOJI_MAX2_X:60\nMOJI_MAX2_Y:20\nNAME:1,Alice,G00\n";

nlohmann::json play(const TempDir& dir, const ArchiveSources& scripts, const std::string& input) {
  ArchiveSources members = scripts;
  members.emplace("_config", kScriptFlowConfig);
  EXPECT_TRUE(build_game(dir.path(), {{"vs_data", members}}));
  auto r = run_headless(dir.path(), in_game(dir, input) + "60000 quit\n", {"--seed", "7"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  return read_json(dir / "d.json");
}

TEST(ScriptFlow, CallsChainsAndReturns) {
  TempDir dir;
  auto d = play(dir,
                {{"main",
                  "!V001=1\n*call sub:L2\n!V002=V002+1\n*string 3,sub2\n*call $3\n!V004=1\n"
                  "*chain other:Start\n!V099=1\n"},
                 {"sub", "!V010=1\n:L2\n!V011=1\n*end\n!V012=1\n"},
                 {"sub2", "!V020=1\n"},
                 {"other", "!V030=1\n:start\n!V031=1\n*call missing\n!V032=1\n*call deep\n\\\n"},
                 {"deep", "!V040=V040+1\n*if (V040<12) *call deep\n!V041=V041+1\n*end\n"}},
                "2000 dump @d.json\n");
  const auto& v = d["V"];
  EXPECT_EQ(v[1], 1);
  EXPECT_EQ(v[10], 0) << "the call went to its label";
  EXPECT_EQ(v[11], 1);
  EXPECT_EQ(v[12], 0) << "end returned";
  EXPECT_EQ(v[2], 1) << "the caller resumed after the call";
  EXPECT_EQ(v[20], 1);
  EXPECT_EQ(v[4], 1) << "a called script that runs off its end returns";
  EXPECT_EQ(v[99], 0) << "chain does not come back";
  EXPECT_EQ(v[30], 0);
  EXPECT_EQ(v[31], 1);
  EXPECT_EQ(v[32], 1) << "a call of a missing script goes on after it";
  // Nine levels of "deep": the tenth call is refused and the script goes on
  // after it, so each level ends once.
  EXPECT_EQ(v[40], 9);
  EXPECT_EQ(v[41], 9);
  EXPECT_EQ(d["script"]["call_depth"], 0);
  EXPECT_EQ(d["script"]["name"], "other");
  EXPECT_EQ(d["script"]["wait_state"], 1);
}

// Called scripts without `end` return as `end` does, caller's name included, so
// the next call records the right caller and comes back to it too.
TEST(ScriptFlow, ReturnOffTheEndRestoresTheCallersName) {
  TempDir dir;
  auto d = play(dir,
                {{"main", "*call Ro1\n!V001=1\n*call ro2\n!V002=1\n\\\n"},
                 {"ro1", "!V010=1\n"},
                 {"ro2", "!V020=1\n"}},
                "1000 dump @d.json\n");
  EXPECT_EQ(d["V"][10], 1);
  EXPECT_EQ(d["V"][20], 1);
  EXPECT_EQ(d["V"][1], 1);
  EXPECT_EQ(d["V"][2], 1) << "the second return did not come back to main";
  EXPECT_EQ(d["script"]["name"], "main");
  EXPECT_EQ(d["script"]["last_loaded"], "main");
  EXPECT_EQ(d["script"]["call_depth"], 0);
}

TEST(ScriptFlow, LoadsThatFailLeaveTheScriptRunning) {
  TempDir dir;
  auto d = play(dir,
                {{"main", "*string 4,nothere\n*call $4\n!V001=1\n*call sub\n!V003=1\n\\\n"},
                 {"sub", "*chain gone\n!V002=1\n"}},
                "1000 dump @d.json\n");
  EXPECT_EQ(d["V"][1], 1) << "a failed call goes on after it";
  EXPECT_EQ(d["V"][2], 1) << "a failed chain keeps the old script";
  EXPECT_EQ(d["V"][3], 0) << "the chain emptied the call stack: no return to main";
  EXPECT_EQ(d["script"]["call_depth"], 0);
  EXPECT_EQ(d["script"]["name"], "gone");
  EXPECT_EQ(d["script"]["last_loaded"], "sub");
}

TEST(ScriptFlow, TextPageSpeakerAndLog) {
  TempDir dir;
  auto d = play(dir,
                {{"main", ">Alice\n「こんにちは、[$0]さん」\n<るび>本日は%3晴天▼\n"}},
                "3000 dump @d.json\n");
  const auto& t = d["text"];
  EXPECT_EQ(t["speaker"], "Alice");
  EXPECT_EQ(t["shown"], true);
  ASSERT_EQ(t["page"].size(), 3u);
  EXPECT_EQ(t["page"][0], "Alice");
  EXPECT_EQ(t["page"][1], "「こんにちは、さん」") << "an empty register substitutes nothing";
  EXPECT_EQ(t["page"][2], "  本日は晴天");
  EXPECT_EQ(t["colour"], 255) << "the speaker's colour, red in the low byte, holds for the page";
  EXPECT_EQ(d["log"], (nlohmann::json{"Alice", "「こんにちは、さん」", "本日は晴天"}));
  EXPECT_EQ(d["script"]["wait_state"], 1);
}

TEST(ScriptFlow, ClicksEndPageAndInPageWaits) {
  TempDir dir;
  auto c = play(dir, {{"main", ">Alice\nABC▼DEF\nGHI〓JKL\n\\\nNext\n"}},
                "1000 dump @a.json\n1100 click 400 300\n1500 dump @b.json\n"
                "1600 click 400 300\n2000 dump @d.json\n");
  auto a = read_json(dir / "a.json"), b = read_json(dir / "b.json");
  EXPECT_EQ(a["script"]["wait_state"], 1);
  EXPECT_EQ(a["text"]["page"], (nlohmann::json{"Alice", "  ABC"}));
  // The click turned the page; the in-page wait keeps it.
  EXPECT_EQ(b["script"]["wait_state"], 2);
  EXPECT_EQ(b["text"]["page"], (nlohmann::json{"", "  GHI"}));
  EXPECT_EQ(b["text"]["speaker"], "");
  EXPECT_EQ(c["script"]["wait_state"], 1);
  EXPECT_EQ(c["text"]["page"], (nlohmann::json{"", "  GHIJKL"}));
  // The "\\" stop commits the line being written, empty after a text line: a
  // blank line parts the pages in the log.
  EXPECT_EQ(c["log"], (nlohmann::json{"Alice", "ABC", "GHIJKL", ""}));
}

TEST(ScriptFlow, ASleepEndsAtItsTimeOrAtAClick) {
  TempDir dir;
  // 600 ms: 20 idle calls. The click wait of "sleep 10" lasts until the click.
  auto d = play(dir, {{"main", "*sleep 600\n!V001=1\n*sleep 10\n!V002=1\n\\\n"}},
                "300 dump @a.json\n800 dump @b.json\n1500 click 400 300\n1600 dump @d.json\n");
  auto a = read_json(dir / "a.json"), b = read_json(dir / "b.json");
  EXPECT_EQ(a["V"][1], 0);
  EXPECT_GT(a["script"]["sleep_counter"], 0);
  EXPECT_EQ(b["V"][1], 1);
  EXPECT_EQ(b["script"]["sleep_counter"], -1);
  EXPECT_EQ(d["V"][2], 1);
  EXPECT_EQ(d["S"][19], 1);
}

TEST(ScriptFlow, WebAndExitGame) {
  TempDir dir;
  ArchiveSources members{{"_config", kScriptFlowConfig}, {"main", "*exit\n!V001=1\n*web https://example.com/a b\n*web file:///etc/passwd\n"
                                       "*exitgame\n!V002=1\n"}};
  ASSERT_TRUE(build_game(dir.path(), {{"vs_data", members}}));
  auto r = run_headless(dir.path(), in_game(dir, "5000 dump @d.json\n"));
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_FALSE(std::filesystem::exists(dir / "d.json")) << "the game had closed before 5 s";
  // Only web addresses go to the browser, passed whole as one argument.
  EXPECT_EQ(count_lines_with(r.err, "web: https://example.com/a b"), 1) << r.err;
  EXPECT_EQ(count_lines_with(r.err, "file:"), 0) << r.err;
}

}  // namespace
}  // namespace vestra::test
