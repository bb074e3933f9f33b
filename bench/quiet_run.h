#pragma once
// Running a program to its end with its output thrown away, for the benches
// that time or weigh whole processes.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <string>
#include <vector>

extern char** environ;

struct QuietRun {
  int status = -1;  // as waitpid gives it; -1 when the program did not start
  rusage use{};
};

// `extra_env` ("NAME=value") is put before the bench's own environment.
inline QuietRun quiet_run(std::vector<std::string> args, std::vector<std::string> extra_env = {}) {
  std::vector<char*> envp;
  for (auto& e : extra_env) envp.push_back(e.data());
  for (char** e = environ; *e; ++e) envp.push_back(*e);
  envp.push_back(nullptr);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
  QuietRun r;
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), envp.data()) == 0 &&
      wait4(pid, &r.status, 0, &r.use) != pid)
    r.status = -1;
  posix_spawn_file_actions_destroy(&files);
  return r;
}
