// Voices played by the headless runner: cv and the inline tag, the variant of
// S006, the voice wait, what stops a voice, and the replay of the last one.
#include "scenarios/sound_game.h"
#include "support/case_names.h"

namespace vestra::test {
namespace {

class VoiceGame : public SoundGame {
 protected:
  // Names decide which lookups succeed: V002 has an X variant, kept in the second voice archive,
  // while V001 has none. The lengths matter too, since the dump times below fall either inside or
  // after a sound's one or three seconds.
  void SetUp() override {
    game["vs_ogg1"]["V001.wav"] = tone_wav(1.0, 1, 22050);
    game["vs_ogg1"]["V002.wav"] = tone_wav(3.0, 1, 22050);
    game["vs_ogg2"]["V002X.wav"] = tone_wav(3.0, 1, 22050);
    game["vs_ogg1"]["LONG.wav"] = tone_wav(3.0, 1, 22050);
    game["vs_se0"]["SE01.wav"] = tone_wav(1.0);
  }
};

// A one-second voice started at the first step (about 20-40 ms in).
TEST_F(VoiceGame, WaitForTheVoiceEndsWhenItDoes) {
  // V001 is set only once the wait is over, so it shows whether the script has moved on: the voice
  // ends near 1040 ms, between the two dumps.
  play("*cv v001\n*wait_v_end\n!V001=1\n\\\n", "800 dump @a.json\n1300 dump @b.json\n");
  auto a = whole("a.json"), b = whole("b.json");
  EXPECT_TRUE(slot(a["sound"], 0)["playing"]);
  EXPECT_EQ(slot(a["sound"], 0)["name"], "V001");
  EXPECT_TRUE(a["script"]["voice_wait"]);
  EXPECT_EQ(a["V"][1], 0);
  EXPECT_FALSE(slot(b["sound"], 0)["playing"]);
  EXPECT_FALSE(b["script"]["voice_wait"]);
  EXPECT_EQ(b["V"][1], 1) << "the script went on after the voice";
  EXPECT_EQ(b["sound"]["last_voice"], "v001") << "as the script wrote it";
  bool marked = false;
  for (const auto& line : b["log"]) marked = marked || line == "@v001";
  EXPECT_TRUE(marked) << b["log"].dump();
}

TEST_F(VoiceGame, WaitAlsoCoversAOneShotEffect) {
  // No voice plays here, so only the one-second effect can hold V001 at 0 until 800 ms.
  play("*se se01\n*wait_v_end\n!V001=1\n\\\n", "800 dump @a.json\n1300 dump @b.json\n");
  EXPECT_EQ(whole("a.json")["V"][1], 0);
  EXPECT_EQ(whole("b.json")["V"][1], 1);
}

TEST_F(VoiceGame, SystemVariableSixPrefersTheXVariant) {
  // S006 stays 1 for both commands. The click at 1000 ms ends the page wait, so the second dump
  // sees v001 about 200 ms into its second.
  play("!S006=1\n*cv v002\n\\\n*cv v001\n\\\n",
       "500 dump @a.json\n1000 click 400 300\n1200 dump @b.json\n");
  auto a = dump("a.json"), b = dump("b.json");
  EXPECT_EQ(slot(a, 0)["name"], "V002X");
  EXPECT_EQ(a["last_voice"], "v002X");
  EXPECT_EQ(slot(b, 0)["name"], "V001") << "no V001X: the name stands";
  EXPECT_EQ(b["last_voice"], "v001");
}

struct ClickCase {
  const char* what;
  std::string settings;
  std::string wait;  // the text line's wait marker
  bool voice_stops;
};

class ClickOnVoice : public VoiceGame, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(ClickOnVoice, StopsTheVoiceUnlessTold) {
  const ClickCase& c = GetParam();
  settings_ini = c.settings;
  // The voice lasts three seconds, so silence at 1100 ms can only come from the click at 1000 ms.
  play("*cv long\nText\n" + c.wait + "\n\\\n", "1000 click 400 300\n1100 dump @a.json\n");
  EXPECT_EQ(slot(dump("a.json"), 0)["playing"], !c.voice_stops) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Sound, ClickOnVoice,
                         ::testing::Values(ClickCase{"page wait", "", "\\", true},
                                           ClickCase{"CV_THROUGH", "CV_THROUGH=1\n", "\\", false},
                                           ClickCase{"the ~ wait", "", "~", false}),
                         NamedByWhat{});

TEST_F(VoiceGame, ReplayPlaysTheLastVoiceAgain) {
  // The voice is over by about 1040 ms, so one playing at 2100 ms must come from the key press at
  // 2000 ms.
  play("*cv v001\n\\\n", "1500 dump @a.json\n2000 key v\n2100 dump @b.json\n");
  EXPECT_FALSE(slot(dump("a.json"), 0)["playing"]);
  EXPECT_TRUE(slot(dump("b.json"), 0)["playing"]);
}

TEST_F(VoiceGame, InlineTagPlaysAndRemembersWithoutAMark) {
  play("[cv v001]Hello\\\n", "300 dump @a.json\n");
  auto a = whole("a.json");
  EXPECT_TRUE(slot(a["sound"], 0)["playing"]);
  EXPECT_EQ(a["sound"]["last_voice"], "v001");
  // rfind with position 0 matches only at the start of the line, so an @ further in is allowed.
  for (const auto& line : a["log"]) EXPECT_NE(line.get<std::string>().rfind("@", 0), 0u) << line;
}

TEST_F(VoiceGame, NoVoiceWhileTheWindowHasNoFocus) {
  // The click still ends the page wait without focus, so cv does run; last_voice proves it, and
  // the silent slot is not just a command that was never reached.
  play("\\\n*cv v001\n\\\n", "500 focus out\n1000 click 400 300\n1100 dump @a.json\n");
  auto a = dump("a.json");
  EXPECT_FALSE(slot(a, 0)["playing"]);
  EXPECT_EQ(a["last_voice"], "v001") << "remembered all the same";
}

}  // namespace
}  // namespace vestra::test
