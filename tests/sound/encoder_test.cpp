// WAV files and the WADY encoders, checked through the decoders: the error bounds
// follow from the levels and steps each coding can reach.
#include "sound/wady_encoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "sound/sound_members.h"
#include "sound/wady.h"
#include "sound/wav_io.h"

namespace vestra::sound {
namespace {

Pcm sine(int channels, uint32_t rate, size_t frames, double amplitude, double hz) {
  Pcm p;
  p.channels = channels;
  p.rate = rate;
  p.format = pcm16_format(channels, rate);
  for (size_t i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c)
      p.samples.push_back(static_cast<int16_t>(
          std::lround(amplitude * std::sin(2 * M_PI * hz * static_cast<double>(i) / rate + c))));
  return p;
}

Pcm noise(int channels, size_t frames) {
  Pcm p;
  p.channels = channels;
  p.rate = 22050;
  p.format = pcm16_format(channels, p.rate);
  std::mt19937 rng(7);
  for (size_t i = 0; i < frames * static_cast<size_t>(channels); ++i)
    p.samples.push_back(static_cast<int16_t>(rng()));
  return p;
}

struct Error {
  int max = 0;
  double rms = 0;
};

Error compare(const std::vector<int16_t>& a, const std::vector<int16_t>& b) {
  Error e;
  EXPECT_EQ(a.size(), b.size());
  double sum = 0;
  for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
    const int d = std::abs(a[i] - b[i]);
    e.max = std::max(e.max, d);
    sum += double(d) * d;
  }
  e.rms = a.empty() ? 0 : std::sqrt(sum / static_cast<double>(a.size()));
  return e;
}

Pcm decode_music(const Bytes& m, size_t frames) {
  auto s = MusicStream::open(m);
  EXPECT_TRUE(s);
  Pcm p;
  p.channels = s->channels();
  p.rate = s->rate();
  p.samples.resize(frames * static_cast<size_t>(p.channels));
  int32_t play_once = 0;
  s->decode(p.samples.data(), frames, play_once);
  return p;
}

TEST(Wav, WritesAndReadsBack) {
  for (int channels : {1, 2}) {
    Pcm p = noise(channels, 101);
    Bytes file = write_wav(p);
    EXPECT_EQ(file.size(), 44 + p.samples.size() * 2);
    auto back = read_wav(file);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->channels, channels);
    EXPECT_EQ(back->rate, 22050u);
    EXPECT_EQ(back->samples, p.samples);
  }
}

TEST(Wav, SkipsOtherChunksAndRefusesOtherFormats) {
  Pcm p = noise(1, 8);
  Bytes file = write_wav(p);
  // An odd-sized chunk before "fmt " is padded to an even length.
  Bytes with_list(file.begin(), file.begin() + 12);
  with_list.reserve(file.size() + 12);
  with_list.insert(with_list.end(), {'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0});
  with_list.insert(with_list.end(), file.begin() + 12, file.end());
  auto back = read_wav(with_list);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->samples, p.samples);

  // A data chunk that claims more than the file holds yields what is there.
  Bytes cut = file;
  cut.resize(cut.size() - 5);
  back = read_wav(cut);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->samples.size(), 5u);

  struct Case {
    size_t at;
    uint16_t value;
    const char* why;
  };
  const Case refused[] = {{34, 8, "not 16-bit PCM"}, {20, 3, "not 16-bit PCM"},
                          {22, 6, "not mono or stereo"}};
  for (const auto& c : refused) {
    Bytes bad = file;
    write_u16le(bad.data() + c.at, c.value);
    std::string why;
    EXPECT_FALSE(read_wav(bad, &why));
    EXPECT_EQ(why, c.why);
  }
  EXPECT_FALSE(read_wav(Bytes{'R', 'I', 'F', 'F'}));
}

TEST(WadyMusicEncoder, HeaderDescribesTheSound) {
  Pcm p = sine(2, 32000, 1000, 8000, 300);
  auto m = EncodeWadyMusic(p, 250);
  ASSERT_TRUE(m);
  auto h = ParseWadyHeader(*m);
  ASSERT_TRUE(h);
  EXPECT_EQ(h->channel_code, 2);
  EXPECT_EQ(h->sample_rate, 32000u);
  EXPECT_EQ(h->data_length, 2000u);
  EXPECT_EQ(h->frame_count, 1000u);
  EXPECT_EQ(h->decoded_size, 4000u);
  EXPECT_EQ(h->loop_start, 500u);
  EXPECT_EQ(h->format.channels, 2);
  EXPECT_EQ(h->format.block_align, 4);
  EXPECT_EQ(h->format.avg_bytes_per_sec, 128000u);
  EXPECT_EQ(m->size(), kWadyHeaderSize + 2000);
  EXPECT_GE(h->scale, 1);

  std::string why;
  EXPECT_FALSE(EncodeWadyMusic(p, 1000, 0, &why));
  EXPECT_EQ(why, "loop start past the end");
  EXPECT_FALSE(EncodeWadyMusic(Pcm{}, 0, 0, &why));
}

TEST(WadyMusicEncoder, RoundTripWithinTheCodingsPrecision) {
  // Any sound: the absolute levels lie 512 apart from -32768 to 32256, so the
  // nearest is at most 256 away, or 511 above the top level.
  for (int channels : {1, 2}) {
    Pcm p = noise(channels, 3000);
    auto m = EncodeWadyMusic(p, 0);
    ASSERT_TRUE(m);
    Error e = compare(decode_music(*m, p.frames()).samples, p.samples);
    EXPECT_LE(e.max, 511) << channels;
  }
  // A 440 Hz sine of 12000 at 44100 Hz moves at most 752 per sample. With scale
  // 1 the steps near that lie 50 apart (700, 750, 800, up to 1000), so a closed
  // loop stays within 25; the chosen scale has no more squared error than that.
  Pcm s = sine(2, 44100, 20000, 12000, 440);
  auto m = EncodeWadyMusic(s, 0);
  ASSERT_TRUE(m);
  Pcm once = decode_music(*m, s.frames());
  Error e = compare(once.samples, s.samples);
  EXPECT_LE(e.rms, 25.0);
  EXPECT_LE(e.max, 256);

  // Encoding the decoded sound again stays within the same bounds of it.
  auto again = EncodeWadyMusic(once, 0);
  ASSERT_TRUE(again);
  Error e2 = compare(decode_music(*again, s.frames()).samples, once.samples);
  EXPECT_LE(e2.rms, 25.0);
  EXPECT_LE(e2.max, 256);
}

TEST(WadyMusicEncoder, LoopValuesContinueTheSoundSeamlessly) {
  // Past the end the stream continues from the loop frame with the stored running
  // values, so the second pass repeats the first exactly from there.
  for (int channels : {1, 2}) {
    Pcm p = sine(channels, 8000, 700, 9000, 210);
    const size_t loop = 123;
    auto m = EncodeWadyMusic(p, loop);
    ASSERT_TRUE(m);
    Pcm twice = decode_music(*m, 700 + 2 * (700 - loop));
    const size_t ch = static_cast<size_t>(channels);
    const std::vector<int16_t> tail(twice.samples.begin() + static_cast<long>(loop * ch),
                                    twice.samples.begin() + static_cast<long>(700 * ch));
    for (int pass = 0; pass < 2; ++pass) {
      const auto from = twice.samples.begin() + static_cast<long>((700 + pass * (700 - loop)) * ch);
      EXPECT_EQ(std::vector<int16_t>(from, from + static_cast<long>(tail.size())), tail)
          << channels << " channels, pass " << pass;
    }
  }
}

TEST(Wav, LoopPointInTheSamplerChunk) {
  Pcm p = noise(2, 300);
  Bytes looped = write_wav(p, 123);
  EXPECT_EQ(read_wav_loop(looped), 123u);
  auto back = read_wav(looped);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->samples, p.samples) << "the extra chunk is skipped";
  EXPECT_EQ(read_u32le(looped, 4), looped.size() - 8) << "the RIFF size covers it";
  EXPECT_FALSE(read_wav_loop(write_wav(p)));
  // A sampler chunk with no loops gives none.
  Bytes no_loops = looped;
  write_u32le(no_loops.data() + no_loops.size() - 24 - 36 + 28, 0);
  EXPECT_FALSE(read_wav_loop(no_loops));
}

TEST(SoundMembers, TheArchiveFamilyPicksTheCoding) {
  struct Case {
    const char* archive;
    SoundFamily want;
  };
  const Case cases[] = {{"vs_bgm.vsa", SoundFamily::Music}, {"VS_BGM.VSA", SoundFamily::Music},
                        {"vs_ogg2.vsa", SoundFamily::Voice}, {"vs_se0.vsa", SoundFamily::Effect},
                        {"vs_se2.vsa", SoundFamily::Effect}, {"other.vsa", SoundFamily::Effect}};
  for (const auto& c : cases) EXPECT_EQ(sound_family(c.archive), c.want) << c.archive;

  Pcm p = sine(2, 22050, 2000, 9000, 300);
  const Bytes wav = write_wav(p, 500);
  std::string error;
  auto music = encode_wav_member(wav, "vs_bgm.vsa", error);
  ASSERT_TRUE(music) << error;
  auto h = ParseWadyHeader(*music);
  ASSERT_TRUE(h);
  EXPECT_EQ(h->loop_start, 1000u) << "frame 500 of stereo";
  EXPECT_EQ(h->frame_count, 2000u);

  auto effect = encode_wav_member(wav, "vs_se1.vsa", error);
  ASSERT_TRUE(effect) << error;
  auto decoded = DecodeWadyEffect(*effect);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->frames(), 2000u);

  auto voice = encode_wav_member(wav, "vs_ogg1.vsa", error);
  ASSERT_TRUE(voice) << error;
  EXPECT_EQ(std::string(voice->begin(), voice->begin() + 4), "OggS");

  EXPECT_FALSE(encode_wav_member(Bytes{1, 2, 3}, "vs_se0.vsa", error));
  EXPECT_EQ(error, "not a RIFF wave file");
}

TEST(SoundMembers, ExtractGivesTheDecodedSoundBack) {
  Pcm p = sine(1, 22050, 1500, 9000, 300);
  std::string error;
  auto music = encode_wav_member(write_wav(p, 700), "vs_bgm.vsa", error);
  ASSERT_TRUE(music);
  auto wav = wav_from_member("vs_bgm.vsa", *music);
  ASSERT_TRUE(wav);
  EXPECT_EQ(read_wav_loop(*wav), 700u);
  auto back = read_wav(*wav);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->samples, decode_music(*music, 1500).samples);

  auto effect = encode_wav_member(write_wav(p), "vs_se0.vsa", error);
  ASSERT_TRUE(effect);
  auto effect_wav = wav_from_member("vs_se0.vsa", *effect);
  ASSERT_TRUE(effect_wav);
  EXPECT_EQ(read_wav(*effect_wav)->samples, DecodeWadyEffect(*effect)->samples);

  EXPECT_FALSE(wav_from_member("vs_ogg1.vsa", *effect)) << "voices stay Ogg";
  EXPECT_FALSE(wav_from_member("vs_se0.vsa", Bytes{'O', 'g', 'g', 'S'}));
}

class WadyEffectEncoder : public ::testing::TestWithParam<int> {};

TEST_P(WadyEffectEncoder, RoundTripWithinTheCodingsPrecision) {
  const int channels = GetParam();
  // Any sound: the levels lie 1024 apart up to 31744, so at most 1023 away.
  Pcm n = noise(channels, 2000);
  auto m = EncodeWadyEffect(n);
  ASSERT_TRUE(m);
  auto d = DecodeWadyEffect(*m);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->channels, channels);
  EXPECT_LE(compare(d->samples, n.samples).max, 1023);

  // A 440 Hz sine of 12000 moves at most 752 a sample: between the steps 687 and
  // 859 a closed loop stays within 86. The restart from zero 300 codes before the
  // end costs one sample up to 512 (the level nearest the sound), and the next
  // ones at most 135 (steps 1073 to 1342) while the loop settles again.
  Pcm s = sine(channels, 44100, 5000, 12000, 440);
  auto ms = EncodeWadyEffect(s);
  ASSERT_TRUE(ms);
  auto ds = DecodeWadyEffect(*ms);
  ASSERT_TRUE(ds);
  ASSERT_EQ(ds->samples.size(), s.samples.size());
  const size_t ch = static_cast<size_t>(channels), restart = s.frames() - 300;
  for (size_t i = 0; i < ds->samples.size(); ++i) {
    const int err = std::abs(ds->samples[i] - s.samples[i]);
    EXPECT_LE(err, i / ch == restart ? 512 : 135) << "sample " << i;
  }
  auto again = EncodeWadyEffect(*ds);
  ASSERT_TRUE(again);
  auto d2 = DecodeWadyEffect(*again);
  ASSERT_TRUE(d2);
  EXPECT_LE(compare(d2->samples, ds->samples).max, 512);
  EXPECT_LE(compare(d2->samples, ds->samples).rms, 86.0);
}

TEST_P(WadyEffectEncoder, ShortSoundsAndSilenceUseRuns) {
  const int channels = GetParam();
  // Under 301 samples there is no restart; at exactly 301 the head is empty.
  for (size_t frames : {1u, 2u, 300u, 301u, 302u}) {
    Pcm p = sine(channels, 11025, frames, 5000, 100);
    auto m = EncodeWadyEffect(p);
    ASSERT_TRUE(m) << frames;
    auto d = DecodeWadyEffect(*m);
    ASSERT_TRUE(d) << frames;
    ASSERT_EQ(d->samples.size(), p.samples.size()) << frames;
    EXPECT_EQ(d->samples[0], p.samples[0]) << "the first sample is stored as it is";
    EXPECT_LE(compare(d->samples, p.samples).max, 512) << frames;
  }
  // Ten seconds of silence: 256-sample runs, 2 bytes each, then the 300 tail codes.
  Pcm quiet = sine(channels, 11025, 110250, 0, 1);
  auto m = EncodeWadyEffect(quiet);
  ASSERT_TRUE(m);
  EXPECT_LT(m->size(), kWadyHeaderSize + 4 + static_cast<size_t>(channels) * (10 + 300 + 1000));
  auto d = DecodeWadyEffect(*m);
  ASSERT_TRUE(d);
  EXPECT_EQ(compare(d->samples, quiet.samples).max, 0);
}

INSTANTIATE_TEST_SUITE_P(Channels, WadyEffectEncoder, ::testing::Values(1, 2),
                         [](const auto& p) { return p.param == 1 ? "Mono" : "Stereo"; });

}  // namespace
}  // namespace vestra::sound
