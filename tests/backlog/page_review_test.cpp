// Page review: the recorded pages stepped through over the scenes they were
// shown on, in yellow, with their first voice, and the story as it was after.
#include "backlog/backlog_game.h"

namespace vestra::test {
namespace {

constexpr Rgb kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kYellowBg{255, 255, 0};
constexpr Rgb kYellowInk{254, 254, 0}, kWhiteInk{254, 254, 254};

// The cell of line 1, column 2 (where a page's first line starts).
constexpr int kCellX = 2 * 12 + 20, kCellY = 36 + 400 + 10;

Rgb window_over(Rgb c) { return {over_window(c.r), over_window(c.g), over_window(c.b)}; }

class PageReview : public BacklogGame {
 protected:
  // Four pages on red, green, blue and yellow; the third one voiced and spoken
  // by a name that has no colour of its own.
  static constexpr const char* kFourPages =
      "*gra SG00\nP1\n\\\n*gra S0G0\nP2\n\\\n*gra S00G\n*cv v001\n>美咲\nP3\n\\\n"
      "*gra SGG0\nP4\n\\\n!V001=5\nP5\n\\\n";
  static void expect_page(const Surface& s, Rgb scene, Rgb ink, const std::string& what) {
    EXPECT_EQ(pixel_at(s, 400, 100), scene) << what;
    EXPECT_EQ(pixel_at(s, 400, 590), window_over(scene)) << what;
    EXPECT_TRUE(has_ink(s, kCellX, kCellY, 32, 36, ink)) << what;
  }
};

TEST_F(PageReview, StepsBackAndForthAndClosesOntoTheStory) {
  play(kFourPages,
       "1000 click 400 300\n2000 click 400 300\n3000 click 400 300\n"
       "3900 shot @story.png\n3900 dump @story.json\n"
       "4000 key Left\n4100 shot @r2.png\n4100 dump @r2.json\n"
       "4200 key Left\n4300 shot @r3.png\n4400 wheel up\n4500 shot @r4.png\n4500 dump @r4.json\n"
       "4600 key Left\n4700 shot @r4b.png\n4700 dump @r4b.json\n"
       "4800 key Right\n4900 shot @n3.png\n5000 wheel down\n5100 shot @n2.png\n"
       "5200 key Right\n6500 shot @closed.png\n6500 dump @closed.json\n"
       "6600 click 400 300\n8000 dump @next.json\n");
  const auto story = dump("story.json");
  ASSERT_EQ(story["text"]["pages_recorded"], 4);
  EXPECT_FALSE(story["sound"]["slots"][0]["playing"]) << "P3's voice ended long ago";
  expect_page(shot("story.png"), kYellowBg, kWhiteInk, "the story");

  const auto r2 = dump("r2.json");
  EXPECT_EQ(r2["script"]["screen_type"], 9);
  EXPECT_EQ(r2["backlog"]["review_page"], 2);
  EXPECT_TRUE(r2["ui"]["menu_lock"]);
  EXPECT_EQ(r2["text"]["page"], story["text"]["page"]) << "the story's page is not touched";
  EXPECT_TRUE(r2["sound"]["slots"][0]["playing"]) << "the page's voice plays again";
  EXPECT_EQ(r2["sound"]["slots"][0]["name"], "V001");
  expect_page(shot("r2.png"), kBlue, kYellowInk, "the page before the newest");
  // The name plate at (10, 400), its first character at x 4 + TX_PITCH_X inside.
  EXPECT_TRUE(has_ink(shot("r2.png"), 10 + 4 + 12, 400 + 6, 32, 34, kYellowInk)) << "a yellow name";
  EXPECT_FALSE(has_ink(shot("r2.png"), kCellX, kCellY, 32, 36, kWhiteInk));
  expect_page(shot("r3.png"), kGreen, kYellowInk, "one older");
  expect_page(shot("r4.png"), kRed, kYellowInk, "the wheel goes older too");
  EXPECT_EQ(dump("r4.json")["backlog"]["review_page"], 4);
  // The first recorded page is as far as it goes.
  EXPECT_EQ(dump("r4b.json")["backlog"]["review_page"], 4);
  expect_page(shot("r4b.png"), kRed, kYellowInk, "still the first page");
  expect_page(shot("n3.png"), kGreen, kYellowInk, "one newer");
  expect_page(shot("n2.png"), kBlue, kYellowInk, "the wheel goes newer");

  const auto closed = dump("closed.json");
  EXPECT_EQ(closed["script"]["screen_type"], 0);
  EXPECT_FALSE(closed["ui"]["menu_lock"]);
  for (const char* part : {"script", "text", "layers", "log"})
    EXPECT_EQ(closed[part], story[part]) << part;
  expect_page(shot("closed.png"), kYellowBg, kWhiteInk, "back on the story");
  EXPECT_EQ(dump("next.json")["V"][1], 5) << "the story goes on";
}

TEST_F(PageReview, ARightClickClosesIt) {
  play(kFourPages,
       "1000 click 400 300\n2000 click 400 300\n3000 click 400 300\n3900 dump @story.json\n"
       "4000 key Left\n4200 key Left\n4400 click 400 300 right\n6000 dump @closed.json\n"
       "6000 shot @closed.png\n");
  const auto story = dump("story.json"), closed = dump("closed.json");
  EXPECT_EQ(closed["script"]["screen_type"], 0);
  EXPECT_EQ(closed["layers"], story["layers"]);
  EXPECT_EQ(closed["text"], story["text"]);
  expect_page(shot("closed.png"), kYellowBg, kWhiteInk, "back on the story");
}

// After an in-page wait the newest entry is provisional: review starts one
// before it, and stepping newer from there closes.
TEST_F(PageReview, AfterAnInPageWaitShowsThePageBeforeTheProvisionalOne) {
  play("*gra SG00\nP1\n\\\n*gra S0G0\nP2\n\\\n*gra S00G\nP3\n=\nP3b\n\\\n",
       "1000 click 400 300\n2000 click 400 300\n2900 dump @story.json\n"
       "3000 key Left\n3100 shot @r.png\n3100 dump @r.json\n3200 key Right\n4500 dump @closed.json\n"
       "4500 shot @closed.png\n");
  const auto story = dump("story.json");
  ASSERT_EQ(story["script"]["wait_state"], 2);
  EXPECT_EQ(story["text"]["pages_recorded"], 2);
  EXPECT_EQ(story["S"][39], 1);
  expect_page(shot("r.png"), kGreen, kYellowInk, "P2");
  EXPECT_EQ(dump("r.json")["script"]["screen_type"], 9);
  const auto closed = dump("closed.json");
  EXPECT_EQ(closed["script"]["screen_type"], 0);
  EXPECT_EQ(closed["text"], story["text"]);
  expect_page(shot("closed.png"), kBlue, kWhiteInk, "back on P3");
}

// A page recorded in novel mode is shown in novel mode; closing returns to the
// window the game is in now.
TEST_F(PageReview, ANovelModePageIsShownInNovelMode) {
  play("*gra SGGG\n*mode 1\nN1\n\\\n*mode 0\nW2\n\\\nW3\n\\\n",
       "3000 click 400 300\n6000 click 400 300\n8900 dump @story.json\n"
       "9000 key Left\n9100 dump @w2.json\n9200 key Left\n9300 shot @n1.png\n9300 dump @n1.json\n"
       "9400 key Right\n9500 key Right\n11000 shot @closed.png\n11000 dump @closed.json\n");
  ASSERT_FALSE(dump("story.json")["text"]["novel"]);
  ASSERT_EQ(dump("story.json")["text"]["pages_recorded"], 3);
  EXPECT_FALSE(dump("w2.json")["text"]["novel"]);
  EXPECT_TRUE(dump("n1.json")["text"]["novel"]);
  // Novel mode darkens the whole scene by (255 - TXBG_A2) / 256, A2 = 128.
  const int dark = 255 * 127 >> 8;
  const Surface n1 = shot("n1.png");
  EXPECT_EQ(pixel_at(n1, 400, 590), (Rgb{dark, dark, dark}));
  EXPECT_EQ(pixel_at(n1, 700, 100), (Rgb{dark, dark, dark}));
  EXPECT_TRUE(has_ink(n1, 30, 30, 32, 36, kYellowInk)) << "N1 at the novel grid's origin";
  const auto closed = dump("closed.json");
  EXPECT_FALSE(closed["text"]["novel"]);
  EXPECT_EQ(closed["script"]["screen_type"], 0);
  const Surface c = shot("closed.png");
  EXPECT_EQ(pixel_at(c, 400, 100), (Rgb{255, 255, 255}));
  EXPECT_EQ(pixel_at(c, 400, 590), window_over({255, 255, 255}));
}

// Opened while a page is still being typed on a scene newer than the last
// recorded page: closing puts back the scene the story is in, and the typing
// goes on where it stopped.
TEST_F(PageReview, ClosingKeepsASceneNewerThanTheLastRecordedPage) {
  play("*gra SG00\nP1\n\\\n*gra S0G0\nP2\n\\\n*gra S00G\n" + std::string(200, 'A') + "\n\\\n",
       "1000 click 400 300\n2000 click 400 300\n3500 dump @typing.json\n3500 key Left\n"
       "3600 shot @r.png\n3600 dump @r.json\n3700 key Right\n5000 shot @closed.png\n"
       "5000 dump @closed.json\n12000 dump @done.json\n");
  const auto typing = dump("typing.json");
  ASSERT_EQ(typing["layers"]["background"], "S00G");
  ASSERT_EQ(typing["script"]["wait_state"], 0) << "still typing";
  ASSERT_EQ(typing["text"]["pages_recorded"], 2);
  const auto r = dump("r.json");
  EXPECT_EQ(r["script"]["screen_type"], 9);
  EXPECT_EQ(r["text"]["characters"], typing["text"]["characters"]) << "no typing under the review";
  expect_page(shot("r.png"), kRed, kYellowInk, "P1, the page before the newest");
  const auto closed = dump("closed.json");
  EXPECT_EQ(closed["layers"], typing["layers"]);
  EXPECT_EQ(pixel_at(shot("closed.png"), 400, 100), kBlue);
  EXPECT_EQ(dump("done.json")["text"]["characters"], 200);
}

TEST_F(PageReview, DoesNotOpenWithoutAPageBeforeTheNewest) {
  play("P1\n\\\n", "1000 key Left\n1100 wheel up\n1200 dump @a.json\n");
  const auto a = dump("a.json");
  EXPECT_EQ(a["text"]["pages_recorded"], 1);
  EXPECT_EQ(a["script"]["screen_type"], 0);
  EXPECT_FALSE(a["ui"]["menu_lock"]);
}

}  // namespace
}  // namespace vestra::test
