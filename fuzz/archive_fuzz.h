#pragma once
// The archive reader over arbitrary file bytes: the index, whole-member reads,
// reads into a small buffer and streams, all of which must stay inside the file.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "archive/archive.h"

namespace vestra::fuzz {

inline void read_archive_bytes(const uint8_t* data, size_t size, ArchiveLayout layout) {
  parse_archive_index({data, size}, layout, "fuzz");
  int fd = memfd_create("archive", MFD_CLOEXEC);
  if (fd < 0) return;
  size_t done = 0;
  while (done < size) {
    ssize_t n = ::write(fd, data + done, size - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  ArchiveIndex index = read_archive_index("/proc/self/fd/" + std::to_string(fd), layout);
  uint8_t small[64];
  for (int32_t i = 0; i < index.count() && i < 16; ++i) {
    index.find_member(index.names[static_cast<size_t>(i)]);
    read_member(index, i);
    read_member_into(index, i, small);
    if (auto stream = MemberStream::open(index, i)) {
      stream->read(small);
      stream->seek(stream->member_size());
      stream->read(small);
    }
  }
  ::close(fd);
}

}  // namespace vestra::fuzz
