#pragma once
// Small games for the staff-roll scenarios: one-colour pictures whose blends can
// be worked out by hand, played by the headless runner, with helpers that find
// where text was drawn in a shot.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "support/game_builder.h"
#include "support/pixels.h"
#include "support/test_support.h"
#include "support/tone_wav.h"

namespace vestra::test {

// The first idle call starts the game; the second, at 20 ms, steps the script.
constexpr int kStart = 20;

constexpr Rgb kPictureA{200, 120, 40}, kPictureB{40, 80, 160}, kPictureC{10, 150, 90};
constexpr Rgb kBlack{0, 0, 0}, kWhite{255, 255, 255};

// (fresh x level + old x (256 - level)) >> 8, channel by channel.
inline Rgb blend(Rgb fresh, Rgb old, int level) {
  auto c = [&](int f, int o) { return (f * level + o * (256 - level)) >> 8; };
  return {c(fresh.r, old.r), c(fresh.g, old.g), c(fresh.b, old.b)};
}

inline bool is_grey(Rgb c) { return c.r == c.g && c.g == c.b; }

// The rows and the columns of [x0, x1) x [y0, y1) holding a pixel that `lit`
// accepts.
struct Marks {
  std::set<int> rows, columns;
};

template <typename F>
Marks marks_where(const Surface& s, int x0, int x1, int y0, int y1, F lit) {
  Marks m;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      if (lit(pixel_at(s, x, y))) {
        m.rows.insert(y);
        m.columns.insert(x);
      }
  return m;
}

inline bool white(Rgb c) { return c == kWhite; }

class RollsGame : public ::testing::Test {
 protected:
  TempDir dir;
  GameSources game;

  // The pictures and the music are packed once; every game gets a copy.
  static void SetUpTestSuite() {
    media_ = new TempDir();
    ASSERT_TRUE(build_game(media_->path(),
                           {{"vs_gra",
                             {{"PA.png", png(solid_picture(800, 600, kPictureA))},
                              {"PB.png", png(solid_picture(800, 600, kPictureB))},
                              {"PC.png", png(solid_picture(800, 600, kPictureC))},
                              {"ABG.png", png(solid_picture(800, 600, kPictureB))}}},
                            {"vs_bgm", {{"M01.wav", tone_wav(1)}}}}));
  }
  static void TearDownTestSuite() {
    delete media_;
    media_ = nullptr;
  }

  // Input lines may name files as "@name": they go into the test's folder.
  RunResult play(const std::string& main, const std::string& input,
                 const std::vector<std::string>& extra = {}) {
    game["vs_data"]["_config"] = "TITLE:rolls\nGAME_ID:rolls\nMAKER_REG:Software\\VestraRolls\n";
    game["vs_data"]["main"] = main;
    EXPECT_TRUE(build_game(dir / "game", game));
    for (const char* archive : {"vs_gra.vsa", "vs_bgm.vsa"})
      std::filesystem::copy_file(*media_ / archive, dir / "game" / archive,
                                 std::filesystem::copy_options::overwrite_existing);
    std::string in = input;
    for (size_t at; (at = in.find('@')) != std::string::npos;)
      in.replace(at, 1, dir.path().string() + "/");
    std::vector<std::string> args{"--seed", "3", "--config-dir", (dir / "store").string()};
    args.insert(args.end(), extra.begin(), extra.end());
    return run_headless(dir / "game", in + "60000 quit\n", args);
  }
  nlohmann::json dump(const std::string& name) { return read_json(dir / name); }
  Surface shot(const std::string& name) { return read_shot(dir / name); }

  static inline TempDir* media_ = nullptr;
};

}  // namespace vestra::test
