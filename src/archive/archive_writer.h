#pragma once
// Writes archive files in either index layout: the index first, then the
// members' bytes in index order. Used by the vsa tool and by tests.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "archive/archive.h"
#include "common/bytes.h"

namespace vestra {

struct ArchiveMember {
  std::string name;  // Shift-JIS, shorter than the name field
  Bytes data;        // as stored (script members already negated)
};

// The whole archive file, or nothing with `error` set to one line when a name
// does not fit its field or the file would pass the 32-bit offsets.
std::optional<Bytes> build_archive(ArchiveLayout layout, int32_t width,
                                   std::span<const ArchiveMember> members, std::string& error);

}  // namespace vestra
