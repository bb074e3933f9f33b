// The engine's sound operations on a headless machine, driven tick by tick: the
// fade, the music that is not restarted, pause and resume, and the slot volumes.
#include <gtest/gtest.h>

#include <memory>

#include "archive/archive.h"
#include "platform/headless/headless_platform.h"
#include "platform/registry.h"
#include "shell/engine.h"
#include "support/game_builder.h"
#include "support/test_support.h"
#include "support/tone_wav.h"

namespace vestra {
namespace {

class SoundEngine : public ::testing::Test {
 protected:
  test::TempDir dir;
  headless::HeadlessPlatform platform{headless::Options{}};
  platform::MemoryRegistry registry;
  std::unique_ptr<TForm1> f;

  void SetUp() override {
    ASSERT_TRUE(test::build_game(dir.path(), {{"vs_bgm", {{"M03.wav", test::tone_wav(6)}}},
                                              {"vs_se0", {{"SE01.wav", test::tone_wav(2)}}},
                                              {"vs_se2", {{"LOOP.wav", test::tone_wav(1)}}},
                                              {"vs_ogg1", {{"SAMPLECV.wav", test::tone_wav(0.5, 1, 22050)}}}}));
    f = std::make_unique<TForm1>(platform, registry, EngineOptions{});
    f->archives.music = read_archive_index(dir / "vs_bgm.vsa", ArchiveLayout::B);
    f->archives.effect[0] = read_archive_index(dir / "vs_se0.vsa", ArchiveLayout::B);
    f->archives.effect[2] = read_archive_index(dir / "vs_se2.vsa", ArchiveLayout::B);
    f->archives.voice[0] = read_archive_index(dir / "vs_ogg1.vsa", ArchiveLayout::B);
    f->settings.Vol = {-100, -200, -300, -400};
    f->sound_device_present = true;
    f->StartSound();
    ASSERT_TRUE(f->sound_device_present);
  }
  // Timer ticks as the 55 ms timer gives them.
  void ticks(int n) {
    for (int i = 0; i < n; ++i) {
      platform.sleep_ms(55);
      f->SoundTick();
    }
  }
  int32_t music_volume() { return f->sound.mixer.volume(3); }
};

TEST_F(SoundEngine, FadeLowersByItsSpeedEachTickAndStopsBelowTheLowestLevel) {
  f->cmd_music(3);
  ticks(2);
  ASSERT_EQ(music_volume(), -300);
  f->cmd_music(-5);
  EXPECT_EQ(f->banks.S(3), 0);
  EXPECT_EQ(f->banks.S(5), 0);
  // From the music level less one, five per tick: -306, -311, ...
  ticks(1);
  EXPECT_EQ(music_volume(), -306);
  ticks(9);
  EXPECT_EQ(music_volume(), -351);
  // -301 - 5n < -3000 first at n = 540.
  ticks(529);
  EXPECT_EQ(music_volume(), -2996);
  EXPECT_TRUE(f->sound.mixer.playing(3));
  ticks(1);
  EXPECT_FALSE(f->sound.mixer.exists(3));
  EXPECT_EQ(f->sound.stream_state, 0);
  f->cmd_music(-5);  // nothing plays: nothing to do
  EXPECT_EQ(f->sound.fade_level, 0);
}

TEST_F(SoundEngine, SameTrackIsNotRestartedAndPositionsFollowTheClock) {
  f->cmd_music(3);
  platform.sleep_ms(500);
  const size_t at = f->sound.mixer.position(3);
  // Half a second of 44,100 Hz, within the 1 ms the clock moves in.
  EXPECT_NEAR(static_cast<double>(at), 22050, 45);
  f->cmd_music(3);
  EXPECT_EQ(f->sound.mixer.position(3), at);
  f->cmd_music(0);
  EXPECT_FALSE(f->sound.mixer.exists(3));
  EXPECT_EQ(f->banks.S(5), 0);
}

TEST_F(SoundEngine, PauseSilencesTheMasterAndVolumesFollowTheSettings) {
  f->cmd_music(3);
  f->cmd_se("se01");
  f->cmd_seloop("loop");
  EXPECT_EQ(f->sound.mixer.volume(1), -200);
  EXPECT_EQ(f->sound.mixer.volume(2), -200);
  EXPECT_EQ(f->looping_effect_name(), "LOOP");
  f->PauseSound();
  EXPECT_EQ(f->sound.mixer.master_volume(), -9999);
  ticks(16);  // the periodic master refresh leaves a paused output silent
  EXPECT_EQ(f->sound.mixer.master_volume(), -9999);
  f->settings.Vol = {-1000, -1100, -1200, -1300};
  f->ResumeSound();
  EXPECT_EQ(f->sound.mixer.master_volume(), 0);
  EXPECT_EQ(f->sound.mixer.volume(1), -1100);
  EXPECT_EQ(f->sound.mixer.volume(3), -300) << "the music level follows at the next tick";
  ticks(1);
  EXPECT_EQ(f->sound.mixer.volume(3), -1200);
  f->cmd_seoff();
  EXPECT_EQ(f->looping_effect_name(), "");
  EXPECT_FALSE(f->sound.mixer.exists(2));
  f->StopAllSlots();
  for (int i = 0; i < 8; ++i) EXPECT_FALSE(f->sound.mixer.exists(i)) << i;
  EXPECT_EQ(f->sound.stream_state, 0);
}

// Starting a track restarts the frame clock that timed effects count from; a
// track that is not in the archive leaves it, and what plays, alone.
TEST_F(SoundEngine, StartingATrackStartsTheFrameClock) {
  platform.sleep_ms(700);
  f->graphics.frame_mark = 5;
  f->cmd_music(9);
  EXPECT_EQ(f->graphics.frame_mark, 5u);
  platform.sleep_ms(300);
  f->cmd_music(3);
  ASSERT_TRUE(f->sound.mixer.playing(3));
  EXPECT_EQ(f->graphics.frame_mark, platform.now_ms());
}

// Without DirectSoundGlobal the output is silent while the window is not active;
// the sounds go on meanwhile, and the pause keeps its silence over the focus.
TEST_F(SoundEngine, OutputFollowsTheFocusUnlessTheSoundIsGlobal) {
  f->cmd_music(3);
  f->modes.window_focused = false;
  ticks(1);
  EXPECT_EQ(f->sound.mixer.master_volume(), -9999);
  ticks(16);  // nor does the periodic master refresh undo it
  EXPECT_EQ(f->sound.mixer.master_volume(), -9999);
  EXPECT_TRUE(f->sound.mixer.playing(3));
  f->ApplyVolumes();
  EXPECT_EQ(f->sound.mixer.master_volume(), -9999);
  f->modes.window_focused = true;
  ticks(1);
  EXPECT_EQ(f->sound.mixer.master_volume(), 0);
  f->PauseSound();
  f->modes.window_focused = false;
  ticks(1);
  f->modes.window_focused = true;
  ticks(1);
  EXPECT_EQ(f->sound.mixer.master_volume(), -9999) << "still paused";
  f->ResumeSound();
  EXPECT_EQ(f->sound.mixer.master_volume(), 0);
  f->settings.DirectSoundGlobal = 1;
  f->modes.window_focused = false;
  ticks(9);
  EXPECT_EQ(f->sound.mixer.master_volume(), 0) << "sticky focus";
}

TEST_F(SoundEngine, RestartMusicFollowsTheMusicSetting) {
  f->settings.BGM_ENA = 0;
  f->cmd_music(3);
  EXPECT_EQ(f->banks.S(3), 3);
  EXPECT_FALSE(f->sound.mixer.exists(3));
  f->settings.BGM_ENA = 1;
  f->RestartMusic();
  EXPECT_TRUE(f->sound.mixer.playing(3));
  EXPECT_EQ(f->banks.S(5), 3);
  f->settings.BGM_ENA = 0;
  f->RestartMusic();
  EXPECT_FALSE(f->sound.mixer.exists(3));
  EXPECT_EQ(f->banks.S(3), 3) << "the request is kept";
  EXPECT_EQ(f->banks.S(5), 0);
}

// The settings' voice test: the sample voice once in the voice slot at the voice
// volume, even while skipping and while the game window is not the active one.
TEST_F(SoundEngine, TestVoicePlaysOnceAtTheVoiceVolumeEvenWhenSkippingAndInactive) {
  f->modes.skip_mode = true;
  f->modes.window_focused = false;
  f->cmd_cv("SAMPLECV");
  EXPECT_FALSE(f->sound.mixer.exists(0)) << "a voice while skipping plays nothing";
  f->modes.skip_mode = false;
  f->cmd_se("se01");
  EXPECT_FALSE(f->sound.mixer.exists(1)) << "other sounds wait for the active window";
  f->modes.skip_mode = true;
  f->play_test_voice();
  ASSERT_TRUE(f->sound.mixer.exists(0));
  EXPECT_TRUE(f->sound.mixer.playing(0));
  EXPECT_FALSE(f->sound.mixer.looping(0));
  EXPECT_EQ(f->sound.mixer.volume(0), -100);
  EXPECT_EQ(f->sound.mixer.channels(0), 1);
  EXPECT_EQ(f->sound.mixer.rate(0), 22050u);
  // Half a second of sound, the silent tail of the encoder aside.
  EXPECT_NEAR(static_cast<double>(f->sound.mixer.frames(0)), 11025, 600);
  EXPECT_TRUE(f->voice_playing());
  platform.sleep_ms(600);
  EXPECT_FALSE(f->sound.mixer.playing(0)) << "played once";
  EXPECT_FALSE(f->voice_playing());
  EXPECT_EQ(f->script.last_voice, "SAMPLECV") << "from the cv above, not from the test";
  f->script.last_voice = "";
  f->play_test_voice();
  EXPECT_EQ(f->script.last_voice, "") << "the test voice is not remembered for replay";
  f->settings.CV1 = 0;
  f->StopAllSlots();
  f->play_test_voice();
  EXPECT_FALSE(f->sound.mixer.exists(0)) << "voices switched off";
}

}  // namespace
}  // namespace vestra
