/*
 * Gives tests their folders and files on disk and runs programs as child processes. A headless run
 * writes its input text to a folder of its own, builds the argument list and hands over to the
 * general runner, which sends both output streams to files and reads them back once the child has
 * ended. Folders go with their objects, so a path inside one holds only while that object lives.
 */
#include "support/test_support.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

extern char** environ;

namespace vestra::test {

namespace fs = std::filesystem;

TempDir::TempDir() {
  std::string tmpl = (fs::temp_directory_path() / "vestra-test-XXXXXX").string();
  // mkdtemp writes the chosen name over the six X's, so it needs a writable string; tmpl then
  // holds the real path.
  if (!mkdtemp(tmpl.data())) std::abort();
  path_ = tmpl;
}

TempDir::~TempDir() {
  // The error_code form keeps a failed removal from throwing out of the destructor.
  std::error_code ec;
  fs::remove_all(path_, ec);
}

void write_text(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

nlohmann::json read_json(const fs::path& path) {
  std::string t = read_text(path);
  // Parsing empty text would throw, so a missing or empty file gives a null value instead.
  // Malformed text still throws.
  if (t.empty()) return nlohmann::json();
  return nlohmann::json::parse(t);
}

fs::path empty_game(const TempDir& dir, bool script_archive, bool picture_archive) {
  fs::path game = dir / "game";
  fs::create_directories(game);
  // A count of 0 (and a name width for the picture archive's layout).
  if (script_archive) write_text(game / "vs_data.vsa", std::string(4, '\0'));
  if (picture_archive) write_text(game / "vs_gra.vsa", std::string(8, '\0'));
  return game;
}

// A line that holds the needle twice counts once.
int count_lines_with(const std::string& text, const std::string& needle) {
  std::istringstream in(text);
  int n = 0;
  for (std::string line; std::getline(in, line);)
    if (line.find(needle) != std::string::npos) ++n;
  return n;
}

RunResult run_program(const std::string& program, const std::vector<std::string>& args,
                      const std::vector<std::string>& extra_env) {
  TempDir io;
  fs::path out = io / "out", err = io / "err";
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  // With files instead of pipes the child can write any amount without blocking while the parent
  // waits in waitpid.
  posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<std::string> argv_s{program};
  argv_s.insert(argv_s.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // The pointers lead into argv_s, so it must be complete here: a later insertion could move its
  // strings before the spawn.
  for (auto& a : argv_s) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_s;
  for (char** e = environ; *e; ++e) env_s.emplace_back(*e);
  // The summary of suppressed system-library leaks would land in the stderr
  // that tests compare.
  for (auto& e : env_s)
    if (e.starts_with("LSAN_OPTIONS=")) e += ":print_suppressions=0";
  env_s.insert(env_s.end(), extra_env.begin(), extra_env.end());
  std::vector<char*> envp;
  for (auto& e : env_s) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid = 0;
  RunResult r;
  if (posix_spawn(&pid, program.c_str(), &fa, nullptr, argv.data(), envp.data()) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    // A death by signal is reported as a shell does it: SIGABRT (6) gives 134. When the spawn
    // itself fails, exit_code keeps its -1.
    r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  posix_spawn_file_actions_destroy(&fa);
  r.out = read_text(out);
  r.err = read_text(err);
  return r;
}

RunResult run_headless(const fs::path& game, const std::string& input,
                       const std::vector<std::string>& args) {
  // A folder of its own: tests that share one game folder may run at the same time.
  TempDir scratch;
  fs::path input_file = scratch / "input.txt";
  write_text(input_file, input);
  std::vector<std::string> a{"--headless", "--input", input_file.string()};
  a.insert(a.end(), args.begin(), args.end());
  a.push_back(game.string());
  return run_program(VESTRA_BIN, a);
}

}  // namespace vestra::test
