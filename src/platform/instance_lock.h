#pragma once
// The single-instance guard: an exclusive lock on "VESTRAENGINE.lock" in the
// settings folder, held for the life of the process.
#include <filesystem>

namespace vestra::platform {

class InstanceLock {
 public:
  InstanceLock() = default;
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  // False when another process holds the lock. A folder that cannot be made or a
  // file that cannot be opened is reported and lets the game run unguarded.
  bool acquire(const std::filesystem::path& folder);

 private:
  int fd_ = -1;
};

}  // namespace vestra::platform
