// The text log list as a player uses it: opened over the darkened scene, scrolled
// with the wheel, the buttons and the track, a voiced line played again, and
// closed back onto the story exactly as it was.
#include <algorithm>

#include "backlog/backlog_game.h"
#include "support/case_names.h"

namespace vestra::test {
namespace {

// Auto mode turns pages of four lines; END waits for a click. The log holds
// "@v002", L01-L40 with "@v001" before L35, and an empty line for each page's
// wait (the wait commits the line being written).
struct LongStory {
  std::string script = "*gra SF80\n!S026=1\n*cv v002\n";
  std::vector<std::string> log{"@v002"};
  LongStory() {
    for (int i = 1; i <= 40; ++i) {
      if (i == 35) {
        script += "*cv v001\n";
        log.push_back("@v001");
      }
      const std::string line = "L" + std::string(i < 10 ? "0" : "") + std::to_string(i);
      script += line + "\n";
      log.push_back(line);
      if (i % 4 == 0) {
        script += "\\\n";
        log.push_back("");
      }
    }
    // Auto mode off, and its request with it, so that the buttons drawn at closing
    // find nothing to change.
    script += "!S026=0\n!S061=0\nEND\n\\\n!V001=7\nFIN\n\\\n";
    log.insert(log.end(), {"END", ""});
  }
  int lines() const { return static_cast<int>(log.size()); }
  int max_offset() const { return lines() - 29; }
  int voice_line() const {
    return static_cast<int>(std::find(log.begin(), log.end(), "@v001") - log.begin());
  }
  // The list row of log line `line` at `offset`.
  int row(int offset, int line) const { return line - (lines() - offset - 29); }
  int thumb_y(int offset) const { return 528 - offset * 498 / max_offset(); }
};

// The scene SF80 (240, 128, 0) scaled by 40/256, and the bar's colours over it
// with the bar's half-strength mask.
constexpr Rgb kDark{240 * 40 >> 8, 128 * 40 >> 8, 0};
Rgb bar_over(Rgb base, Rgb bar) {
  return {(base.r * 127 + bar.r * kBarMask) >> 8, (base.g * 127 + bar.g * kBarMask) >> 8,
          (base.b * 127 + bar.b * kBarMask) >> 8};
}
const Rgb kPlainBar = bar_over(kDark, kBarColour);
// The highlight is blended over the log background, which already holds the bar.
const Rgb kLitBar = bar_over(kPlainBar, kBarHighlight);

int mark_y(int row) { return 8 + 19 * row + kMarkH / 2; }

class TextLog : public BacklogGame {};

TEST_F(TextLog, OpensOverTheDarkenedSceneScrollsAndReturnsToTheStory) {
  const LongStory story;
  const int voice = story.voice_line(), top = story.max_offset();
  std::string in =
      "15000 shot @before.png\n15000 dump @before.json\n15100 key BackSpace\n"
      "15200 shot @open.png\n15200 dump @open.json\n"
      "16300 wheel up\n16400 shot @wheel.png\n16400 dump @wheel.json\n"
      "16500 click 690 570\n16600 dump @down.json\n"
      "16700 click 690 30\n16800 shot @top.png\n16800 dump @top.json\n"
      "16900 click 690 287\n17000 dump @mid.json\n"
      "17100 click 690 544\n17200 dump @bottom.json\n";
  // One step of 2 more than the list scrolls.
  for (int i = 0; i < top / 2 + 1; ++i) in += std::to_string(17210 + 10 * i) + " click 690 15\n";
  in += "17400 dump @up.json\n"
        "17500 down 690 300\n17550 dump @press.json\n17600 move 690 40\n17650 dump @drag.json\n"
        "17700 up 690 40\n17800 move 690 500\n17900 dump @released.json\n"
        "18000 key BackSpace\n18100 shot @after.png\n18100 dump @after.json\n"
        "18200 click 400 300\n18500 dump @next.json\n";
  play(story.script, in);

  const auto before = dump("before.json");
  ASSERT_EQ(before["log"], nlohmann::json(story.log));
  ASSERT_EQ(before["script"]["wait_state"], 1);

  const auto open = dump("open.json");
  EXPECT_TRUE(open["backlog"]["open"]);
  EXPECT_TRUE(open["ui"]["menu_lock"]);
  EXPECT_EQ(open["backlog"]["offset"], 0);
  const Surface o = shot("open.png");
  // The scene, not the frame, is darkened: the window is gone from it.
  EXPECT_EQ(pixel_at(o, 750, 300), kDark);
  EXPECT_EQ(pixel_at(o, 400, 590), kDark);
  EXPECT_EQ(pixel_at(o, 700, 300), kPlainBar);
  EXPECT_EQ(pixel_at(o, 688, story.thumb_y(0) + 10), full_mask(kThumb));
  // The newest lines at the bottom: END on the row before the last (the last is
  // its wait's empty line); the voice mark on its own row.
  EXPECT_TRUE(has_ink(o, 80, 10 + 19 * 27, 40, 18, {254, 254, 254}));
  EXPECT_FALSE(has_ink(o, 80, 10 + 19 * 28 + 1, 200, 18, {254, 254, 254}));
  EXPECT_EQ(pixel_at(o, 90, mark_y(story.row(0, voice))), full_mask(kMark));

  const Surface w = shot("wheel.png");
  EXPECT_EQ(dump("wheel.json")["backlog"]["offset"], 4);
  EXPECT_EQ(pixel_at(w, 90, mark_y(story.row(4, voice))), full_mask(kMark));
  EXPECT_EQ(pixel_at(w, 90, mark_y(story.row(0, voice))), kDark) << "the mark moved down";
  EXPECT_EQ(pixel_at(w, 688, story.thumb_y(4) + 10), full_mask(kThumb));
  EXPECT_EQ(pixel_at(w, 688, story.thumb_y(0) + 10), kPlainBar);

  EXPECT_EQ(dump("down.json")["backlog"]["offset"], 2);
  // The top of the track shows the oldest lines; the voice mark in the top row is not shown.
  EXPECT_EQ(dump("top.json")["backlog"]["offset"], top);
  const Surface t = shot("top.png");
  EXPECT_EQ(pixel_at(t, 90, mark_y(0)), kDark);
  EXPECT_TRUE(has_ink(t, 80, 10 + 19, 40, 18, {254, 254, 254})) << "L01 on the second row";
  EXPECT_EQ(pixel_at(t, 688, 40), full_mask(kThumb));
  EXPECT_EQ(dump("mid.json")["backlog"]["offset"], (514 - 257) * top / 514);
  EXPECT_EQ(dump("bottom.json")["backlog"]["offset"], 0);
  EXPECT_EQ(dump("up.json")["backlog"]["offset"], top) << "the up button stops at the top";
  EXPECT_EQ(dump("press.json")["backlog"]["offset"], (514 - 270) * top / 514);
  EXPECT_EQ(dump("drag.json")["backlog"]["offset"], top) << "dragging measures from y 40";
  EXPECT_EQ(dump("released.json")["backlog"]["offset"], top);

  // Closed: the same picture and the same story, which the next click goes on with.
  const Surface b = shot("before.png"), a = shot("after.png");
  ASSERT_EQ(a.size_bytes(), b.size_bytes());
  EXPECT_TRUE(std::equal(a.data(), a.data() + a.size_bytes(), b.data()));
  const auto after = dump("after.json");
  EXPECT_FALSE(after["backlog"]["open"]);
  EXPECT_FALSE(after["ui"]["menu_lock"]);
  for (const char* part : {"script", "text", "log", "S", "V", "layers"})
    EXPECT_EQ(after[part], before[part]) << part;
  EXPECT_EQ(dump("next.json")["V"][1], 7);
}

TEST_F(TextLog, AVoicedRowPlaysItsVoiceAndShowsItsHoverMark) {
  const LongStory story;
  const int row = story.row(0, story.voice_line()), y = 10 + 19 * row + 5;
  play(story.script,
       "15100 key BackSpace\n15300 click 100 67\n15400 dump @text_row.json\n"
       "15500 click 100 " + std::to_string(y) + "\n15600 dump @voice_row.json\n"
       "15700 move 90 " + std::to_string(y) + "\n15800 shot @hover.png\n15800 dump @hover.json\n"
       "15900 move 90 " + std::to_string(y + 19) + "\n16000 shot @next_row.png\n"
       "16100 move 690 15\n16200 shot @up_lit.png\n16300 move 690 300\n16400 shot @up_off.png\n"
       "16500 move 690 570\n16600 shot @down_lit.png\n");
  const auto text_row = dump("text_row.json");
  EXPECT_TRUE(text_row["backlog"]["open"]);
  EXPECT_FALSE(text_row["sound"]["slots"][0]["playing"]) << "a row of text has no voice";
  const auto voice_row = dump("voice_row.json");
  EXPECT_TRUE(voice_row["sound"]["slots"][0]["playing"]);
  EXPECT_EQ(voice_row["sound"]["slots"][0]["name"], "V001");
  EXPECT_TRUE(voice_row["backlog"]["open"]);

  EXPECT_EQ(pixel_at(shot("hover.png"), 90, mark_y(row)), full_mask(kMarkHover));
  EXPECT_EQ(dump("hover.json")["backlog"]["hovered"], row);
  EXPECT_EQ(pixel_at(shot("next_row.png"), 90, mark_y(row)), full_mask(kMark));
  EXPECT_EQ(pixel_at(shot("up_lit.png"), 690, 20), kLitBar);
  EXPECT_EQ(pixel_at(shot("up_lit.png"), 690, 40), kPlainBar) << "only the 20 rows of the button";
  EXPECT_EQ(pixel_at(shot("up_off.png"), 690, 20), kPlainBar);
  EXPECT_EQ(pixel_at(shot("down_lit.png"), 690, 570), kLitBar);
}

TEST_F(TextLog, AShortLogHasNoThumbAndStartsAtItsFirstLine) {
  play("*gra SF80\nA\nB\nC\n\\\n",
       "1000 click 400 300 right\n1100 item N4\n1200 click 690 15\n1300 wheel up 2\n"
       "1400 shot @a.png\n1400 dump @a.json\n1500 click 400 300 right\n1600 dump @b.json\n");
  const auto a = dump("a.json");
  EXPECT_TRUE(a["backlog"]["open"]) << "opened from the menu";
  EXPECT_EQ(a["backlog"]["offset"], 0);
  const Surface s = shot("a.png");
  EXPECT_EQ(pixel_at(s, 688, 540), kPlainBar) << "no thumb";
  for (int row = 0; row < 3; ++row)
    EXPECT_TRUE(has_ink(s, 80, 10 + 19 * row, 30, 18, {254, 254, 254})) << row;
  EXPECT_FALSE(has_ink(s, 80, 10 + 19 * 3, 200, 19 * 26, {254, 254, 254}));
  const auto b = dump("b.json");
  EXPECT_FALSE(b["backlog"]["open"]) << "a right click closes it";
  EXPECT_EQ(b["S"][65], 0);
}

// 210 lines and the wait's empty line: the log keeps the newest 200.
TEST_F(TextLog, AfterTwoHundredLinesTheOldestAreGone) {
  std::string story = "*gra SF80\n";
  for (int i = 1; i <= 210; ++i) {
    const std::string n = std::to_string(i);
    story += "M" + std::string(3 - n.size(), '0') + n + "\n";
  }
  play(story + "\\\n",
       "9000 dump @story.json\n9100 key BackSpace\n9200 shot @newest.png\n"
       "9300 wheel up 50\n9400 shot @oldest.png\n9400 dump @oldest.json\n",
       "Delay=1\n");
  const auto log = dump("story.json")["log"];
  ASSERT_EQ(log.size(), 200u);
  EXPECT_EQ(log[0], "M012");
  EXPECT_EQ(log[198], "M210");
  const Surface newest = shot("newest.png");
  EXPECT_TRUE(has_ink(newest, 80, 10 + 19 * 27, 50, 18, {254, 254, 254})) << "M210";
  EXPECT_FALSE(has_ink(newest, 80, 10 + 19 * 28 + 1, 200, 18, {254, 254, 254}));
  EXPECT_EQ(pixel_at(newest, 688, 538), full_mask(kThumb));
  EXPECT_EQ(dump("oldest.json")["backlog"]["offset"], 200 - 29);
  const Surface oldest = shot("oldest.png");
  EXPECT_EQ(pixel_at(oldest, 688, 40), full_mask(kThumb));
  for (int row = 0; row < 29; ++row)
    EXPECT_TRUE(has_ink(oldest, 80, 10 + 19 * row, 50, 18, {254, 254, 254})) << row;
}

// What opens which viewer, and that nothing opens while S028 is 0.
struct Trigger {
  const char* what;
  std::string ini, input;
  bool viewers;
  bool log_open;
  int screen_type;
};

class Triggers : public BacklogGame, public ::testing::WithParamInterface<Trigger> {};

TEST_P(Triggers, OpenWhatTheSettingsSay) {
  const Trigger& t = GetParam();
  play("*gra SF80\n一\n\\\n二\n\\\n", "1000 click 400 300\n2000 " + t.input + "\n2500 dump @a.json\n",
       t.ini, t.viewers);
  const auto a = dump("a.json");
  EXPECT_EQ(a["backlog"]["open"], t.log_open) << t.what;
  EXPECT_EQ(a["script"]["screen_type"], t.screen_type) << t.what;
  EXPECT_EQ(a["ui"]["menu_lock"], t.log_open || t.screen_type != 0) << t.what;
}

INSTANTIATE_TEST_SUITE_P(
    Backlog, Triggers,
    ::testing::Values(Trigger{"BackSpace", "", "key BackSpace", true, true, 0},
                      Trigger{"wheel, WHEEL_MODE 1", "WHEEL_MODE=1\n", "wheel up", true, true, 0},
                      Trigger{"wheel, WHEEL_MODE 0", "", "wheel up", true, false, 9},
                      Trigger{"left arrow", "", "key Left", true, false, 9},
                      Trigger{"W", "", "key w", true, false, 1},
                      Trigger{"BackSpace, S028 0", "", "key BackSpace", false, false, 0},
                      Trigger{"left arrow, S028 0", "", "key Left", false, false, 0},
                      Trigger{"W, S028 0", "", "key w", false, false, 0}),
    NamedByWhat{});

}  // namespace
}  // namespace vestra::test
