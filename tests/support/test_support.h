#pragma once
// Helpers shared by the tests: temporary folders, running the programs, reading
// their output.
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace vestra::test {

// A fresh folder, removed with everything in it when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

struct RunResult {
  int exit_code = -1;
  std::string out, err;
};

// Runs a program with arguments (no shell), standard input closed.
RunResult run_program(const std::string& program, const std::vector<std::string>& args,
                      const std::vector<std::string>& extra_env = {});

// Runs `vestra --headless` with the given input file text (written next to the
// game) and extra arguments before the game folder.
RunResult run_headless(const std::filesystem::path& game, const std::string& input,
                       const std::vector<std::string>& args = {});

void write_text(const std::filesystem::path& path, const std::string& text);

// Whether a JSON list (of a dump) holds the number.
inline bool lists_number(const nlohmann::json& list, int n) {
  for (const auto& v : list)
    if (v == n) return true;
  return false;
}

// Input paths are taken from where the runner starts: "@" stands for the game folder.
inline std::string in_game(const TempDir& dir, std::string input) {
  for (size_t at; (at = input.find('@')) != std::string::npos;)
    input.replace(at, 1, dir.path().string() + "/");
  return input;
}
std::string read_text(const std::filesystem::path& path);
nlohmann::json read_json(const std::filesystem::path& path);

// DIR/game holding empty script and picture archives (either may be left out):
// enough for the engine to start and run no script.
std::filesystem::path empty_game(const TempDir& dir, bool script_archive = true,
                                 bool picture_archive = true);

// Counts the lines of `text` that contain `needle`.
int count_lines_with(const std::string& text, const std::string& needle);

}  // namespace vestra::test
