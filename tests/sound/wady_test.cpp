// The WADY decoders on hand-made members: each code kind of both codings, the
// loop and play-once rules of streamed music, the zero restart and the runs of
// the effect coding, and members whose headers lie.
#include "sound/wady.h"

#include <gtest/gtest.h>

#include <vector>

namespace vestra::sound {
namespace {

Bytes member(const WadyHeader& h, const Bytes& data) {
  Bytes m(kWadyHeaderSize);
  WriteWadyHeader(h, m.data());
  m.insert(m.end(), data.begin(), data.end());
  return m;
}

WadyHeader music_header(int channels, uint32_t rate, uint8_t scale, size_t length,
                        uint32_t loop_start = 0, int16_t loop_left = 0, int16_t loop_right = 0) {
  WadyHeader h;
  h.scale = scale;
  h.channel_code = static_cast<uint16_t>(channels);
  h.sample_rate = rate;
  h.data_length = static_cast<uint32_t>(length);
  h.frame_count = static_cast<uint32_t>(length / static_cast<size_t>(channels));
  h.decoded_size = static_cast<uint32_t>(length * 2);
  h.loop_start = loop_start;
  h.loop_left = loop_left;
  h.loop_right = loop_right;
  h.format = pcm16_format(channels, rate);
  return h;
}

Bytes effect_block(int16_t first, uint32_t count, const Bytes& codes) {
  Bytes b;
  append_u32le(b, 0xDEADBEEF);  // never read
  append_u32le(b, count);
  append_u16le(b, static_cast<uint16_t>(first));
  b.insert(b.end(), codes.begin(), codes.end());
  return b;
}

WadyHeader effect_header(int channels, size_t samples) {
  WadyHeader h;
  h.decoded_size = static_cast<uint32_t>(samples * 2);
  h.format = pcm16_format(channels, 22050);
  return h;
}

std::vector<int16_t> decode_block(const Bytes& block, size_t samples) {
  std::vector<int16_t> out(samples, 0x5555);
  out.resize(DecodeEffectBlock(block, out.data(), 1, samples));
  return out;
}

TEST(WadyTables, BuiltFormsOfTheStepTables) {
  const auto& d = music_steps();
  EXPECT_EQ(d[0], 0);
  EXPECT_EQ(d[7], 15);
  EXPECT_EQ(d[63], 1000);
  EXPECT_EQ(d[64], 0);
  EXPECT_EQ(d[65], -2);
  EXPECT_EQ(d[127], -1000);
  const auto& e = effect_steps();
  EXPECT_EQ(e[0], 0);
  EXPECT_EQ(e[31], 8000);
  EXPECT_EQ(e[32], 0);
  EXPECT_EQ(e[33], -4);
  EXPECT_EQ(e[63], -8000);
  EXPECT_EQ(run_lengths()[7], 256);
}

TEST(MusicCoding, EachCodeKind) {
  struct Case {
    const char* what;
    int16_t v;
    uint8_t b;
    int scale;
    int16_t want;
  };
  const Case cases[] = {
      {"0x80 is level 0", 1234, 0x80, 3, 0},
      {"0xC0 is the lowest level", 1234, 0xC0, 3, -32768},
      {"0xBF is the highest level", 1234, 0xBF, 3, 32256},
      {"0xFF is one level below 0", 1234, 0xFF, 3, -512},
      {"0x40 leaves the value", 1234, 0x40, 200, 1234},
      {"0x3F adds scale x 1000", 100, 0x3F, 3, 3100},
      {"0x41 subtracts scale x 2", 0, 0x41, 5, -10},
      {"0x07 adds scale x 15", -7, 0x07, 2, 23},
      // 32000 + 2 * 1000 = 34000, which wraps to 34000 - 65536
      {"a sum past the top wraps", 32000, 0x3F, 2, -31536},
  };
  for (const auto& c : cases) {
    int16_t l = c.v, r = 0;
    int16_t out = 0x5555;
    DecodeMusic(&c.b, &out, c.scale, l, r, 1, 1, false);
    EXPECT_EQ(out, c.want) << c.what;
    EXPECT_EQ(l, c.want) << c.what;
    EXPECT_EQ(r, 0) << c.what;
  }
}

TEST(MusicCoding, StereoInterleavesAndContinuesAcrossCalls) {
  // left: level 8192 (0x90), +2, +4; right: level -512 (0xFF), -2, -4 (scale 1)
  const uint8_t code[] = {0x90, 0xFF, 0x01, 0x41, 0x02, 0x42};
  const int16_t want[] = {8192, -512, 8194, -514, 8198, -518};
  int16_t whole[6], parts[6];
  int16_t l = 0, r = 0;
  DecodeMusic(code, whole, 1, l, r, 2, 3, false);
  EXPECT_EQ(std::vector<int16_t>(whole, whole + 6), std::vector<int16_t>(want, want + 6));
  EXPECT_EQ(l, 8198);
  EXPECT_EQ(r, -518);
  l = r = 0;
  DecodeMusic(code, parts, 1, l, r, 2, 1, false);
  DecodeMusic(code + 2, parts + 2, 1, l, r, 2, 2, false);
  EXPECT_EQ(std::vector<int16_t>(parts, parts + 6), std::vector<int16_t>(want, want + 6));
}

TEST(MusicCoding, SilentOutputStillAdvancesTheRunningValues) {
  const uint8_t code[] = {0x90, 0x01, 0x01};
  int16_t out[3] = {1, 1, 1};
  int16_t l = 0, r = 0;
  DecodeMusic(code, out, 1, l, r, 1, 2, true);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[1], 0);
  EXPECT_EQ(l, 8194);
  DecodeMusic(code + 2, out + 2, 1, l, r, 1, 1, false);
  EXPECT_EQ(out[2], 8196);
}

class MusicStreamTest : public ::testing::Test {
 protected:
  // Mono, scale 1: 8192, 8194, 8198, 8196; the loop starts at byte 2 with 100,
  // so every later pass gives 104, 102.
  Bytes mono() { return member(music_header(1, 8000, 1, 4, 2, 100), {0x90, 0x01, 0x02, 0x41}); }
  std::vector<int16_t> run(MusicStream& s, size_t frames, int32_t& play_once) {
    std::vector<int16_t> out(frames * static_cast<size_t>(s.channels()), 0x5555);
    s.decode(out.data(), frames, play_once);
    return out;
  }
};

TEST_F(MusicStreamTest, WrapsToTheLoopStartWithTheStoredValues) {
  auto s = MusicStream::open(mono());
  ASSERT_TRUE(s);
  EXPECT_EQ(s->bytes_per_second(), 16000u);
  int32_t play_once = 0;
  // In pieces of 3 and 5 frames, the wrap falling inside the second piece.
  auto a = run(*s, 3, play_once), b = run(*s, 5, play_once);
  a.insert(a.end(), b.begin(), b.end());
  EXPECT_EQ(a, (std::vector<int16_t>{8192, 8194, 8198, 8196, 104, 102, 104, 102}));
  EXPECT_EQ(play_once, 0);
}

TEST_F(MusicStreamTest, PlayOnceFallsSilentAtTheLoopPoint) {
  struct Case {
    int32_t before, after;
    std::vector<int16_t> want;
  };
  const Case cases[] = {
      {1, 2, {8192, 8194, 8198, 8196, 0, 0, 0, 0}},
      {2, 2, {0, 0, 0, 0, 0, 0, 0, 0}},
      {3, 3, {0, 0, 0, 0, 0, 0, 0, 0}},
      {0, 0, {8192, 8194, 8198, 8196, 104, 102, 104, 102}},
  };
  for (const auto& c : cases) {
    auto s = MusicStream::open(mono());
    ASSERT_TRUE(s);
    int32_t play_once = c.before;
    EXPECT_EQ(run(*s, 8, play_once), c.want) << "S057 " << c.before;
    EXPECT_EQ(play_once, c.after) << "S057 " << c.before;
  }
}

TEST_F(MusicStreamTest, StereoLoopRestoresBothChannels) {
  // Loop start byte 2 = frame 1, loop values left 1000, right -1000.
  auto s = MusicStream::open(
      member(music_header(2, 100, 2, 4, 2, 1000, -1000), {0x80, 0x80, 0x01, 0x41}));
  ASSERT_TRUE(s);
  int32_t play_once = 0;
  EXPECT_EQ(run(*s, 4, play_once), (std::vector<int16_t>{0, 0, 4, -4, 1004, -1004, 1004, -1004}));
}

TEST_F(MusicStreamTest, LyingHeadersStayInsideTheMember) {
  // The length claims 1000 bytes but 4 are there: the stream wraps at the real end.
  auto longer = MusicStream::open(member(music_header(1, 8000, 1, 1000, 2, 100),
                                         {0x90, 0x01, 0x02, 0x41}));
  ASSERT_TRUE(longer);
  int32_t play_once = 0;
  EXPECT_EQ(run(*longer, 6, play_once), (std::vector<int16_t>{8192, 8194, 8198, 8196, 104, 102}));

  // A loop start past the data: it plays once and then is silent.
  auto past = MusicStream::open(member(music_header(1, 8000, 1, 4, 50, 100),
                                       {0x90, 0x01, 0x02, 0x41}));
  ASSERT_TRUE(past);
  EXPECT_EQ(run(*past, 6, play_once), (std::vector<int16_t>{8192, 8194, 8198, 8196, 0, 0}));

  // Stereo with an odd byte count: the last half frame is never read.
  auto odd = MusicStream::open(member(music_header(2, 100, 1, 3, 0), {0x90, 0xA0, 0x01}));
  ASSERT_TRUE(odd);
  EXPECT_EQ(run(*odd, 2, play_once), (std::vector<int16_t>{8192, 16384, 8192, 16384}));

  // No code at all: silence.
  auto empty = MusicStream::open(member(music_header(1, 100, 1, 0, 0), {}));
  ASSERT_TRUE(empty);
  EXPECT_EQ(run(*empty, 3, play_once), (std::vector<int16_t>{0, 0, 0}));
}

TEST_F(MusicStreamTest, RefusesWhatIsNotUsableMusic) {
  Bytes bad_magic = mono();
  bad_magic[0] = 'X';
  Bytes zero_rate = member(music_header(1, 0, 1, 4), {1, 2, 3, 4});
  Bytes huge_rate = member(music_header(1, 4000000000u, 1, 4), {1, 2, 3, 4});
  Bytes short_header = mono();
  short_header.resize(47);
  for (Bytes* m : {&bad_magic, &zero_rate, &huge_rate, &short_header})
    EXPECT_FALSE(MusicStream::open(*m));
}

TEST(EffectCoding, OneByteCodes) {
  // 0x81 level 0; 0xFF level -1024 (k = 0x7F: -1 x 1024); 0x07 adds E[3] = 12;
  // 0x4B adds E[37] = -24; 0x41 (k = 0x20) adds E[32], the negative zero;
  // 0xC1 (k = 0x60) sets the level 32 x 1024, which wraps to -32768.
  const Bytes block = effect_block(100, 6, {0x81, 0xFF, 0x07, 0x4B, 0x41, 0xC1});
  EXPECT_EQ(decode_block(block, 100), (std::vector<int16_t>{100, 0, -1024, -1012, -1036, -1036, -32768}));
}

TEST(EffectCoding, DeltaWrapsModulo65536) {
  // 32000 + E[31] (8000) = 40000, which wraps to 40000 - 65536.
  const Bytes block = effect_block(32000, 1, {(31 << 1) | 1});
  EXPECT_EQ(decode_block(block, 10), (std::vector<int16_t>{32000, -25536}));
}

TEST(EffectCoding, InterpolatedRuns) {
  // Index 7 is a run of 256 to target 1600 (w = 1600 | 7 << 1 = 0x064E). From 0
  // the step 6.25 is exact, so sample j is the truncation of 6.25 j.
  auto long_run = decode_block(effect_block(0, 1, {0x4E, 0x06}), 1000);
  ASSERT_EQ(long_run.size(), 257u);
  for (int j = 1; j <= 256; ++j) EXPECT_EQ(long_run[static_cast<size_t>(j)], (25 * j) / 4) << j;

  // The target is w & 0xFFF0, so the index bits never add to it: w = 0x010E is
  // index 7 with target 256, a step of exactly 1.
  auto masked = decode_block(effect_block(0, 1, {0x0E, 0x01}), 1000);
  ASSERT_EQ(masked.size(), 257u);
  for (int j = 1; j <= 256; ++j) EXPECT_EQ(masked[static_cast<size_t>(j)], j) << j;

  // Single precision: from -2000 to -2016 in 3 steps of -16/3 the float sums end
  // at -2016.0 exactly; the same sums in double end at -2015.999..., which would
  // truncate to -2015. Then a one-byte +E[1] shows the value is the target.
  // -2016 & 0xFFF0 = 0xF820, index 0: w = 0xF820.
  auto single = decode_block(effect_block(-2000, 2, {0x20, 0xF8, 0x03}), 100);
  EXPECT_EQ(single, (std::vector<int16_t>{-2000, -2005, -2010, -2016, -2012}));

  // Negative values truncate toward zero and the last output need not be the
  // target (-2031 vs -2032), yet the running value continues from the target.
  // -2032 = 0xF810; index 0 (3 samples).
  auto toward_zero = decode_block(effect_block(-2000, 2, {0x10, 0xF8, 0x01}), 100);
  EXPECT_EQ(toward_zero, (std::vector<int16_t>{-2000, -2010, -2021, -2031, -2032}));
}

TEST(EffectCoding, ZeroRestartThreeHundredCodesBeforeTheEnd) {
  struct Case {
    uint32_t codes;
    size_t restart_at;  // first output sample after the restart; 0: none
  };
  // All codes are 0x01 (adds E[0] = 0), so the value holds until the restart.
  const Case cases[] = {{299, 0}, {300, 1}, {301, 2}, {450, 151}};
  for (const auto& c : cases) {
    auto out = decode_block(effect_block(5000, c.codes, Bytes(c.codes, 0x01)), 1000);
    ASSERT_EQ(out.size(), c.codes + 1u) << c.codes;
    for (size_t i = 0; i < out.size(); ++i) {
      const bool restarted = c.restart_at != 0 && i >= c.restart_at;
      EXPECT_EQ(out[i], restarted ? 0 : 5000) << c.codes << " codes, sample " << i;
    }
  }
  // The restart also sets the start of a run: 300 codes, the first a run of 3
  // to 48 (w = 0x0030): from 0 the run gives 16, 32, 48, not from 5000.
  Bytes codes = {0x30, 0x00};
  codes.insert(codes.end(), 299, 0x01);
  auto run = decode_block(effect_block(5000, 300, codes), 1000);
  ASSERT_GE(run.size(), 4u);
  EXPECT_EQ((std::vector<int16_t>(run.begin(), run.begin() + 4)),
            (std::vector<int16_t>{5000, 16, 32, 48}));
}

TEST(EffectCoding, BlocksStopAtTheirBytesAndTheirOutput) {
  // A count far beyond the codes present stops at the block's end.
  EXPECT_EQ(decode_block(effect_block(7, 0xFFFFFFFF, {0x03, 0x03}), 100),
            (std::vector<int16_t>{7, 11, 15}));
  // A two-byte code cut by the end of the block is not decoded.
  EXPECT_EQ(decode_block(effect_block(7, 5, {0x03, 0x0E}), 100), (std::vector<int16_t>{7, 11}));
  // The output bound cuts a run short.
  EXPECT_EQ(decode_block(effect_block(0, 1, {0x4E, 0x06}), 3), (std::vector<int16_t>{0, 6, 12}));
  // A block shorter than its own header yields nothing.
  EXPECT_TRUE(decode_block(Bytes{1, 2, 3}, 10).empty());
}

TEST(WadyEffect, MonoAndStereoLayouts) {
  Bytes mono_data = effect_block(10, 2, {0x03, 0x03});  // 10, 14, 18
  auto mono = DecodeWadyEffect(member(effect_header(1, 3), mono_data));
  ASSERT_TRUE(mono);
  EXPECT_EQ(mono->channels, 1);
  EXPECT_EQ(mono->rate, 22050u);
  EXPECT_EQ(mono->samples, (std::vector<int16_t>{10, 14, 18}));

  // Left block at 52; the right block at 56 + L, with 3 filler bytes between.
  Bytes left = effect_block(10, 2, {0x03, 0x03});
  Bytes right = effect_block(-10, 2, {0x43, 0x43});  // E[33] = -4
  Bytes data;
  append_u32le(data, static_cast<uint32_t>(left.size() - 4 + 3));
  data.insert(data.end(), left.begin(), left.end());
  data.insert(data.end(), {0x55, 0x55, 0x55});
  data.insert(data.end(), right.begin(), right.end());
  auto stereo = DecodeWadyEffect(member(effect_header(2, 6), data));
  ASSERT_TRUE(stereo);
  EXPECT_EQ(stereo->channels, 2);
  EXPECT_EQ(stereo->samples, (std::vector<int16_t>{10, -10, 14, -14, 18, -18}));

  // The decoded size rules: an odd byte count rounds down, more samples than the
  // codes give are silence.
  WadyHeader odd = effect_header(1, 0);
  odd.decoded_size = 5;
  auto rounded = DecodeWadyEffect(member(odd, mono_data));
  ASSERT_TRUE(rounded);
  EXPECT_EQ(rounded->samples, (std::vector<int16_t>{10, 14}));
  auto padded = DecodeWadyEffect(member(effect_header(1, 5), mono_data));
  ASSERT_TRUE(padded);
  EXPECT_EQ(padded->samples, (std::vector<int16_t>{10, 14, 18, 0, 0}));
}

TEST(WadyEffect, LyingHeaders) {
  // The right block's offset points past the member: only the left is heard.
  Bytes left = effect_block(10, 1, {0x03});
  Bytes data;
  append_u32le(data, 0xFFFFFF00);
  data.insert(data.end(), left.begin(), left.end());
  auto stereo = DecodeWadyEffect(member(effect_header(2, 4), data));
  ASSERT_TRUE(stereo);
  EXPECT_EQ(stereo->samples, (std::vector<int16_t>{10, 0, 14, 0}));

  // A decoded size of 4 GB is not believed past what the bytes could yield.
  WadyHeader huge = effect_header(1, 0);
  huge.decoded_size = 0xFFFFFFFF;
  Bytes m = member(huge, effect_block(1, 1, {0x03}));
  auto capped = DecodeWadyEffect(m);
  ASSERT_TRUE(capped);
  EXPECT_LE(capped->samples.size(), 1 + 128 * m.size());
  EXPECT_EQ(capped->samples[1], 5);

  WadyHeader no_rate = effect_header(1, 3);
  no_rate.format.samples_per_sec = 0;
  EXPECT_FALSE(DecodeWadyEffect(member(no_rate, effect_block(1, 1, {0x03}))));
  Bytes not_wady = member(effect_header(1, 3), effect_block(1, 1, {0x03}));
  not_wady[3] = 'Z';
  EXPECT_FALSE(DecodeWadyEffect(not_wady));
  EXPECT_FALSE(DecodeWadyEffect(Bytes{'W', 'A', 'D', 'Y'}));
}

TEST(WadyWhole, DecodesTheStatedFramesFromZero) {
  // Stereo, scale 3: left +3 x 2 twice; right level 512 (0x81), then 3 x D[67] = -18.
  WadyHeader h = music_header(2, 11025, 3, 4);
  auto whole = DecodeWadyWhole(member(h, {0x01, 0x81, 0x01, 0x43}));
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->channels, 2);
  EXPECT_EQ(whole->samples, (std::vector<int16_t>{6, 512, 12, 494}));

  // The frame count, the coded bytes and the decoded size each cap the output.
  struct Case {
    uint32_t frames, length, decoded;
    size_t want_frames;
  };
  const Case cases[] = {{1, 4, 8, 1}, {9, 4, 8, 2}, {2, 2, 8, 1}, {2, 4, 4, 1}, {2, 400, 800, 2}};
  for (const auto& c : cases) {
    WadyHeader k = music_header(2, 11025, 3, c.length);
    k.frame_count = c.frames;
    k.decoded_size = c.decoded;
    auto pcm = DecodeWadyWhole(member(k, {0x01, 0x81, 0x01, 0x43}));
    ASSERT_TRUE(pcm);
    EXPECT_EQ(pcm->frames(), c.want_frames) << c.frames << " " << c.length << " " << c.decoded;
  }
}

}  // namespace
}  // namespace vestra::sound
