// The sound that an animation member carries: a short one decoded whole into the
// animation slot, a long one streamed into the music ring from the member's bytes.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "common/bytes.h"
#include "platform/headless/headless_platform.h"
#include "platform/registry.h"
#include "shell/engine.h"
#include "sound/wady.h"
#include "sound/wady_encoder.h"
#include "support/tone_wav.h"

namespace vestra {
namespace {

constexpr int kMusicSlot = 3, kAnimationSlot = 5;

using test::tone_pcm;

// An animation member of one full frame with its sound after the tables.
struct FakeAnimation {
  Bytes member;
  size_t sound_at = 0, sound_length = 0;

  explicit FakeAnimation(const Bytes& wady) {
    const uint32_t frames = 1;
    append_u32le(member, frames);
    append_u32le(member, 50);   // period
    append_u32le(member, 64);   // width
    append_u32le(member, 48);   // height
    append_u32le(member, static_cast<uint32_t>(wady.size()));
    sound_at = 24 + 14 * frames + 7;  // tables, then a few bytes of picture data
    append_u32le(member, static_cast<uint32_t>(sound_at));
    member.resize(sound_at, 0xA5);
    member.insert(member.end(), wady.begin(), wady.end());
    sound_length = wady.size();
    member.resize(member.size() + 5, 0x5A);  // a picture may follow the sound
  }
  std::span<const uint8_t> sound() const { return std::span(member).subspan(sound_at, sound_length); }
};

class AnimationSound : public ::testing::Test {
 protected:
  headless::HeadlessPlatform platform{headless::Options{}};
  platform::MemoryRegistry registry;
  std::unique_ptr<TForm1> f;

  void SetUp() override {
    f = std::make_unique<TForm1>(platform, registry, EngineOptions{});
    f->settings.Vol = {-100, -200, -300, -400};
    f->sound_device_present = true;
    f->StartSound();
    ASSERT_TRUE(f->sound_device_present);
  }
  void ticks_for(int ms) {
    for (int t = 0; t < ms; t += 55) {
      platform.sleep_ms(55);
      f->SoundTick();
    }
  }
  sound::Mixer& mixer() { return f->sound.mixer; }
};

TEST_F(AnimationSound, ShortSoundPlaysOnceInItsSlotAtTheEffectVolume) {
  // Mono 22,050 Hz for 0.5 s: a sound the music coding carries, decoded whole.
  auto wady = sound::EncodeWadyMusic(tone_pcm(0.5, 1, 22050, 300), 0);
  ASSERT_TRUE(wady);
  FakeAnimation anim(*wady);
  f->PlayAnimationEffect(anim.sound());
  ASSERT_TRUE(mixer().exists(kAnimationSlot));
  EXPECT_TRUE(mixer().playing(kAnimationSlot));
  EXPECT_FALSE(mixer().looping(kAnimationSlot));
  EXPECT_EQ(mixer().volume(kAnimationSlot), -200);
  EXPECT_EQ(mixer().frames(kAnimationSlot), 11025u);
  EXPECT_EQ(mixer().rate(kAnimationSlot), 22050u);
  EXPECT_EQ(mixer().channels(kAnimationSlot), 1);
  EXPECT_FALSE(mixer().exists(kMusicSlot)) << "the music slot is left alone";
  // A volume refresh gives the animation slot the music volume.
  f->ApplyVolumes();
  EXPECT_EQ(mixer().volume(kAnimationSlot), -300);
  platform.sleep_ms(400);
  EXPECT_TRUE(mixer().playing(kAnimationSlot));
  platform.sleep_ms(200);
  EXPECT_FALSE(mixer().playing(kAnimationSlot)) << "played once";
  EXPECT_TRUE(mixer().exists(kAnimationSlot)) << "an ended sound keeps its slot";
  f->StopAnimationEffect();
  EXPECT_FALSE(mixer().exists(kAnimationSlot));
}

TEST_F(AnimationSound, SoundThatIsNotWadyLeavesTheSlotEmpty) {
  auto wady = sound::EncodeWadyMusic(tone_pcm(0.5, 1, 22050, 300), 0);
  ASSERT_TRUE(wady);
  f->PlayAnimationEffect(*wady);
  ASSERT_TRUE(mixer().exists(kAnimationSlot));
  Bytes bad = *wady;
  bad[0] = 'X';
  f->PlayAnimationEffect(bad);
  EXPECT_FALSE(mixer().exists(kAnimationSlot)) << "the previous sound is released, nothing new";
  f->PlayAnimationEffect(std::span(*wady).first(20));  // shorter than the header
  EXPECT_FALSE(mixer().exists(kAnimationSlot));
}

TEST_F(AnimationSound, LongSoundStreamsIntoTheMusicRingAndStops) {
  // Six seconds of 44,100 Hz stereo looping from 2 s: more than the four-second ring.
  const sound::Pcm src = tone_pcm(6, 2, 44100, 440);
  auto wady = sound::EncodeWadyMusic(src, 2 * 44100);
  ASSERT_TRUE(wady);
  FakeAnimation anim(*wady);
  // The whole member decoded in one piece is what the stream must give second by second.
  const auto whole = sound::DecodeWadyWhole(anim.sound());
  ASSERT_TRUE(whole);
  ASSERT_EQ(whole->frames(), 6u * 44100);

  f->PlayAnimationMusic(anim.member, anim.sound_at);
  EXPECT_EQ(f->sound.stream_state, 2);
  ASSERT_TRUE(mixer().exists(kMusicSlot));
  EXPECT_TRUE(mixer().looping(kMusicSlot));
  EXPECT_EQ(mixer().volume(kMusicSlot), -300);
  EXPECT_EQ(mixer().frames(kMusicSlot), 4u * 44100);
  const std::span<int16_t> ring = mixer().buffer(kMusicSlot);
  const size_t second = 2 * 44100;  // samples per second
  EXPECT_TRUE(std::equal(ring.begin(), ring.end(), whole->samples.begin()));

  // Once the play position has left the first quarter, the timer puts second 4 there.
  ticks_for(1100);
  EXPECT_EQ(f->sound.ring.next_quarter(), 1);
  EXPECT_TRUE(std::equal(ring.begin(), ring.begin() + second, whole->samples.begin() + 4 * second));
  ticks_for(1000);
  EXPECT_EQ(f->sound.ring.next_quarter(), 2);
  EXPECT_TRUE(std::equal(ring.begin() + second, ring.begin() + 2 * second,
                         whole->samples.begin() + 5 * second));
  // Then the stream goes on from its loop start at 2 s, as the member's loop values say.
  ticks_for(1000);
  EXPECT_EQ(f->sound.ring.next_quarter(), 3);
  EXPECT_TRUE(std::equal(ring.begin() + 2 * second, ring.begin() + 3 * second,
                         whole->samples.begin() + 2 * second));

  f->StopAnimationMusic();
  EXPECT_EQ(f->sound.stream_state, 0);
  EXPECT_FALSE(mixer().exists(kMusicSlot));
}

TEST_F(AnimationSound, PositionOutsideTheMemberPlaysNothingAndKeepsTheMusic) {
  auto wady = sound::EncodeWadyMusic(tone_pcm(5, 1, 22050, 200), 0);
  ASSERT_TRUE(wady);
  FakeAnimation anim(*wady);
  f->PlayAnimationMusic(anim.member, anim.sound_at);
  ASSERT_EQ(f->sound.stream_state, 2);
  f->PlayAnimationMusic(anim.member, anim.member.size());
  EXPECT_EQ(f->sound.stream_state, 2);
  EXPECT_TRUE(mixer().playing(kMusicSlot));
  // A position that misses the header finds no "WADY": the stream ends.
  f->PlayAnimationMusic(anim.member, anim.sound_at + 1);
  EXPECT_EQ(f->sound.stream_state, 0);
  EXPECT_FALSE(mixer().exists(kMusicSlot));
}

TEST_F(AnimationSound, WhileMusicStreamsTheTimerGivesTheEffectTheMusicLevel) {
  auto music = sound::EncodeWadyMusic(tone_pcm(5, 1, 22050, 200), 0);
  auto effect = sound::EncodeWadyMusic(tone_pcm(2, 1, 22050, 300), 0);
  ASSERT_TRUE(music && effect);
  f->PlayAnimationMusic(*music, 0);
  f->PlayAnimationEffect(*effect);
  EXPECT_EQ(mixer().volume(kAnimationSlot), -200);
  ticks_for(55);
  EXPECT_EQ(mixer().volume(kAnimationSlot), -300);
  f->settings.Vol[2] = -1500;
  ticks_for(55);
  EXPECT_EQ(mixer().volume(kMusicSlot), -1500);
  EXPECT_EQ(mixer().volume(kAnimationSlot), -1500);
  f->StopAnimationEffect();
  EXPECT_FALSE(mixer().exists(kAnimationSlot));
  EXPECT_TRUE(mixer().playing(kMusicSlot)) << "each stop takes only its own sound";
}

TEST_F(AnimationSound, WithoutADeviceNothingHappens) {
  auto wady = sound::EncodeWadyMusic(tone_pcm(5, 1, 22050, 200), 0);
  ASSERT_TRUE(wady);
  f->sound_device_present = false;
  f->PlayAnimationEffect(*wady);
  f->PlayAnimationMusic(*wady, 0);
  EXPECT_FALSE(mixer().exists(kAnimationSlot));
  EXPECT_FALSE(mixer().exists(kMusicSlot));
  EXPECT_EQ(f->sound.stream_state, 0);
}

}  // namespace
}  // namespace vestra
