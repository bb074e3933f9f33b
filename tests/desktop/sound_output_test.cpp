// What the real window's audio output plays: SDL's disk driver writes the mixed
// sound to a file while a small game plays a tone as its music.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <vector>

#include "support/game_builder.h"
#include "support/test_support.h"
#include "support/tone_wav.h"

// Last: Xlib's macros (None, Status, Bool) would break the headers above.
#include "support/desktop_session.h"

namespace vestra::test {
namespace {

namespace fs = std::filesystem;

constexpr uint32_t kRate = 44100;  // the output's rate, and the tone's
constexpr double kHz = 441;        // a period of exactly 100 frames
constexpr size_t kFrameBytes = 4;  // 16-bit stereo

std::vector<int16_t> read_samples(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  const std::vector<char> raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<int16_t> out(raw.size() / 2);
  for (size_t i = 0; i < out.size(); ++i)
    out[i] = static_cast<int16_t>(static_cast<uint8_t>(raw[2 * i]) | (static_cast<uint8_t>(raw[2 * i + 1]) << 8));
  return out;
}

TEST(DesktopSound, MusicReachesTheAudioOutputAtItsVolumeAndPitch) {
  XSetErrorHandler(ignore_x_errors);
  XServer x;
  if (x.name().empty()) GTEST_SKIP() << "Xvfb is not available";
  TempDir dir;
  const std::string title = "tone";
  // Music at -600 hundredths of a decibel: a gain of 10^(-600/2000), about 0.501.
  ASSERT_TRUE(build_game(dir.path(),
                         {{"vs_data", {{"_config", "TITLE:" + title + "\nGAME_ID:tone\nVOLUME3:-600\n"},
                                       {"main", "*music 1\n\\\n"}}},
                          {"vs_bgm", {{"M01.wav", tone_wav(6, 2, kRate, kHz)}}}}));
  const fs::path output = dir / "audio.raw";

  Child game;
  game.pid = spawn_game(dir.path(), dir.path(),
                        {"DISPLAY=" + x.name(), "SDL_AUDIODRIVER=disk",
                         "SDL_DISKAUDIOFILE=" + output.string(), "ASAN_OPTIONS=detect_leaks=0"});
  ASSERT_GT(game.pid, 0);
  Display* d = x.connect();
  ASSERT_NE(d, nullptr);
  const Window main = wait_for_window(d, title);
  ASSERT_NE(main, 0u) << "no window titled '" << title << "': " << read_text(dir / "err.txt");
  // Two seconds of output, in real time as the disk driver paces it.
  std::error_code ec;
  auto written = [&] {
    const auto n = fs::file_size(output, ec);
    return ec ? 0 : n;
  };
  EXPECT_TRUE(wait_for([&] { return written() >= 2 * kRate * kFrameBytes; }))
      << "the output file holds " << written() << " bytes: " << read_text(dir / "err.txt");
  int status = -1;
  const bool exited = close_through_confirmation(d, main, dir.path(), game, status);
  XCloseDisplay(d);
  ASSERT_TRUE(exited) << read_text(dir / "err.txt");
  EXPECT_EQ(WEXITSTATUS(status), 0) << read_text(dir / "err.txt");

  const std::vector<int16_t> s = read_samples(output);
  size_t first = 0;
  while (first < s.size() && s[first] == 0) ++first;
  first -= first % 2;
  // One second from a tenth of a second after the music began.
  const size_t from = first + kRate / 10 * 2, frames = kRate;
  ASSERT_LE(from + 2 * frames, s.size()) << "less than a second of music in " << s.size() / 2 << " frames";
  double sum = 0;
  int crossings = 0;
  for (size_t i = 0; i < frames; ++i) {
    const int16_t l = s[from + 2 * i], r = s[from + 2 * i + 1];
    EXPECT_EQ(l, r) << "the same tone in both channels, frame " << i;
    if (l != r) break;
    sum += static_cast<double>(l) * l;
    if (i > 0 && (s[from + 2 * i - 2] < 0) != (l < 0)) ++crossings;
  }
  // The tone's amplitude 8000 at the music volume: RMS 8000 / sqrt(2) x 0.501.
  const double rms = std::sqrt(sum / frames), want = 8000 / std::sqrt(2.0) * std::pow(10.0, -600 / 2000.0);
  EXPECT_NEAR(rms, want, want * 0.05);
  // Two zero crossings a period: 882 in a second of 441 Hz.
  EXPECT_NEAR(crossings, 2 * kHz, 4);
}

}  // namespace
}  // namespace vestra::test
