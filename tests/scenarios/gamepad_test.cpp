// A game controller driving the game through the runner's `pad` verb: each
// button's action, the directions stepping between choice rows, click-map
// regions, the answers of a question and the save list's rows.
#include <gtest/gtest.h>

#include <string>

#include "archive/png_io.h"
#include "common/surface.h"
#include "support/game_builder.h"
#include "support/pixels.h"
#include "support/test_support.h"

namespace vestra::test {
namespace {

namespace fs = std::filesystem;

// Row pictures 400x40: with SELECT_Y_POS 300 and a pitch of 40 three rows
// cover y 240-360 and x 200-600. Novel-mode rows are 600x80 at y 100 + 60 a row.
const std::string kGamepadConfig =
    "TITLE:pad\nGAME_ID:pad\nMAKER_REG:Software\\VestraPad\nFONT_SIZE:20\n"
    "SELECT_Y_POS:300\nSELECT_Y_PITCH:40\nSELECT_EXPAND:0\nMOJI_MAX_X:30\nMOJI_MAX_Y:4\n"
    "TX2_OFS_X:40\nTX2_OFS_Y:100\nTX2_PITCH_X:24\nTX2_PITCH_Y:60\nMOJI_MAX2_X:30\nMOJI_MAX2_Y:8\n";

const std::string kPages =
    "!S000=0\n!S028=1\n一頁目\n\\\n二頁目\n\\\n三頁目\n\\\n四頁目\n\\\n五頁目\n\\\n";

class Gamepad : public ::testing::Test {
 protected:
  // Plays `main` (with `extra` members) on input whose "@" stands for the
  // test's folder; settings, when given, are the game's INI section.
  RunResult play(const std::string& main, const std::string& input, ArchiveSources extra = {},
                 const std::string& settings = "") {
    extra.emplace("_config", kGamepadConfig);
    extra.emplace("main", main);
    EXPECT_TRUE(build_game(dir / "game",
                           {{"vs_data", extra},
                            {"vs_gra", {{"sys_sw.png", png(400, 40, 0x204060)},
                                        {"sys_sw2.png", png(400, 40, 0x00C0F0)},
                                        {"sys_sww.png", png(600, 80, 0x204060)},
                                        {"sys_sww2.png", png(600, 80, 0x00C0F0)}}}}));
    std::vector<std::string> args{"--seed", "4"};
    if (!settings.empty()) {
      write_text(dir / "config/Software/VestraPad.ini", "[pad]\n" + settings);
      args.insert(args.end(), {"--config-dir", (dir / "config").string()});
    }
    std::string text = input;
    for (size_t at; (at = text.find('@')) != std::string::npos;) text.replace(at, 1, dir.path().string() + "/");
    auto r = run_headless(dir / "game", text + "60000 quit\n", args);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    return r;
  }
  nlohmann::json dump(const std::string& name) { return read_json(dir / name); }
  // The page's text lines joined, to find a page's words in.
  static std::string page(const nlohmann::json& d) {
    std::string out;
    for (const auto& line : d["text"]["page"]) out += line.get<std::string>();
    return out;
  }

  TempDir dir;
};

// A is a left click where the pointer is: each press ends the page's wait.
TEST_F(Gamepad, AAdvancesThePage) {
  play(kPages, "1000 dump @a.json\n1100 pad A\n1200 dump @b.json\n1300 pad A down\n1400 dump @c.json\n");
  EXPECT_NE(page(dump("a.json")).find("一頁目"), std::string::npos);
  EXPECT_NE(page(dump("b.json")).find("二頁目"), std::string::npos);
  EXPECT_NE(page(dump("c.json")).find("三頁目"), std::string::npos) << "the press is the click";
}

// The other buttons pressed twice on the story screen: what the first press
// does and what the second one gives back.
TEST_F(Gamepad, EachButtonActsAsTheKeyOrClickItStandsFor) {
  struct Case {
    const char* name;
    const char* first;  // input after the first page is shown
    const char* second;
    const char* field;  // a JSON pointer into the dump
    nlohmann::json before, after_first, after_second;
    bool page_stays = true;  // auto mode and skipping go on by themselves
  } cases[] = {
      {"B opens and closes the right-click menu", "pad B", "pad B", "/ui/popup", "", "PopupMenu3", ""},
      {"X hides and shows the text window", "pad X", "pad X", "/script/screen_type", 0, 1, 0},
      {"Y opens and closes the backlog", "pad Y", "pad Y", "/backlog/open", false, true, false},
      {"Back turns auto mode on and off", "pad Back", "pad Back", "/S/26", 0, 5, 0, false},
      {"Start opens and closes the quit menu", "pad Start", "pad Start", "/ui/popup", "", "PopupMenu1", ""},
      {"RB skips while held", "pad RB down", "pad RB up", "/script/skip_mode", 0, 1, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    play(kPages, std::string("1000 dump @a.json\n1100 ") + c.first + "\n1200 dump @b.json\n1300 " +
                     c.second + "\n1400 dump @c.json\n");
    const auto a = dump("a.json"), b = dump("b.json"), after = dump("c.json");
    const nlohmann::json::json_pointer field(c.field);
    EXPECT_EQ(a.at(field), c.before);
    EXPECT_EQ(b.at(field), c.after_first);
    EXPECT_EQ(after.at(field), c.after_second);
    if (c.page_stays) {
      EXPECT_NE(page(b).find("一頁目"), std::string::npos) << "the page stays: " << page(b);
    }
  }
}

// LB opens page review once two pages are behind; there Left and Right step
// to the older and newer page, as the arrow keys do.
TEST_F(Gamepad, LeftBumperOpensPageReviewAndTheDirectionsTurnItsPages) {
  play(kPages,
       "1000 pad A\n1500 pad A\n2000 pad A\n2500 dump @a.json\n2600 pad LB\n2700 dump @b.json\n"
       "2800 pad Left\n2900 dump @c.json\n3000 pad Right\n3100 dump @d.json\n");
  const auto a = dump("a.json"), b = dump("b.json"), c = dump("c.json"), d = dump("d.json");
  EXPECT_EQ(a["script"]["screen_type"], 0);
  EXPECT_EQ(b["script"]["screen_type"], 9);
  EXPECT_EQ(b["backlog"]["review_page"], 2);
  EXPECT_EQ(c["backlog"]["review_page"], 3) << "an older page";
  EXPECT_EQ(d["backlog"]["review_page"], 2) << "and back";
}

// The window-mode rows as the arrow keys reach them: Down from no row goes to
// the last one, Up to the row above; A chooses the row under the pointer.
TEST_F(Gamepad, DirectionsStepBetweenChoiceRowsAndAChoosesOne) {
  const std::string rows = "*select\n{first\n!V001=1\n{second\n!V001=2\n{third\n!V001=3\n}\n\\\n";
  play(rows,
       "1000 pad Down\n1100 dump @a.json\n1200 pad Up\n1300 dump @b.json\n1400 pad Left\n"
       "1500 dump @c.json\n1600 pad A\n3000 dump @d.json\n");
  EXPECT_EQ(dump("a.json")["choices"]["hovered"], 3);
  EXPECT_EQ(dump("b.json")["choices"]["hovered"], 2);
  EXPECT_EQ(dump("c.json")["choices"]["hovered"], 2) << "sideways there is nothing to step to";
  const auto d = dump("d.json");
  EXPECT_EQ(d["script"]["input_mode"], 0);
  EXPECT_EQ(d["V"][1], 2);
}

// Held, a step repeats after 400 ms and then every 120 ms: Up goes to the
// first of four rows, Down held from 1100 ms to 1700 ms steps at 1100, 1500
// and 1620 ms.
TEST_F(Gamepad, AHeldDirectionRepeatsItsStep) {
  play("*select\n{a\n{b\n{c\n{d\n}\n\\\n",
       "1000 pad Up\n1050 dump @0.json\n1100 pad Down down\n1450 dump @1.json\n1550 dump @2.json\n"
       "1680 dump @3.json\n1700 pad Down up\n");
  const int expected[] = {1, 2, 3, 4};
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(dump(std::to_string(i) + ".json")["choices"]["hovered"], expected[i]) << i;
}

// Novel-mode rows have no arrow keys of their own: the pad steps down from the
// first row and up from the last, and stops at either end.
TEST_F(Gamepad, DirectionsStepBetweenNovelModeRows) {
  play("!S150=1\n*select\n{one\n!V001=1\n{two\n!V001=2\n{three\n!V001=3\n}\n\\\n",
       "1000 pad Down\n1050 dump @1.json\n1100 pad Down\n1150 dump @2.json\n1200 pad Down\n1250 pad Down\n"
       "1300 dump @3.json\n1400 pad Up\n1450 dump @4.json\n1500 pad A\n3000 dump @d.json\n");
  const int expected[] = {1, 2, 3, 2};
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(dump(std::to_string(i + 1) + ".json")["choices"]["hovered"], expected[i]) << i;
  EXPECT_EQ(dump("d.json")["V"][1], 2);
}

// Four rectangles at the corners of a square and a colour region, which has no
// place to step to. From no region the first step goes to the nearest region
// that way; then each step to the neighbour in its direction, and none past
// the edge.
TEST_F(Gamepad, DirectionsStepBetweenClickMapRegions) {
  const std::string map =
      ":room\n5\n*tl,100,100,200,200\n$F00,3\n*tr,500,100,600,200\n*bl,100,400,200,500\n"
      "*br,500,400,600,500\n";
  const std::string main = "*clickmap room\n{\n!V001=1\n{\n!V001=2\n{\n!V001=3\n{\n!V001=4\n{\n!V001=5\n}\n\\\n";
  play(main,
       "1000 pad Right\n1050 dump @1.json\n1100 pad Right\n1150 dump @2.json\n1200 pad Down\n"
       "1250 dump @3.json\n1300 pad Left\n1350 dump @4.json\n1400 pad Up\n1450 dump @5.json\n"
       "1500 pad Up\n1550 dump @6.json\n1600 pad Right\n1700 pad Down\n1800 pad A\n3000 dump @d.json\n",
       {{"map", map}});
  const int expected[] = {1, 3, 5, 4, 1, 1};  // tl, tr, br, bl, tl, still tl
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(dump(std::to_string(i + 1) + ".json")["choices"]["hovered"], expected[i]) << "step " << i + 1;
  EXPECT_EQ(dump("d.json")["V"][1], 5) << "A chose the region under the pointer";
}

// "タイトルへ戻りますか？": Left goes to はい, Right to いいえ, A answers.
TEST_F(Gamepad, TheQuestionsAnswersAreSteppedToAndAnswered) {
  struct Case {
    const char* steps;
    const char* script;
  } cases[] = {{"pad Right\n1520 pad Left", "STITLE"}, {"pad Left\n1520 pad Right", "main"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.steps);
    play("!S000=0\nABC▼\n", std::string("1400 pad Start\n1420 item N6\n1440 dump @asked.json\n1500 ") +
                                c.steps + "\n1600 pad A\n3000 dump @d.json\n",
         {{"stitle", "\\\n"}});
    EXPECT_EQ(dump("asked.json")["ui"]["confirmation"], 3);
    const auto d = dump("d.json");
    EXPECT_EQ(d["ui"]["confirmation"], 0);
    EXPECT_EQ(d["script"]["name"], c.script);
  }
}

// The save list takes the pad itself: the directions step its rows (held, a
// step repeats after 400 ms and then every 120 ms), A accepts, B closes.
TEST_F(Gamepad, TheSaveListsRowsAreSteppedAcceptedAndClosed) {
  play(kPages,
       // Rows 0 -> 2: slot 03.
       "1000 key s\n1100 pad Down\n1200 pad Down\n1300 pad A\n1400 dump @saved.json\n"
       // Held from the remembered row 2 for 700 ms: steps at 0, 400, 520 and
       // 640 ms, row 6 (slot 07).
       "2000 key s\n2100 pad Down down\n2800 pad Down up\n2900 pad A\n"
       // Row 5 (slot 06) is empty: loading it is refused and B closes the list.
       "3500 key l\n3600 pad Up\n3700 pad A\n3800 dump @refused.json\n3900 pad B\n4000 dump @closed.json\n");
  EXPECT_EQ(dump("saved.json")["ui"]["dialog"], "");
  EXPECT_TRUE(fs::exists(dir / "game/save/save03.dat"));
  EXPECT_TRUE(fs::exists(dir / "game/save/save07.dat"));
  EXPECT_FALSE(fs::exists(dir / "game/save/save06.dat"));
  EXPECT_FALSE(fs::exists(dir / "game/save/save08.dat"));
  EXPECT_EQ(dump("refused.json")["ui"]["dialog"], "TForm9");
  EXPECT_EQ(dump("closed.json")["ui"]["dialog"], "");
}

// B is the settings dialog's way out, as its "閉じる" is.
TEST_F(Gamepad, BClosesTheSettingsDialog) {
  play(kPages, "1000 key c\n1100 dump @open.json\n1200 pad B\n1300 dump @closed.json\n");
  EXPECT_EQ(dump("open.json")["ui"]["dialog"], "TForm11");
  EXPECT_EQ(dump("closed.json")["ui"]["dialog"], "");
}

// With Shift and Control swapped, Control turns auto mode on; RB still skips.
TEST_F(Gamepad, RightBumperSkipsWhateverKeySkipsOnTheKeyboard) {
  play(kPages, "1000 pad RB down\n1100 dump @held.json\n1200 pad RB up\n1300 dump @up.json\n",
       {}, "CS_SWAP=1\n");
  const auto held = dump("held.json");
  EXPECT_EQ(held["script"]["skip_mode"], 1);
  EXPECT_EQ(held["S"][26], 0);
  EXPECT_EQ(dump("up.json")["script"]["skip_mode"], 0);
}

// While a menu is up its items are the platform's to move through: A neither
// advances the story nor takes the menu down; B does.
TEST_F(Gamepad, AMenuKeepsThePadFromTheStory) {
  play(kPages, "1000 pad B\n1100 pad A\n1200 pad Down\n1300 dump @a.json\n1400 pad B\n1500 dump @b.json\n");
  const auto a = dump("a.json");
  EXPECT_EQ(a["ui"]["popup"], "PopupMenu3");
  EXPECT_NE(page(a).find("一頁目"), std::string::npos) << page(a);
  EXPECT_EQ(dump("b.json")["ui"]["popup"], "");
}

}  // namespace
}  // namespace vestra::test
