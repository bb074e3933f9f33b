// Real Ogg Vorbis files from Debian's freedesktop sound theme through our voice
// decoder, judged against libvorbisfile reading the same file on its own.
#include <vorbis/vorbisfile.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "common/bytes.h"
#include "sound/ogg.h"
#include "support/case_names.h"

namespace vestra::sound {
namespace {

// Each named theme file is decoded twice, by libvorbisfile through reference_decode and by
// DecodeOgg, and the results are compared sample by sample. DecodeOgg may return less, because it
// cuts trailing silence from longer sounds; expect_trimmed checks where that cut falls, using the
// uncut reference. Lengths are compared in bytes, while the decoder's samples are 16-bit values. A
// file that is not installed skips its test.
const std::filesystem::path kThemeFolder = "/usr/share/sounds/freedesktop/stereo";

struct Reference {
  long rate = 0;
  int channels = 0;
  int64_t frames = 0;  // ov_pcm_total
  Bytes pcm;           // every byte ov_read gives, 16-bit little-endian signed
};

std::optional<Reference> reference_decode(const std::filesystem::path& path) {
  OggVorbis_File vf;
  if (ov_fopen(path.c_str(), &vf) != 0) return std::nullopt;
  Reference r;
  // The info belongs to vf, so its fields are copied out before ov_clear releases it.
  const vorbis_info* info = ov_info(&vf, -1);
  r.rate = info->rate;
  r.channels = info->channels;
  r.frames = ov_pcm_total(&vf, -1);
  char chunk[4096];
  int section = 0;
  long got;
  // One call may give less than a full chunk, so it loops. Zero is the end and a negative value an
  // error; both stop it, and an early stop shows up as a size mismatch in the test.
  while ((got = ov_read(&vf, chunk, sizeof chunk, 0, 2, 1, &section)) > 0)
    r.pcm.insert(r.pcm.end(), chunk, chunk + got);
  ov_clear(&vf);
  return r;
}

// The kept length L: the last four bytes go, then groups of four zero bytes while
// more than half is left; the group at L is the first that is not all zero.
void expect_trimmed(const Bytes& whole, size_t len) {
  const size_t s = whole.size();
  ASSERT_LE(len, s - 4);
  EXPECT_EQ((s - 4 - len) % 4, 0u);
  // The check starts four bytes past len because the group at len is the one that stopped the cut.
  // With 40000 bytes and len 39000, bytes from 39004 on must be zero.
  EXPECT_TRUE(std::all_of(whole.begin() + static_cast<long>(len) + 4, whole.end(),
                          [](uint8_t b) { return b == 0; }))
      << "only silence is cut";
  // At half or below, the cut may have stopped at its limit, so the group at len can be silent
  // too.
  if (len > s / 2) {
    EXPECT_TRUE(std::any_of(whole.begin() + static_cast<long>(len),
                            whole.begin() + static_cast<long>(len) + 4,
                            [](uint8_t b) { return b != 0; }))
        << "the cut stops at sound";
  }
  std::printf("kept %zu of %zu\n", len, s);
}

class FreedesktopOgg : public ::testing::TestWithParam<const char*> {};

TEST_P(FreedesktopOgg, DecodesAsLibvorbisfileWithTheTrailingSilenceCut) {
  const auto path = kThemeFolder / GetParam();
  if (!std::filesystem::exists(path)) GTEST_SKIP() << path << " missing: install sound-theme-freedesktop";
  std::ifstream in(path, std::ios::binary);
  // The extra parentheses keep this from being parsed as a function declaration.
  const Bytes file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto ref = reference_decode(path);
  ASSERT_TRUE(ref);
  const size_t s = 2 * static_cast<size_t>(ref->channels) * static_cast<size_t>(ref->frames);
  ASSERT_EQ(ref->pcm.size(), s) << "the stated length is what the stream holds";

  const auto pcm = DecodeOgg(file);
  ASSERT_TRUE(pcm);
  EXPECT_EQ(pcm->rate, static_cast<uint32_t>(ref->rate));
  EXPECT_EQ(pcm->channels, ref->channels);
  EXPECT_EQ(pcm->format.samples_per_sec, static_cast<uint32_t>(ref->rate));
  EXPECT_EQ(pcm->format.block_align, 2 * ref->channels);

  const size_t len = pcm->samples.size() * 2;
  // The limit is in bytes: 30000, or 7500 stereo frames, is still kept whole.
  if (s < 30001) {
    EXPECT_EQ(len, s) << "a short sound is kept whole";
  } else {
    expect_trimmed(ref->pcm, len);
  }
  for (size_t i = 0; i < pcm->samples.size(); ++i) {
    // The low byte comes first, and the cast restores the sign: FF FF becomes -1.
    const auto want = static_cast<int16_t>(ref->pcm[2 * i] | (ref->pcm[2 * i + 1] << 8));
    ASSERT_EQ(pcm->samples[i], want) << "sample " << i;
  }
  const auto loudest = std::max_element(pcm->samples.begin(), pcm->samples.end(),
                                        [](int16_t a, int16_t b) { return std::abs(a) < std::abs(b); });
  // Two silent results would also match, so the file must contain real sound.
  EXPECT_GT(std::abs(*loudest), 1000) << "a sound, not silence";
}

// Test names may not contain dots or hyphens, so the file names go through case_name.
INSTANTIATE_TEST_SUITE_P(Theme, FreedesktopOgg,
                         ::testing::Values("bell.oga", "complete.oga", "audio-test-signal.oga",
                                           "dialog-information.oga"),
                         [](const auto& p) { return test::case_name(p.param); });

}  // namespace
}  // namespace vestra::sound
