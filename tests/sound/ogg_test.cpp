// Ogg voices made at test time with libvorbisenc, decoded through the memory
// callbacks, with the trailing-silence trim.
#include "sound/ogg.h"

#include <gtest/gtest.h>

#include <cmath>

#include "sound/ogg_encoder.h"

namespace vestra::sound {
namespace {

Pcm tone(int channels, uint32_t rate, size_t frames, size_t silent_tail = 0) {
  Pcm p;
  p.channels = channels;
  p.rate = rate;
  for (size_t i = 0; i < frames + silent_tail; ++i)
    for (int c = 0; c < channels; ++c)
      p.samples.push_back(i < frames ? static_cast<int16_t>(std::lround(
                                           10000 * std::sin(2 * M_PI * 440 * double(i) / rate + c)))
                                     : 0);
  return p;
}

TEST(OggTrim, KeepsShortSoundsAndCutsTrailingZeros) {
  struct Case {
    const char* what;
    size_t size;
    std::vector<size_t> nonzero;  // byte positions that are not 0
    size_t want;
  };
  const Case cases[] = {
      {"30,000 bytes are kept whole", 30000, {}, 30000},
      {"an empty sound", 0, {}, 0},
      {"the last four bytes always go", 40000, {39999}, 39996},
      {"zeros go down to a nonzero group", 40000, {30001}, 30000},
      // From 30,000 down in fours while above 15,002: stops at 15,000.
      {"never below half", 30004, {}, 15000},
      // A mono length that is no multiple of four: 39,998 down to 19,998.
      {"the last step may go just under half", 40002, {}, 19998},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> b(c.size, 0);
    for (size_t at : c.nonzero) b[at] = 1;
    EXPECT_EQ(ogg_trimmed_length(b), c.want) << c.what;
  }
}

TEST(Ogg, DecodesWhatWasEncoded) {
  struct Case {
    int channels;
    uint32_t rate;
    size_t frames;
  };
  // 2 x C x T bytes, at most 30,000: nothing is trimmed.
  const Case cases[] = {{1, 22050, 15000}, {2, 44100, 7500}, {1, 8000, 1}};
  for (const auto& c : cases) {
    Pcm in = tone(c.channels, c.rate, c.frames);
    auto ogg = EncodeOgg(in, 0.5f);
    ASSERT_TRUE(ogg);
    auto out = DecodeOgg(*ogg);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->channels, c.channels);
    EXPECT_EQ(out->rate, c.rate);
    EXPECT_EQ(out->format.block_align, 2 * c.channels);
    EXPECT_EQ(out->format.avg_bytes_per_sec, 2u * c.channels * c.rate);
    ASSERT_EQ(out->frames(), c.frames);
    if (c.frames < 1000) continue;
    // A lossy coding, but the tone must come through: error well under the signal.
    double err = 0, sig = 0;
    for (size_t i = 0; i < in.samples.size(); ++i) {
      err += std::pow(in.samples[i] - out->samples[i], 2);
      sig += std::pow(in.samples[i], 2);
    }
    EXPECT_LT(err, sig / 100) << "signal-to-noise under 20 dB";
  }
}

TEST(Ogg, TrailingSilenceIsCut) {
  // Half a second of tone then a second of silence, stereo: S = 4 x 66150 bytes.
  Pcm in = tone(2, 44100, 22050, 44100);
  auto ogg = EncodeOgg(in, 0.5f);
  ASSERT_TRUE(ogg);
  auto out = DecodeOgg(*ogg);
  ASSERT_TRUE(out);
  const size_t s = in.samples.size() * 2, kept = out->samples.size() * 2;
  EXPECT_LE(kept, s - 4);
  EXPECT_GE(kept, s / 2);
  EXPECT_LT(kept, s * 3 / 4) << "the silence is mostly gone";
  if (kept > s / 2) {
    // The cut stops at the first group of four bytes that is not all zero.
    const size_t n = out->samples.size();
    EXPECT_FALSE(out->samples[n - 2] == 0 && out->samples[n - 1] == 0);
  }
}

TEST(Ogg, DamagedStreams) {
  EXPECT_FALSE(DecodeOgg(std::vector<uint8_t>{}));
  EXPECT_FALSE(DecodeOgg(std::vector<uint8_t>(100, 0x4F)));
  Pcm in = tone(1, 22050, 20000);
  auto ogg = EncodeOgg(in, 0.3f);
  ASSERT_TRUE(ogg);
  // Cut in half: the headers are there, the sound ends early or is refused.
  std::vector<uint8_t> half(ogg->begin(), ogg->begin() + static_cast<long>(ogg->size() / 2));
  if (auto out = DecodeOgg(half)) {
    EXPECT_LT(out->frames(), 20000u);
  }
  // A cap on the frames bounds the output.
  auto capped = DecodeOgg(*ogg, 1000);
  ASSERT_TRUE(capped);
  EXPECT_EQ(capped->frames(), 1000u);
}

}  // namespace
}  // namespace vestra::sound
