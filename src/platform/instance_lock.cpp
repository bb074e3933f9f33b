/*
 * Guards against a second instance with a non-blocking flock on a file in the settings folder,
 * held through the open descriptor until the object is destroyed.
 */
#include "platform/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "common/log.h"

namespace vestra::platform {

InstanceLock::~InstanceLock() {
  if (fd_ >= 0) ::close(fd_);
}

bool InstanceLock::acquire(const std::filesystem::path& folder) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  auto path = folder / "VESTRAENGINE.lock";
  // Close-on-exec matters: a child program inheriting the descriptor would keep the lock after
  // this process ends.
  fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd_ < 0) {
    log("cannot open ", path.string(), ": ", std::strerror(errno));
    return true;
  }
  if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd_);
    fd_ = -1;
    return errno != EWOULDBLOCK;
  }
  return true;
}

}  // namespace vestra::platform
