// Music, effects and looping effects played by the headless runner: the slots,
// their volumes and the null sink's pace as the sound dump shows them.
#include "scenarios/sound_game.h"
#include "support/case_names.h"

namespace vestra::test {
namespace {

// The script waits for a click, so that the sounds start at a known time.
const std::string kClickAt1000 = "1000 click 400 300\n";

TEST_F(SoundGame, MusicStreamsLoopingAtItsVolume) {
  config += "VOLUME3:-1200\n";
  game["vs_bgm"]["M01.wav"] = tone_wav(6);
  play("*music 1\n\\\n", "1000 dump @a.json\n");
  auto s = dump("a.json");
  EXPECT_TRUE(s["device"]);
  EXPECT_EQ(slot(s, 3)["name"], "M01");
  EXPECT_TRUE(slot(s, 3)["playing"]);
  EXPECT_TRUE(slot(s, 3)["looping"]);
  EXPECT_EQ(slot(s, 3)["volume"], -1200);
  EXPECT_EQ(s["music"], (nlohmann::json{{"requested", 1}, {"playing", 1}, {"streaming", true}}));
}

// A six-second track in the four-second ring: the quarter refills after the 1st,
// 2nd and 3rd second of play decode seconds 4-5, 5-6 and then wrap to the loop,
// which turns the play-once control 1 into 2. A second `music 1` must not start
// the track again (that would delay the wrap by two seconds).
TEST_F(SoundGame, RingRefillsAtThePaceOfPlay) {
  game["vs_bgm"]["M01.wav"] = tone_wav(6);
  play("!S057=1\n" "\\\n*music 1\n\\\n*music 1\n\\\n",
       kClickAt1000 + "2000 click 400 300\n3400 dump @a.json\n4100 dump @b.json\n");
  EXPECT_EQ(whole("a.json")["S"][57], 1) << "wrapped too early: the sink ran ahead of the clock";
  EXPECT_EQ(whole("b.json")["S"][57], 2) << "no wrap: the ring was not refilled as it played";
}

// `music -100`: S003 and S005 are 0 at once, while the track goes on and sinks
// from its level less one by 100 hundredths of a decibel a tick until it passes
// -3000 and stops.
TEST_F(SoundGame, NegativeMusicFadesTheTrackOutAndThenStopsIt) {
  game["vs_bgm"]["M01.wav"] = tone_wav(6);
  play("*music 1\n\\\n*music -100\n\\\n", kClickAt1000 + "1300 dump @a.json\n4000 dump @b.json\n");
  const auto a = whole("a.json");
  EXPECT_EQ(a["S"][3], 0);
  EXPECT_EQ(a["S"][5], 0);
  const auto& fading = slot(a["sound"], 3);
  EXPECT_TRUE(fading["playing"]) << "stopped at once instead of fading";
  const int volume = fading["volume"];
  EXPECT_LT(volume, -1);
  EXPECT_GT(volume, -3000);
  EXPECT_EQ((volume + 1) % 100, 0) << volume << " is not -1 less whole steps of 100";
  const auto b = dump("b.json");
  EXPECT_FALSE(slot(b, 3)["playing"]);
  EXPECT_FALSE(b["music"]["streaming"]);
}

TEST_F(SoundGame, MusicSwitchedOffOnlyRecordsTheRequest) {
  settings_ini = "BGM_ENA=0\n";
  game["vs_bgm"]["M02.wav"] = tone_wav(5);
  play("*music 0\n*music 2\n\\\n", "500 dump @a.json\n");
  auto s = dump("a.json");
  EXPECT_EQ(s["music"], (nlohmann::json{{"requested", 2}, {"playing", 0}, {"streaming", false}}));
  EXPECT_FALSE(slot(s, 3)["playing"]);
}

TEST_F(SoundGame, MusicWaitsForTheFocus) {
  game["vs_bgm"]["M01.wav"] = tone_wav(5);
  play("\\\n*music 1\n\\\n",
       "500 focus out\n" + kClickAt1000 + "1500 dump @a.json\n2000 focus in\n2400 dump @b.json\n");
  auto a = dump("a.json"), b = dump("b.json");
  EXPECT_EQ(a["music"]["playing"], 1) << "the track counts as playing while it waits";
  EXPECT_FALSE(a["music"]["streaming"]);
  EXPECT_TRUE(b["music"]["streaming"]) << "the retry every three ticks starts it";
  EXPECT_EQ(slot(b, 3)["name"], "M01");
}

TEST_F(SoundGame, OneShotEffectEndsAfterItsLength) {
  config += "VOLUME2:-500\n";
  // Mono at 22,050 Hz: one second is 22,050 of its own frames.
  game["vs_se0"]["SE01.wav"] = tone_wav(1.0, 1, 22050);
  play("\\\n*se se01\n\\\n", kClickAt1000 + "1900 dump @a.json\n2150 dump @b.json\n");
  auto a = dump("a.json"), b = dump("b.json");
  EXPECT_EQ(slot(a, 1)["name"], "SE01");
  EXPECT_TRUE(slot(a, 1)["playing"]);
  EXPECT_FALSE(slot(a, 1)["looping"]);
  EXPECT_EQ(slot(a, 1)["volume"], -500);
  EXPECT_FALSE(slot(b, 1)["playing"]);
}

struct EffectCase {
  const char* what;
  std::string settings, command;
  int slot;          // where it plays; -1 nothing plays in slots 0-2
  std::string name;
};

class EffectRules : public SoundGame, public ::testing::WithParamInterface<EffectCase> {};

TEST_P(EffectRules, PlaysWhereTheRulesSay) {
  const EffectCase& c = GetParam();
  settings_ini = c.settings;
  game["vs_se0"]["SEH2A.wav"] = tone_wav(2);
  game["vs_se0"]["SE2A.wav"] = tone_wav(2);
  game["vs_se0"]["DUP.wav"] = tone_wav(2);
  game["vs_se2"]["LOOP1.wav"] = tone_wav(1);
  game["vs_se2"]["SEH4ABCD1X2.wav"] = tone_wav(1);
  game["vs_se2"]["SEH4ABCD1X0.wav"] = tone_wav(1);
  game["vs_ogg1"]["V001.wav"] = tone_wav(2, 1, 22050);
  game["vs_ogg1"]["DUP.wav"] = tone_wav(2, 1, 22050);
  play(c.command + "\n\\\n", "1000 dump @a.json\n");
  auto s = dump("a.json");
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(slot(s, i)["playing"], i == c.slot) << c.what << ": slot " << i;
    if (i == c.slot) {
      EXPECT_EQ(slot(s, i)["name"], c.name) << c.what;
      EXPECT_EQ(slot(s, i)["looping"], i == 2) << c.what;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Sound, EffectRules,
    ::testing::Values(
        EffectCase{"category 2 off", "SE2=0\n", "*se seh2a", -1, ""},
        EffectCase{"the same name without SEH plays", "SE2=0\n", "*se se2a", 1, "SE2A"},
        EffectCase{"category 2 on", "SE2=1\n", "*se seh2a", 1, "SEH2A"},
        EffectCase{"effects off", "SE_ENA=0\n", "*se se2a", -1, ""},
        EffectCase{"the third effect archive loops even by se", "", "*se loop1", 2, "LOOP1"},
        EffectCase{"seloop keeps the category test", "SE2=0\n", "*seloop seh2a", -1, ""},
        EffectCase{"seloop level raises the 11th character", "SE_LVL0=2\n", "*seloop seh4abcd1x0", 2,
                   "SEH4ABCD1X2"},
        EffectCase{"without a level the name stands", "", "*seloop seh4abcd1x0", 2, "SEH4ABCD1X0"},
        EffectCase{"voices first", "", "*se dup", 0, "DUP"},
        EffectCase{"voices off: effects still searched", "CV1=0\n", "*se dup", 1, "DUP"},
        EffectCase{"voices off: a voice alone is silent", "CV1=0\n", "*se v001", -1, ""}),
    NamedByWhat{});

TEST_F(SoundGame, SeoffStopsTheLoopAndANewEffectCutsTheOld) {
  game["vs_se0"]["SE01.wav"] = tone_wav(3);
  game["vs_se0"]["SE02.wav"] = tone_wav(3);
  game["vs_se2"]["LOOP1.wav"] = tone_wav(0.5);
  play("*seloop loop1\n*se se01\n\\\n*se se02\n\\\n*seoff\n\\\n",
       "800 dump @a.json\n" + kClickAt1000 + "1200 dump @b.json\n1500 click 400 300\n1700 dump @c.json\n");
  auto a = dump("a.json"), b = dump("b.json"), c = dump("c.json");
  EXPECT_TRUE(slot(a, 2)["playing"]) << "a half-second loop still plays after 0.8 s";
  EXPECT_TRUE(slot(a, 1)["playing"]);
  EXPECT_EQ(slot(b, 1)["name"], "SE02");
  EXPECT_TRUE(slot(b, 1)["playing"]);
  EXPECT_FALSE(slot(c, 2)["playing"]);
  EXPECT_TRUE(slot(c, 1)["playing"]) << "seoff leaves the one-shot effect";
}

}  // namespace
}  // namespace vestra::test
