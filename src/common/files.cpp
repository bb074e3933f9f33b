/*
 * Reads and writes whole files through raw descriptors, and keeps folders clear of what an
 * interrupted write leaves. write_file_atomic and folder_writable both start from
 * create_temporary, whose names carry the process id; remove_stale_temporaries gets that id back
 * through temporary_owner. The name format is therefore shared by the two helpers and has to
 * change in both together. Failures are told by errno, which must be read or saved before another
 * call can change it.
 */
#include "common/files.h"

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/random.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <string>

#include "common/log.h"

namespace vestra {

namespace fs = std::filesystem;

namespace {

// ".vestra-tmp-PID-XXXXXX-NAME": the process that made it, then a random part,
// so that nothing planted under a guessable name is ever opened.
constexpr std::string_view kTempPrefix = ".vestra-tmp-";

std::string random_part() {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  uint8_t raw[6];
  if (::getrandom(raw, sizeof raw, 0) != static_cast<ssize_t>(sizeof raw)) {
    static uint32_t counter = 0;
    const uint64_t mix = (static_cast<uint64_t>(::getpid()) << 32) ^ ++counter ^
                         reinterpret_cast<uintptr_t>(&counter);
    std::memcpy(raw, &mix, sizeof raw);
  }
  std::string out;
  // The array's size counts its closing NUL, hence the minus one: 62 letters are left, and a byte
  // of 200 picks index 14, the letter o.
  for (uint8_t b : raw) out += kLetters[b % (sizeof kLetters - 1)];
  return out;
}

// Creates a file of a fresh name in `dir`; -1 with errno set when none can be made.
int create_temporary(const fs::path& dir, std::string_view tail, fs::path& made) {
  // Long enough to tell what it was for, short enough for any name limit.
  tail = tail.substr(0, 200);
  for (int attempt = 0; attempt < 100; ++attempt) {
    made = dir / (std::string(kTempPrefix) + std::to_string(::getpid()) + "-" + random_part() + "-" +
                  std::string(tail));
    const int fd = ::open(made.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    // Only a name already taken is worth another try; any other error goes back at once with errno
    // intact.
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

fs::path folder_of(const fs::path& path) {
  fs::path dir = path.parent_path();
  // A bare file name has an empty parent, which sync_folder could not open.
  return dir.empty() ? fs::path(".") : dir;
}

// The rename is only durable once the folder that holds the new name is on the disk.
void sync_folder(const fs::path& dir) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// The process id in a temporary file's name, or 0 when the name is not ours.
pid_t temporary_owner(std::string_view name) {
  if (name.substr(0, kTempPrefix.size()) != kTempPrefix) return 0;
  name.remove_prefix(kTempPrefix.size());
  pid_t pid = 0;
  auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), pid);
  // The digits must be followed by a dash: ".vestra-tmp-123-ab-x" gives 123, ".vestra-tmp-123"
  // gives 0. Zero and negative numbers are refused because kill would take them for process
  // groups.
  if (ec != std::errc() || pid <= 0 || end == name.data() + name.size() || *end != '-') return 0;
  return pid;
}

}  // namespace

bool write_all(int fd, std::string_view data) {
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = ENOSPC;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

bool read_all(int fd, void* data, size_t size) {
  auto* p = static_cast<uint8_t*>(data);
  while (size > 0) {
    const ssize_t n = ::read(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    // An early end leaves errno as it was, and the bytes read so far are already in the caller's
    // buffer.
    if (n <= 0) return false;
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}


// An empty file gives empty Bytes, not nullopt, so callers can tell it from a file that could not
// be read.
std::optional<Bytes> read_file(const fs::path& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  Bytes data;
  uint8_t buf[65536];
  while (true) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {  // a folder, a device fault
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    data.insert(data.end(), buf, buf + n);
  }
  ::close(fd);
  return data;
}

bool write_file_atomic(const fs::path& path, std::string_view data) {
  const fs::path dir = folder_of(path);
  fs::path tmp;
  const int fd = create_temporary(dir, path.filename().string(), tmp);
  if (fd < 0) {
    log("cannot write ", path.string(), ": no temporary file in ", dir.string(), ": ",
        std::strerror(errno));
    return false;
  }
  // The data must be on the disk before the rename, or a crash could leave the final name on an
  // incomplete file.
  bool ok = write_all(fd, data) && ::fsync(fd) == 0;
  // Closing, unlinking and logging may change errno, so the first failure's value is kept for the
  // message.
  int saved = errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    saved = errno;
  }
  if (ok && ::rename(tmp.c_str(), path.c_str()) != 0) {
    ok = false;
    saved = errno;
  }
  if (!ok) {
    log("cannot write ", path.string(), ": ", std::strerror(saved));
    ::unlink(tmp.c_str());
    return false;
  }
  sync_folder(dir);
  return true;
}

bool folder_writable(const fs::path& dir) {
  fs::path probe;
  const int fd = create_temporary(dir, "probe", probe);
  if (fd < 0) return false;
  // One byte is written because a full disk can still allow an empty file to be created.
  const bool ok = write_all(fd, "x");
  ::close(fd);
  ::unlink(probe.c_str());
  return ok;
}

void remove_stale_temporaries(const fs::path& dir) {
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const pid_t owner = temporary_owner(it->path().filename().string());
    if (owner == 0) continue;
    // Signal 0 only asks whether the process exists, and only ESRCH says it does not; a refusal
    // for lack of rights means it is running. Files with our own id count as left over from an
    // earlier process, so this must not run while a write of ours is under way in the folder.
    if (owner != ::getpid() && (::kill(owner, 0) == 0 || errno != ESRCH)) continue;
    const fs::file_status st = it->symlink_status(ec);
    // The increment resets ec, so a failed status skips this entry and not the rest.
    if (ec) continue;
    if (fs::is_regular_file(st) || fs::is_symlink(st)) ::unlink(it->path().c_str());
  }
}

std::optional<fs::path> set_aside(const fs::path& path) {
  for (int n = 0; n < 1000; ++n) {
    fs::path bad = path;
    bad += n == 0 ? std::string(".bad") : ".bad." + std::to_string(n);
    if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, bad.c_str(), RENAME_NOREPLACE) == 0) return bad;
    if (errno == EEXIST) continue;
    // These two errors say that the no-replace flag is not supported here; others end the search.
    if (errno != EINVAL && errno != ENOSYS) break;
    // A file system without the no-replace rename: look first, then rename.
    std::error_code ec;
    if (fs::exists(fs::symlink_status(bad, ec))) continue;
    if (::rename(path.c_str(), bad.c_str()) == 0) return bad;
    break;
  }
  log("cannot set ", path.string(), " aside: ", std::strerror(errno));
  return std::nullopt;
}

std::vector<std::string> subfolder_names(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  // is_directory follows links, so a link to a folder is listed too.
  for (; !ec && it != fs::directory_iterator(); it.increment(ec))
    if (it->is_directory(ec)) names.push_back(it->path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace vestra
