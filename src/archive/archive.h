#pragma once
// One archive file's index: the member names, offsets and sizes, read once at
// start-up; members are read later by reopening the file. The index is trusted
// as far as it goes, but nothing in it can make a read leave the file or the
// caller's buffer: faults are reported on standard error, one line each.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/bytes.h"

namespace vestra {

// A: count, then 64-byte records (56-byte name, offset, size): the script archives.
// B: count, name width W, then (W + 8)-byte records: every other archive.
enum class ArchiveLayout { A, B };

inline constexpr size_t kLayoutANameSize = 56;
inline constexpr size_t kLayoutARecordSize = 64;

class ArchiveIndex {
 public:
  // The path the archive was read from; empty when it is absent.
  std::string path;
  ArchiveLayout layout = ArchiveLayout::B;
  int32_t width = 0;               // layout B only
  std::vector<std::string> names;  // upper-cased, in index order
  std::vector<int32_t> offsets, sizes;

  int32_t count() const { return static_cast<int32_t>(names.size()); }
  bool present() const { return !path.empty(); }

  // The number of the first member called `name` (letter case ignored), or -1.
  int32_t find_member(std::string_view name) const;

  // Appends a record; the first record of a name is the one found.
  void add(std::string_view name, int32_t offset, int32_t size);

 private:
  std::unordered_map<std::string, int32_t> first_;
};

// No game's archive comes near these: an index that claims more is read only
// this far, so that a count in a large sparse file cannot take the memory.
inline constexpr int64_t kIndexMemberLimit = 1000000;
inline constexpr int64_t kIndexByteLimit = 64 << 20;

// Parses an index from the first bytes of an archive file of `file_size` bytes
// (-1: `data` is the whole file). `label` names the archive in fault reports.
// Records past the end of the file or of `data`, or past the limits above, are
// not read.
ArchiveIndex parse_archive_index(std::span<const uint8_t> data, ArchiveLayout layout,
                                 std::string_view label, int64_t file_size = -1);

// Reads the index of the file at `path`; an absent or unreadable file gives an
// empty index with an empty path.
ArchiveIndex read_archive_index(const std::filesystem::path& path, ArchiveLayout layout);

// Reads a member whole. A member that runs past the end of the file yields the
// bytes present. Nothing when the number is out of range or the file cannot be
// opened.
std::optional<Bytes> read_member(const ArchiveIndex& index, int32_t member);

// Reads a member into `buffer`; gives the number of bytes read, or nothing when
// the member cannot be read or is larger than the buffer (nothing is written then).
std::optional<size_t> read_member_into(const ArchiveIndex& index, int32_t member,
                                       std::span<uint8_t> buffer);

// A member opened for streaming: decoders that carry their own lengths read on
// from the member's offset up to the end of the file.
class MemberStream {
 public:
  static std::optional<MemberStream> open(const ArchiveIndex& index, int32_t member);
  MemberStream(MemberStream&& other) noexcept;
  MemberStream& operator=(MemberStream&& other) noexcept;
  MemberStream(const MemberStream&) = delete;
  MemberStream& operator=(const MemberStream&) = delete;
  ~MemberStream();

  // Reads up to out.size() bytes; fewer at the end of the file.
  size_t read(std::span<uint8_t> out);
  // Moves to `position` bytes from the member's start; false past the file's end.
  bool seek(int64_t position);
  int64_t position() const { return position_; }
  // Bytes from the current position to the end of the file.
  int64_t available() const { return file_size_ - offset_ - position_; }
  // The size the index gives (graphics volumes' sizes are not to be relied on).
  int32_t member_size() const { return size_; }

 private:
  MemberStream(int fd, int64_t offset, int64_t file_size, int32_t size);
  int fd_ = -1;
  int64_t offset_ = 0, file_size_ = 0, position_ = 0;
  int32_t size_ = 0;
};

// Script members are stored with every byte negated; applying this twice gives
// the bytes back.
void negate_bytes(std::span<uint8_t> bytes);

// True when the mount that holds `folder` is an optical disc (iso9660 or udf)
// according to `mounts`, text in the form of /proc/self/mounts.
bool on_optical_disc(const std::filesystem::path& folder, std::string_view mounts);
// The same against the running system's mounts.
bool on_optical_disc(const std::filesystem::path& folder);

}  // namespace vestra
