// The configuration screen played by the headless runner: lit options, the
// volume and auto-speed knobs, the push buttons, what is stored at close and the
// way back to the story.
#include <gtest/gtest.h>

#include <string>

#include "screens_game.h"

namespace vestra::test {
namespace {

// The tests tell what is on show by reading single pixels. The background picture is solid kBase
// and the parts picture solid kLit, so a chosen option or a hovered button reads kLit and
// everything unlit reads kBase.
constexpr Rgb kBase{40, 40, 40}, kLit{200, 200, 0};
// Knob pictures of one colour under a full mask: (255 x 255) >> 8.
constexpr Rgb kKnob{254, 0, 0}, kAutoKnob{0, 0, 254};

// The constructor appends the screen's layout to the inherited config and puts the pictures it
// names into the game's files. The click points in every test are worked out from these
// coordinates, so moving an entry means moving the clicks and pixel probes that aim at it.
class ConfigScreenGame : public ScreensGame {
 protected:
  ConfigScreenGame() {
    // CFG_GRA has to stay the first entry of this block, because the dialog test cuts the config
    // from there to its end. Single options are given as left, top, right, bottom. The grouped
    // ones give one size and then a corner for each switch: with 30,20 the corner 220,300 covers x
    // 220 to 249, so a click at 225,310 hits the fourth right-click switch.
    config +=
        "CFG_GRA:CFGBASE,CFGPARTS\n"
        "CFG_WM_WIN:100,100,150,120\nCFG_WM_FULL:160,100,210,120\n"
        "CFG_GM_NORMAL:100,130,150,150\nCFG_GM_FAST:160,130,210,150\n"
        "CFG_TM_NORMAL:100,160,150,180\nCFG_TM_FAST:160,160,210,180\n"
        "CFG_MS_STOP:100,190,150,210\nCFG_MS_NONE:160,190,210,210\n"
        "CFG_MW_SCENE:100,220,150,240\nCFG_MW_LOG:160,220,210,240\n"
        "CFG_CLOSE:700,550,780,580\nCFG_DETAIL:600,550,680,580\nCFG_DEFAULT:500,550,580,580\n"
        "CFG_VOL_DEFAULT:400,550,480,580\nCFG_VOL_CVTEST:300,550,380,580\n"
        // Bars 210 long under a knob 10 wide: 200 pixels of travel, 15 per pixel.
        "CFG_VOL_BAR:210,16\nCFG_VOL_KNOB:KNOB\n"
        "CFG_VOL1:400,100\nCFG_VOL2:400,130\nCFG_VOL3:400,160\nCFG_VOL4:400,190\n"
        // 150 wide: 10 pixels a speed for the knob, 9 for the pointer.
        "CFG_AUTO:400,250,550,266\nCFG_AUTO_KNOB:AKNOB\n"
        "CFG_RIGHT_CLICK:30,20,100,300,140,300,180,300,220,300,260,300\n"
        "CFG_HSE:30,20,100,340,140,340,180,340,220,340,260,340\n"
        "CFG_SOUND:30,20,100,380,140,380,180,380,220,380\n"
        "CFG_SHASEL_SIZE:30,20\n"
        "CFG_SHASEL1:100,420,140,420,180,420\nCFG_SHASEL2:100,450,140,450,180,450\n"
        "CFG_SHASEL3:100,480,140,480,180,480\n";
    game["vs_gra"]["CFGBASE.png"] = png(solid_picture(800, 600, kBase));
    game["vs_gra"]["CFGPARTS.png"] = png(solid_picture(800, 600, kLit));
    // The knob's width of 10 is part of the expected numbers: it sets the travel left on the 210
    // pixel bar and the columns a knob covers, on which the pixel probes rely.
    game["vs_gra"]["KNOB.png"] = png(picture_and_mask(10, 16, {255, 0, 0}, 255));
    game["vs_gra"]["AKNOB.png"] = png(picture_and_mask(10, 16, {0, 0, 255}, 255));
  }
};

TEST_F(ConfigScreenGame, OptionsChangeInMemoryAtOnceAndAreStoredAtClose) {
  // Each input line starts with its time, and the lines run in time order. The screen is dumped
  // and shot while still open and again well after the close click, so that changes made at once
  // can be told from those that wait for the close. The second story line gives the last click
  // something to reveal.
  play("ABC▼\nDEF▼\n",
       "400 key F1\n"
       "800 click 170 110\n"   // full screen
       "820 click 170 140\n"   // effects fast
       "840 click 170 170\n"   // text fast
       "860 click 170 200\n"   // skip does not stop
       "880 click 170 230\n"   // wheel opens the log
       "900 click 225 310\n"   // right-click mode 3
       "920 click 185 350\n"   // adult category 2 off
       "940 click 145 390\n"   // voice group 1 off
       "960 click 145 460\n"   // second selector: choice 1
       "980 dump @open.json\n"
       "1000 shot @open.png\n"
       "1020 click 740 565\n"  // close
       "1800 dump @closed.json\n"
       "1820 shot @closed.png\n"
       "1900 click 400 300\n"
       "2000 dump @story.json\n");
  auto open = dump("open.json"), closed = dump("closed.json");
  const auto& s = open["settings"];
  EXPECT_EQ(s["SMode"], 1);
  EXPECT_EQ(s["GMode"], 1);
  EXPECT_EQ(s["Delay"], 1);
  EXPECT_EQ(s["Seen"], 0);
  EXPECT_EQ(s["WHEEL_MODE"], 1);
  // Switches count from 0, so the fourth one in the row stores 3.
  EXPECT_EQ(s["RC_MODE"], 3);
  // x 185 falls in the third adult switch (180 to 209), which is category 2. Its neighbour SE1 is
  // checked too, to show that one click turns off one category.
  EXPECT_EQ(s["SE2"], 0);
  EXPECT_EQ(s["SE1"], 1);
  EXPECT_EQ(s["CV1"], 0);
  // The second selector keeps its choice in script variable V201 rather than in a setting. x 145
  // falls in its second switch, which is choice 1.
  EXPECT_EQ(open["V"][201], 1);
  EXPECT_FALSE(open["script"]["running"]) << "the story waits while the screen is open";
  EXPECT_FALSE(open["ui"]["full_screen"]) << "full screen waits for the close";

  const Surface o = shot("open.png");
  EXPECT_EQ(pixel_at(o, 170, 110), kLit);
  // The window option next to the chosen one must have gone dark, as only one of the pair is lit.
  EXPECT_EQ(pixel_at(o, 120, 110), kBase);
  EXPECT_EQ(pixel_at(o, 235, 310), kLit) << "right-click mode 3";
  EXPECT_EQ(pixel_at(o, 115, 310), kBase);
  EXPECT_EQ(pixel_at(o, 115, 350), kLit) << "adult category 0 still on";
  EXPECT_EQ(pixel_at(o, 195, 350), kBase);
  EXPECT_EQ(pixel_at(o, 155, 460), kLit) << "the chosen switch of the second selector";
  EXPECT_EQ(pixel_at(o, 115, 460), kBase);
  EXPECT_EQ(pixel_at(o, 115, 430), kLit) << "the first selector keeps choice 0";

  EXPECT_TRUE(closed["ui"]["full_screen"]);
  EXPECT_TRUE(closed["script"]["running"]);
  EXPECT_FALSE(closed["script"]["modal_busy"]);
  EXPECT_FALSE(closed["ui"]["menu_lock"]);
  // Read after the close click at 1020, since the settings are expected in the file by then.
  const std::string stored = stored_settings();
  for (const char* line : {"SMode=1", "GMode=1", "Delay=1", "Seen=0", "WHEEL_MODE=1",
                           "RC_MODE=3", "SE2=0", "CV1=0"})
    EXPECT_NE(stored.find(line), std::string::npos) << line << " in\n" << stored;
  EXPECT_EQ(pixel_at(shot("closed.png"), 400, 100), (Rgb{0, 0, 0})) << "the story's frame is back";
  EXPECT_EQ(dump("story.json")["text"]["page"][1], "  DEF") << "and the story goes on";
}

// On a desktop at most 600 pixels wide the stored window mode 0 is played as the
// borderless mode 2; closing the screen switches only when the player changed the
// stored value, so an untouched screen keeps the borderless window.
TEST_F(ConfigScreenGame, ScreenModeSwitchesOnlyWhenTheStoredValueChanged) {
  // Both cases end with SMode 0 and differ only in the window. Untouched, the borderless window
  // stays; going from a stored 1 to window mode counts as a change, so the switch is made and
  // full_screen turns false.
  struct Case {
    std::string stored, choice;
    bool before, after;
    int smode;
  } cases[] = {
      {"", "", true, true, 0},
      {"SMode=1\n", "800 click 120 110\n", true, false, 0},  // window
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored + c.choice);
    // Set afresh for each case before play, so the second run does not start from what the first
    // one was given.
    settings_ini = c.stored;
    // 600 is the widest desktop on which the borderless rule still applies, so this also tests its
    // limit.
    extra_args = {"--desktop", "600x480"};
    // The case's own click at 800 has to fall between the dump at 780 and the close at 900. An
    // empty choice leaves the screen untouched.
    play("ABC▼\nDEF▼\n",
         "300 dump @before.json\n400 key F1\n780 dump @open.json\n" + c.choice +
             "900 click 740 565\n1800 dump @closed.json\n");
    // Without this check the first case could pass even if F1 had opened nothing, as it expects no
    // change.
    EXPECT_TRUE(dump("open.json")["ui"]["menu_lock"]) << "the screen is open";
    EXPECT_EQ(dump("before.json")["ui"]["full_screen"], c.before);
    const auto closed = dump("closed.json");
    EXPECT_FALSE(closed["ui"]["menu_lock"]);
    EXPECT_EQ(closed["ui"]["full_screen"], c.after);
    EXPECT_EQ(closed["settings"]["SMode"], c.smode);
    // The newline in the searched text makes the whole value match, not just its first digit.
    EXPECT_NE(stored_settings().find("SMode=" + std::to_string(c.smode) + "\n"), std::string::npos);
  }
}

TEST_F(ConfigScreenGame, VolumeKnobsFollowThePointerAcrossTheBar) {
  // The pointer holds the knob by its middle, so a position gives (x - 405) x 15 - 3000, kept
  // within -3000 and 0. At 400 that is -3075, held at -3000; at 700 it is 1425, held at 0; at 505
  // it is exactly -1500.
  play("ABC▼\n",
       "400 key F1\n"
       "790 move 400 135\n"
       "800 down 400 135\n"  // the voice bar's left end
       "820 dump @left.json\n"
       "840 move 700 135\n"  // past its right end
       "860 dump @right.json\n"
       "880 move 505 135\n"  // 100 pixels into the travel
       "900 dump @middle.json\n"
       "920 up 505 135\n"
       "940 move 300 20\n"   // the knob stays where it was let go
       "960 dump @let_go.json\n"
       "990 move 455 105\n"
       "1000 down 455 105\n"  // the master bar
       "1020 up 455 105\n"
       "1040 shot @knobs.png\n"
       "1060 dump @master.json\n"
       "1080 click 740 565\n"
       "1800 dump @closed.json\n");
  EXPECT_EQ(dump("left.json")["settings"]["Vol1"], -3000);
  EXPECT_EQ(dump("right.json")["settings"]["Vol1"], 0);
  EXPECT_EQ(dump("middle.json")["settings"]["Vol1"], -1500);
  // The pointer moved to 300,20 after the button came up, so a knob still following it would have
  // gone to the left end.
  EXPECT_EQ(dump("let_go.json")["settings"]["Vol1"], -1500);
  auto master = dump("master.json");
  EXPECT_EQ(master["settings"]["Vol1"], -1500) << "knob 1 is not a setting";
  // The left-end dump was taken before the master bar was touched, so it serves as the reference
  // for a volume that no step drags.
  EXPECT_EQ(master["settings"]["Vol2"], dump("left.json")["settings"]["Vol2"]);
  const Surface k = shot("knobs.png");
  // -1500 puts the voice knob at 400 + 200 x 1500 / 3000; (455 - 405) x 15 - 3000 =
  // -2250 puts the master knob at 400 + 200 x 750 / 3000.
  EXPECT_EQ(pixel_at(k, 504, 138), kKnob);
  // At -1500 the knob covers columns 500 to 509, so 504 is on it and 498 is just left of it.
  EXPECT_EQ(pixel_at(k, 498, 138), kBase);
  EXPECT_EQ(pixel_at(k, 454, 108), kKnob);
  // The master knob covers 450 to 459 after the press, and the bar's left end shows the background
  // again.
  EXPECT_EQ(pixel_at(k, 404, 108), kBase);
  const std::string stored = stored_settings();
  EXPECT_NE(stored.find("Vol1=-1500"), std::string::npos) << stored;
  // The master value may move its knob but must not reach the settings file under any name.
  EXPECT_EQ(stored.find("-2250"), std::string::npos) << stored;
}

TEST_F(ConfigScreenGame, AutoKnobSetsTheRememberedSpeedAndDefaultsPutItBack) {
  // The speed is 16 - (x - 400) / 9 in whole numbers, never below 1, with x held inside the bar:
  // 560 counts as 550. The knob is drawn in steps of 10 while the pointer is read in steps of 9,
  // so the picture and the pointer need not line up exactly.
  play("ABC▼\n",
       "400 key F1\n"
       "780 shot @start.png\n"
       "790 move 400 258\n"
       "800 down 400 258\n"  // far left
       "820 dump @left.json\n"
       "840 move 560 258\n"  // far right: 16 - 150 / 9 is 0, raised to 1
       "860 dump @right.json\n"
       "880 move 445 258\n"  // 16 - 45 / 9
       "900 dump @middle.json\n"
       "920 up 445 258\n"
       "940 click 540 565\n"  // defaults
       "960 dump @defaults.json\n"
       "980 shot @defaults.png\n");
  // S027 starts at 5: the knob at 400 + (16 - 5) x 10.
  EXPECT_EQ(pixel_at(shot("start.png"), 514, 258), kAutoKnob);
  // Speed 5 puts the knob on columns 510 to 519, so 504 lies just outside it.
  EXPECT_EQ(pixel_at(shot("start.png"), 504, 258), kBase);
  EXPECT_EQ(dump("left.json")["S"][27], 16);
  EXPECT_EQ(dump("right.json")["S"][27], 1);
  EXPECT_EQ(dump("middle.json")["S"][27], 11);
  EXPECT_EQ(dump("defaults.json")["S"][27], 5);
  EXPECT_EQ(pixel_at(shot("defaults.png"), 514, 258), kAutoKnob);
  EXPECT_EQ(pixel_at(shot("defaults.png"), 448, 258), kBase);
}

TEST_F(ConfigScreenGame, DefaultsButtonResetsEveryOption) {
  // Each value here differs from the default expected below, so a button that skipped one of them
  // would be caught.
  settings_ini =
      "Seen=0\nRC_MODE=2\nGMode=1\nDelay=1\nSE0=0\nCS_SWAP=1\nWHEEL_MODE=1\nCV2=0\n"
      "Vol1=-100\nVol2=-200\nVol3=-300\nBreakonSelect=0\nEFX_CUT=0\n";
  // The script gives two selectors a choice other than 0 before the screen opens, as the button
  // must clear these variables along with the settings.
  play("!V200=2\n!V202=1\nABC▼\n",
       "400 key F1\n"
       "780 dump @before.json\n"
       "800 click 540 565\n"
       "820 dump @after.json\n"
       "840 click 740 565\n");
  auto before = dump("before.json"), after = dump("after.json");
  // Proves that the prepared settings were really loaded. Otherwise the defaults could be there
  // from the start and the button would be tested for nothing.
  ASSERT_EQ(before["settings"]["Seen"], 0);
  const auto& s = after["settings"];
  struct Expected {
    const char* name;
    int value;
  } expected[] = {{"Seen", 1},     {"RC_MODE", 0}, {"GMode", 0},      {"Delay", 0},
                  {"SE0", 1},      {"CS_SWAP", 0}, {"WHEEL_MODE", 0}, {"CV2", 1},
                  {"Vol1", -500},  {"Vol2", -600}, {"Vol3", -700},    {"BreakonSelect", 1},
                  {"EFX_CUT", 1},  {"SMode", 0},   {"SE_ENA", 1},     {"BGM_ENA", 1}};
  for (const auto& e : expected) EXPECT_EQ(s[e.name], e.value) << e.name;
  EXPECT_EQ(after["V"][200], 0);
  EXPECT_EQ(after["V"][202], 0);
  const std::string stored = stored_settings();
  for (const char* line : {"Seen=1", "CS_SWAP=0", "Vol1=-500", "BreakonSelect=1"})
    EXPECT_NE(stored.find(line), std::string::npos) << line << " in\n" << stored;
}

TEST_F(ConfigScreenGame, PushButtonsLightWhileHoveredAndTheVoiceTestPlaysTheSample) {
  game["vs_ogg1"]["SAMPLECV.wav"] = tone_wav(2.0, 1, 22050);
  // The voice dump at 920 comes before the button is let go at 940, so the sample must start on
  // the press and not on the release.
  play("ABC▼\n",
       "400 key F1\n"
       "800 move 740 565\n"
       "820 shot @close_hovered.png\n"
       "840 move 340 565\n"
       "860 shot @test_hovered.png\n"
       "880 down 340 565\n"
       "900 shot @test_down.png\n"
       "920 dump @voice.json\n"
       "940 up 340 565\n"
       "960 shot @test_up.png\n");
  EXPECT_EQ(pixel_at(shot("close_hovered.png"), 740, 565), kLit);
  const Surface hovered = shot("test_hovered.png");
  EXPECT_EQ(pixel_at(hovered, 740, 565), kBase) << "left again";
  EXPECT_EQ(pixel_at(hovered, 340, 565), kLit);
  // Holding the button down takes the lit look away although the pointer is still on it.
  EXPECT_EQ(pixel_at(shot("test_down.png"), 340, 565), kBase) << "pressed";
  EXPECT_EQ(pixel_at(shot("test_up.png"), 340, 565), kLit) << "released under the pointer";
  const auto d = dump("voice.json");
  const auto& voice = d["sound"]["slots"][0];
  EXPECT_EQ(voice["name"], "SAMPLECV");
  EXPECT_TRUE(voice["playing"]);
}

TEST_F(ConfigScreenGame, GameWithoutPicturesGetsTheSettingsDialogInstead) {
  // Drops every entry the constructor added, from CFG_GRA to the end, and keeps the inherited ones
  // before it.
  config = config.substr(0, config.find("CFG_GRA:"));
  play("ABC▼\nDEF▼\n",
       "400 key F1\n"
       "600 item Button1\n"  // the dialog's "閉じる"
       "700 dump @after.json\n"
       "720 shot @after.png\n"
       "800 click 400 300\n"
       "900 dump @story.json\n");
  auto after = dump("after.json");
  EXPECT_EQ(after["settings"]["CONFIG_MODE"], 1);
  EXPECT_TRUE(after["script"]["running"]);
  EXPECT_FALSE(after["ui"]["menu_lock"]);
  EXPECT_EQ(pixel_at(shot("after.png"), 400, 100), (Rgb{0, 0, 0})) << "no configuration picture";
  EXPECT_EQ(dump("story.json")["text"]["page"][1], "  DEF");
}

}  // namespace
}  // namespace vestra::test
