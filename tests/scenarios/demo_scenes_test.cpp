// The demo's later scenes played from their own sources over the demo's packed
// pictures: the ride home on the route map, the ending with its clear, the day
// indicator over the planned day, a game saved at the first choice, and the
// extras' web page. Each check is what a player sees or what the game keeps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/case_names.h"
#include "support/game_builder.h"
#include "support/pixels.h"
#include "support/test_support.h"

namespace vestra::test {
namespace {

namespace fs = std::filesystem;

const fs::path kDemo = fs::path(VESTRA_TEST_DATA) / ".." / "demo";

Surface demo_picture(const std::string& name) {
  auto s = read_png(kDemo / "vs_gra" / (name + ".png"));
  EXPECT_TRUE(s.has_value()) << name;
  return s ? *s : Surface(1, 1);
}

// A game whose main script is `main` and whose other scripts are the demo's
// own, over the demo's built picture, sound and animation archives. `@` in an
// input file stands for the game's folder.
class DemoScene : public ::testing::Test {
 protected:
  void build(const std::string& main) {
    ArchiveSources scripts{{"main", main}};
    for (const auto& entry : fs::directory_iterator(kDemo / "vs_data")) {
      const std::string name = entry.path().stem().string();
      if (name != "main") scripts[name] = read_text(entry.path());
    }
    ASSERT_TRUE(build_game(dir.path(), {{"vs_data", scripts}}));
    for (const auto& entry : fs::directory_iterator(VESTRA_DEMO_GAME))
      if (entry.path().filename() != "vs_data.vsa")
        fs::copy_file(entry.path(), dir / entry.path().filename().string(), fs::copy_options::overwrite_existing);
  }
  RunResult play(std::string input, std::vector<std::string> args = {}) {
    for (size_t at; (at = input.find('@')) != std::string::npos;) input.replace(at, 1, dir.path().string() + "/");
    args.insert(args.end(), {"--seed", "1", "--save-dir", (dir / "save").string()});
    return run_headless(dir.path(), input, args);
  }
  nlohmann::json dump(const std::string& name) { return read_json(dir / name); }
  Surface shot(const std::string& name) { return read_shot(dir / name); }

  TempDir dir;
};

// Pixels above the text window (y below 400) that differ between two shots.
int changed_above_window(const Surface& a, const Surface& b) {
  int n = 0;
  for (int y = 0; y < 400; ++y)
    for (int x = 0; x < 800; ++x) n += !(pixel_at(a, x, y) == pixel_at(b, x, y));
  return n;
}

// The page's text lines after the name line, joined, without the indent that
// begins each wrapped line.
std::string page_text(const nlohmann::json& dump) {
  std::string text;
  const auto& page = dump["text"]["page"];
  for (size_t i = 1; i < page.size(); ++i) {
    std::string line = page[i];
    text += line.substr(std::min(line.find_first_not_of(' '), line.size()));
  }
  return text;
}

bool reddish(Rgb c) { return c.r > 180 && c.g < 100 && c.b < 100; }

TEST_F(DemoScene, TheRideHomeRunsTheMarkerToTheLastStationAndLightsItsPlate) {
  build("*call route_demo\n");
  // The view from the window for two seconds, one page, the marker's run (76
  // steps of 40 ms), the page about it, the board for two seconds, then
  // 健太's line under the lit plate.
  auto r = play("1200 shot @window.png\n3500 dump @asked.json\n3600 click 400 300\n8000 shot @ran.png\n"
                "8100 click 400 300\n9000 shot @board.png\n11500 shot @lit.png\n11500 dump @lit.json\n"
                "11600 quit\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // The film's pictures are 400x300, shown twice as large: the car's wall at
  // the corners, the sea through the window in the middle.
  const Surface window = shot("window.png");
  const Rgb wall = pixel_at(window, 8, 8), sea = pixel_at(window, 400, 330);
  EXPECT_TRUE(std::abs(wall.r - 96) <= 8 && std::abs(wall.g - 74) <= 8 && std::abs(wall.b - 60) <= 8) << wall;
  EXPECT_TRUE(sea.b > 120 && sea.r < 100) << "the sea: " << sea;
  EXPECT_TRUE(pixel_at(window, 792, 592).r > 120) << "the sill reaches the screen's corner";
  auto asked = dump("asked.json");
  EXPECT_EQ(asked["registers"][2], "港町");
  EXPECT_EQ(asked["text"]["page"][1].get<std::string>().rfind("「帰りは港町まで", 0), 0u)
      << "register 2 named in the text: " << asked["text"]["page"];

  const Surface map = demo_picture("ROUTE"), ran = shot("ran.png");
  // The marker's last place is (668, 206): its blue body between the first
  // two windows at (694, 228), on the map's plain ground.
  const Rgb body = pixel_at(ran, 694, 228);
  EXPECT_TRUE(body.b > 150 && body.r < 100) << "the marker at 港町: " << body;
  EXPECT_EQ(pixel_at(ran, 200, 228), pixel_at(map, 200, 228)) << "no marker left on the way";
  // Rings round the three stations passed, 48 pixels wide, top at y 226 + 2.
  for (int x : {100, 300, 500}) EXPECT_TRUE(reddish(pixel_at(ran, x, 230))) << "ring at " << x << pixel_at(ran, x, 230);
  EXPECT_EQ(pixel_at(ran, 700, 271), pixel_at(map, 700, 271)) << "no ring at the station not yet passed";

  // The board (400x100 at (200, 110)) is dark inside its grey edge; after its
  // two seconds the map shows again there, and the marker and rings stay.
  const Surface board = shot("board.png"), lit = shot("lit.png");
  EXPECT_EQ(pixel_at(board, 210, 200), (Rgb{16, 16, 16}));
  EXPECT_EQ(pixel_at(lit, 210, 200), pixel_at(map, 210, 200));
  EXPECT_EQ(pixel_at(lit, 694, 228), body);
  EXPECT_TRUE(reddish(pixel_at(lit, 300, 230)));
  // 港町's plate (640-760, 282-322) lit from the fourth plate of ROUTEP.
  const Surface parts = demo_picture("ROUTEP");
  EXPECT_EQ(pixel_at(lit, 660, 300), pixel_at(parts, 20, 132 + 18));
  EXPECT_NE(pixel_at(lit, 660, 300), pixel_at(map, 660, 300));
  EXPECT_EQ(pixel_at(lit, 460, 300), pixel_at(map, 460, 300)) << "中央's plate stays unlit";
  auto last = dump("lit.json");
  EXPECT_EQ(last["text"]["page"][1], "「次は港町か。もうすぐだね」");
  const auto& e = last["flags"]["E"];
  EXPECT_NE(std::find(e.begin(), e.end(), 2), e.end()) << "the scene view's flag of the ride home: " << e;
}

TEST_F(DemoScene, TheEndingTakesAPhotoInSepiaAndCountsEachClear) {
  build("*call ending_demo\n");
  const std::string store = (dir / "store").string();
  // Petals from the first click for 20 frames of 80 ms; the flash and the
  // sepia after the third page. The second clear goes on to the credits, and
  // a click cuts them short.
  const std::string to_the_end =
      "3000 shot @before.png\n3100 click 400 300\n3600 shot @petals.png\n6000 shot @after.png\n"
      "6100 click 400 300\n8100 click 400 300\n11000 shot @sepia.png\n11100 click 400 300\n"
      "13000 dump @cleared.json\n13100 click 400 300\n";
  auto first = play(to_the_end + "16000 dump @rolling.json\n16100 quit\n", {"--config-dir", store});
  ASSERT_EQ(first.exit_code, 0) << first.err;

  const Surface before = shot("before.png");
  EXPECT_GT(changed_above_window(before, shot("petals.png")), 2000) << "petals over the picture";
  EXPECT_EQ(changed_above_window(before, shot("after.png")), 0) << "the picture as it was after them";

  // Sepia keeps each pixel's grey g as red g, green 3g/4 and blue g/4.
  const Surface sepia = shot("sepia.png");
  for (int y = 20; y < 400; y += 60)
    for (int x = 20; x < 800; x += 90) {
      const Rgb c = pixel_at(sepia, x, y);
      EXPECT_LE(std::abs(c.g - c.r * 3 / 4), 1) << x << "," << y << c;
      EXPECT_LE(std::abs(c.b - c.r / 4), 1) << x << "," << y << c;
    }
  EXPECT_NE(pixel_at(before, 200, 300), pixel_at(sepia, 200, 300));

  auto cleared = dump("cleared.json");
  EXPECT_EQ(cleared["S"][100], 1);
  EXPECT_EQ(cleared["text"]["page"][1], "  おしまい。最後まで遊んでくれて、ありがとう。");
  const auto& e = cleared["flags"]["E"];
  EXPECT_NE(std::find(e.begin(), e.end(), 999), e.end()) << e;
  // The credits of the first clear run their full time: they are still on
  // three seconds after they began.
  EXPECT_EQ(dump("rolling.json")["script"]["screen_type"], 5);

  // The count lives in the settings store: the second clear is the second.
  auto second = play(to_the_end + "13200 dump @again.json\n14000 click 400 300\n16000 dump @cut.json\n"
                     "16100 quit\n", {"--config-dir", store});
  ASSERT_EQ(second.exit_code, 0) << second.err;
  auto again = dump("cleared.json");
  EXPECT_EQ(again["S"][100], 2);
  EXPECT_EQ(page_text(again), "おしまい。これで2回目のクリアです。また遊んでくれて、ありがとう。");
  EXPECT_EQ(dump("again.json")["script"]["screen_type"], 5) << "the credits are rolling";
  auto cut = dump("cut.json");
  EXPECT_EQ(cut["script"]["screen_type"], 0) << "a click after a clear ends the credits";
  // Every picture of the gallery unlocked: VIEW_1 lists AST01, AST02, AROOF,
  // BG01 and AST02 again.
  EXPECT_EQ(cut["flags"]["CG"], nlohmann::json::array({0, 1, 2, 3, 4}));
  EXPECT_EQ(page_text(cut).rfind("クリアのごほうびに、ギャラリーの絵がすべて見られるようになった。", 0), 0u)
      << page_text(cut);
}

TEST_F(DemoScene, TheDayIndicatorShowsThePlannedDayUntilItEnds) {
  build("*call plan_demo\n");
  // The map's bars at y 430, 480 and 530: the second, first and third answers.
  auto r = play("1600 click 300 300\n4000 shot @map.png\n4400 click 300 497\n6500 click 300 447\n"
                "8800 click 300 547\n11500 shot @day.png\n11500 dump @day.json\n11600 click 400 300\n"
                "13500 click 400 300\n15500 click 400 300\n25000 shot @over.png\n25000 dump @over.json\n"
                "25100 quit\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const Surface map = shot("map.png"), day = shot("day.png"), over = shot("over.png");
  const Surface card = demo_picture("day03"), weather = demo_picture("level02"),
                hearts = demo_picture("level05"), platform = demo_picture("AST01");
  // Each picture holds its mask on its right half: compare where it is opaque.
  const auto opaque_points = [](const Surface& p) {
    std::vector<std::pair<int, int>> points;
    const int w = p.width() / 2;
    for (int y = 0; y < p.height(); y += 3)
      for (int x = 0; x < w; x += 3)
        if (pixel_at(p, x + w, y) == (Rgb{255, 255, 255})) points.emplace_back(x, y);
    return points;
  };
  const auto shows = [&](const Surface& screen, const Surface& p, int at_x, int at_y) {
    int same = 0, all = 0;
    for (auto [x, y] : opaque_points(p)) {
      ++all;
      // A full mask takes the picture's colour within the blend's rounding.
      const Rgb a = pixel_at(screen, at_x + x, at_y + y), b = pixel_at(p, x, y);
      same += std::abs(a.r - b.r) <= 2 && std::abs(a.g - b.g) <= 2 && std::abs(a.b - b.b) <= 2;
    }
    return all > 0 && same == all;
  };
  EXPECT_TRUE(shows(map, card, 630, 20)) << "V100 = 3 puts day03 beside the map's heading";
  EXPECT_TRUE(shows(day, card, 15, 15)) << "the day's card over the story";
  EXPECT_TRUE(shows(day, weather, 643, 21)) << "the weather for day 3";
  EXPECT_TRUE(shows(day, hearts, 671, 50)) << "one heart for the third evening answer";
  EXPECT_EQ(dump("day.json")["S"][112], 1);
  EXPECT_EQ(dump("over.json")["S"][4], 0);
  EXPECT_FALSE(shows(over, card, 15, 15));
  EXPECT_EQ(pixel_at(over, 90, 25), pixel_at(platform, 90, 25)) << "the day over: the platform alone";
  EXPECT_EQ(pixel_at(over, 700, 60), pixel_at(platform, 700, 60));
}

TEST_F(DemoScene, AGameSavedAtTheFirstChoiceAsksAgainOnAFreshPage) {
  build("!S000=0\n*call choice_demo\n");
  auto r = play("2500 dump @asked.json\n2600 key s\n2800 item ListView1 0\n2900 item Button1\n"
                "3600 key l\n3800 item ListView1 0\n3900 item Button1\n6000 dump @loaded.json\n6100 quit\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  auto asked = dump("asked.json"), loaded = dump("loaded.json");
  ASSERT_EQ(asked["choices"]["items"], nlohmann::json::array({"駅の中を見て回る", "ホームで電車を待つ"}));
  EXPECT_NE(asked["S"][10], 0) << "the point backto recorded";
  EXPECT_EQ(loaded["choices"]["items"], asked["choices"]["items"]);
  EXPECT_EQ(loaded["text"]["page"], nlohmann::json::array({"", "  駅に着いた。どうしよう。"}))
      << "the question typed once, not after the page the save brought back";
}

TEST_F(DemoScene, TheExtrasOpenTheProjectsPageAndComeBack) {
  build("*chain extras\n");
  // The fourth row of five, 40 pixels each from y 140: "ホームページを開く".
  auto r = play("1500 dump @menu.json\n1600 click 400 280\n2500 dump @back.json\n2600 quit\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(dump("menu.json")["choices"]["items"][3], "ホームページを開く");
  EXPECT_EQ(count_lines_with(r.err, "web: https://example.org/vestra"), 1) << r.err;
  EXPECT_EQ(dump("back.json")["script"]["name"], "extras");
  EXPECT_EQ(dump("back.json")["choices"]["items"].size(), 5u);
}

// The dusk platform: the morning planned on the map is recalled by a computed
// jump over three blocks; with no plan made none of them is told.
struct MorningCase {
  std::string what;
  int planned;         // V110
  std::string recalled;  // the page after the first one
};

class DemoPlatformMorning : public DemoScene, public ::testing::WithParamInterface<MorningCase> {};

TEST_P(DemoPlatformMorning, RecallsTheMorningAsPlanned) {
  const MorningCase& c = GetParam();
  build("!V110=" + std::to_string(c.planned) + "\n*call platform_demo\n");
  auto r = play("1500 click 400 300\n4000 dump @next.json\n4100 quit\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(dump("next.json")["text"]["page"][1], c.recalled) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Demo, DemoPlatformMorning,
    ::testing::Values(MorningCase{"the bakery", 1, "「朝のパン屋。焼きたて、おいしかったな」"},
                      MorningCase{"the river", 2, "「川沿いの道。風が気持ちよかった」"},
                      MorningCase{"the library", 3, "「朝の図書館。静かで、眠くなりそうだった」"},
                      MorningCase{"no plan", 0, "  電車の音が、遠くから少しずつ近づいてくる。"}),
    NamedByWhat{});

// The same scene's text as it is typed: a wait inside a line, three ticks a
// character, a line that stops at 〓 and goes on after a click, wide spacing,
// a page that turns itself after a pause, and the letterbox kept under the
// window.
TEST_F(DemoScene, ThePlatformsTextPacesItselfAndKeepsItsLetterbox) {
  build("!V110=2\n*call platform_demo\n");
  std::string input;
  std::vector<int> times;
  for (auto [from, to] : std::vector<std::pair<int, int>>{{300, 1300}, {1500, 2500}, {4500, 7400}, {8000, 9500},
                                                          {11000, 14400}, {14600, 19500}})
    for (int t = from; t <= to; t += 100) times.push_back(t);
  // Each click ends the wait of the page before it, the fourth the wait at 〓.
  std::vector<std::pair<int, std::string>> events;
  for (int t : {1400, 4400, 7500, 9000, 11000, 14500, 19600}) events.emplace_back(t, "click 400 300");
  for (int t : times) events.emplace_back(t, "dump @d" + std::to_string(t) + ".json");
  events.emplace_back(18000, "shot @doors.png");
  for (int t = 5000; t <= 5800; t += 200) events.emplace_back(t, "shot @lamps" + std::to_string(t) + ".png");
  std::stable_sort(events.begin(), events.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [t, verb] : events) input += std::to_string(t) + " " + verb + "\n";
  input += "20200 dump @last.json\n20300 click 400 300\n20400 dump @done.json\n20500 quit\n";
  auto r = play(input);
  ASSERT_EQ(r.exit_code, 0) << r.err;

  // The first and last time a page line was seen, and the dumps themselves.
  std::map<int, nlohmann::json> d;
  for (int t : times) d[t] = dump("d" + std::to_string(t) + ".json");
  const auto seen = [&](const std::string& line, bool last = false) {
    int found = -1;
    for (auto& [t, j] : d)
      if (j["text"]["page"].size() > 1 && j["text"]["page"][1] == line && (found < 0 || last)) found = t;
    return found;
  };
  // The first time the line had begun: its first characters are on the page.
  const auto begun = [&](const std::string& start) {
    for (auto& [t, j] : d)
      if (j["text"]["page"].size() > 1 && j["text"]["page"][1].get<std::string>().rfind(start, 0) == 0) return t;
    return -1;
  };

  // [wait 12] holds the line after its first sentence with the text wait running.
  const int held = seen("「今日は楽しかったね。");
  ASSERT_GE(held, 0) << "the line held at the tag";
  EXPECT_GT(d[held]["script"]["text_wait"], 0);
  EXPECT_GE(seen("「今日は楽しかったね。", true) - held, 400) << "twelve ticks are 660 ms";
  EXPECT_GE(seen("「今日は楽しかったね。……ねえ、覚えてる？」"), 0);

  // [delay 3] types its line several times slower than the line before.
  const int slow_from = begun("  電車"), slow_to = seen("  電車の音が、遠くから少しずつ近づいてくる。");
  const int fast_from = begun("「川沿い"), fast_to = seen("「川沿いの道。風が気持ちよかった」");
  ASSERT_TRUE(slow_from >= 0 && slow_to > slow_from && fast_from >= 0 && fast_to >= fast_from);
  EXPECT_GE(slow_to - slow_from, 1500) << "21 characters at three ticks each";
  EXPECT_LT(fast_to - fast_from, 1000);

  // 〓 stops the line in the middle until the click, then it goes on in place.
  int stopped = -1;
  for (auto& [t, j] : d)
    if (stopped < 0 && j["text"]["page"].size() > 1 && j["text"]["page"][1] == "  ――来た。" &&
        j["script"]["wait_state"] == 2)
      stopped = t;
  EXPECT_GE(stopped, 0) << "the line waits at the marker";
  EXPECT_GT(seen("  ――来た。帰りの電車が、ホームに滑り込んでくる。"), stopped);

  // [2] spaces its characters three columns apart, [1] ends it.
  EXPECT_GE(seen("  風が吹き抜けて、ゴ オ ッ と音が響いた。"), 0);

  // %20 then ▽: the page turns by itself, with no click between 14500 and 19600.
  const int doors = seen("  ドアが開く。"), aboard = seen("  二人は顔を見合わせて、電車に乗り込んだ。");
  ASSERT_GE(doors, 0);
  EXPECT_GT(aboard, doors);
  EXPECT_EQ(d[seen("  二人は顔を見合わせて、電車に乗り込んだ。", true)]["script"]["wait_state"], 5)
      << "the + line waits without the click mark";

  // The crossing's lamps flash while the train comes: the left one lit in some
  // shots, the right one in others, as the two pictures take turns.
  const Surface left_lit = demo_picture("AST02K1"), right_lit = demo_picture("AST02K2");
  int left = 0, right = 0;
  for (int t = 5000; t <= 5800; t += 200) {
    const Surface s = shot("lamps" + std::to_string(t) + ".png");
    left += pixel_at(s, 712, 272) == pixel_at(left_lit, 712, 272) && pixel_at(s, 770, 272) == pixel_at(left_lit, 770, 272);
    right += pixel_at(s, 712, 272) == pixel_at(right_lit, 712, 272) && pixel_at(s, 770, 272) == pixel_at(right_lit, 770, 272);
  }
  EXPECT_GT(left, 0);
  EXPECT_GT(right, 0);
  EXPECT_EQ(left + right, 5) << "every shot shows one of the two pictures";

  // The letterbox: rows above 70 darkened to 4/16, kept with the window open,
  // over the crossing gone dark.
  const Surface shot_doors = shot("doors.png"), platform = demo_picture("AST02K");
  for (int x : {100, 400, 700}) {
    const Rgb was = pixel_at(platform, x, 30), now = pixel_at(shot_doors, x, 30);
    EXPECT_EQ(now, (Rgb{was.r * 4 / 16, was.g * 4 / 16, was.b * 4 / 16})) << x;
    EXPECT_EQ(pixel_at(shot_doors, x, 200), pixel_at(platform, x, 200)) << x;
  }
  EXPECT_EQ(pixel_at(shot_doors, 712, 272), pixel_at(platform, 712, 272)) << "the lamps are dark";

  // ▼ ends the page of 〓 where it stands.
  EXPECT_EQ(d[seen("  ――来た。帰りの電車が、ホームに滑り込んでくる。", true)]["script"]["wait_state"], 1);

  // The last page's voice comes from its text; the click on its ~ wait ends
  // the scene and leaves the voice (1.08 s) playing.
  auto last = dump("last.json"), done = dump("done.json");
  EXPECT_EQ(last["script"]["wait_state"], 4);
  EXPECT_EQ(last["text"]["page"], nlohmann::json::array({"美咲", "「また来週も、いっしょに来ようね」"}));
  EXPECT_EQ(last["sound"]["last_voice"], "V001");
  EXPECT_TRUE(last["sound"]["slots"][0]["playing"]);
  EXPECT_EQ(done["script"]["call_depth"], 0) << "back in the script that called the scene";
  EXPECT_TRUE(done["sound"]["slots"][0]["playing"]) << "the ~ wait's click does not stop the voice";
}

// The configuration screen's right-click row: "パニック" makes a right click
// cover the game with the demo's panic picture until the next click.
TEST_F(DemoScene, TheRightClickCanCoverTheGameWithThePanicPicture) {
  build("*bg AST01,4\n春の朝。\n\\\n駅のホーム。\n\\\n");  // the game folder holds panic.bmp
  // CONFIG, the last quick button at (682, 512) in the window; "パニック" at
  // 610-710, 390-424; "閉じる" at 640-760, 530-566.
  auto r = play("1500 click 726 520\n3000 click 660 407\n3100 shot @config.png\n3200 dump @set.json\n"
                "3300 click 700 547\n5000 click 400 300 right\n5500 shot @covered.png\n5500 dump @covered.json\n"
                "6000 click 400 300\n6500 dump @back.json\n6500 shot @back.png\n6600 quit\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(dump("set.json")["settings"]["RC_MODE"], 4);
  // The switch chosen shows its lit look from CFG_PARTS, the others CFG_BASE's.
  const Surface config = shot("config.png"), lit = demo_picture("CFG_PARTS"), unlit = demo_picture("CFG_BASE");
  EXPECT_EQ(pixel_at(config, 620, 395), pixel_at(lit, 620, 395));
  EXPECT_EQ(pixel_at(config, 180, 395), pixel_at(unlit, 180, 395)) << "メニュー is no longer chosen";

  EXPECT_TRUE(dump("covered.json")["backlog"]["panic"]);
  // panic.bmp is an 800x600 24-bit bitmap: a 54-byte header, then rows of
  // 2400 bytes from the bottom up, blue, green, red.
  const std::string cover = read_text(kDemo / "panic.bmp");
  ASSERT_EQ(cover.size(), 54u + 2400u * 600u);
  const auto cover_at = [&](int x, int y) {
    const auto* p = reinterpret_cast<const uint8_t*>(cover.data()) + 54 + (599 - y) * 2400 + x * 3;
    return Rgb{p[2], p[1], p[0]};
  };
  const Surface covered = shot("covered.png");
  for (auto [x, y] : std::vector<std::pair<int, int>>{{10, 10}, {400, 300}, {700, 590}, {250, 175}, {60, 68}})
    EXPECT_EQ(pixel_at(covered, x, y), cover_at(x, y)) << x << "," << y;
  EXPECT_EQ(cover_at(400, 10), (Rgb{33, 115, 70})) << "the sheet's title bar, as the generator draws it";

  auto back = dump("back.json");
  EXPECT_FALSE(back["backlog"]["panic"]);
  EXPECT_EQ(back["text"]["page"][1], "  春の朝。") << "the click that ends the cover does not turn the page";
  EXPECT_EQ(pixel_at(shot("back.png"), 400, 100), pixel_at(demo_picture("AST01"), 400, 100));
}

}  // namespace
}  // namespace vestra::test
