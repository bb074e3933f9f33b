#pragma once
// The command line of `vestra`.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace vestra {

struct CommandLine {
  bool help = false, version = false, headless = false, developer = false, check = false;
  std::filesystem::path game_dir = ".";
  bool game_dir_given = false;
  std::filesystem::path config_dir, save_dir, input;
  std::optional<uint32_t> seed;
  int scale = 0;  // --scale: the window this many times its size; 0 as last time
  uint32_t max_ms = 600000;
  platform::Size desktop{1920, 1080};
};

struct CommandLineResult {
  CommandLine line;
  std::string error;  // non-empty: the one-line reason
};

CommandLineResult parse_command_line(const std::vector<std::string>& args);

extern const char* const kUsage;

}  // namespace vestra
