// The line stepper and the command dispatcher on scripts placed straight into
// the script image.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/sjis.h"
#include "platform/headless/headless_platform.h"
#include "platform/registry.h"
#include "shell/engine.h"
#include "support/test_support.h"

namespace vestra {
namespace {

// Drives the engine without its idle loop: load() puts a script into the image, step() or run()
// calls step_script(), and page() and log() read back what was shown and what was logged. A load
// leaves the page, log, banks and modes as they were, so tests that need a blank page between
// scripts call tw_set(0).
class Stepper : public ::testing::Test {
 protected:
  // The members are built in the order they are declared, so saves already has its path when f
  // asks for it. The definition and settings are filled in before the script runtime is reset.
  explicit Stepper(headless::Options options = {})
      : platform(std::move(options)), f(platform, registry, EngineOptions{.save_dir = saves.path()}) {
    f.definition.MOJI_MAX_X = 40;
    f.definition.MOJI_MAX2_X = 60;
    f.settings.Delay = 1;  // fast text: a whole line per step
    f.reset_script_runtime();
  }

  // UTF-8 lines separated by "\n", as the engine holds them: Shift-JIS, each
  // line ending in NUL.
  void load(const std::string& utf8) {
    std::string s = sjis::lit(utf8);
    // Replacing after the conversion is safe because the second byte of a Shift-JIS character is
    // never 0x0A. The final "\n" becomes the NUL of the last line. Bytes of a longer earlier
    // script stay behind the new size.
    std::replace(s.begin(), s.end(), '\n', '\0');
    std::copy(s.begin(), s.end(), f.script.image.begin());
    f.script.size = static_cast<int32_t>(s.size());
    f.script.read_offset = 0;
    f.script.need_line = true;
    f.script.running = true;
  }
  void step(int n = 1) {
    for (int i = 0; i < n; ++i) f.step_script();
  }
  // Steps as the idle loop would with every wait cleared at once.
  void run(int steps = 50) {
    // Steps left over once the script has ended change nothing on the page, so the count only has
    // to be large enough.
    for (int i = 0; i < steps; ++i) {
      f.modes.wait_state = 0;
      f.modes.text_wait = 0;
      f.modes.sleep_counter = 0;
      f.step_script();
    }
  }
  std::vector<std::string> page() const {
    auto lines = f.text.lines();
    std::vector<std::string> out;
    for (const auto& l : lines) out.push_back(sjis::to_utf8(l));
    while (!out.empty() && out.back().empty()) out.pop_back();
    return out;
  }
  std::vector<std::string> log() const {
    std::vector<std::string> out;
    for (int i = 0; i < f.text.log_count; ++i) out.push_back(sjis::to_utf8(f.text.log_line(i)));
    return out;
  }
  static std::string sj(const std::string& utf8) { return sjis::lit(utf8); }

  test::TempDir saves;  // gameclr and exitgame write the system data
  headless::HeadlessPlatform platform;
  platform::MemoryRegistry registry;
  TForm1 f;
};

using Lines = std::vector<std::string>;

TEST_F(Stepper, QuietLinesContinueAndATextLineEndsTheStep) {
  load("!V001=5\n:label\n;comment\n}\nABC\nDEF\n");
  step();
  EXPECT_EQ(f.banks.V(1), 5);
  // Window mode: line 0 is the name's, and a line starts one full-width space in.
  EXPECT_EQ(page(), (Lines{"", "  ABC"}));
  EXPECT_EQ(log(), (Lines{"ABC"}));
  EXPECT_EQ(f.text.line, 2);
  EXPECT_EQ(f.text.column, 0);
  step();
  EXPECT_EQ(page(), (Lines{"", "  ABC", "  DEF"}));
  step(3);  // the end of the script: every later step ends the same way
  EXPECT_EQ(f.script.read_offset, f.script.size);
  EXPECT_TRUE(f.script.need_line);
}

TEST_F(Stepper, StopLinesSetTheirWaitAndRecordThePage) {
  struct Stop {
    const char* line;
    int wait;
    int recorded;
  };
  // The second stop is a single backslash. "=" leaves the count at 0 although it does write a
  // page, as the checks after the loop show.
  for (const Stop s : {Stop{"+", 5, 0}, Stop{"\\", 1, 1}, Stop{"~", 4, 1}, Stop{"=", 2, 0}}) {
    // The count and S(39) are cleared for each case, so that the final checks see the work of "="
    // alone.
    f.text.backlog_count = 0;
    f.banks.S(39) = 0;
    load(std::string("A\n") + s.line + "\nB\n");
    // run() clears the wait left by the previous case before it shows A. The step that follows
    // then reaches the stop line.
    run(1);
    f.modes.wait_state = 0;
    step();
    EXPECT_EQ(f.modes.wait_state, s.wait) << s.line;
    EXPECT_EQ(f.text.backlog_count, s.recorded) << s.line;
    EXPECT_TRUE(f.script.need_line);
    EXPECT_EQ(page().back(), "  A") << "the stop ends the step before B";
  }
  // "=" records a provisional page that the next record replaces.
  EXPECT_EQ(f.banks.S(39), 1);
  // Row 1 is the first text line, and column 2 is the first one after the indent.
  EXPECT_EQ(f.text.backlog[0].text[1 * kPageColumns + 2], 'A');
}

// One step passes "=" and shows both AB and CD, but the backslash still sets its wait and keeps EF
// off the page.
TEST_F(Stepper, SkippingPassesInPageWaitsAndRunsTextWithoutStopping) {
  f.modes.skip_mode = 1;
  load("AB\n=\nCD\n\\\nEF\n");
  step();
  EXPECT_EQ(page(), (Lines{"", "  AB", "  CD"}));
  EXPECT_EQ(f.modes.wait_state, 1);
}

TEST_F(Stepper, BlankLinesAdvanceTheTextLine) {
  load("A\n\n\nB\n");
  run(2);
  EXPECT_EQ(page(), (Lines{"", "  A", "", "", "  B"}));
}

// DEF is never shown. As the column is kept, GHI continues right after ABC instead of starting a
// new indented line.
TEST_F(Stepper, PageEndMarkerDropsTheRestAndKeepsTheColumn) {
  load("ABC▼DEF\nGHI\n");
  step();
  EXPECT_EQ(f.modes.wait_state, 1);
  EXPECT_EQ(page(), (Lines{"", "  ABC"}));
  EXPECT_EQ(log(), (Lines{"ABC"}));
  f.modes.wait_state = 0;
  step();
  EXPECT_EQ(page(), (Lines{"", "  ABCGHI"}));
}

// CD is dropped with the page, but AB has already gone to the log. Unlike the page end marker,
// this one sets no wait.
TEST_F(Stepper, ClearMarkerEmptiesThePageAtOnce) {
  load("AB▽CD\nEF\n");
  step();
  EXPECT_EQ(page(), Lines{});
  EXPECT_EQ(f.modes.wait_state, 0);
  EXPECT_EQ(log(), (Lines{"AB"}));
  step();
  EXPECT_EQ(page(), (Lines{"", "  EF"}));
}

// The position of the marker matters. At the start of a line the rest of that line, ABC, is lost
// and the next step goes on with DEF. Inside a line the step pauses after ABC and the next one
// adds DEF to the same text line.
TEST_F(Stepper, InPageWaitMarkerAtTheStartOrInsideALine) {
  load("〓ABC\nDEF\n");
  step();
  EXPECT_EQ(f.modes.wait_state, 2);
  EXPECT_EQ(page(), Lines{});
  run(1);
  EXPECT_EQ(page(), (Lines{"", "  DEF"}));

  load("ABC〓DEF\n");
  f.tw_set(0);
  step();
  EXPECT_EQ(f.modes.wait_state, 2);
  EXPECT_EQ(page(), (Lines{"", "  ABC"}));
  run(1);
  EXPECT_EQ(page(), (Lines{"", "  ABCDEF"}));
}

TEST_F(Stepper, PercentWaitsTicksAndZeroOrNothingMeansTen) {
  // A zero is not consumed as a count: "%0" waits ten ticks and then shows the 0 as text. In the
  // second line %5 waits five, and the % before C has no digits and waits ten.
  load("%0\nA%5B%C\n");
  step();
  EXPECT_EQ(f.modes.text_wait, 10);
  EXPECT_EQ(page(), Lines{});
  f.modes.text_wait = 0;
  step();
  EXPECT_EQ(page(), (Lines{"", "  0"}));
  f.modes.text_wait = 0;
  step();
  EXPECT_EQ(f.modes.text_wait, 5);
  f.modes.text_wait = 0;
  step();
  EXPECT_EQ(f.modes.text_wait, 10);
  EXPECT_EQ(page(), (Lines{"", "  0", "  AB"}));
  f.modes.skip_mode = 1;  // skipping sets no wait, though the step still ends
  f.modes.text_wait = 0;
  load("%7X\n");
  step();
  EXPECT_EQ(f.modes.text_wait, 0);
}

TEST_F(Stepper, RubyIsDrawnButNeitherStoredNorLogged) {
  load("<かん>漢字\n<open\nX\n");
  step();
  EXPECT_EQ(page(), (Lines{"", "  漢字"}));
  EXPECT_EQ(log(), (Lines{"漢字"}));
  step();  // an unclosed ruby takes the rest of its line; the next line follows
  EXPECT_EQ(page(), (Lines{"", "  漢字", "  X"}));
}

// A register can be named by a full-width mark and digit or by a bracket tag. [$12] adds nothing
// to the text here, and [?V001*2] shows the value of the expression, 5 * 2 = 10.
TEST_F(Stepper, RegisterSubstitutionsAreShownAndLogged) {
  f.banks.registers[2] = "Bob";
  f.banks.registers[0] = sj("山田");
  f.banks.V(1) = 5;
  load("＄２さん\n[$2]-[$12]x\n[?V001*2]\n＄０\n");
  run(3);
  EXPECT_EQ(page(), (Lines{"", "  Bobさん", "  Bob-x", "  10"}));
  EXPECT_EQ(log(), (Lines{"Bobさん", "Bob-x", "10"}));
  f.banks.F.set(28);  // the family and given names give way to the fixed text
  run(1);
  EXPECT_EQ(page().back(), "  へたれ");
}

TEST_F(Stepper, MarksThatAreShownButNotLogged) {
  load("A◆§√B\n");
  step();
  EXPECT_EQ(page(), (Lines{"", "  A◆§√B"}));
  EXPECT_EQ(log(), (Lines{"AB"}));
}

TEST_F(Stepper, InlineTags) {
  // With A in column 2, B is in 3 and C in 4. After [2] the steps are three wide, so D is in 7 and
  // E in 10. [1] returns to single steps, which puts F in 11. [Unknown] leaves no trace, and [wait
  // 7] ends the step before F.
  load("A[delay 3][col 4][cv v012][Unknown]B[2]CD[1]E[wait 7]F\n");
  step();
  EXPECT_EQ(f.script.character_delay, 3);
  EXPECT_EQ(f.text.colour_number, 4);
  EXPECT_EQ(f.script.last_voice, "v012");
  EXPECT_EQ(f.text.voice_collector, "v012 ");
  EXPECT_EQ(f.modes.text_wait, 7);
  // Wide spacing advances three columns a character.
  EXPECT_EQ(page(), (Lines{"", "  ABC  D  E"}));
  f.modes.text_wait = 0;
  step();
  EXPECT_EQ(page(), (Lines{"", "  ABC  D  EF"}));
}

TEST_F(Stepper, TagWithoutItsBracketEndsTheLine) {
  // The colour is applied even though the closing bracket is absent.
  load("A[col 4\nB\n");
  step();
  EXPECT_EQ(f.text.colour_number, 4);
  // The line is left without EndTextLine: B follows on the same text line.
  EXPECT_EQ(page(), (Lines{"", "  AB"}));
}

TEST_F(Stepper, NormalSpeedShowsOneCharacterAStep) {
  f.settings.Delay = 0;
  load("ABC\n[delay 3]DE\n");
  step();
  EXPECT_EQ(page(), (Lines{"", "  A"}));
  EXPECT_EQ(f.modes.text_wait, 0);
  // Two steps show B and C, and the third finds the end of the line, so nothing of the next line
  // is on the page yet.
  step(3);
  EXPECT_EQ(page(), (Lines{"", "  ABC"}));
  step();
  EXPECT_EQ(f.modes.text_wait, 2);  // delay - 1 ticks
  f.script.flush_line = true;       // a click asks for the rest at once
  step();
  EXPECT_EQ(page(), (Lines{"", "  ABC", "  DE"}));
}

TEST_F(Stepper, SpeakerLinesInWindowAndNovelMode) {
  // Speakers are matched by name, not by their index. Taro, who comes from register 0, has no
  // entry and therefore gets white.
  f.definition.speakers[3] = Speaker{"Alice", true, 0x00FF00};
  f.banks.registers[0] = "Taro";
  load(">Alice\nHello\n>＄０\n");
  // The speaker line does not end the step in window mode, so the name and Hello arrive together.
  step();
  EXPECT_EQ(f.text.speaker, "Alice");
  EXPECT_EQ(f.banks.S(37), 0x00FF00);
  EXPECT_EQ(page(), (Lines{"Alice", "  Hello"}));
  EXPECT_EQ(log(), (Lines{"Alice", "Hello"}));
  step();
  EXPECT_EQ(f.text.speaker, "Taro");
  EXPECT_EQ(f.banks.S(37), static_cast<int32_t>(kWhite));

  f.tw_set(0);
  f.banks.S(150) = 1;  // novel mode: the name is typed as a text line
  load(">Alice\nHi\n");
  // In novel mode the name needs a step of its own. It takes the first text line, and neither line
  // is indented.
  step(2);
  EXPECT_EQ(page(), (Lines{"Alice", "Hi"}));
}

TEST_F(Stepper, BlocksAreSkippedToTheirClosingLine) {
  // A plain "{" is left at the next "}". The named block passes over }:Other and is left at
  // }:NAME, which matches Name without regard to case.
  load("{\nA\n}\nB\n{:Name(V001=1)\nC\n}:Other\nD\n}:NAME\nE\n");
  run(3);
  EXPECT_EQ(page(), (Lines{"", "  B", "  E"}));
  load("{:Missing\nA\n");
  step();
  // With no closing line to find, the offset goes far beyond script.size, so the following step
  // finds nothing to run and the page stays as it was.
  EXPECT_EQ(f.script.read_offset, 16777215);
  step();
  EXPECT_EQ(page(), (Lines{"", "  B", "  E"}));
}

TEST_F(Stepper, GoFindsLabelsWithoutRegardToCase) {
  for (const char* go : {"*go L1", "*GO l1", "@go L1"}) {
    f.tw_set(0);
    load(std::string(go) + "\nA\n:L1\nB\n");
    run(3);
    EXPECT_EQ(page(), (Lines{"", "  B"})) << go;
  }
  f.tw_set(0);
  // The label is the last line, so a jump taken by mistake would leave the page empty. Neither
  // command jumps, and the script simply goes on to A.
  load("*gox L1\n*go nowhere\nA\n:L1\n");  // "go " includes its blank
  run(2);
  EXPECT_EQ(page(), (Lines{"", "  A"}));
}

TEST_F(Stepper, IfRunsACommandTargetOrJumpsToALabel) {
  f.banks.V(1) = 1;
  // A command target runs in the same step; a label target jumps and ends it.
  for (const char* target : {"*go L1", "L1"}) {
    f.tw_set(0);
    load(std::string("*if (V001=1) ") + target + "\nA\n:L1\nB\n");
    step();
    // A label target has ended the step before B could be shown, so it needs one more.
    if (target[0] == 'L') {
      EXPECT_EQ(page(), Lines{});
      step();
    }
    EXPECT_EQ(page(), (Lines{"", "  B"})) << target;
  }
  f.tw_set(0);
  load("*if (V001=2) L1\nA\n:L1\nB\n");
  step();
  EXPECT_EQ(page(), Lines{}) << "a false condition ends the step";
  step();
  EXPECT_EQ(page(), (Lines{"", "  A"}));
  // Register names are read without regard to case here, and blanks in the condition or before the
  // target do no harm.
  load("*if (v001 = 1)   !V002=7\n");
  step();
  EXPECT_EQ(f.banks.V(2), 7);
  load("*if (V001=1) *if (V001=1) !V003=8\n");  // rewritten twice
  step();
  EXPECT_EQ(f.banks.V(3), 8);
  // The target is 8 + 200 = 208 bytes long. The blanks after the semicolon are there only to take
  // it over the limit.
  load("*if (V001=1) !V004=1;" + std::string(200, ' ') + "\n");
  step();
  EXPECT_EQ(f.banks.V(4), 0) << "a target of 200 bytes or more is not run";
}

TEST_F(Stepper, CjmpEntersTheSelectedBlock) {
  // The selector counts opening braces from 0, up to the first "}". With 1, B is shown, the next
  // "{" skips to that "}" and D follows. The block with X lies beyond the "}", so 3 does not reach
  // it and only D is shown, as for 9 and for a negative value.
  const std::string blocks = "{\nA\n{\nB\n{\nC\n}\nD\n{\nX\n}\n";
  struct Case {
    const char* selector;
    Lines shown;
  };
  // "0-1" is how the script gets a negative value. Without an argument the selector is S006. The
  // last case shows that a lower-case v001 is not read as V001: block 0 is entered although V001
  // is 1.
  for (const Case& c : {Case{"!V001=1\n*cjmp V001", {"", "  B", "  D"}},
                        Case{"!V001=0\n*cjmp V001", {"", "  A", "  D"}},
                        Case{"!V001=3\n*cjmp V001", {"", "  D"}},
                        Case{"!V001=9\n*cjmp V001", {"", "  D"}},
                        Case{"!V001=0-1\n*cjmp V001", {"", "  D"}},
                        Case{"!S006=2\n*cjmp", {"", "  C", "  D"}},
                        Case{"!V001=1\n*cjmp v001", {"", "  A", "  D"}}}) {
    f.tw_set(0);
    load(std::string(c.selector) + "\n" + blocks);
    run(4);
    EXPECT_EQ(page(), c.shown) << c.selector;
  }
}

TEST_F(Stepper, SleepCountsIdleCallsOrWaitsForAClick) {
  load("*sleep 20\n*sleep 60\n*sleep 95\n");
  step();
  EXPECT_EQ(f.modes.sleep_counter, -1);
  // This runs the next command although the counter is still -1: step_script() itself does not
  // hold a sleep back, so that is left to its caller.
  step();
  EXPECT_EQ(f.modes.sleep_counter, 2);
  f.banks.S(26) = 3;  // ignored in auto mode
  f.modes.sleep_counter = 0;
  step();
  EXPECT_EQ(f.modes.sleep_counter, 0);
}

TEST_F(Stepper, BookkeepingCommands) {
  f.banks.registers[3] = "old";
  load("*string 3,Hello there\n*string x,bad\n*title My Game\n*backto\n*break\n");
  f.modes.skip_mode = 1;
  f.banks.S(60) = f.banks.S(61) = 2;
  step();
  EXPECT_EQ(f.banks.registers[3], "Hello there");
  EXPECT_EQ(f.banks.title_text, "My Game");
  // The three lines before *backto take 22 + 14 + 15 = 51 bytes with their NULs.
  EXPECT_EQ(f.banks.S(10), 51) << "the line start of *backto";
  EXPECT_EQ(f.modes.skip_mode, 0);
  EXPECT_EQ(f.banks.S(60), 0);
  EXPECT_EQ(f.banks.S(61), 0);
  // Both texts are cut to 63 bytes, however long the line is.
  load("*title " + std::string(100, 'x') + "\n*string 1," + std::string(100, 'y') + "\n");
  step();
  EXPECT_EQ(f.banks.title_text.size(), 63u);
  EXPECT_EQ(f.banks.registers[1].size(), 63u);
}

TEST_F(Stepper, GameInitRecAndGameClear) {
  f.banks.V(5) = 1;
  f.banks.F.set(3);
  f.banks.T.set(7);
  f.banks.S(151) = 2;
  f.banks.S(153) = 4;
  f.script.last_loaded = "scene01";
  // rec clears V and F and part of S, where S(153) goes and S(151) stays, and notes the loaded
  // script as the start of the scene.
  load("*rec\n");
  step();
  EXPECT_EQ(f.banks.V(5), 0);
  EXPECT_FALSE(f.banks.F.test(3));
  EXPECT_TRUE(f.banks.T.test(7)) << "rec keeps the T flags";
  EXPECT_EQ(f.banks.S(153), 0);
  EXPECT_EQ(f.banks.S(151), 2);
  EXPECT_EQ(f.script.scene_start_name, "scene01");
  // gameinit clears the T flags as well. Two gameclr lines in the same step count twice, in S(100)
  // and in the registry value.
  load("*gameinit\n*gameclr\n*gameclr\n");
  step();
  EXPECT_FALSE(f.banks.T.test(7));
  EXPECT_EQ(f.banks.S(100), 2);
  EXPECT_TRUE(f.banks.E.test(999));
  EXPECT_EQ(registry.read_int("Software\\Brinmoor", "oryx", "Clear"), 2);
}

TEST_F(Stepper, TraceModeRunsOneLineAStep) {
  // Without trace mode both assignments would run in one step. With it the step stops after the
  // first and leaves the counter at -1.
  f.script.trace_mode = true;
  load("!V001=1\n!V002=2\n");
  step();
  EXPECT_EQ(f.banks.V(1), 1);
  EXPECT_EQ(f.banks.V(2), 0);
  EXPECT_EQ(f.modes.sleep_counter, -1);
  f.modes.sleep_counter = 0;
  step();
  EXPECT_EQ(f.banks.V(2), 2);
}

TEST_F(Stepper, OverlongLinesAndLabelsStayInsideTheirBuffers) {
  load(std::string(5000, 'A') + "\n!V001=3\n");
  f.text.shown = true;
  step();
  EXPECT_EQ(f.script.line.size(), kLineBufferSize - 1);
  step();
  EXPECT_EQ(f.banks.V(1), 3) << "the rest of the long line is skipped";
  const std::string label(127, 'L');
  // The target is 127 + 50 characters long but still finds the label of 127, as the name is cut to
  // that length. V(2) staying 0 shows that the jump was taken.
  load("*go " + label + std::string(50, 'L') + "\n!V002=1\n:" + label + "\n!V003=1\n");
  step();
  EXPECT_EQ(f.banks.V(2), 0);
  EXPECT_EQ(f.banks.V(3), 1);
}

TEST_F(Stepper, WrapsCommitTheLogLineAndHangForbiddenCharacters) {
  f.definition.MOJI_MAX_X = 8;
  load("ABCDEFGHIJ\n");
  step();
  // Columns 2..7 on the first line; the wrapped line starts at column 2 too.
  EXPECT_EQ(page(), (Lines{"", "  ABCDEF", "  GHIJ"}));
  // The log is split one character later than the page: G, the character that causes the wrap,
  // still goes into the first log line.
  EXPECT_EQ(log(), (Lines{"ABCDEFG", "HIJ"}));
  f.tw_set(0);
  load("ABCDEF、。\n");
  step();
  // One forbidden character may hang past the margin. The second one wraps even though it is
  // forbidden at a line start too.
  EXPECT_EQ(page(), (Lines{"", "  ABCDEF、", "  。"}));
}

TEST_F(Stepper, TheLogKeepsItsNewest200LinesOf69BytesAndThePageItsGrid) {
  f.modes.skip_mode = 1;  // the whole script in one step
  f.definition.MOJI_MAX_X = 200;  // no wraps: each line is one log line
  std::string script;
  for (int i = 0; i < 205; ++i) script += "L" + std::to_string(i) + "\n";
  script += std::string(90, 'x') + "\n";
  load(script);
  step();
  ASSERT_EQ(f.text.log_count, 200);
  EXPECT_EQ(log().front(), "L6");
  EXPECT_EQ(log()[198], "L204");
  EXPECT_EQ(log().back(), std::string(69, 'x'));
  // The cursor ran far past the 20 lines of the page; the grid kept what fits.
  EXPECT_GT(f.text.line, kPageLines);
  EXPECT_EQ(page().size(), static_cast<size_t>(kPageLines));
  EXPECT_EQ(page().back(), "  L18");
}

TEST_F(Stepper, TextWindowCommands) {
  load("A\n*mode 1\n*mode 1\n*mode 2\n*tw_set 0\n");
  step();
  f.banks.S(37) = 5;
  step();
  EXPECT_EQ(f.banks.S(150), 1);
  EXPECT_TRUE(f.text.shown);
  EXPECT_TRUE(f.text.empty) << "the page was cleared";
  EXPECT_EQ(f.banks.S(37), static_cast<int32_t>(kWhite));
  // Set by hand so that a second clearing of the page would be noticed.
  f.text.empty = false;
  step();  // the same mode again only resets the colour
  EXPECT_EQ(f.banks.S(150), 1);
  EXPECT_FALSE(f.text.empty);
  step();  // any other value flips the mode
  EXPECT_EQ(f.banks.S(150), 0);
  step();
  EXPECT_FALSE(f.text.shown);
  load("B\n*win_close\n*sleep 20\n*win_open\n");
  // The first step shows B. The second runs win_close and goes on until the sleep ends it, which
  // lets the test look at the closed window before win_open.
  step(2);
  EXPECT_FALSE(f.text.shown);
  EXPECT_EQ(f.text.column, 0);
  EXPECT_EQ(f.text.line, 0);
  f.modes.sleep_counter = 0;
  step();
  EXPECT_TRUE(f.text.shown);
}

// `setname` waits for its dialog: the player accepts it at 0 ms and again at 1000 ms.
class StepperAcceptingNames : public Stepper {
 protected:
  StepperAcceptingNames() : Stepper(accepts()) {}
  // Static because it runs before the base class is constructed. The test has two setname lines,
  // and each needs its own event.
  static headless::Options accepts() {
    headless::Options o;
    for (uint32_t at : {0u, 1000u}) {
      headless::ScriptedEvent e;
      e.at_ms = at;
      e.verb = headless::ScriptedEvent::Verb::Item;
      e.text = "Button1";
      o.events.push_back(e);
    }
    return o;
  }
};

TEST_F(StepperAcceptingNames, SetnameVoiceWaitFixOvrAndSelectBookkeeping) {
  f.definition.DEFAULT_NAME = sj("山田");
  f.definition.DEFAULT_NAME2 = sj("太郎");
  // Registers 0 and 1 equal the two default names, so S(6) stays 0. Changing one of them later is
  // enough to make it 1.
  f.banks.registers[0] = sj("山田");
  f.banks.registers[1] = sj("太郎");
  f.sound_device_present = true;
  f.banks.S(23) = 4;
  f.text.shown = true;
  load("*setname\n*wait_v_end\n*fix\n*ovr 1\n");
  step(2);
  EXPECT_EQ(f.banks.S(6), 0) << "the default names";
  EXPECT_TRUE(f.modes.voice_wait);
  EXPECT_EQ(f.modes.modal_busy, 0);
  // fix clears S(23) and lets the step go on to ovr.
  step();
  EXPECT_EQ(f.banks.S(23), 0);
  EXPECT_FALSE(f.text.shown) << "ovr hides the text window";
  f.banks.registers[1] = sj("次郎");
  load("*setname\n");
  step();
  EXPECT_EQ(f.banks.S(6), 1);

  // Choices stop skipping only when the player asked for that.
  for (int32_t breaks : {0, 1}) {
    f.settings.BreakonSelect = breaks;
    f.modes.skip_mode = 1;
    f.banks.S(26) = 4;
    load("*select\n");
    step();
    EXPECT_EQ(f.modes.skip_mode, breaks ? 0 : 1);
    EXPECT_EQ(f.banks.S(26), breaks ? 0 : 4);
  }
}

TEST_F(Stepper, ExitGameClosesTheWindow) {
  load("*exitgame\n!V001=1\n");
  step();
  EXPECT_TRUE(f.closed());
}

TEST_F(Stepper, AutoCountdownStaysDefinedForAnySpeed) {
  f.text.characters = 54;
  f.banks.S(26) = 1;
  f.set_auto_countdown();
  // The divisor is 27 for S(26) = 1, giving 2 + 2 + 2 = 6. At 28 the same pattern would divide by
  // 0, and the expected 54 + 56 + 2 = 112 has the characters undivided.
  EXPECT_EQ(f.modes.auto_countdown, 54 / 27 + 2 + 2);
  f.banks.S(26) = 28;
  f.set_auto_countdown();
  EXPECT_EQ(f.modes.auto_countdown, 54 + 56 + 2);
}

}  // namespace
}  // namespace vestra
