// The settings dialog driven by name through the headless runner: each kind of
// control writes its setting at once, the closing rebuilds what it must, and the
// pure rules of its font controls.
#include "screens/settings_dialog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "common/sjis.h"
#include "screens_game.h"
#include "text/font_list.h"

namespace vestra::test {
namespace {

// Plays short scripts through the headless runner with a timed list of inputs, then reads what the
// run left behind: JSON dumps, screenshots, error text and the stored settings. Each input line is
// a time, an action and its arguments, so a dump shows the state between its neighbours. Pictures,
// sounds and settings are put in place before play(), and dumps are looked up by name after it. A
// control on a tab that is not showing is refused, so a PageControl1 line precedes controls of
// another tab. The last two tests call the font rules directly, without a game.
class SettingsDialogGame : public ScreensGame {
 protected:
  // Returns the line itself when the settings text holds it, otherwise the whole text, so that a
  // failing comparison prints everything that was stored.
  std::string stored(std::string_view line) {
    const std::string text = stored_settings();
    // The newline is part of the search, so a value must end there: "SMode=1" is not found in
    // "SMode=10".
    return text.find(std::string(line) + "\n") != std::string::npos ? std::string(line) : text;
  }
};

TEST_F(SettingsDialogGame, EveryKindOfControlWritesItsSettingAtOnce) {
  // The dump at 880 is taken with the dialog still open and the one at 1300 after Button1 has
  // closed it. Comparing the two separates what is written at once from what waits for the close.
  const auto r = play("ABC▼\nDEF▼\n",
                      "500 item SpeedButton2\n"  // the tool strip's settings button
                      "600 dump @open.json\n"
                      "620 item CheckBox1\n"      // Seen 1 -> 0
                      "640 item RadioGroup4 3\n"  // right click: auto
                      "660 item RadioGroup3 1\n"  // fast text
                      "670 item RadioGroup1 1\n"  // full screen, at the close
                      "680 item PageControl1 1\n"
                      "700 item TrackBar3 -1500\n"  // voice volume
                      "720 item TrackBar2 -5000\n"  // below the slider's end
                      "740 item CheckBox11\n"       // adult category 2 off
                      "760 item PageControl1 2\n"
                      "780 item SpinEdit1 30\n"
                      "800 item TrackBar5 200\n"  // text background red
                      "820 item PageControl1 4\n"
                      "840 item RadioGroup9 2\n"  // second preference
                      "860 item CheckBox1\n"      // on the system tab, not showing
                      "880 dump @changed.json\n"
                      "900 item Button1\n"
                      "1300 dump @closed.json\n"
                      "1400 click 400 300\n"
                      "1800 dump @story.json\n");
  const auto open = dump("open.json"), changed = dump("changed.json"), closed = dump("closed.json");
  EXPECT_EQ(open["ui"]["dialog"], "TForm11");
  // The script stands still while the dialog is open and runs again in the closed dump below.
  EXPECT_FALSE(open["script"]["running"]);

  const auto& s = changed["settings"];
  struct Expect {
    const char* name;
    int value;
  };
  // Two rows differ from what was typed because the value is pulled into range: TrackBar2 gets
  // -5000 and Vol3 ends at -3000, SpinEdit1 gets 30 and FONTSIZE ends at 23.
  for (const Expect& x : {Expect{"Seen", 0},
                          {"RC_MODE", 3},
                          {"Delay", 1},
                          {"Vol1", -1500},
                          {"Vol3", -3000},
                          {"SE2", 0},
                          {"FONTSIZE", 23},
                          {"TXBG_R", 200}}) {
    // The first check reads the value the running game holds in the dump, the second the line in
    // the settings text. A control that changed just one of them fails here.
    EXPECT_EQ(s[x.name], x.value) << x.name;
    const std::string line = std::string(x.name) + "=" + std::to_string(x.value);
    EXPECT_EQ(stored(line), line) << "written while the dialog is open";
  }
  EXPECT_EQ(s["SE1"], 1) << "the neighbouring category";
  // Item 2 of RadioGroup9 goes to element 201, and its neighbour 200 must keep its 0.
  EXPECT_EQ(changed["V"][201], 2);
  EXPECT_EQ(changed["V"][200], 0);
  EXPECT_EQ(stored_settings().find("V201"), std::string::npos) << "a story variable, not a setting";
  // CheckBox1 is used twice, at 620 and at 860. The first use takes Seen from 1 to 0; had the
  // second been accepted with the other tab showing, Seen would be back at 1.
  EXPECT_EQ(s["Seen"], 0) << "a hidden tab's check box was used";
  EXPECT_EQ(count_lines_with(r.err, "input: CheckBox1 is not available"), 1) << r.err;
  EXPECT_EQ(changed["ui"]["dialog"], "TForm11");
  // The new screen mode is already stored at this point, but the window has not switched yet.
  EXPECT_FALSE(changed["ui"]["full_screen"]);
  EXPECT_EQ(stored("SMode=1"), "SMode=1");

  EXPECT_EQ(closed["ui"]["dialog"], "");
  EXPECT_TRUE(closed["script"]["running"]);
  EXPECT_EQ(closed["settings"]["Delay"], 1) << "read back after the close";
  EXPECT_TRUE(closed["ui"]["full_screen"]) << "the screen mode switches as the dialog closes";
  // The click at 1400 comes after the close, so it has to reach the story and bring up the second
  // page.
  EXPECT_EQ(dump("story.json")["text"]["page"][1], "  DEF") << "the story goes on";
}

// On a desktop at most 600 pixels wide the stored window mode 0 is played as the
// borderless mode 2; closing the dialog switches only when the dialog changed
// the stored value.
TEST_F(SettingsDialogGame, ScreenModeSwitchesOnlyWhenTheStoredValueChanged) {
  struct Case {
    std::string stored, choice;
    bool before, after;
    int smode;
    // An empty string means that the file has no SMode line at all, which is different from a line
    // holding 0.
    std::string file;  // what the settings file holds of SMode afterwards
  } cases[] = {
      {"", "", true, true, 0, ""},
      {"SMode=1\n", "610 item RadioGroup1 0\n", true, false, 0, "SMode=0\n"},
  };
  // In the first row nothing is chosen: the borderless window stays and no SMode line appears. In
  // the second the stored 1 becomes 0, so the close leaves full screen even though the desktop is
  // just 600 pixels wide.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored + c.choice);
    settings_ini = c.stored;
    extra_args = {"--desktop", "600x480"};
    // Here the c key opens the dialog instead of the tool strip's button. The row's choice is
    // spliced in between the open dump and Button1.
    play("ABC▼\nDEF▼\n",
         "400 dump @before.json\n500 key c\n600 dump @open.json\n" + c.choice +
             "700 item Button1\n1200 dump @closed.json\n");
    EXPECT_EQ(dump("open.json")["ui"]["dialog"], "TForm11");
    EXPECT_EQ(dump("before.json")["ui"]["full_screen"], c.before);
    const auto closed = dump("closed.json");
    EXPECT_EQ(closed["ui"]["full_screen"], c.after);
    // The setting keeps the stored number, not the mode played: the first row is full screen and
    // still reports 0.
    EXPECT_EQ(closed["settings"]["SMode"], c.smode);
    const std::string text = stored_settings();
    const size_t at = text.find("SMode=");
    // Cuts out the text from "SMode=" up to and including its newline. The missing case is handled
    // first, because substr throws when it starts past the end.
    EXPECT_EQ(at == std::string::npos ? "" : text.substr(at, text.find('\n', at) + 1 - at), c.file);
  }
}

TEST_F(SettingsDialogGame, MasterVolumeIsNoSettingAndTheVoiceButtonPlaysTheSample) {
  // The sample has to be long enough to still sound in the dump at 700, after the button press at
  // 660.
  game["vs_ogg1"]["SAMPLECV.wav"] = tone_wav(2.0, 1, 22050);
  play("ABC▼\n",
       "500 item SpeedButton2\n"
       "600 dump @before.json\n"
       "620 item PageControl1 1\n"
       "640 item TrackBar1 -2000\n"
       "660 item Button2\n"
       "700 dump @after.json\n"
       "720 item Button1\n");
  const auto before = dump("before.json"), after = dump("after.json");
  // The whole settings objects are compared, so the master volume may not show up under any key.
  EXPECT_EQ(before["settings"], after["settings"]);
  EXPECT_EQ(stored_settings().find("-2000"), std::string::npos) << stored_settings();
  const auto& voice = after["sound"]["slots"][0];
  EXPECT_EQ(voice["name"], "SAMPLECV");
  EXPECT_TRUE(voice["playing"]);
}

TEST_F(SettingsDialogGame, MusicBoxStopsAndRestartsTheRequestedTrack) {
  // The file M01 is what the script's "*music 1" plays, as the slot's name below confirms.
  game["vs_bgm"]["M01.wav"] = tone_wav(6);
  play("*music 1\nABC▼\n",
       "500 item SpeedButton2\n"
       "520 item PageControl1 1\n"
       "540 item CheckBox6\n"
       "600 dump @off.json\n"
       "620 item CheckBox6\n"
       "700 dump @on.json\n"
       "720 item Button1\n");
  const auto off = dump("off.json"), on = dump("on.json");
  EXPECT_EQ(off["settings"]["BGM_ENA"], 0);
  EXPECT_FALSE(off["sound"]["slots"][3]["playing"]);
  // Switching the box off silences slot 3 but leaves the requested number at 1. The second use of
  // the box needs that number to know which track to start again.
  EXPECT_EQ(off["sound"]["music"]["requested"], 1) << "the request is kept";
  EXPECT_EQ(on["settings"]["BGM_ENA"], 1);
  EXPECT_TRUE(on["sound"]["slots"][3]["playing"]);
  EXPECT_EQ(on["sound"]["slots"][3]["name"], "M01");
  EXPECT_EQ(stored("BGM_ENA=1"), "BGM_ENA=1");
}

TEST_F(SettingsDialogGame, ConfigurationBoxShowsOnlyWithConfigurationPictures) {
  // Without pictures the box is not there.
  auto r =
      play("ABC▼\n",
           "500 item SpeedButton2\n600 item CheckBox5\n700 dump @plain.json\n720 item Button1\n");
  EXPECT_EQ(count_lines_with(r.err, "input: CheckBox5 is not available"), 1) << r.err;
  EXPECT_EQ(dump("plain.json")["ui"]["dialog"], "TForm11");

  // With them, the configuration screen's detail button opens the dialog.
  config += "CFG_GRA:CFGBASE,CFGPARTS\nCFG_CLOSE:700,550,780,580\nCFG_DETAIL:600,550,680,580\n";
  // Both pictures named by CFG_GRA are supplied before the second run.
  game["vs_gra"]["CFGBASE.png"] = png(solid_picture(800, 600, {40, 40, 40}));
  game["vs_gra"]["CFGPARTS.png"] = png(solid_picture(800, 600, {200, 200, 0}));
  // The same tool strip button now leads to the configuration screen first. The click at 640,565
  // falls inside the CFG_DETAIL rectangle, 600 to 680 by 550 to 580, and that opens the dialog.
  r = play("ABC▼\n",
           "500 item SpeedButton2\n"
           "1200 move 640 565\n"
           "1220 click 640 565\n"
           "1400 dump @detail.json\n"
           "1420 item CheckBox5\n"
           "1440 dump @ticked.json\n"
           "1460 item Button1\n");
  const auto detail = dump("detail.json"), ticked = dump("ticked.json");
  EXPECT_EQ(detail["ui"]["dialog"], "TForm11");
  EXPECT_EQ(detail["settings"]["CONFIG_MODE"], 0);
  EXPECT_EQ(ticked["settings"]["CONFIG_MODE"], 1);
  EXPECT_EQ(stored("CONFIG_MODE=1"), "CONFIG_MODE=1");
}

// A skin whose colour rows the tint replaces: the window shows the new colour
// only once the dialog has closed.
TEST_F(SettingsDialogGame, TextBackgroundIsRepaintedAfterTheClose) {
  // Colour rows over full-opacity rows, and a mask that takes the tint everywhere.
  Surface tw = solid_picture(800, 360, {0, 0, 80});
  // Fills the lower 180 rows with 255, three bytes for each of the 800 pixels. The upper 180 rows
  // keep their colour, which is the part the tint replaces.
  for (int y = 180; y < 360; ++y) std::fill(tw.row(y), tw.row(y) + 800 * 3, uint8_t{255});
  const Surface tw1 = solid_picture(800, 180, {255, 255, 255});
  game["vs_gra"]["sys_tw.png"] = png(tw);
  game["vs_gra"]["sys_tw1.png"] = png(tw1);
  const auto r = play("ABC▼\n",
                      "400 shot @before.png\n"
                      "500 item SpeedButton2\n"
                      "520 item PageControl1 2\n"
                      "540 item TrackBar5 200\n"
                      "600 shot @open.png\n"
                      "620 item Button1\n"
                      "800 shot @closed.png\n"
                      "820 dump @closed.json\n");
  const Rgb before = pixel_at(shot("before.png"), 700, 560);
  EXPECT_EQ(pixel_at(shot("open.png"), 700, 560), before) << "nothing is rebuilt while it is open";
  const Rgb closed = pixel_at(shot("closed.png"), 700, 560);
  // Asks for more than 100 extra red rather than an exact colour, although the slider is set to
  // 200.
  EXPECT_GT(closed.r, before.r + 100)
      << "the tint is in the window after the close: " << before << " " << closed << r.err;
  EXPECT_EQ(dump("closed.json")["settings"]["TXBG_R"], 200);
}

TEST_F(SettingsDialogGame, FontListOffersJapaneseFacesAndWritesTheChosenOne) {
  std::string first;
  // Looks for the first installed family that passes offered_font. The rule works on the Shift-JIS
  // name, so a family whose name cannot be converted is passed over. Entry 0 of ComboBox1 is
  // expected to be this same family.
  for (const std::string& family : font::installed_families())
    if (auto name = sjis::from_utf8(family); name && settings_dialog::offered_font(*name)) {
      first = *name;
      break;
    }
  // Without such a face there is no entry to choose, so the test is skipped instead of failing on
  // that machine.
  if (first.empty()) GTEST_SKIP() << "no Japanese face installed";
  play("ABC▼\n",
       "500 item SpeedButton2\n520 item PageControl1 2\n540 item ComboBox1 0\n"
       "600 dump @font.json\n620 item Button1\n");
  EXPECT_EQ(dump("font.json")["settings"]["FontName"], sjis::to_utf8(first));
  EXPECT_NE(stored_settings().find("FontName=" + sjis::to_utf8(first) + "\n"), std::string::npos)
      << stored_settings();
}

TEST(SettingsDialogRules, FontsWithoutAtSignAndWithADoubleByteCharacter) {
  struct Case {
    std::string name;
    bool offered;
  };
  // A single double-byte character is enough, as "IPA明朝" shows, while a leading "@" rules out a
  // name that would otherwise be offered.
  for (const Case& c : {Case{sjis::lit("ＭＳ ゴシック"), true},
                        {"@" + sjis::lit("ＭＳ ゴシック"), false},
                        {"Arial", false},
                        {"", false},
                        {sjis::lit("IPA明朝"), true}})
    EXPECT_EQ(settings_dialog::offered_font(c.name), c.offered) << sjis::to_utf8(c.name);
}

TEST(SettingsDialogRules, FontSizeIsPulledIntoItsRange) {
  struct Case {
    const char* typed;
    int32_t size;
  };
  // The range is 18 to 23 with both ends included. Empty text gives 18 like any number that is too
  // small.
  for (const Case& c :
       {Case{"30", 23}, {"17", 18}, {"21", 21}, {"18", 18}, {"23", 23}, {"", 18}, {"-5", 18}})
    EXPECT_EQ(settings_dialog::font_size_from(c.typed), c.size) << c.typed;
}

}  // namespace
}  // namespace vestra::test
