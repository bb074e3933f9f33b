// The demo as a player meets it: the title's buttons, the read marks that let
// skipping run through text read before and stop at new text, and the whole
// story played from the title to its end.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/game_builder.h"
#include "support/pixels.h"
#include "support/test_support.h"

namespace vestra::test {
namespace {

// From the title's "はじめから" (300,330-500,370) through the first two pages
// and the name entry (its defaults accepted): the page of mark 3 shows at 10 s.
const std::string kIntoTheStory =
    "2400 click 400 350\n5100 click 400 300\n7000 click 400 300\n8100 item Button1\n";
// The quick button SKIP: the fifth of the panel at (682, 403), 18 pixels each.
const std::string kSkipButton = "726 484";

class DemoStory : public ::testing::Test {
 protected:
  RunResult play(const std::string& input) {
    std::string text = input;
    for (size_t at; (at = text.find('@')) != std::string::npos;) text.replace(at, 1, out.path().string() + "/");
    return run_headless(VESTRA_DEMO_GAME, text, {"--seed", "1", "--save-dir", saves.path().string()});
  }
  nlohmann::json dump(const std::string& name) { return read_json(out / name); }

  TempDir saves, out;
};

TEST_F(DemoStory, SkippingRunsThroughReadTextAndStopsAtTheFirstNewPage) {
  // The first time the pages of marks 1, 2, 3 and 5 are read; closing the
  // window keeps their marks in the system data.
  auto first = play(kIntoTheStory + "10100 click 400 300\n12500 dump @first.json\n13000 close\n");
  ASSERT_EQ(first.exit_code, 0) << first.err;
  ASSERT_EQ(dump("first.json")["text"]["page"][1], "「おはよう、太郎くん。今日も早いね」");

  // The second time SKIP on the read page of mark 3 runs past mark 5 (one click
  // would show it) to the new page of mark 6, where it stops.
  auto again = play(kIntoTheStory + "10000 dump @read.json\n10500 click " + kSkipButton +
                    "\n12500 dump @stopped.json\n12600 quit\n");
  ASSERT_EQ(again.exit_code, 0) << again.err;
  EXPECT_TRUE(dump("read.json")["script"]["mark_already_read"]);
  const auto stopped = dump("stopped.json");
  EXPECT_EQ(stopped["script"]["skip_mode"], 0) << "the unread mark 6 ends the skip";
  EXPECT_FALSE(stopped["script"]["mark_already_read"]);
  EXPECT_EQ(stopped["text"]["page"][0], "健太");
  EXPECT_EQ(stopped["text"]["page"][1], "「電車、もうすぐ来るかな」") << "the first page not read before";
}

// On text never read the SKIP button does not light: a click on it is a click
// on the story, which turns one page.
TEST_F(DemoStory, NewTextRefusesTheSkipButton) {
  auto r = play(kIntoTheStory + "10500 click " + kSkipButton + "\n12500 dump @d.json\n12600 quit\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const auto d = dump("d.json");
  EXPECT_FALSE(d["script"]["mark_already_read"]);
  EXPECT_EQ(d["script"]["skip_mode"], 0);
  EXPECT_EQ(d["text"]["page"][1], "「おはよう、太郎くん。今日も早いね」");
}

// F3 shows the help screen over the story: each key's line appears at the foot
// while the pointer is on it, and a right click goes back to the page.
TEST_F(DemoStory, F3ExplainsTheControlsAndARightClickGoesBack) {
  auto r = play(kIntoTheStory + "10500 key F3\n11500 dump @help.json\n11600 shot @rest.png\n"
                "11700 move 200 46\n11800 shot @hover.png\n12000 click 200 46 right\n13500 dump @back.json\n"
                "13600 quit\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(dump("help.json")["script"]["screen_type"], 10);
  // The explanation line at (9, 552)-(625, 580) is empty until a key is pointed at.
  const auto ink = [](const Surface& s) {
    int n = 0;
    for (int y = 552; y < 580; ++y)
      for (int x = 9; x < 625; ++x) n += pixel_at(s, x, y).r > 200;
    return n;
  };
  EXPECT_EQ(ink(read_shot(out / "rest.png")), 0);
  EXPECT_GT(ink(read_shot(out / "hover.png")), 50) << "the first key's explanation";
  const auto back = dump("back.json");
  EXPECT_EQ(back["script"]["screen_type"], 0);
  EXPECT_EQ(back["text"]["page"][1], "「山田太郎」さん。よくある名前だね。") << "the page the help was opened on";
}

TEST_F(DemoStory, TheTitlesContinueLoadsAGameSavedInTheStory) {
  // Save the first page in slot 01 (S, then the list), back to the title through
  // the menu and its question, then "つづきから" (300,380-500,420) and slot 01.
  auto r = play("2400 click 400 350\n5000 key s\n5200 item ListView1 0\n5300 item Button1\n"
                "6000 dump @saved.json\n6500 click 400 300 right\n6700 item N17\n7000 click 320 200\n"
                "9000 dump @title.json\n9500 click 400 400\n9700 dump @list.json\n"
                "9800 item ListView1 0\n9900 item Button1\n13000 dump @loaded.json\n13100 quit\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const auto saved = dump("saved.json"), title = dump("title.json"), loaded = dump("loaded.json");
  ASSERT_EQ(saved["text"]["page"][1], "  春の朝。駅のホームには、まだ誰もいない。");
  EXPECT_EQ(title["script"]["name"], "STITLE");
  EXPECT_EQ(title["S"][0], 1) << "the title allows loading, not saving";
  EXPECT_EQ(dump("list.json")["ui"]["dialog"], "TForm9");
  EXPECT_EQ(loaded["script"]["name"], "main");
  EXPECT_EQ(loaded["script"]["read_offset"], saved["script"]["read_offset"]);
  EXPECT_EQ(loaded["text"]["page"], saved["text"]["page"]);
}

// The day planned on the demo's schedule map, played from the demo's own scene
// over its pictures: each answer goes to its variable and the story tells it.
TEST(DemoPlan, ThreeAnswersOnTheMapTellTheDay) {
  TempDir dir;
  const std::filesystem::path sources = std::filesystem::path(VESTRA_TEST_DATA) / ".." / "demo" / "vs_data";
  ArchiveSources scripts{{"main", "*call plan_demo\n"}};
  for (const char* name : {"_config", "plan_demo", "mapctrl"})
    scripts[name] = read_text(sources / (std::string(name) + ".txt"));
  ASSERT_TRUE(build_game(dir.path(), {{"vs_data", scripts}}));
  std::filesystem::copy_file(std::filesystem::path(VESTRA_DEMO_GAME) / "vs_gra.vsa", dir / "vs_gra.vsa",
                             std::filesystem::copy_options::overwrite_existing);
  // The map's bars lie at x 190-616, y 430, 480 and 530, 34 high; a step takes
  // under two seconds to come in.
  const std::string at = dir.path().string() + "/";
  auto r = run_headless(dir.path(),
                        "1600 click 300 300\n4000 dump " + at + "map.json\n4400 click 300 497\n6500 click 300 447\n"
                        "8800 click 300 547\n11500 dump " + at + "day.json\n11600 quit\n",
                        {"--seed", "1"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(read_json(dir / "map.json")["script"]["screen_type"], 4);
  const auto day = read_json(dir / "day.json");
  EXPECT_EQ(day["script"]["screen_type"], 0);
  EXPECT_EQ(day["V"][110], 2);
  EXPECT_EQ(day["V"][111], 1);
  EXPECT_EQ(day["V"][112], 3);
  EXPECT_EQ(day["text"]["page"][1], "  朝は川沿いの道を、のんびり歩いた。") << "the morning as chosen";
}

// The whole demo, from the title's はじめから to the title again: every scene
// main calls is played in its order, and the game is cleared at the end. What
// the demo asks for on the way is found by playing it, one answer more each
// run: the name entry takes its defaults, the configuration screen and the save
// list are closed, the schedule map takes its first bars, and the selection
// tree its first entries, confirmed.
TEST(DemoWhole, PlaysEverySceneFromTheTitleToTheEnd) {
  TempDir dir;
  constexpr int kSteps = 110;  // a step every 1.5 s
  using Answers = std::map<int, std::vector<std::string>>;
  const auto play = [&](const Answers& answers) {
    std::string input = "2400 click 400 350\n";
    for (int i = 1; i <= kSteps; ++i) {
      const int t = 3000 + i * 1500;
      input += std::to_string(t - 100) + " dump " + (dir / (std::to_string(i) + ".json")).string() + "\n";
      auto a = answers.find(i);
      const std::vector<std::string> steps = a == answers.end() ? std::vector<std::string>{"click 400 255"} : a->second;
      for (size_t k = 0; k < steps.size(); ++k) input += std::to_string(t + 100 * static_cast<int>(k)) + " " + steps[k] + "\n";
    }
    input += std::to_string(3000 + (kSteps + 1) * 1500) + " quit\n";
    std::filesystem::remove_all(dir / "saves");
    auto r = run_headless(VESTRA_DEMO_GAME, input, {"--seed", "7", "--save-dir", (dir / "saves").string()});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    std::vector<nlohmann::json> dumps;
    for (int i = 1; i <= kSteps; ++i) dumps.push_back(read_json(dir / (std::to_string(i) + ".json")));
    return dumps;
  };
  const auto asked_for = [](nlohmann::json& d) -> std::vector<std::string> {
    if (d["ui"]["dialog"] == "TForm2") return {"item Button2", "item Button1"};
    if (d["ui"]["dialog"] == "TForm9") return {"item Button4"};
    if (d["script"]["line"].get<std::string>().starts_with("*config")) {
      auto& c = d["definition"]["CFG_CLOSE"];
      return {"click " + std::to_string((c[0].get<int>() + c[2].get<int>()) / 2) + " " +
              std::to_string((c[1].get<int>() + c[3].get<int>()) / 2)};
    }
    if (d["script"]["screen_type"] == 4) return {"click 300 447"};
    if (d["script"]["input_mode"] == 6) {
      // The left column's first plate (84-364, 131-162), then the right one's
      // (440-720), then "はい" on the question (238-383, 361-401).
      if (d["S"][115] == 0) return {"click 224 146"};
      return {d["S"][116] == 0 ? "click 580 146" : "click 310 380"};
    }
    return {};
  };
  Answers answers;
  std::vector<nlohmann::json> dumps;
  for (int runs = 0;; ++runs) {
    ASSERT_LT(runs, 20) << "the demo kept asking";
    dumps = play(answers);
    int step = 0;
    for (int i = 1; i <= kSteps && step == 0; ++i) {
      auto& d = dumps[static_cast<size_t>(i - 1)];
      if (!answers.contains(i) && !asked_for(d).empty()) step = i;
      ASSERT_TRUE(d["ui"]["dialog"] == "" || !asked_for(d).empty()) << "teach the test to answer " << d["ui"]["dialog"];
    }
    if (step == 0) break;
    answers[step] = asked_for(dumps[static_cast<size_t>(step - 1)]);
  }

  // The scenes main calls, read from its source, in the order it calls them.
  std::vector<std::string> scenes;
  std::istringstream main(read_text(std::filesystem::path(VESTRA_TEST_DATA) / ".." / "demo" / "vs_data" / "main.txt"));
  for (std::string line; std::getline(main, line);)
    if (line.starts_with("*call ")) scenes.push_back(line.substr(6));
  ASSERT_GE(scenes.size(), 10u);
  std::vector<std::string> played;
  for (auto& d : dumps) {
    const std::string name = d["script"]["name"];
    if (name != "main" && name != "STITLE" && (played.empty() || played.back() != name)) played.push_back(name);
  }
  EXPECT_EQ(played, scenes);
  auto last = dumps.back();
  EXPECT_EQ(last["script"]["name"], "STITLE") << "back on the title after the ending";
  EXPECT_EQ(last["S"][100], 1) << "cleared once";
  const auto& e = last["flags"]["E"];
  for (int flag : {1, 2, 3, 999}) EXPECT_NE(std::find(e.begin(), e.end(), flag), e.end()) << "E" << flag << " in " << e;
}

}  // namespace
}  // namespace vestra::test
