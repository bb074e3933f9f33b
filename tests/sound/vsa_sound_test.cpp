// The archive tool packs WAV sources by archive family and extracts WADY sounds
// as WAV again.
#include <gtest/gtest.h>

#include <cmath>

#include "common/files.h"
#include "sound/ogg.h"
#include "sound/wav_io.h"
#include "support/test_support.h"

namespace vestra::sound {
namespace {

// Each channel runs one radian ahead of the one before it, so a stereo sound whose channels were
// swapped or merged would not match its source. The peak of 7000 stays far from the 16-bit limits.
Pcm tone(int channels, size_t frames) {
  Pcm p;
  p.channels = channels;
  p.rate = 22050;
  for (size_t i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c)
      p.samples.push_back(static_cast<int16_t>(std::lround(7000 * std::sin(0.05 * i + c))));
  return p;
}

// Returns void because GoogleTest's fatal assertions need it.
void write_bytes(const std::filesystem::path& path, const Bytes& b) {
  ASSERT_TRUE(write_file_atomic(
      path, std::string_view(reinterpret_cast<const char*>(b.data()), b.size())));
}

// Unequal lengths are recorded as a failure without stopping, and the common part is still
// compared. The subtraction is done in int, so samples at opposite extremes cannot overflow.
int max_error(const std::vector<int16_t>& a, const std::vector<int16_t>& b) {
  EXPECT_EQ(a.size(), b.size());
  int m = 0;
  for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) m = std::max(m, std::abs(a[i] - b[i]));
  return m;
}

TEST(VsaSound, PacksAndExtractsEachFamily) {
  test::TempDir dir;
  const Pcm music = tone(2, 5000), effect = tone(1, 3000);
  struct Case {
    const char* archive;
    const Pcm* source;
  };
  for (const auto& c : {Case{"vs_bgm.vsa", &music}, Case{"vs_se0.vsa", &effect},
                        Case{"vs_ogg1.vsa", &effect}}) {
    // Emptied for each case, so every archive is packed from S01.wav alone.
    std::filesystem::remove_all(dir / "in");
    std::filesystem::create_directories(dir / "in");
    write_bytes(dir / "in" / "S01.wav", write_wav(*c.source, 1234));
    const auto archive = (dir / c.archive).string();
    // A folder per archive keeps one case from passing on files that an earlier case extracted.
    const auto out = (dir / (std::string(c.archive) + ".out")).string();
    auto packed =
        test::run_program(VSA_BIN, {"pack", "--layout", "B", (dir / "in").string(), archive});
    ASSERT_EQ(packed.exit_code, 0) << packed.err;
    auto extracted = test::run_program(VSA_BIN, {"extract", archive, out});
    ASSERT_EQ(extracted.exit_code, 0) << extracted.err;
    // This family comes out as S01 without an extension, still Ogg. Vorbis is lossy, so only the
    // frame count is compared, not the samples.
    if (std::string(c.archive) == "vs_ogg1.vsa") {
      auto ogg = read_file(std::filesystem::path(out) / "S01");
      ASSERT_TRUE(ogg);
      auto pcm = DecodeOgg(*ogg);
      ASSERT_TRUE(pcm) << "voices are packed as Ogg Vorbis";
      EXPECT_EQ(pcm->frames(), c.source->frames());
      continue;
    }
    auto wav = read_file(std::filesystem::path(out) / "S01.wav");
    ASSERT_TRUE(wav) << c.archive;
    auto pcm = read_wav(*wav);
    ASSERT_TRUE(pcm);
    // Within the precision of the coding (levels 512 or 1024 apart at worst).
    EXPECT_LE(max_error(pcm->samples, c.source->samples), 512) << c.archive;
    if (c.source == &music) {
      EXPECT_EQ(read_wav_loop(*wav), 1234u) << "the music keeps its loop point";
    }
  }
}

}  // namespace
}  // namespace vestra::sound
