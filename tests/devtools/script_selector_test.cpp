// The script selector (TForm5) through the headless runner: the sorted member
// names, the mask's filtering 700 ms after the typing, and the chosen script
// started in place of the running one.
#include "devtools/script_selector.h"

#include <gtest/gtest.h>

#include <string>

#include "devtools_game.h"

namespace vestra::test {
namespace {

TEST(ScriptSelectorGame, ListsFiltersAndStartsTheChosenScript) {
  TempDir dir;
  GameSources game;
  game["vs_data"]["_config"] = kDevtoolsConfig;
  game["vs_data"]["main"] = "!V001=1\nMAIN▼\n";
  game["vs_data"]["zeta"] = "!V002=1\nZ▼\n";
  game["vs_data"]["beta"] = "!V003=1\nB▼\n";
  game["vs_data"]["gamma"] = "!V004=1\nG▼\n";
  game["vs_data"]["alpha"] = "!V005=1\nA▼\n";
  ASSERT_TRUE(build_game(dir / "game", game));
  const std::string d = (dir / "").string();
  // Sorted: ALPHA BETA GAMMA MAIN ZETA _CONFIG; "m" keeps GAMMA and MAIN.
  const auto r = run_headless(
      dir / "game",
      "100 item Button3\n"
      "200 dump " + d + "open.json\n"
      "210 item ListBox1 5\n"
      "220 item ListBox1 6\n"  // (1) past the end
      "230 item ListBox1 1\n"
      "240 item Button1\n"
      "500 dump " + d + "beta.json\n"
      "600 item Button3\n"
      "610 item Edit1 m\n"
      "1150 item ListBox1 5\n"  // 540 ms after the typing: still the full list
      "1400 item ListBox1 2\n"  // (2) filtered to two
      "1410 item ListBox1 0\n"
      "1420 item Button1\n"
      "1600 dump " + d + "gamma.json\n"
      "1700 item Button3\n"  // the mask is kept: filtered at the first tick
      "1850 item ListBox1 2\n"  // (3)
      "1860 item Edit1 \n"  // emptied: the filtered list stays
      "2700 item ListBox1 2\n"  // (4)
      "2710 item ListBox1 1\n"
      "2720 item Button4\n"  // the close box: nothing chosen
      "2900 dump " + d + "closed.json\n"
      "3000 item Button3\n"
      "3100 item Button1\n"  // nothing selected: nothing happens
      "3200 dump " + d + "unselected.json\n"
      "3300 item ListBox1 0\n"
      "3310 item ListBox1 accept\n"
      "3600 dump " + d + "alpha.json\n"
      "3700 quit\n",
      {"--developer"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(count_lines_with(r.err, "input: ListBox1 is not available"), 4) << r.err;

  const auto open = read_json(dir / "open.json");
  EXPECT_EQ(open["ui"]["dialog"], "TForm5");
  EXPECT_TRUE(open["script"]["modal_busy"]);
  EXPECT_EQ(open["V"][1], 1);

  const auto beta = read_json(dir / "beta.json");
  EXPECT_EQ(beta["ui"]["dialog"], "");
  EXPECT_EQ(beta["script"]["name"], "BETA");
  EXPECT_EQ(beta["script"]["call_depth"], 0);
  EXPECT_EQ(beta["V"][3], 1) << "the chosen script runs";

  const auto gamma = read_json(dir / "gamma.json");
  EXPECT_EQ(gamma["script"]["name"], "GAMMA");
  EXPECT_EQ(gamma["V"][4], 1);

  const auto closed = read_json(dir / "closed.json");
  EXPECT_EQ(closed["ui"]["dialog"], "");
  EXPECT_EQ(closed["script"]["name"], "GAMMA") << "closing chose nothing";
  EXPECT_EQ(closed["V"][1], 1);

  EXPECT_EQ(read_json(dir / "unselected.json")["ui"]["dialog"], "TForm5");
  const auto alpha = read_json(dir / "alpha.json");
  EXPECT_EQ(alpha["script"]["name"], "ALPHA") << "the double click, on the full list again";
  EXPECT_EQ(alpha["V"][5], 1);
}

TEST(ScriptSelectorFilter, KeepsTheNamesHoldingTheUpperCasedMask) {
  const std::vector<std::string> all = {"ALPHA", "BETA", "GAMMA", "MAIN", "ZETA"};
  EXPECT_EQ(script_selector::filter(all, "m"), (std::vector<std::string>{"GAMMA", "MAIN"}));
  EXPECT_EQ(script_selector::filter(all, "ETA"), (std::vector<std::string>{"BETA", "ZETA"}));
  EXPECT_EQ(script_selector::filter(all, "Q"), std::vector<std::string>{});
  EXPECT_EQ(script_selector::filter(all, ""), all);
}

}  // namespace
}  // namespace vestra::test
