// The slot mixer with no device: output samples worked out from the gain, the
// play position and the looping rules, and the music ring fed by a stream.
#include "sound/mixer.h"

#include <gtest/gtest.h>

#include <cmath>

#include "sound/wady.h"

namespace vestra::sound {
namespace {

std::shared_ptr<const Pcm> sound(int channels, uint32_t rate, std::vector<int16_t> samples) {
  auto p = std::make_shared<Pcm>();
  p->channels = channels;
  p->rate = rate;
  p->samples = std::move(samples);
  return p;
}

class MixerTest : public ::testing::Test {
 protected:
  Mixer mixer{44100};
  std::vector<int16_t> mix(size_t frames) {
    std::vector<int16_t> out(frames * 2, 0x5555);
    mixer.mix(out.data(), frames);
    return out;
  }
  // The left channel of mixed output.
  std::vector<int16_t> left(size_t frames) {
    auto out = mix(frames);
    std::vector<int16_t> l;
    for (size_t i = 0; i < frames; ++i) l.push_back(out[2 * i]);
    return l;
  }
};

TEST(VolumeGain, HundredthsOfADecibel) {
  struct Case {
    int32_t v;
    double want;
  };
  const Case cases[] = {{0, 1.0},        {-2000, 0.1},  {-600, 0.50118723}, {-3000, 0.031622777},
                        {-9999, 0.0},    {-10000, 0.0}, {150, 1.0}};
  for (const auto& c : cases) EXPECT_NEAR(volume_gain(c.v), c.want, 1e-6) << c.v;
}

TEST_F(MixerTest, GainOfSlotAndMaster) {
  struct Case {
    int32_t slot, master;
    int16_t in, want;
  };
  const Case cases[] = {
      {0, 0, 10000, 10000},
      {-600, 0, 10000, 5012},      // 10000 x 0.501187
      {-1000, -1000, 10000, 1000}, // 10^-0.5 x 10^-0.5
      {-2000, 0, -12344, -1234},
      {-9999, 0, 32767, 0},
      {0, -9999, 32767, 0},
  };
  for (const auto& c : cases) {
    mixer.load(1, sound(1, 44100, {c.in}));
    mixer.set_volume(1, c.slot);
    mixer.set_master_volume(c.master);
    mixer.play(1, false);
    auto out = mix(1);
    EXPECT_EQ(out[0], c.want) << c.slot << " " << c.master;
    EXPECT_EQ(out[1], c.want) << "a mono sound goes to both sides";
  }
}

TEST_F(MixerTest, SlotsAddAndSaturate) {
  mixer.load(0, sound(2, 44100, {30000, -30000, 100, 200}));
  mixer.load(3, sound(2, 44100, {30000, -30000, 1, 2}));
  mixer.play(0, false);
  mixer.play(3, false);
  EXPECT_EQ(mix(2), (std::vector<int16_t>{32767, -32768, 101, 202}));
}

TEST_F(MixerTest, OneShotEndsAndRewinds) {
  mixer.load(1, sound(1, 44100, {1, 2, 3, 4, 5}));
  EXPECT_FALSE(mixer.playing(1));
  EXPECT_EQ(left(2), (std::vector<int16_t>{0, 0})) << "a loaded slot is silent until played";
  mixer.play(1, false);
  EXPECT_EQ(left(3), (std::vector<int16_t>{1, 2, 3}));
  EXPECT_EQ(mixer.position(1), 3u);
  EXPECT_TRUE(mixer.playing(1));
  EXPECT_EQ(left(4), (std::vector<int16_t>{4, 5, 0, 0}));
  EXPECT_FALSE(mixer.playing(1));
  EXPECT_EQ(mixer.position(1), 0u);
  EXPECT_TRUE(mixer.exists(1)) << "an ended sound stays in its slot";
  mixer.play(1, false);
  EXPECT_EQ(left(2), (std::vector<int16_t>{1, 2}));
}

TEST_F(MixerTest, LoopingWrapsAndKeepsPosition) {
  mixer.load(2, sound(1, 44100, {1, 2, 3}));
  mixer.play(2, true);
  EXPECT_EQ(left(7), (std::vector<int16_t>{1, 2, 3, 1, 2, 3, 1}));
  EXPECT_EQ(mixer.position(2), 1u);
  EXPECT_TRUE(mixer.playing(2));
}

TEST_F(MixerTest, PauseResumeAndSetPosition) {
  mixer.load(1, sound(1, 44100, {10, 20, 30, 40, 50, 60}));
  mixer.play(1, true);
  left(2);
  mixer.pause(1);
  EXPECT_EQ(left(3), (std::vector<int16_t>{0, 0, 0}));
  EXPECT_EQ(mixer.position(1), 2u);
  mixer.resume(1);
  EXPECT_EQ(left(5), (std::vector<int16_t>{30, 40, 50, 60, 10})) << "resume keeps looping";
  mixer.set_position(1, 4);
  EXPECT_EQ(left(1), (std::vector<int16_t>{50}));
  mixer.release(1);
  EXPECT_FALSE(mixer.exists(1));
  EXPECT_EQ(left(1), (std::vector<int16_t>{0}));
  mixer.play(1, false);  // nothing to play
  EXPECT_FALSE(mixer.playing(1));
}

TEST_F(MixerTest, ResamplesLinearlyToTheDeviceRate) {
  // Half the device rate: every other output lies halfway; the last sample of a
  // one-shot sound is held for its second half.
  mixer.load(1, sound(1, 22050, {0, 1000, 2000}));
  mixer.play(1, false);
  EXPECT_EQ(left(8), (std::vector<int16_t>{0, 500, 1000, 1500, 2000, 2000, 0, 0}));
  // Looping, the last sample leads into the first.
  mixer.load(2, sound(1, 22050, {0, 1000}));
  mixer.play(2, true);
  EXPECT_EQ(left(5), (std::vector<int16_t>{0, 500, 1000, 500, 0}));
  mixer.release(2);
  // Twice the device rate: every other sample; position counts source frames.
  mixer.load(3, sound(2, 88200, {1, -1, 2, -2, 3, -3, 4, -4, 5, -5}));
  mixer.play(3, false);
  EXPECT_EQ(mix(2), (std::vector<int16_t>{1, -1, 3, -3}));
  EXPECT_EQ(mixer.position(3), 4u);
}

TEST_F(MixerTest, RefusesBadSlotsAndFormats) {
  EXPECT_FALSE(mixer.load(8, sound(1, 44100, {1})));
  EXPECT_FALSE(mixer.load(-1, sound(1, 44100, {1})));
  EXPECT_FALSE(mixer.load(0, sound(3, 44100, {1, 2, 3})));
  EXPECT_FALSE(mixer.load(0, sound(1, 0, {1})));
  EXPECT_FALSE(mixer.load(0, nullptr));
  EXPECT_FALSE(mixer.create_buffer(0, 3, 44100, 10));
  EXPECT_FALSE(mixer.create_buffer(9, 2, 44100, 10));
  mixer.load(5, sound(1, 44100, {1}));
  EXPECT_TRUE(mixer.buffer(5).empty()) << "a whole sound is not writable";
  ASSERT_TRUE(mixer.create_buffer(4, 2, 44100, 10));
  EXPECT_EQ(mixer.buffer(4).size(), 20u);
}

// A mono music member at 100 Hz, 7 seconds: every 50th frame a level code
// (level i / 50), the others add D[19] = 64 (scale 1). It loops from frame 210,
// whose running value before it is level 4 plus 9 steps: 2048 + 576. Rings at
// 100 Hz hold 400 frames.
Bytes ramp_member() {
  WadyHeader h;
  h.scale = 1;
  h.channel_code = 1;
  h.sample_rate = 100;
  h.data_length = 700;
  h.frame_count = 700;
  h.decoded_size = 1400;
  h.loop_start = 210;
  h.format = pcm16_format(1, 100);
  Bytes m(kWadyHeaderSize);
  Bytes code;
  for (int i = 0; i < 700; ++i) code.push_back(i % 50 == 0 ? static_cast<uint8_t>(0x80 + i / 50) : 0x13);
  h.loop_left = 2048 + 576;
  WriteWadyHeader(h, m.data());
  m.insert(m.end(), code.begin(), code.end());
  return m;
}

TEST_F(MixerTest, MusicRingPlaysTheStreamUnbroken) {
  Mixer slow(100);
  auto stream = MusicStream::open(ramp_member());
  auto reference = MusicStream::open(ramp_member());
  ASSERT_TRUE(stream && reference);
  int32_t play_once = 0, reference_once = 0;
  MusicRing ring;
  ASSERT_TRUE(ring.start(slow, 3, *stream, 0, play_once));
  EXPECT_EQ(slow.frames(3), 400u);
  // 55 ms ticks are 5.5 frames at 100 Hz: mix 5 or 6 frames, then refill.
  std::vector<int16_t> heard, want(2000);
  for (int tick = 0; heard.size() < 2 * 2000; ++tick) {
    std::vector<int16_t> out(2 * (5 + tick % 2));
    slow.mix(out.data(), out.size() / 2);
    heard.insert(heard.end(), out.begin(), out.end());
    ring.refill(slow, 3, *stream, play_once);
  }
  reference->decode(want.data(), want.size(), reference_once);
  for (size_t i = 0; i < want.size(); ++i) ASSERT_EQ(heard[2 * i], want[i]) << "frame " << i;
  // The reference itself wraps: frame 700 continues as frame 210 did.
  EXPECT_EQ(want[699], 13 * 512 + 49 * 64);
  EXPECT_EQ(want[700], 2048 + 640);
  EXPECT_EQ(want[700], want[210]);
}

TEST_F(MixerTest, MusicRingFallsSilentAfterThePlayOnceLoop) {
  Mixer slow(100);
  auto stream = MusicStream::open(ramp_member());
  ASSERT_TRUE(stream);
  int32_t play_once = 1;
  MusicRing ring;
  ASSERT_TRUE(ring.start(slow, 3, *stream, -2000, play_once));
  std::vector<int16_t> heard;
  while (heard.size() < 2 * 1000) {
    std::vector<int16_t> out(2 * 10);
    slow.mix(out.data(), 10);
    heard.insert(heard.end(), out.begin(), out.end());
    ring.refill(slow, 3, *stream, play_once);
  }
  EXPECT_EQ(play_once, 2);
  // Frame 50 is level 1 (512) at -20 dB: 51.2.
  EXPECT_EQ(heard[2 * 50], 51);
  bool sound_before = false;
  for (size_t i = 0; i < 700; ++i) sound_before |= heard[2 * i] != 0;
  EXPECT_TRUE(sound_before);
  for (size_t i = 700; i < 1000; ++i) ASSERT_EQ(heard[2 * i], 0) << "frame " << i;
}

// A sound of a length learnt only at its end, decoded into the ring as it
// plays: every frame is heard once, in order, and then the slot stops. It is
// fed at least once per turn round the ring (chunks shorter than the ring).
TEST_F(MixerTest, StreamRingPlaysEachFrameOnceAndStopsAfterTheLast) {
  struct Case {
    size_t ring, length, chunk;
  };
  const Case cases[] = {{50, 237, 7}, {50, 30, 7}, {50, 50, 10}, {50, 100, 49}, {64, 0, 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "ring " << c.ring << " length " << c.length);
    Mixer slow(100);
    StreamRing ring;
    size_t given = 0;
    auto feed = [&] {
      const size_t room = ring.update(slow, 7);
      std::vector<int16_t> block;
      for (; block.size() < 2 * room && given < c.length; ++given) {
        block.push_back(static_cast<int16_t>(given + 1));
        block.push_back(static_cast<int16_t>(-static_cast<int>(given + 1)));
      }
      if (room > 0) ring.put(slow, 7, block, block.size() < 2 * room);
    };
    ASSERT_TRUE(ring.start(slow, 7, 100, c.ring));
    feed();
    slow.play(7, true);
    std::vector<int16_t> heard;
    for (int step = 0; step < 200 && slow.playing(7); ++step) {
      std::vector<int16_t> out(2 * c.chunk);
      slow.mix(out.data(), c.chunk);
      heard.insert(heard.end(), out.begin(), out.end());
      feed();
    }
    EXPECT_FALSE(slow.playing(7));
    ASSERT_GE(heard.size(), 2 * c.length);
    for (size_t i = 0; i < c.length; ++i) {
      ASSERT_EQ(heard[2 * i], static_cast<int16_t>(i + 1)) << "frame " << i;
      ASSERT_EQ(heard[2 * i + 1], -static_cast<int>(i + 1)) << "frame " << i;
    }
    // The ring stops within one chunk of the end, playing only silence there.
    EXPECT_LE(heard.size(), 2 * (c.length + c.chunk));
    for (size_t i = 2 * c.length; i < heard.size(); ++i) ASSERT_EQ(heard[i], 0) << "sample " << i;
  }
}

}  // namespace
}  // namespace vestra::sound
