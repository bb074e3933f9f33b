/*
 * Turns the header and records of an archive file into an in-memory index, then serves members by
 * number from the offsets and sizes it holds. A name goes through find_member to get a number, and
 * read_member, read_member_into or MemberStream::open passes that number to place_member, which
 * reopens the file, checks the record against the file's real size and hands over a descriptor.
 * Reads are positional, so no shared file offset is kept between calls. A separate part at the end
 * decides from a mounts table whether a folder lies on an optical disc.
 */
#include "archive/archive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <utility>

#include "common/log.h"
#include "common/sjis.h"

namespace vestra {

namespace {

// An open file descriptor that closes itself.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  // Gives up ownership: the stored -1 makes the destructor skip the close, so the caller must
  // close the returned descriptor.
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

// The size of a regular file, or -1.
int64_t regular_file_size(int fd) {
  struct stat st {};
  // Opening a directory read-only can succeed, so the file type is checked here as well as the
  // fstat result.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return st.st_size;
}

// Reads up to out.size() bytes at `at`; gives the count read.
size_t read_at(int fd, int64_t at, std::span<uint8_t> out) {
  // pread may return fewer bytes than asked, so the loop goes on from what is already in. An
  // interrupted call is retried; end of file and any other error both end the loop, and callers
  // see either one as a short count.
  size_t done = 0;
  while (done < out.size()) {
    ssize_t n = ::pread(fd, out.data() + done, out.size() - done, at + static_cast<int64_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  return done;
}

std::string printable(std::string_view name) { return sjis::to_utf8(name); }

// Where a member's bytes are: the file opened, the offset and the bytes present.
struct MemberPlace {
  // A raw descriptor owned by whoever receives the struct: the readers wrap it in Fd, and
  // MemberStream closes it in its destructor.
  int fd;
  int64_t offset;
  int64_t present;
  int64_t file_size;
};

// `whole`: the member's size is to be read, and a member cut short is reported.
// Streams read on from the offset and do not rely on the size.
std::optional<MemberPlace> place_member(const ArchiveIndex& index, int32_t member, bool whole) {
  if (member < 0 || member >= index.count() || !index.present()) return std::nullopt;
  int fd = ::open(index.path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    log("archive ", index.path, ": cannot open: ", std::strerror(errno));
    return std::nullopt;
  }
  // From here every early return closes the file; only the successful return releases it.
  Fd file(fd);
  int64_t file_size = regular_file_size(fd);
  if (file_size < 0) {
    log("archive ", index.path, ": not a readable file");
    return std::nullopt;
  }
  const std::string& name = index.names[static_cast<size_t>(member)];
  int64_t offset = index.offsets[static_cast<size_t>(member)];
  int64_t size = index.sizes[static_cast<size_t>(member)];
  if (offset < 0 || (whole && size < 0)) {
    log("archive ", index.path, ": member ", printable(name), " has offset ", offset, " and size ",
        size, ": nothing read");
    return std::nullopt;
  }
  if (!whole && offset > file_size) {
    log("archive ", index.path, ": member ", printable(name), " starts at ", offset,
        ", past the end of the file: nothing read");
    return std::nullopt;
  }
  // The inner max keeps the upper bound from falling below zero, which std::clamp requires, since
  // a stream may have a negative size. With a file of 1000 bytes, offset 900 and size 300 give 100
  // bytes present; offset 1200 gives 0, so a whole read yields an empty member rather than a
  // failure.
  int64_t present = std::clamp<int64_t>(file_size - offset, 0, std::max<int64_t>(size, 0));
  if (whole && present < size)
    log("archive ", index.path, ": member ", printable(name), " is truncated: ", present, " of ",
        size, " bytes present");
  return MemberPlace{file.release(), offset, present, file_size};
}

}  // namespace

int32_t ArchiveIndex::find_member(std::string_view name) const {
  auto it = first_.find(sjis::upper(name));
  return it == first_.end() ? -1 : it->second;
}

void ArchiveIndex::add(std::string_view name, int32_t offset, int32_t size) {
  std::string upper = sjis::upper(name);
  // Must come before the push_back calls, while count() is still the number this record is about
  // to get, and before `upper` is moved from. try_emplace leaves an existing entry alone, so a
  // duplicate name still takes a number but is reachable by that number only.
  first_.try_emplace(upper, count());
  names.push_back(std::move(upper));
  offsets.push_back(offset);
  sizes.push_back(size);
}

// The records an index of `count` records of `record` bytes keeps: those the
// file holds, and at most the reader's limits.
int64_t records_kept(int64_t count, int64_t record, int64_t room) {
  // A record is at least 8 bytes, so the divisions are defined. For layout A the byte limit allows
  // (67108864 - 8) / 64 = 1048575 records, so the member limit of 1000000 decides; for a name
  // width of 100 it allows 67108856 / 108 = 621378, and the byte limit decides.
  return std::min({count, room / record, kIndexMemberLimit, (kIndexByteLimit - 8) / record});
}

ArchiveIndex parse_archive_index(std::span<const uint8_t> data, ArchiveLayout layout,
                                 std::string_view label, int64_t file_size) {
  ArchiveIndex index;
  index.layout = layout;
  const size_t header = layout == ArchiveLayout::A ? 4 : 8;
  if (data.size() < header) {
    log("archive ", label, ": index header truncated (", data.size(), " bytes)");
    return index;
  }
  int64_t count = read_i32le(data, 0);
  size_t name_size = kLayoutANameSize;
  if (layout == ArchiveLayout::B) {
    index.width = read_i32le(data, 4);
    if (index.width < 0) {
      log("archive ", label, ": negative name width ", index.width, ": index ignored");
      index.width = 0;
      return index;
    }
    // The width is known to be non-negative here; a negative one would turn into a huge size_t and
    // spoil the record size.
    name_size = static_cast<size_t>(index.width);
  }
  if (count < 0) {
    log("archive ", label, ": negative member count ", count, ": index ignored");
    return index;
  }
  const size_t record = name_size + 8;
  if (file_size < 0) file_size = static_cast<int64_t>(data.size());
  // Whole records that fit after the header: a layout A file of 1000 bytes holds (1000 - 4) / 64 =
  // 15. The max keeps the room at zero when the stated file size is smaller than the header.
  const int64_t fit = (std::max<int64_t>(file_size, static_cast<int64_t>(header)) - static_cast<int64_t>(header)) /
                      static_cast<int64_t>(record);
  // Checked before anything is kept: a count the file can hold can still be
  // more than any game has (a sparse file of zeros holds millions).
  const int64_t kept = records_kept(std::min(count, fit), static_cast<int64_t>(record), INT64_MAX);
  if (kept < std::min(count, fit)) {
    log("archive ", label, ": member count ", count, " is more than an index may hold (",
        kIndexMemberLimit, " members, ", kIndexByteLimit, " bytes): ", kept, " records read");
  } else if (count > fit) {
    log("archive ", label, ": member count ", count, " runs past the end of the file: ", fit,
        " records read");
  }
  count = std::min(count, kept);
  // `data` may be shorter than the file size passed in, so the count is cut again to the records
  // really in memory. This bound is what keeps each subspan below inside `data`.
  count = std::min(count, static_cast<int64_t>((data.size() - header) / record));
  index.names.reserve(static_cast<size_t>(count));
  index.offsets.reserve(static_cast<size_t>(count));
  index.sizes.reserve(static_cast<size_t>(count));
  for (int64_t i = 0; i < count; ++i) {
    auto rec = data.subspan(header + static_cast<size_t>(i) * record, record);
    index.add(fixed_text(rec.first(name_size)), read_i32le(rec, name_size),
              read_i32le(rec, name_size + 4));
  }
  return index;
}

ArchiveIndex read_archive_index(const std::filesystem::path& path, ArchiveLayout layout) {
  ArchiveIndex empty;
  empty.layout = layout;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return empty;
  Fd file(fd);
  int64_t file_size = regular_file_size(fd);
  if (file_size < 0) {
    log("archive ", path.string(), ": not a readable file");
    return empty;
  }
  // Only the index is read: the header says how long it is, the file how long it can be.
  uint8_t head[8] = {};
  // Eight bytes cover the header of both layouts. In a shorter file the rest of `head` stays zero,
  // and the check of `got` below keeps a partial header from being used to size the read.
  size_t got = read_at(fd, 0, head);
  int64_t count = read_i32le(head, 0);
  int64_t width = layout == ArchiveLayout::A ? static_cast<int64_t>(kLayoutANameSize)
                                             : static_cast<int64_t>(read_i32le(head, 4));
  int64_t header = layout == ArchiveLayout::A ? 4 : 8;
  int64_t wanted = header;
  if (got >= static_cast<size_t>(header) && count > 0 && width >= 0)
    wanted = header + records_kept(count, width + 8, std::max<int64_t>(file_size - header, 0)) * (width + 8);
  // For a file shorter than its header this takes just the bytes there are, and
  // parse_archive_index then reports the truncation.
  Bytes data(static_cast<size_t>(std::min(wanted, file_size)));
  data.resize(read_at(fd, 0, data));
  ArchiveIndex index = parse_archive_index(data, layout, path.string(), file_size);
  // Set even when the parse gave no members, so present() tells that the file could be read, not
  // that its index was usable.
  index.path = path.string();
  return index;
}

std::optional<Bytes> read_member(const ArchiveIndex& index, int32_t member) {
  auto place = place_member(index, member, true);
  if (!place) return std::nullopt;
  Fd file(place->fd);
  // Sized by the bytes present, not by the index's size field, so a false size cannot ask for more
  // memory than the file's length. The resize after the read drops the tail if fewer bytes arrive.
  Bytes out(static_cast<size_t>(place->present));
  out.resize(read_at(file.get(), place->offset, out));
  return out;
}

std::optional<size_t> read_member_into(const ArchiveIndex& index, int32_t member,
                                       std::span<uint8_t> buffer) {
  auto place = place_member(index, member, true);
  if (!place) return std::nullopt;
  Fd file(place->fd);
  if (place->present > static_cast<int64_t>(buffer.size())) {
    log("archive ", index.path, ": member ", printable(index.names[static_cast<size_t>(member)]),
        " (", place->present, " bytes) is larger than its ", buffer.size(),
        "-byte buffer: not read");
    return std::nullopt;
  }
  return read_at(file.get(), place->offset, buffer.first(static_cast<size_t>(place->present)));
}

MemberStream::MemberStream(int fd, int64_t offset, int64_t file_size, int32_t size)
    : fd_(fd), offset_(offset), file_size_(file_size), size_(size) {}

// The source is left with -1, so its destructor does not close the descriptor that now belongs to
// this stream.
MemberStream::MemberStream(MemberStream&& o) noexcept
    : fd_(std::exchange(o.fd_, -1)),
      offset_(o.offset_),
      file_size_(o.file_size_),
      position_(o.position_),
      size_(o.size_) {}

MemberStream& MemberStream::operator=(MemberStream&& o) noexcept {
  // Without this test a self-move would close the descriptor and then go on holding its number.
  if (this != &o) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(o.fd_, -1);
    offset_ = o.offset_;
    file_size_ = o.file_size_;
    position_ = o.position_;
    size_ = o.size_;
  }
  return *this;
}

MemberStream::~MemberStream() {
  if (fd_ >= 0) ::close(fd_);
}

std::optional<MemberStream> MemberStream::open(const ArchiveIndex& index, int32_t member) {
  auto place = place_member(index, member, false);
  if (!place) return std::nullopt;
  return MemberStream(place->fd, place->offset, place->file_size,
                      index.sizes[static_cast<size_t>(member)]);
}

size_t MemberStream::read(std::span<uint8_t> out) {
  // The limit is the end of the file, not the member's size, so a read can run on into the bytes
  // of following members. The position advances by what was really read.
  int64_t n = std::clamp<int64_t>(available(), 0, static_cast<int64_t>(out.size()));
  size_t got = read_at(fd_, offset_ + position_, out.first(static_cast<size_t>(n)));
  position_ += static_cast<int64_t>(got);
  return got;
}

bool MemberStream::seek(int64_t position) {
  // The exact end of the file is accepted; a read there gives 0 bytes.
  if (position < 0 || position > file_size_ - offset_) return false;
  position_ = position;
  return true;
}

void negate_bytes(std::span<uint8_t> bytes) {
  // Negation is modulo 256: 0x01 becomes 0xFF and back, while 0x00 and 0x80 stay as they are.
  for (auto& b : bytes) b = static_cast<uint8_t>(-b);
}

namespace {

// Mount points in the mounts table write space, tab, newline and backslash as octal.
std::string unescape_mount(std::string_view s) {
  auto oct = [](char c) { return c >= '0' && c <= '7'; };
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    // Needs three octal digits after the backslash, otherwise the backslash is copied as it
    // stands. "\040" gives 0 * 64 + 4 * 8 + 0 = 32, a space.
    if (s[i] == '\\' && i + 3 < s.size() && oct(s[i + 1]) && oct(s[i + 2]) && oct(s[i + 3])) {
      out += static_cast<char>((s[i + 1] - '0') * 64 + (s[i + 2] - '0') * 8 + (s[i + 3] - '0'));
      i += 3;
    } else {
      out += s[i];
    }
  }
  return out;
}

bool holds(std::string_view mount_point, std::string_view path) {
  if (path.substr(0, mount_point.size()) != mount_point) return false;
  // A matching prefix must end at a path component: "/mnt" holds "/mnt/cd" but not "/mnt2". The
  // root "/" passes by its own trailing slash.
  return path.size() == mount_point.size() || mount_point.ends_with('/') ||
         path[mount_point.size()] == '/';
}

}  // namespace

bool on_optical_disc(const std::filesystem::path& folder, std::string_view mounts) {
  std::error_code ec;
  if (folder.empty() || !std::filesystem::is_directory(folder, ec)) return false;
  // Symbolic links and dot components are resolved first, because the mounts are matched by
  // comparing text.
  std::string path = std::filesystem::canonical(folder, ec).string();
  if (ec) return false;
  // For "/mnt/cd/data" with "/" as ext4 and "/mnt/cd" as iso9660, both hold the path and the
  // longer one decides, in whichever order they are listed, so the answer is true.
  size_t best = 0;
  bool found = false, optical = false;
  std::istringstream in{std::string(mounts)};
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    std::string device, mount_point, type;
    if (!(fields >> device >> mount_point >> type)) continue;
    mount_point = unescape_mount(mount_point);
    // The longest mount point that holds the folder is its mount; a later mount
    // over the same point hides an earlier one.
    if (!holds(mount_point, path) || (found && mount_point.size() < best)) continue;
    found = true;
    best = mount_point.size();
    optical = type == "iso9660" || type == "udf";
  }
  return optical;
}

bool on_optical_disc(const std::filesystem::path& folder) {
  std::ifstream in("/proc/self/mounts");
  std::stringstream s;
  // If the table cannot be opened the text stays empty, no mount matches and the answer is false.
  s << in.rdbuf();
  return on_optical_disc(folder, s.str());
}

}  // namespace vestra
