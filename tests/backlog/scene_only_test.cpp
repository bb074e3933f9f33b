// The two screens over the story: the scene without its window until a click
// or W, and the panic picture that covers and silences the game until a click.
#include "backlog/backlog_game.h"
#include "support/bmp_file.h"
#include "support/case_names.h"

namespace vestra::test {
namespace {

// Plays timed input lines through a headless game and compares screenshots and state dumps taken
// before, during and after each screen. The stories put a variable assignment behind the first
// page's wait, so a closing click that also turned the page would show in V. One body covers the
// ways to hide the window, with the commands as parameters. The panic tests share a story and an
// input script, and differ in whether a picture file lies in the game folder.
constexpr Rgb kScene{240, 128, 0};  // SF80
// Works out as (169, 113, 50): for red, (240 x 127 + 100 x 128) >> 8 = 169.
const Rgb kWindow{over_window(240), over_window(128), over_window(0)};

// The sizes are compared first because std::equal reads as many bytes from b as a has.
bool same_picture(const Surface& a, const Surface& b) {
  return a.size_bytes() == b.size_bytes() && std::equal(a.data(), a.data() + a.size_bytes(), b.data());
}

// hide and show are commands without their time, which the test puts in front. hide may carry a
// further timed line, as the menu item does at 2200, as long as it comes before the shot at 2300.
struct Hiding {
  const char* what;
  std::string ini, hide, show;
};

class HideWindow : public BacklogGame, public ::testing::WithParamInterface<Hiding> {};

TEST_P(HideWindow, ShowsTheSceneAndThenTheSamePageAgain) {
  const Hiding& h = GetParam();
  play("*gra SF80\nあ\n\\\n!V001=1\nい\n\\\n",
       "2000 shot @a.png\n2000 dump @a.json\n2100 " + h.hide + "\n2300 shot @b.png\n2300 dump @b.json\n"
       "2400 " + h.show + "\n2600 shot @c.png\n2600 dump @c.json\n",
       h.ini);
  const auto a = dump("a.json"), b = dump("b.json"), c = dump("c.json");
  EXPECT_EQ(pixel_at(shot("a.png"), 400, 590), kWindow);
  EXPECT_EQ(b["script"]["screen_type"], 1) << h.what;
  EXPECT_TRUE(b["ui"]["menu_lock"]);
  const Surface hidden = shot("b.png");
  EXPECT_EQ(pixel_at(hidden, 400, 590), kScene) << h.what;
  // (44, 446) is the cell where the page's first character stands, so white ink there would mean
  // the text was still drawn.
  EXPECT_FALSE(has_ink(hidden, 44, 446, 32, 36, {254, 254, 254})) << "no text either";
  EXPECT_EQ(c["script"]["screen_type"], 0) << h.what;
  EXPECT_FALSE(c["ui"]["menu_lock"]);
  EXPECT_TRUE(same_picture(shot("c.png"), shot("a.png"))) << h.what;
  // V is part of this so that the closing click is known to be used up: had it reached the story,
  // V001 would be 1.
  for (const char* part : {"script", "text", "V"}) EXPECT_EQ(c[part], a[part]) << h.what << " " << part;
}

INSTANTIATE_TEST_SUITE_P(
    Backlog, HideWindow,
    ::testing::Values(Hiding{"W twice", "", "key w", "key W"},
                      Hiding{"W, then a click", "", "key w", "click 400 300"},
                      Hiding{"right click with RC_MODE 1", "RC_MODE=1\n", "click 400 300 right",
                             "click 400 300 right"},
                      Hiding{"the menu item", "", "click 400 300 right\n2200 item SM04",
                             "click 400 300"}),
    NamedByWhat{});

class Panic : public BacklogGame {
 protected:
  void SetUp() override {
    // Needed for the base voices; the override would otherwise replace them.
    BacklogGame::SetUp();
    // Five seconds, so the voice is still running when the panic picture comes up at 1600 and its
    // silence afterwards means it was stopped, not finished.
    game["vs_ogg1"]["V003.wav"] = tone_wav(5.0, 1, 22050);
  }
  static constexpr const char* kStory = "*gra SF80\n*cv v003\nあ\n\\\n!V001=1\nい\n\\\n";
  // The right click at 1600 brings up the picture under RC_MODE=4. The wheel and BackSpace at 1800
  // try to open a viewer over it, and the click at 2000 ends it.
  static constexpr const char* kInput =
      "1500 shot @a.png\n1500 dump @a.json\n1600 click 400 300 right\n1700 shot @p.png\n"
      "1700 dump @p.json\n1800 wheel up\n1800 key BackSpace\n1900 dump @still.json\n"
      "2000 click 400 300\n2100 shot @b.png\n2100 dump @b.json\n";
};

// The picture as the game names it, or as a disc or an old installer spells it.
class PanicPicture : public Panic, public ::testing::WithParamInterface<const char*> {};

TEST_P(PanicPicture, CoversTheGameWithThePictureUntilAClick) {
  // Written before play, since the game runs from start to quit inside that call.
  write_text(dir / GetParam(), bmp_file(solid_picture(100, 50, {10, 200, 30})));
  const auto r = play(kStory, kInput, "RC_MODE=4\n");
  const auto a = dump("a.json");
  ASSERT_TRUE(a["sound"]["slots"][0]["playing"]) << "the voice runs before";
  const Surface p = shot("p.png");
  EXPECT_EQ(pixel_at(p, 50, 25), (Rgb{10, 200, 30}));
  // The last pixel of the 100 x 50 picture: it sits at the top left in its own size, not stretched
  // to the screen.
  EXPECT_EQ(pixel_at(p, 99, 49), (Rgb{10, 200, 30}));
  EXPECT_EQ(pixel_at(p, 400, 300), (Rgb{0, 0, 0})) << "the picture is made 800 x 600";
  const auto d = dump("p.json");
  EXPECT_TRUE(d["backlog"]["panic"]);
  EXPECT_TRUE(d["script"]["modal_busy"]);
  EXPECT_TRUE(d["ui"]["menu_lock"]);
  EXPECT_FALSE(d["sound"]["slots"][0]["playing"]) << "the voice is stopped";
  const auto still = dump("still.json");
  EXPECT_FALSE(still["backlog"]["open"]) << "nothing else opens over it";
  EXPECT_EQ(still["script"]["screen_type"], 0);
  // The click ends it without going on with the story.
  const auto b = dump("b.json");
  EXPECT_FALSE(b["backlog"]["panic"]);
  EXPECT_FALSE(b["script"]["modal_busy"]);
  EXPECT_FALSE(b["ui"]["menu_lock"]);
  // Still waiting on the first page, with the assignment behind it not yet run.
  EXPECT_EQ(b["script"]["wait_state"], 1);
  EXPECT_EQ(b["V"][1], 0);
  EXPECT_EQ(b["text"], a["text"]);
  EXPECT_TRUE(same_picture(shot("b.png"), shot("a.png")));
  EXPECT_EQ(count_lines_with(r.err, "panic.bmp"), 0) << r.err;
}

INSTANTIATE_TEST_SUITE_P(Names, PanicPicture, ::testing::Values("panic.bmp", "PANIC.BMP", "Panic.Bmp"));

TEST_F(Panic, WithoutThePictureTheGameIsCoveredInBlack) {
  const auto r = play(kStory, kInput, "RC_MODE=4\n");
  const Surface p = shot("p.png");
  EXPECT_EQ(pixel_at(p, 50, 25), (Rgb{0, 0, 0}));
  EXPECT_EQ(pixel_at(p, 400, 590), (Rgb{0, 0, 0}));
  EXPECT_TRUE(dump("p.json")["backlog"]["panic"]);
  // A missing picture is reported once and does not keep the cover from going up.
  EXPECT_EQ(count_lines_with(r.err, "panic.bmp"), 1) << r.err;
  EXPECT_TRUE(same_picture(shot("b.png"), shot("a.png")));
}

}  // namespace
}  // namespace vestra::test
