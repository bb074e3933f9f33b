// How clicks, keys and the confirmation reach the script, played by the headless runner.
#include <gtest/gtest.h>

#include <string>

#include "support/game_builder.h"
#include "support/test_support.h"

namespace vestra::test {
namespace {

const std::string kInputRoutingConfig =
    "TITLE:input\nGAME_ID:input\nMAKER_REG:Software\\VestraTest\nMOJI_MAX_X:40\nMOJI_MAX_Y:5\n";

// "@" in the input stands for the test's folder.
std::string in_dir(const TempDir& dir, std::string input) {
  // The search starts from the beginning after each replacement, so the loop ends only once no "@"
  // is left, and the folder's own path must not contain one.
  for (size_t at; (at = input.find('@')) != std::string::npos;)
    input.replace(at, 1, dir.path().string() + "/");
  return input;
}

// Packs the scripts and the shared configuration into one archive under `dir`, then plays them
// with a fixed seed. The dumps are left in `dir`, so the caller keeps it alive until it has read
// them.
RunResult play(const TempDir& dir, const ArchiveSources& scripts, const std::string& input,
               const std::string& settings_ini = "") {
  ArchiveSources members = scripts;
  members.emplace("_config", kInputRoutingConfig);
  // EXPECT rather than ASSERT, because ASSERT leaves through an empty return and this function
  // returns a value. A failed build is recorded and the run still goes ahead.
  EXPECT_TRUE(build_game(dir.path() / "game", {{"vs_data", members}}));
  std::vector<std::string> args{"--seed", "3"};
  if (!settings_ini.empty()) {
    // The path repeats MAKER_REG and the section repeats the "input" of kInputRoutingConfig;
    // change them together, or the settings no longer match the game.
    write_text(dir / "config/Software/VestraTest.ini", "[input]\n" + settings_ini);
    args.insert(args.end(), {"--config-dir", (dir / "config").string()});
  }
  // The quit line is glued to the end, so the caller's input must finish with a newline and keep
  // its times below 60000.
  auto r = run_headless(dir / "game", in_dir(dir, input) + "60000 quit\n", args);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  return r;
}

// The dump at 700 still falls inside the first page's wait of about a second, so DEF showing there
// is the work of the click at 420 and not of the timer.
TEST(InputRouting, AutoModeClickAdvancesAtOnceAndRightClickEndsIt) {
  TempDir dir;
  // Auto speed 8: the wait after "ABC" would last 3 / 20 + 18 ticks, about a second.
  play(dir, {{"main", "!S026=8\nABC▼\nDEF▼\nGHI▼\n"}},
       "400 dump @a.json\n"
       "420 click 400 300\n"
       "700 dump @b.json\n"
       "720 click 400 300 right\n"
       "740 dump @c.json\n");
  auto a = read_json(dir / "a.json"), b = read_json(dir / "b.json"), c = read_json(dir / "c.json");
  EXPECT_EQ(a["script"]["wait_state"], 1);
  EXPECT_EQ(a["text"]["page"][1], "  ABC");
  EXPECT_EQ(b["text"]["page"][1], "  DEF") << "the left click advanced the page";
  EXPECT_EQ(b["S"][26], 8) << "and auto mode goes on";
  EXPECT_EQ(c["S"][26], 0) << "a right click ends auto mode";
  EXPECT_EQ(c["S"][61], 0);
}

// Both answers click the same point, (320, 200), so the mouse button alone makes the difference
// between staying in main and going to the title script.
TEST(InputRouting, ConfirmationAnsweredWithTheRightButtonIsAlwaysNo) {
  TempDir dir;
  play(dir, {{"main", "!S000=0\nABC▼\n"}, {"stitle", "!V050=1\n\\\n"}},
       // The right-click menu, "タイトルへ戻る", then a right click over "はい".
       "1400 click 100 100 right\n"
       "1420 item N17\n"
       "1440 dump @asked.json\n"
       "1460 click 320 200 right\n"
       "1480 dump @no.json\n"
       // Again, answered with the left button over "はい".
       "1500 click 100 100 right\n"
       "1520 item N17\n"
       "1540 click 320 200\n"
       // The window closes with its fade before the title script starts.
       "3000 dump @yes.json\n");
  auto asked = read_json(dir / "asked.json"), no = read_json(dir / "no.json"),
       yes = read_json(dir / "yes.json");
  EXPECT_EQ(asked["ui"]["confirmation"], 3);
  EXPECT_TRUE(asked["ui"]["menu_lock"]);
  EXPECT_EQ(no["ui"]["confirmation"], 0);
  EXPECT_FALSE(no["ui"]["menu_lock"]);
  EXPECT_EQ(no["script"]["name"], "main");
  EXPECT_EQ(yes["script"]["name"], "STITLE");
  EXPECT_EQ(yes["V"][50], 1) << "the title script ran";
}

TEST(InputRouting, ShiftAndControlChangePlacesWithCsSwap) {
  struct Case {
    const char* settings;
    // Both fields are the S026 expected after the key. In the first row Shift sets it to 5 and
    // Control, starting a skip, puts it back to 0; in the second Shift skips and leaves 0, then
    // Control sets 5.
    int skip_after_shift, auto_after_control;
  } cases[] = {
      // Holding Control skips; pressing Shift toggles auto (S027 starts at 5).
      {"", 5, 0},
      {"CS_SWAP=1\n", 0, 5},
  };
  for (const auto& c : cases) {
    TempDir dir;
    // Each dump falls between a key's down and up lines, because skip_mode has to be read while
    // the key is still held.
    play(dir, {{"main", "ABC▼\n"}},
         "400 keydown Shift\n"
         "420 dump @held.json\n"
         "440 keyup Shift\n"
         "460 keydown Control\n"
         "480 dump @control.json\n"
         "500 keyup Control\n",
         c.settings);
    auto held = read_json(dir / "held.json"), control = read_json(dir / "control.json");
    // Without the swap Shift toggles auto; with it, Shift is the held skip key.
    EXPECT_EQ(held["S"][26], c.skip_after_shift) << c.settings;
    EXPECT_EQ(held["script"]["skip_mode"], c.skip_after_shift ? 0 : 1) << c.settings;
    EXPECT_EQ(control["S"][26], c.auto_after_control) << c.settings;
  }
}

TEST(InputRouting, LoadOnlyStateOpensTheLoadListButNotTheSaveList) {
  struct Case {
    const char* key;
    int s000;
    bool opens;
  } cases[] = {{"l", 1, true}, {"s", 1, false}, {"s", 0, true}, {"l", 3, false}};
  for (const auto& c : cases) {
    TempDir dir;
    // The dump is taken before Escape, so it catches the list while it is open.
    play(dir, {{"main", "!S000=" + std::to_string(c.s000) + "\nABC▼\n"}},
         std::string("1400 key ") + c.key + "\n1500 dump @d.json\n1600 key Escape\n");
    auto d = read_json(dir / "d.json");
    EXPECT_EQ(d["ui"]["dialog"], c.opens ? "TForm9" : "") << c.key << " with S000=" << c.s000;
  }
}

TEST(InputRouting, MiddleClickDoesNotEndTheWait) {
  TempDir dir;
  // The left click repeats the middle click's position, which shows that the button, not the
  // place, kept ABC waiting.
  play(dir, {{"main", "ABC▼\nDEF▼\n"}},
       "400 click 400 300 middle\n"
       "500 dump @middle.json\n"
       "520 click 400 300\n"
       "600 dump @left.json\n");
  auto middle = read_json(dir / "middle.json"), left = read_json(dir / "left.json");
  EXPECT_EQ(middle["script"]["wait_state"], 1) << "the page still waits";
  EXPECT_EQ(middle["text"]["page"][1], "  ABC");
  EXPECT_EQ(left["text"]["page"][1], "  DEF");
}

TEST(InputRouting, ControlStartingASkipEndsTheAutoRequest) {
  TempDir dir;
  // Space sets S026 to 5 and S061 to 2. Control then has to clear both and leave its own mark, 2
  // in S060, while skip_mode is 1.
  play(dir, {{"main", "ABC▼\n"}},
       "400 key space\n"
       "420 dump @auto.json\n"
       "440 keydown Control\n"
       "460 dump @skip.json\n"
       "480 keyup Control\n");
  auto a = read_json(dir / "auto.json"), skip = read_json(dir / "skip.json");
  EXPECT_EQ(a["S"][26], 5);
  EXPECT_EQ(a["S"][61], 2);
  EXPECT_EQ(skip["script"]["skip_mode"], 1);
  EXPECT_EQ(skip["S"][26], 0);
  EXPECT_EQ(skip["S"][60], 2);
  EXPECT_EQ(skip["S"][61], 0) << "the skip ended the auto request";
}

TEST(InputRouting, TheSettingsKeyWorksWhileTheStripIsHidden) {
  for (const char* settings : {"", "SMode=1\n"}) {
    // Space first turns auto mode on, so that the zero S026 checked below shows that C stopped it.
    TempDir dir;
    // In full screen the strip shows only while the mouse is near it.
    play(dir, {{"main", "ABC▼\n"}},
         "400 move 600 500\n420 key space\n440 key c\n460 dump @d.json\n", settings);
    auto d = read_json(dir / "d.json");
    EXPECT_EQ(d["ui"]["full_screen"], settings[0] != '\0') << settings;
    EXPECT_EQ(d["S"][26], 0) << settings << ": C stopped auto mode as the button does";
  }
}

}  // namespace
}  // namespace vestra::test
