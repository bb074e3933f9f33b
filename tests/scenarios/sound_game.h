#pragma once
// Small games with sounds for the sound scenarios: tones made here become WADY
// music, effects and Ogg voices through the real vsa.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/game_builder.h"
#include "support/tone_wav.h"
#include "support/test_support.h"

namespace vestra::test {

class SoundGame : public ::testing::Test {
 protected:
  TempDir dir;
  std::string config = "TITLE:snd\nGAME_ID:snd\nMAKER_REG:Software\\VestraSound\n";
  GameSources game;
  std::string settings_ini;
  std::vector<std::string> args{"--seed", "3"};

  // Input lines may name dumps as "@name.json": they go into the game folder.
  RunResult play(const std::string& main, const std::string& input) {
    game["vs_data"]["_config"] = config;
    game["vs_data"]["main"] = main;
    EXPECT_TRUE(build_game(dir.path(), game));
    std::vector<std::string> a = args;
    if (!settings_ini.empty()) {
      write_text(dir / "store/Software/VestraSound.ini", "[snd]\n" + settings_ini);
      a.insert(a.end(), {"--config-dir", (dir / "store").string()});
    }
    std::string in = input;
    for (size_t at; (at = in.find('@')) != std::string::npos;) in.replace(at, 1, dir.path().string() + "/");
    auto r = run_headless(dir.path(), in + "60000 quit\n", a);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    return r;
  }
  nlohmann::json dump(const std::string& name) { return read_json(dir / name)["sound"]; }
  nlohmann::json whole(const std::string& name) { return read_json(dir / name); }
  static const nlohmann::json& slot(const nlohmann::json& sound, int n) { return sound["slots"][n]; }
};

}  // namespace vestra::test
