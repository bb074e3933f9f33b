#pragma once
// `vestra --check GAME_DIR`: what a game folder holds and whether it will play,
// told in a few lines for a player or a game author. It reads the folder as the
// engine's start-up does and writes nothing into it.
#include <filesystem>
#include <string>
#include <vector>

namespace vestra {

// What the check is told about the machine it runs on.
struct CheckEnvironment {
  std::filesystem::path config_dir;  // the root of the settings store
  std::filesystem::path save_dir;    // --save-dir, or empty
  std::string sound_device;          // what plays the sound; empty when nothing can
};

struct CheckReport {
  std::vector<std::string> lines;  // UTF-8, the last one the verdict
  bool will_start = false;
};

CheckReport check_game(const std::filesystem::path& game, const CheckEnvironment& environment);

}  // namespace vestra
