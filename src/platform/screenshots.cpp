/*
 * Chooses the folder for screenshots, builds a file name from a title and a time, and saves a
 * picture there as PNG. The folder comes from the environment, then from the xdg-user-dir program,
 * then from the home folder. Saving encodes the picture in memory, writes it to a temporary file
 * in the same folder and renames that into place, adding a number when the name is taken. Failures
 * after the temporary file is opened remove it and leave a message in the caller's error string.
 */
#include "platform/screenshots.h"

#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "archive/png_io.h"

extern char** environ;

namespace vestra::platform {

namespace fs = std::filesystem;

namespace {

// A variable set to nothing counts as unset.
std::optional<std::string> environment(const char* name) {
  const char* v = std::getenv(name);
  return v && *v ? std::optional<std::string>(v) : std::nullopt;
}

bool absolute(const std::optional<std::string>& p) { return p && !p->empty() && (*p)[0] == '/'; }

// What `xdg-user-dir PICTURES` prints, without its line break; nothing when it
// cannot be run or says nothing.
std::optional<std::string> ask_xdg_user_dir() {
  int fds[2];
  if (pipe(fds) != 0) return std::nullopt;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  // The child's output goes into the pipe, while its input and error output are tied to /dev/null.
  posix_spawn_file_actions_adddup2(&fa, fds[1], 1);
  posix_spawn_file_actions_addclose(&fa, fds[0]);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  char prog[] = "xdg-user-dir", what[] = "PICTURES";
  char* argv[] = {prog, what, nullptr};
  pid_t pid = -1;
  const bool started = posix_spawnp(&pid, prog, &fa, nullptr, argv, environ) == 0;
  posix_spawn_file_actions_destroy(&fa);
  // The parent must drop its own write end, or the read below would never see the end of the
  // output.
  close(fds[1]);
  std::string out;
  if (started) {
    char buf[512];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) != 0;) {
      if (n < 0 && errno == EINTR) continue;
      // Stops once more than 4096 bytes are held, so a program that keeps printing cannot hold up
      // the loop.
      if (n < 0 || out.size() > 4096) break;
      out.append(buf, static_cast<size_t>(n));
    }
  }
  // Closed before the wait: a child still writing then gets a broken pipe instead of blocking on a
  // full one while waitpid waits for it.
  close(fds[0]);
  int status = 0;
  if (started) waitpid(pid, &status, 0);
  if (!started || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  if (out.empty()) return std::nullopt;
  return out;
}

// A folder named with or without a closing slash is the same folder.
fs::path plain(std::string p) {
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  // lexically_normal keeps a trailing slash, so "/home/a/" and "/home/a" would compare unequal
  // without the loop above; the size test leaves "/" itself whole.
  return fs::path(p).lexically_normal();
}

// Cut to at most `n` bytes without splitting a UTF-8 character.
std::string cut_utf8(std::string s, size_t n) {
  if (s.size() <= n) return s;
  // Steps back while the first byte cut off is a continuation byte. With n = 100 and a two-byte
  // character at 99 and 100, end moves to 99 and the whole character goes.
  size_t end = n;
  while (end > 0 && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80) --end;
  s.resize(end);
  return s;
}

}  // namespace

std::optional<fs::path> pictures_folder(std::optional<std::string> pictures_env,
                                        std::optional<std::string> xdg_user_dir,
                                        std::optional<std::string> home) {
  if (absolute(pictures_env)) return fs::path(*pictures_env);
  // An answer equal to the home folder is passed over, so that pictures go to Pictures below it
  // and not loose among everything else.
  if (absolute(xdg_user_dir) && !(absolute(home) && plain(*xdg_user_dir) == plain(*home)))
    return fs::path(*xdg_user_dir);
  if (absolute(home)) return fs::path(*home) / "Pictures";
  return std::nullopt;
}

std::optional<fs::path> screenshot_folder() {
  auto env = environment("XDG_PICTURES_DIR");
  // The program is run only when the variable gives no absolute path, which saves starting a
  // process.
  auto folder = pictures_folder(env, absolute(env) ? std::nullopt : ask_xdg_user_dir(), environment("HOME"));
  if (!folder) return std::nullopt;
  return *folder / "Vestra";
}

std::string screenshot_name(std::string_view title, const std::tm& when) {
  std::string t;
  for (char c : title) {
    const auto u = static_cast<unsigned char>(c);
    const bool refused = u < 0x20 || u == 0x7F || c == '/' || c == '\\' || c == ':';
    t += refused ? '_' : c;
  }
  // Dots and spaces go from both ends, so a title cannot make a hidden file: " ..a b. " becomes "a
  // b". A title of nothing else becomes empty and takes the default below.
  const auto keep = t.find_first_not_of(" ."), last = t.find_last_not_of(" .");
  t = keep == std::string::npos ? std::string() : t.substr(keep, last - keep + 1);
  t = cut_utf8(std::move(t), 100);
  if (t.empty()) t = "Vestra";
  char stamp[40];
  // tm_year counts from 1900 and tm_mon from 0. The time uses hyphens because colons are kept out
  // of the name.
  std::snprintf(stamp, sizeof stamp, " %04d-%02d-%02d %02d-%02d-%02d", when.tm_year + 1900, when.tm_mon + 1,
                when.tm_mday, when.tm_hour, when.tm_min, when.tm_sec);
  return t + stamp + ".png";
}

std::optional<fs::path> save_screenshot(const Surface& picture, const fs::path& folder, std::string_view title,
                                        const std::tm& when, std::string& error) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) {
    error = "cannot make " + folder.string() + ": " + ec.message();
    return std::nullopt;
  }
  const Bytes png = encode_png(picture);
  if (png.empty()) {
    error = "cannot encode the picture";
    return std::nullopt;
  }
  const std::string name = screenshot_name(title, when);
  // Drops the four characters of ".png" so that a number can go before the extension.
  const std::string stem = name.substr(0, name.size() - 4);
  // Written whole under a hidden name first, so that the picture never shows
  // half written, then given its name, never over a file that is there.
  const fs::path part = folder / ("." + name + ".part");
  const int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = "cannot write " + part.string() + ": " + std::strerror(errno);
    return std::nullopt;
  }
  size_t done = 0;
  while (done < png.size()) {
    // write may take fewer bytes than asked, so the loop goes on from done; an interrupted call is
    // simply repeated.
    const ssize_t w = ::write(fd, png.data() + done, png.size() - done);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) break;
    done += static_cast<size_t>(w);
  }
  // Kept now because close may change errno before the message is made.
  const int write_errno = errno;
  if (::close(fd) != 0 || done != png.size()) {
    error = "cannot write " + part.string() + ": " + std::strerror(done != png.size() ? write_errno : errno);
    fs::remove(part, ec);
    return std::nullopt;
  }
  // Tries "x.png", then "x (2).png" and so on up to 999; only a name already taken moves on to the
  // next number.
  for (int n = 1; n < 1000; ++n) {
    const fs::path path = folder / (n == 1 ? name : stem + " (" + std::to_string(n) + ").png");
    int r = ::renameat2(AT_FDCWD, part.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE);
    if (r != 0 && (errno == EINVAL || errno == ENOSYS)) {
      // A file system without that rename: a second name, then the first one goes.
      r = ::link(part.c_str(), path.c_str());
      if (r == 0) ::unlink(part.c_str());
    }
    if (r == 0) return path;
    if (errno == EEXIST) continue;
    error = "cannot name " + path.string() + ": " + std::strerror(errno);
    fs::remove(part, ec);
    return std::nullopt;
  }
  fs::remove(part, ec);
  error = "too many screenshots named " + name + " in " + folder.string();
  return std::nullopt;
}

}  // namespace vestra::platform
