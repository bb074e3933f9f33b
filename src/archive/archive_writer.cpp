/*
 * Builds the archive in memory: it validates every name and sums the sizes first, then writes the
 * index, then appends the data. A rejected archive therefore costs no output allocation, and the
 * offsets are known before any data is placed.
 */
#include "archive/archive_writer.h"

#include <cstdint>
#include <limits>

namespace vestra {

std::optional<Bytes> build_archive(ArchiveLayout layout, int32_t width,
                                   std::span<const ArchiveMember> members, std::string& error) {
  if (layout == ArchiveLayout::B && width <= 0) {
    error = "name width must be positive";
    return std::nullopt;
  }
  const size_t field = layout == ArchiveLayout::A ? kLayoutANameSize : static_cast<size_t>(width);
  const size_t header = layout == ArchiveLayout::A ? 4 : 8;
  // Also the offset of the first member's data: layout B with width 16 and two members gives 8 +
  // (16 + 8) * 2 = 56.
  const uint64_t directory = header + static_cast<uint64_t>(field + 8) * members.size();
  uint64_t total = directory;
  for (const auto& m : members) {
    // The reader ends a name at its first NUL and needs one inside the field.
    if (m.name.empty() || m.name.size() >= field || m.name.find('\0') != std::string::npos) {
      error = "member name '" + m.name + "' must be 1 to " + std::to_string(field - 1) +
              " bytes without NUL";
      return std::nullopt;
    }
    total += m.data.size();
  }
  // Summed in 64 bits and tested before the casts below, so each offset and size fits its 32-bit
  // field.
  if (total > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) {
    error = "archive would be larger than 2 GiB";
    return std::nullopt;
  }
  Bytes out;
  out.reserve(static_cast<size_t>(total));
  append_u32le(out, static_cast<uint32_t>(members.size()));
  if (layout == ArchiveLayout::B) append_u32le(out, static_cast<uint32_t>(width));
  uint64_t offset = directory;
  for (const auto& m : members) {
    size_t at = out.size();
    out.resize(at + field);
    put_fixed_text(std::span<uint8_t>(out).subspan(at, field), m.name);
    append_u32le(out, static_cast<uint32_t>(offset));
    append_u32le(out, static_cast<uint32_t>(m.data.size()));
    // Must advance in the order the data loop below appends; an empty member shares its offset
    // with the next one.
    offset += m.data.size();
  }
  for (const auto& m : members) out.insert(out.end(), m.data.begin(), m.data.end());
  return out;
}

}  // namespace vestra
