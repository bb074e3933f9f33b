#pragma once
// Small games for the quick-button and configuration-screen scenarios: one-colour
// pictures whose blends can be worked out by hand, played by the headless runner.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "archive/png_io.h"
#include "support/game_builder.h"
#include "support/pixels.h"
#include "support/test_support.h"
#include "support/tone_wav.h"

namespace vestra::test {

// Side-by-side picture and mask, each w x h of one colour.
inline Surface picture_and_mask(int w, int h, Rgb picture, int mask) {
  Surface s(2 * w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < 2 * w; ++x) {
      uint8_t* p = s.row(y) + x * 3;
      if (x < w) {
        p[0] = static_cast<uint8_t>(picture.b);
        p[1] = static_cast<uint8_t>(picture.g);
        p[2] = static_cast<uint8_t>(picture.r);
      } else {
        p[0] = p[1] = p[2] = static_cast<uint8_t>(mask);
      }
    }
  return s;
}

class ScreensGame : public ::testing::Test {
 protected:
  TempDir dir;
  std::string config =
      "TITLE:screens\nGAME_ID:screens\nMAKER_REG:Software\\VestraScreens\n"
      "TXW_OFS_X:0\nTXW_OFS_Y:420\nTXW_SIZE_X:800\nTXW_SIZE_Y:180\n"
      "NP_OFS_X:16\nNP_OFS_Y:424\nNP_SZ_X:200\nNP_SZ_Y:30\n"
      "TX_OFS_X:40\nTX_OFS_Y:12\nTX_PITCH_X:13\nTX_PITCH_Y:32\nMOJI_MAX_X:40\nMOJI_MAX_Y:5\n"
      "VOLUME1:-500\nVOLUME2:-600\nVOLUME3:-700\n";
  GameSources game;
  std::string settings_ini;
  std::vector<std::string> extra_args;  // before the game folder, as `--desktop 600x480`

  // Input lines may name files as "@name": they go into the test's folder.
  RunResult play(const std::string& main, const std::string& input) {
    game["vs_data"]["_config"] = config;
    game["vs_data"]["main"] = main;
    game["vs_se0"]["SSE07.wav"] = tone_wav(0.1);
    EXPECT_TRUE(build_game(dir / "game", game));
    write_text(dir / "store/Software/VestraScreens.ini", "[screens]\n" + settings_ini);
    std::string in = input;
    for (size_t at; (at = in.find('@')) != std::string::npos;)
      in.replace(at, 1, dir.path().string() + "/");
    std::vector<std::string> args{"--seed", "3", "--config-dir", (dir / "store").string()};
    args.insert(args.end(), extra_args.begin(), extra_args.end());
    auto r = run_headless(dir / "game", in + "60000 quit\n", args);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    return r;
  }
  nlohmann::json dump(const std::string& name) { return read_json(dir / name); }
  Surface shot(const std::string& name) { return read_shot(dir / name); }
  std::string stored_settings() { return read_text(dir / "store/Software/VestraScreens.ini"); }
};

}  // namespace vestra::test
