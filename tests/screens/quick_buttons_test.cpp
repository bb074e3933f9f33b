// The quick buttons on the text window, played by the headless runner: their
// looks from the sheets, hover and the rules that refuse it, clicks and F-keys.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "screens_game.h"

namespace vestra::test {
namespace {

// The window lies at (0, 420), so the panel starts at (682, 423); each panel
// button is 18 rows high. Pointer rows at the middle of each button:
constexpr int kX = 720;
// Counting buttons from 0, the middle row is 423 + 18n + 9: quick save gives 432 and the
// configuration button, n = 6, gives 540.
constexpr int kQuickSave = 432, kQuickLoad = 450, kVoice = 468, kAuto = 486, kSkip = 504,
              kLog = 522, kConfig = 540;

// Over the black scene, a mask of 255 gives (colour x 255) >> 8 and 128 gives
// (colour x 128) >> 8.
constexpr Rgb kButtonNormal{0, 0, 199}, kButtonHover{0, 199, 0}, kButtonOn{199, 0, 0};
// (255 x 128) >> 8 is 127 and (100 x 255) >> 8 is 99. The bar keeps its full 255 because its
// picture has no mask half; a mask of 255 would leave 254.
constexpr Rgb kHideButton{127, 127, 0}, kGaugeFrame{99, 99, 99}, kBar{255, 255, 255};
constexpr Rgb kButtonBlack{0, 0, 0};

class QuickButtons : public ScreensGame {
 protected:
  // The sheets must be in place before play() builds the game from them. The panel sheet has 88
  // columns of picture and 88 of mask, and its 378 rows make three bands of 7 buttons x 18 rows.
  QuickButtons() {
    // Bands of 126 rows: normal blue, hover green, on red; the mask beside them.
    Surface sheet(176, 378);
    for (int y = 0; y < 378; ++y)
      for (int x = 0; x < 176; ++x) {
        // A pixel is three bytes in the order blue, green, red, the reverse of the Rgb constants,
        // so byte 0 makes the normal band blue.
        uint8_t* p = sheet.row(y) + x * 3;
        if (x >= 88) {
          p[0] = p[1] = p[2] = 255;
        } else {
          p[0] = y < 126 ? 200 : 0;
          p[1] = y >= 126 && y < 252 ? 200 : 0;
          p[2] = y >= 252 ? 200 : 0;
        }
      }
    game["vs_gra"]["sys_qbtn.png"] = png(sheet);
    game["vs_gra"]["sys_qbtn2.png"] = png(picture_and_mask(32, 30, {255, 255, 0}, 128));
    game["vs_gra"]["sys_autobar.png"] = png(picture_and_mask(32, 200, {100, 100, 100}, 255));
    game["vs_gra"]["sys_auto.png"] = png(solid_picture(28, 8, {255, 255, 255}));
  }
};

TEST_F(QuickButtons, HoverLightsTheButtonUnderThePointerAndLeavingPutsItBack) {
  play("ABC▼\n",
       "500 move 720 432\n"
       "520 shot @hover.png\n"
       "540 dump @hover.json\n"
       "560 move 100 100\n"
       "580 shot @off.png\n"
       "600 dump @off.json\n");
  const Surface hover = shot("hover.png"), off = shot("off.png");
  EXPECT_EQ(pixel_at(hover, kX, kQuickSave), kButtonHover);
  EXPECT_EQ(pixel_at(hover, kX, kQuickLoad), kButtonNormal) << "only the hovered button lights";
  EXPECT_EQ(pixel_at(hover, kX, kConfig), kButtonNormal);
  EXPECT_EQ(pixel_at(hover, 745, 590), kHideButton);
  EXPECT_EQ(pixel_at(hover, 650, kQuickSave), kButtonBlack) << "left of the panel";
  EXPECT_EQ(dump("hover.json")["S"][63], 1);
  EXPECT_EQ(pixel_at(off, kX, kQuickSave), kButtonNormal);
  auto o = dump("off.json");
  EXPECT_EQ(o["S"][63], 0);
  EXPECT_EQ(o["S"][59], 1) << "a move onto no button marks S059";
}

// The pointer goes straight from one button to the next in a single run, so the checks also show
// that the button left behind returns to 0.
TEST_F(QuickButtons, EachPanelButtonAnswersOnItsOwnRows) {
  struct Case {
    int y, state;  // the pointer's row, and the S variable that hovering sets
  } cases[] = {{kQuickSave, 63}, {kQuickLoad, 64}, {kVoice, 66}, {kAuto, 61},
               {kSkip, 60},      {kLog, 65},       {kConfig, 67}};
  settings_ini = "Seen=0\n";  // otherwise skipping is refused on this unread text
  std::string input;
  int t = 500;
  for (const Case& c : cases) {
    input += std::to_string(t) + " move " + std::to_string(kX) + " " + std::to_string(c.y) + "\n";
    input += std::to_string(t + 10) + " dump @h" + std::to_string(c.state) + ".json\n";
    t += 40;
  }
  input += std::to_string(t) + " move 745 590\n" + std::to_string(t + 10) + " dump @hide.json\n";
  play("ABC▼\n", input);
  for (const Case& c : cases) {
    auto d = dump("h" + std::to_string(c.state) + ".json");
    // The range takes in S062 of the hide button and the numbers above the panel's, so a hover
    // that sets a second state fails here.
    for (int s = 60; s <= 71; ++s)
      EXPECT_EQ(d["S"][s], s == c.state ? 1 : 0) << "pointer row " << c.y << ", S0" << s;
  }
  EXPECT_EQ(dump("hide.json")["S"][62], 1) << "the hide button's own hot spot";
}

// While refused, the button neither lights nor takes the click, which goes on to the text and
// turns one page. Seen=0 lifts the refusal.
TEST_F(QuickButtons, SkipIsRefusedOnUnreadTextWhenSeenIsOn) {
  struct Case {
    const char* settings;
    int skip_state, reached_end;
  } cases[] = {{"", 0, 0}, {"Seen=0\n", 2, 1}};
  for (const Case& c : cases) {
    settings_ini = c.settings;
    // V010 is set after three waits, so it is 1 at 2000 only if skipping ran through them; a
    // single page turn stops at DEF.
    play("ABC▼\nDEF▼\nGHI▼\n!V010=1\n\\\n",
         "500 move 720 504\n"
         "520 dump @hover.json\n"
         "540 click 720 504\n"
         "2000 dump @after.json\n");
    auto h = dump("hover.json"), a = dump("after.json");
    EXPECT_EQ(h["S"][60], c.skip_state ? 1 : 0) << c.settings;
    EXPECT_EQ(a["V"][10], c.reached_end) << c.settings;
    if (!c.reached_end) {
      EXPECT_EQ(a["text"]["page"][1], "  DEF") << "the click only turned the page";
      EXPECT_EQ(a["script"]["skip_mode"], 0);
    }
  }
}

// The cases lie on both sides of the limits: 16 is taken as it is, while 17 and 0 fall back to 4.
// After switching off, S027 holds the speed that was used, so the fallback replaces the value the
// script set.
TEST_F(QuickButtons, AutoButtonTurnsAutoModeOnWithTheRememberedSpeedAndOffAgain) {
  struct Case {
    int remembered, started;
  } cases[] = {{9, 9}, {0, 4}, {17, 4}, {16, 16}};
  for (const Case& c : cases) {
    play("!S027=" + std::to_string(c.remembered) + "\nABC▼\nDEF▼\nGHI▼\n",
         "500 click 720 486\n"
         "520 dump @on.json\n"
         "540 shot @on.png\n"
         "560 click 720 486\n"
         "580 dump @off.json\n");
    auto on = dump("on.json"), off = dump("off.json");
    EXPECT_EQ(on["S"][26], c.started) << c.remembered;
    EXPECT_EQ(on["S"][61], 2) << "the auto light is on";
    EXPECT_EQ(pixel_at(shot("on.png"), 790, 572), kBar) << "the gauge shows";
    EXPECT_EQ(off["S"][26], 0) << c.remembered;
    EXPECT_EQ(off["S"][27], c.started) << "the speed is remembered";
    // The pointer still rests on the button, yet the light goes to 0 and not to the hover state 1.
    EXPECT_EQ(off["S"][61], 0);
  }
}

// Speed 16 lights 1 bar, 10 lights 7 (bars 0 to 6, so bar 15 shows the frame) and 1 lights all 16.
// Speed 0 means auto off: no gauge is drawn, rather than 17 bars.
TEST_F(QuickButtons, GaugeShowsSeventeenLessTheSpeedBars) {
  struct Case {
    int speed;
    Rgb lowest_bar, second_bar, top_bar;  // bars 0, 1 and 15 from the bottom
  } cases[] = {{16, kBar, kGaugeFrame, kGaugeFrame},
               {1, kBar, kBar, kBar},
               {10, kBar, kBar, kGaugeFrame},
               {0, kButtonBlack, kButtonBlack, kButtonBlack}};
  for (const Case& c : cases) {
    play("!S026=" + std::to_string(c.speed) + "\nABC▼\nDEF▼\nGHI▼\n", "150 shot @g.png\n");
    const Surface g = shot("g.png");
    // Bar i lies at gauge rows 169 - 10 i to 176 - 10 i, the gauge at (776, 400).
    EXPECT_EQ(pixel_at(g, 790, 572), c.lowest_bar) << c.speed;
    EXPECT_EQ(pixel_at(g, 790, 562), c.second_bar) << c.speed;
    // Bar 15 covers gauge rows 19 to 26, which are screen rows 419 to 426, so 422 lies inside it.
    EXPECT_EQ(pixel_at(g, 790, 422), c.top_bar) << c.speed;
    EXPECT_EQ(pixel_at(g, 777, 572), c.speed ? kGaugeFrame : kButtonBlack) << "left of the bars";
  }
}

// The script writes the button states directly, without any hover. The move then goes to quick
// load, a third button, so the other two are reset by the move itself and not by being hovered.
TEST_F(QuickButtons, HiddenStateKeepsTheButtonOffThePanelUntilThePointerMoves) {
  play("!S063=8\n!S066=2\nABC▼\n",
       "300 shot @hidden.png\n"
       "320 move 720 450\n"
       "340 shot @moved.png\n");
  const Surface hidden = shot("hidden.png"), moved = shot("moved.png");
  EXPECT_EQ(pixel_at(hidden, kX, kQuickSave), kButtonBlack) << "nothing blended over the window";
  EXPECT_EQ(pixel_at(hidden, kX, kVoice), kButtonOn) << "state 2 draws the on band";
  EXPECT_EQ(pixel_at(moved, kX, kQuickSave), kButtonNormal) << "the move reset every state";
  EXPECT_EQ(pixel_at(moved, kX, kQuickLoad), kButtonHover);
  EXPECT_EQ(pixel_at(moved, kX, kVoice), kButtonNormal);
}

TEST_F(QuickButtons, TextLogButtonDoesNotReactDuringAChoice) {
  play("ABC\n*select\n{first\n!V001=1\n{second\n!V001=2\n}\n\\\n",
       "500 move 720 522\n"
       "520 dump @log.json\n"
       "540 move 720 432\n"
       "560 dump @save.json\n");
  auto log = dump("log.json"), save = dump("save.json");
  // The checks below mean nothing unless the choice is up, so the test stops here if the input
  // mode is 0.
  ASSERT_NE(log["script"]["input_mode"], 0);
  EXPECT_EQ(log["S"][65], 0);
  EXPECT_EQ(save["S"][63], 1) << "the other buttons still answer";
}

// The page must have changed to DEF before the load; otherwise a load that did nothing would look
// like a success.
TEST_F(QuickButtons, QuickSaveAndQuickLoadButtonsGoThroughTheQuickSlot) {
  play("!S000=0\nABC▼\nDEF▼\nGHI▼\n",
       "500 click 720 432\n"  // quick save on the first page, with its notice
       "2000 click 400 300\n"
       "2100 click 720 450\n"  // quick load asks first
       "2120 dump @asked.json\n"
       "2140 click 320 200\n"  // yes
       "3500 dump @loaded.json\n");
  EXPECT_TRUE(std::filesystem::exists(dir / "game/save/save99.dat"));
  auto asked = dump("asked.json"), loaded = dump("loaded.json");
  EXPECT_EQ(asked["ui"]["confirmation"], 1);
  EXPECT_EQ(asked["text"]["page"][1], "  DEF");
  EXPECT_EQ(loaded["ui"]["confirmation"], 0);
  EXPECT_EQ(loaded["text"]["page"][1], "  ABC") << "back on the saved page";
}

// A lower S026 is a faster speed, and F6 stops at 1 because 0 would mean auto off.
TEST_F(QuickButtons, FunctionKeysClickTheirButtonsUnderTheirRules) {
  struct Case {
    const char* prefix;
    const char* key;
    int s026;
    const char* dialog;
    int confirmation;
  } cases[] = {
      {"!S026=5\n", "F8", 6, "", 0},    // slower
      {"!S026=5\n", "F6", 4, "", 0},    // faster
      {"!S026=11\n", "F8", 11, "", 0},  // speeds above 10 refuse both
      {"!S026=1\n", "F6", 1, "", 0},
      {"", "F8", 0, "", 0},             // auto off refuses them
      {"", "F7", 5, "", 0},             // auto on at the start-up speed
      // Loading by key needs S000 0 and S028 set.
      {"!S000=0\n!S028=1\n", "F2", 0, "TForm9", 0},
      {"!S000=1\n!S028=1\n", "F2", 0, "", 0},
      {"!S000=0\n", "F2", 0, "", 0},
      {"!S000=0\n!S028=1\n", "F9", 0, "", 1},
      {"!S000=1\n!S028=1\n", "F9", 0, "", 0},
  };
  for (const Case& c : cases) {
    // Escape comes after the dump, so the dump catches a dialog or question while it is still
    // open.
    play(std::string(c.prefix) + "ABC▼\nDEF▼\nGHI▼\n",
         std::string("500 key ") + c.key + "\n520 dump @k.json\n540 key Escape\n");
    auto d = dump("k.json");
    const std::string what = std::string(c.prefix) + c.key;
    EXPECT_EQ(d["S"][26], c.s026) << what;
    EXPECT_EQ(d["ui"]["dialog"], c.dialog) << what;
    EXPECT_EQ(d["ui"]["confirmation"], c.confirmation) << what;
  }
}

TEST_F(QuickButtons, QuickSaveKeyNeedsSavingAllowed) {
  struct Case {
    int s000;
    bool saved;
  } cases[] = {{0, true}, {2, false}};
  for (const Case& c : cases) {
    // Both cases share one folder, so the file saved under S000 0 could still be there and fail
    // the S000 2 case.
    std::filesystem::remove_all(dir / "game/save");
    play("!S000=" + std::to_string(c.s000) + "\nABC▼\n", "500 key F12\n");
    EXPECT_EQ(std::filesystem::exists(dir / "game/save/save99.dat"), c.saved) << c.s000;
  }
}

// The voice lasts 0.2 s, well short of the key at 400, so finding it playing at 420 shows the
// replay. F5 starts skipping under the default settings, with which the skip button refuses unread
// text.
TEST_F(QuickButtons, SkipKeyStartsSkippingAndTheVoiceKeyReplays) {
  game["vs_ogg1"]["V001.wav"] = tone_wav(0.2, 1, 22050);
  play("*cv V001\nABC▼\nDEF▼\nGHI▼\n",
       "400 key F11\n"
       "420 dump @voice.json\n"
       "500 key F5\n"
       "520 dump @skip.json\n");
  auto voice = dump("voice.json"), skip = dump("skip.json");
  EXPECT_EQ(voice["sound"]["slots"][0]["name"], "V001");
  EXPECT_TRUE(voice["sound"]["slots"][0]["playing"]);
  EXPECT_EQ(skip["S"][60], 2);
}

}  // namespace
}  // namespace vestra::test
