// Movies: the decoder that FFmpeg opened at run time drives, in the movie
// player's process, and the game's side that starts the player and talks to it.
// Files whose size or damage must not hold the game, and players that fail.
#include "sound/movie.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "movie/ffmpeg_library.h"
#include "movie/movie_decoder.h"
#include "movie/movie_writer.h"
#include "support/test_support.h"

namespace vestra::sound {
namespace {

TEST(FfmpegLoader, FindsEveryFunctionOrNamesWhatIsMissing) {
  movie::FfmpegLibrary lib;
  std::string why;
  ASSERT_TRUE(movie::load_ffmpeg(movie::ffmpeg_library_names(), lib, why)) << why;
  EXPECT_NE(lib.avformat_open_input, nullptr);
  EXPECT_NE(lib.sws_scale, nullptr);
  EXPECT_NE(lib.swr_convert, nullptr);
  // The names are the runtime packages' files, not the development links.
  for (const char* name : movie::ffmpeg_library_names())
    EXPECT_NE(std::string(name).find(".so."), std::string::npos) << name;

  std::vector<const char*> names(movie::ffmpeg_library_names().begin(),
                                 movie::ffmpeg_library_names().end());
  names.push_back("libvestra-no-such-library.so.1");
  movie::FfmpegLibrary none;
  EXPECT_FALSE(movie::load_ffmpeg(names, none, why));
  EXPECT_NE(why.find("libvestra-no-such-library.so.1"), std::string::npos) << why;
  EXPECT_EQ(none.avformat_open_input, nullptr) << "nothing is half loaded";
}

// Bytes this process has read from files so far.
uint64_t bytes_read_by_process() {
  std::ifstream io("/proc/self/io");
  std::string key;
  uint64_t value = 0;
  while (io >> key >> value)
    if (key == "rchar:") return value;
  return 0;
}

struct Played {
  int pictures = 0;
  std::vector<int16_t> sound;
  std::array<int, 3> centre{-1, -1, -1};  // red, green, blue of the last picture
};

// Plays a whole movie: pictures every 40 ms of its time, sound 441 frames a step.
template <typename M>
Played play_through(M& m) {
  Played p;
  Surface out(80, 60);
  std::vector<int16_t> block(2 * 441);
  bool sound_ended = !m.has_sound();
  for (uint32_t ms = 0; ms < 60000 && (!m.pictures_done() || !sound_ended); ms += 10) {
    if (ms % 40 == 0 && m.draw_due(ms, out)) {
      ++p.pictures;
      const uint8_t* c = out.row(30) + 40 * 3;
      p.centre = {c[2], c[1], c[0]};
    }
    if (!sound_ended) {
      const size_t got = m.read_sound(block.data(), 441);
      p.sound.insert(p.sound.end(), block.begin(), block.begin() + static_cast<long>(got * 2));
      sound_ended = got < 441;
    }
  }
  return p;
}

TEST(Movie, ThePlayerGivesThePicturesAndTheWholeSoundTrackPieceByPiece) {
  test::TempDir dir;
  ASSERT_TRUE(movie_writer::write_movie(dir / "m.avi", 2.0, 10, 250, 20, 20, true));
  auto m = Movie::open(dir / "m.avi", 44100);
  ASSERT_TRUE(m);
  ASSERT_TRUE(m->has_sound());
  const Played p = play_through(*m);
  EXPECT_EQ(p.pictures, 20);
  EXPECT_GT(p.centre[0], 200);
  EXPECT_LT(p.centre[1], 70);
  EXPECT_LT(p.centre[2], 70);
  // Two seconds of a 330 Hz tone at 6000, made mono at 22050 Hz: stereo at
  // 44100, both sides alike, within a few frames of the resampler's edges. The
  // converter spreads mono over two sides at -3 dB: 6000 / sqrt(2) = 4243.
  const size_t frames = p.sound.size() / 2;
  EXPECT_NEAR(static_cast<double>(frames), 88200.0, 64.0);
  int peak = 0;
  size_t crossings = 0;
  for (size_t i = 0; i + 1 < frames; ++i) {
    ASSERT_EQ(p.sound[2 * i], p.sound[2 * i + 1]) << "frame " << i;
    peak = std::max(peak, std::abs(static_cast<int>(p.sound[2 * i])));
    crossings += (p.sound[2 * i] < 0) != (p.sound[2 * i + 2] < 0);
  }
  EXPECT_NEAR(peak, 4243, 60);
  EXPECT_NEAR(static_cast<double>(crossings), 2 * 330 * 2.0, 8.0);
  EXPECT_GT(m->bytes_read(), 0u);
}

// A movie followed by 5 GiB that hold nothing (a sparse file): it plays as the
// same movie without them, and reading stops within a step's budget past its end
// instead of going through the whole file before the first picture.
TEST(Movie, AHugeDamagedTailIsNotReadThrough) {
  test::TempDir dir;
  ASSERT_TRUE(movie_writer::write_movie(dir / "m.avi", 2.0, 10, 20, 250, 20, true));
  auto plain = movie::MovieDecoder::open(dir / "m.avi", 44100);
  ASSERT_TRUE(plain);
  const Played want = play_through(*plain);
  std::filesystem::copy_file(dir / "m.avi", dir / "big.avi");
  std::filesystem::resize_file(dir / "big.avi", 5ull << 30);

  const uint64_t before = bytes_read_by_process();
  auto big = movie::MovieDecoder::open(dir / "big.avi", 44100);
  ASSERT_TRUE(big);
  EXPECT_LT(bytes_read_by_process() - before, 256u << 20) << "opening reads a bounded part";
  const Played got = play_through(*big);
  EXPECT_EQ(got.pictures, want.pictures);
  EXPECT_EQ(got.sound, want.sound);
  EXPECT_LT(bytes_read_by_process() - before, 1u << 30);
  EXPECT_LT(big->bytes_read(), 1u << 30);

  // Through the player, the same bound, as it reports it.
  auto played = Movie::open(dir / "big.avi", 44100);
  ASSERT_TRUE(played);
  EXPECT_EQ(play_through(*played).pictures, want.pictures);
  EXPECT_LT(played->bytes_read(), 1u << 30);
}

// A player that cannot start, or ends before it answers: no movie, and the
// game goes on at once.
TEST(Movie, APlayerThatFailsGivesNoMovie) {
  test::TempDir dir;
  ASSERT_TRUE(movie_writer::write_movie(dir / "m.avi", 1.0, 10, 20, 20, 250, false));
  for (const char* player : {"/nonexistent/vestra-movie", "/bin/true"}) {
    testing::internal::CaptureStderr();
    auto m = Movie::open(dir / "m.avi", 44100, {}, player);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(m) << player;
    EXPECT_NE(err.find("m.avi"), std::string::npos) << player << ": " << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << player << ": " << err;
  }
}

// A player that answers the opening and then ends or hangs: the movie ends
// with one line on standard error, and the game's next requests come back at
// once with nothing.
TEST(Movie, APlayerThatEndsOrHangsMidMovieEndsOnlyTheMovie) {
  test::TempDir dir;
  ASSERT_TRUE(movie_writer::write_movie(dir / "m.avi", 1.0, 10, 20, 20, 250, true));
  // The opening answer: open, with sound, no reason.
  const std::string opened =
      R"(printf '\001\000\000\000\001\000\000\000\000\000\000\000\000\000\000\000' >&3)";
  const struct {
    const char* name;
    std::string then;
    const char* says;
  } cases[] = {
      {"ends", "exit 1", "stopped"},
      {"crashes", "kill -SEGV $$", "stopped"},
      {"hangs", "exec sleep 600", "stopped answering"},
  };
  MovieBudget budget;
  budget.step_ms = 200;
  for (const auto& c : cases) {
    const auto player = dir / c.name;
    {
      std::ofstream script(player);
      script << "#!/bin/sh\n" << opened << "\n" << c.then << "\n";
    }
    std::filesystem::permissions(player, std::filesystem::perms::owner_all);
    auto m = Movie::open(dir / "m.avi", 44100, budget, player);
    ASSERT_TRUE(m) << c.name;
    EXPECT_TRUE(m->has_sound()) << c.name;
    Surface out(80, 60);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(m->draw_due(0, out)) << c.name;
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(m->pictures_done()) << c.name;
    std::vector<int16_t> block(2 * 441);
    EXPECT_EQ(m->read_sound(block.data(), 441), 0u) << c.name;
    EXPECT_FALSE(m->draw_due(100, out)) << c.name;
    EXPECT_NE(err.find("m.avi: the movie player " + std::string(c.says) + "\n"), std::string::npos)
        << c.name << ": " << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << c.name << ": " << err;
  }
}

// The file's name goes to the player as one argument and is never read by a
// shell: names that a shell would take apart play as any other movie.
TEST(Movie, AnyFileNamePlaysAsTheMovie) {
  test::TempDir dir;
  ASSERT_TRUE(movie_writer::write_movie(dir / "m.avi", 1.0, 10, 250, 20, 20, false));
  const std::string names[] = {"-h.avi", "a b;touch x.avi", "$(touch x).avi", "`touch x`.avi",
                               "'\"|&>x.avi", "line\nbreak.avi", "--.avi"};
  for (const std::string& name : names) {
    std::filesystem::copy_file(dir / "m.avi", dir / name);
    auto m = Movie::open(dir / name, 44100);
    ASSERT_TRUE(m) << name;
    EXPECT_EQ(play_through(*m).pictures, 10) << name;
  }
  for (const auto& stray : {dir / "x", std::filesystem::current_path() / "x"})
    EXPECT_FALSE(std::filesystem::exists(stray)) << stray;
}

}  // namespace
}  // namespace vestra::sound
