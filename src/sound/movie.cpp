#include "sound/movie.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "common/log.h"
#include "sound/movie_channel.h"

extern char** environ;

namespace vestra::sound {

namespace {

namespace ch = movie_channel;

// The player needs a little more than its own budget: its start, and the
// loading of FFmpeg before the first step.
constexpr uint32_t kStartMs = 5000, kSlackMs = 2000;

// Beside this program, as it is built, or where an install puts it; always
// from this program's own place, never from the search path or the working
// folder (a game's folder may hold a file of that name).
std::filesystem::path default_player() {
  std::error_code ec;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec || !self.is_absolute()) return {};
  const auto here = self.parent_path();
  const auto beside = here / "vestra-movie";
  if (std::filesystem::exists(beside, ec)) return beside;
  return (here / VESTRA_MOVIE_PLAYER_FROM_BIN / "vestra-movie").lexically_normal();
}

// A copy of `fd` above the descriptors the player is given, so that no
// handing over overwrites another that is still to be handed over.
int above_handed(int fd) { return fcntl(fd, F_DUPFD_CLOEXEC, 10); }

}  // namespace

Movie::~Movie() {
  if (shared_) munmap(shared_, shared_size_);
  if (picture_ >= 0) ::close(picture_);
  if (channel_ >= 0) ::close(channel_);
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
}

std::unique_ptr<Movie> Movie::open(const std::filesystem::path& file, uint32_t audio_rate,
                                   const MovieBudget& budget, const std::filesystem::path& player) {
  std::unique_ptr<Movie> m(new Movie());
  m->name_ = file.string();
  m->budget_ = budget;
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    log("movie ", m->name_, ": ", std::strerror(errno));
    return nullptr;
  }
  int pair[2] = {-1, -1};
  m->picture_ = memfd_create("vestra-movie-picture", MFD_CLOEXEC);
  if (m->picture_ < 0 || socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
    log("movie ", m->name_, ": ", std::strerror(errno));
    ::close(fd);
    return nullptr;
  }
  m->channel_ = pair[0];
  const std::string program = (player.empty() ? default_player() : player).string();
  if (program.empty()) {
    log("movie ", m->name_, ": the movie player cannot be found (this program's place is unknown)");
    ::close(fd);
    ::close(pair[1]);
    return nullptr;
  }
  const int file_fd = above_handed(fd), channel_fd = above_handed(pair[1]),
            picture_fd = above_handed(m->picture_);
  const int dup_error = file_fd < 0 || channel_fd < 0 || picture_fd < 0 ? errno : 0;
  ::close(fd);
  ::close(pair[1]);
  std::vector<std::string> args = {program,
                                   m->name_,
                                   std::to_string(audio_rate),
                                   std::to_string(budget.open_bytes),
                                   std::to_string(budget.step_bytes),
                                   std::to_string(budget.open_ms),
                                   std::to_string(budget.step_ms)};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  // The program is started as it is named, through no shell and no search
  // path, and holds the file, the channel, the picture and the standard output
  // and error, none of the game's other files.
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_adddup2(&files, file_fd, 0);
  posix_spawn_file_actions_adddup2(&files, channel_fd, ch::kChannelFd);
  posix_spawn_file_actions_adddup2(&files, picture_fd, ch::kPictureFd);
  posix_spawn_file_actions_addclosefrom_np(&files, ch::kPictureFd + 1);
  pid_t pid = -1;
  int r = dup_error;
  if (r == 0) r = posix_spawn(&pid, program.c_str(), &files, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&files);
  for (int handed : {file_fd, channel_fd, picture_fd})
    if (handed >= 0) ::close(handed);
  if (r != 0) {
    log("movie ", m->name_, ": the movie player ", program, " cannot start (", std::strerror(r), ")");
    return nullptr;
  }
  m->pid_ = pid;
  ch::Opened opened;
  if (!m->receive(&opened, sizeof opened, budget.open_ms + kStartMs)) {
    log("movie ", m->name_, ": the movie player ", program, " did not answer");
    return nullptr;
  }
  std::string why(std::min<uint32_t>(opened.why_size, 4096), '\0');
  if (!m->receive(why.data(), why.size(), kSlackMs)) why.clear();
  if (!opened.ok) {
    log("movie ", m->name_, ": ", why.empty() ? "cannot be opened" : why);
    return nullptr;
  }
  m->has_sound_ = opened.has_sound != 0;
  m->opened_ = true;
  return m;
}

bool Movie::receive(void* data, size_t size, uint32_t ms) {
  auto* p = static_cast<uint8_t*>(data);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (size > 0 && !stopped_) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd pfd{channel_, POLLIN, 0};
    const int ready = left.count() > 0 ? ::poll(&pfd, 1, static_cast<int>(left.count())) : 0;
    if (ready < 0 && errno == EINTR) continue;
    const ssize_t n = ready > 0 ? ::read(channel_, p, size) : -1;
    if (n < 0 && ready > 0 && errno == EINTR) continue;
    if (n <= 0) {
      stop(ready == 0 ? "stopped answering" : "stopped");
      return false;
    }
    p += n;
    size -= static_cast<size_t>(n);
  }
  return size == 0;
}

void Movie::stop(const char* why) {
  if (stopped_) return;
  stopped_ = done_ = sound_done_ = true;
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
  }
  // Before the movie is open, open() says what went wrong.
  if (opened_) log("movie ", name_, ": the movie player ", why);
}

bool Movie::ask(const void* request, size_t request_size, void* answer, size_t size, uint32_t ms) {
  if (stopped_) return false;
  const auto* p = static_cast<const uint8_t*>(request);
  while (request_size > 0) {
    const ssize_t n = ::send(channel_, p, request_size, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      stop("stopped");
      return false;
    }
    p += n;
    request_size -= static_cast<size_t>(n);
  }
  return receive(answer, size, ms);
}

size_t Movie::read_sound(int16_t* out, size_t frames) {
  size_t done = 0;
  while (has_sound_ && !sound_done_ && done < frames) {
    const auto want = static_cast<uint32_t>(std::min<size_t>(frames - done, ch::kMaxSoundFrames));
    const ch::Request r{ch::Op::Sound, want};
    ch::Sound s;
    if (!ask(&r, sizeof r, &s, sizeof s, budget_.step_ms + kSlackMs) || s.frames > want ||
        !receive(out + done * 2, s.frames * 4u, kSlackMs))
      break;
    bytes_read_ = s.bytes_read;
    done += s.frames;
    if (s.frames < want) sound_done_ = true;
  }
  return done;
}

bool Movie::draw_due(uint32_t ms, Surface& out) {
  if (done_ || out.empty()) return false;
  if (out.size_bytes() != shared_size_) {
    if (shared_) munmap(shared_, shared_size_);
    shared_ = nullptr;
    shared_size_ = out.size_bytes();
    void* p = MAP_FAILED;
    if (ftruncate(picture_, static_cast<off_t>(shared_size_)) == 0)
      p = mmap(nullptr, shared_size_, PROT_READ, MAP_SHARED, picture_, 0);
    if (p == MAP_FAILED) {
      stop("has no picture to share");
      return false;
    }
    shared_ = static_cast<uint8_t*>(p);
  }
  const ch::Request r{ch::Op::Draw, ms, static_cast<uint32_t>(out.width()),
                      static_cast<uint32_t>(out.height())};
  ch::Drawn d;
  // Catching up on due pictures takes up to a step, and the picture it ends
  // on one more.
  if (!ask(&r, sizeof r, &d, sizeof d, 4 * budget_.step_ms + kSlackMs)) return false;
  bytes_read_ = d.bytes_read;
  done_ = d.done != 0;
  if (d.drawn) std::memcpy(out.data(), shared_, out.size_bytes());
  return d.drawn != 0;
}

}  // namespace vestra::sound
