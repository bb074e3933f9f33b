/*
 * Turns a picture name into a decoded surface. load_image asks find_image for the member and
 * chooses the decoder by the archive that holds it: members of the JPEG archive are read whole,
 * others are streamed, header first and then the body. Read failures are logged with the name
 * converted to UTF-8.
 */
#include "graphics/image_loader.h"

#include <algorithm>
#include <string>

#include "archive/jpeg_picture.h"
#include "archive/packed_picture.h"
#include "common/log.h"
#include "common/sjis.h"

namespace vestra {

namespace {

bool load_jpeg(const MemberRef& ref, std::string_view name, Surface& target) {
  auto data = read_member(*ref.archive, ref.member);
  if (!data) {
    log("picture ", sjis::to_utf8(name), ": cannot be read from ", ref.archive->path);
    return false;
  }
  std::string error;
  if (!decode_jpeg(*data, target, &error)) {
    log("picture ", sjis::to_utf8(name), ": ", error);
    return false;
  }
  return true;
}

// Graphics volumes' index sizes are not to be relied on: the header's own
// length says how much follows, up to the end of the file.
bool load_packed(const MemberRef& ref, std::string_view name, Surface& target) {
  auto stream = MemberStream::open(*ref.archive, ref.member);
  if (!stream) {
    log("picture ", sjis::to_utf8(name), ": cannot be read from ", ref.archive->path);
    return false;
  }
  Bytes member(kPackedHeaderSize);
  if (stream->read(member) < kPackedHeaderSize) {
    log("picture ", sjis::to_utf8(name), ": truncated header");
    return false;
  }
  int32_t length = read_i32le(member, 4);
  // A negative length becomes 0, and a length beyond the bytes still available is cut to them, so
  // the header cannot ask for an oversized buffer.
  int64_t want = std::clamp<int64_t>(length, 0, stream->available());
  member.resize(kPackedHeaderSize + static_cast<size_t>(want));
  size_t got = stream->read(std::span<uint8_t>(member).subspan(kPackedHeaderSize));
  // After a short read the buffer shrinks, so the decoder sees only bytes that arrived.
  member.resize(kPackedHeaderSize + got);
  return decode_packed_picture(member, target);
}

}  // namespace

bool load_image(const Archives& archives, std::string_view name, Surface& target) {
  auto ref = find_image(archives, name);
  if (!ref) return false;
  // The archive is told by address, so the reference must point into this same Archives object.
  if (ref->archive == &archives.jpeg) return load_jpeg(*ref, name, target);
  return load_packed(*ref, name, target);
}

bool image_exists(const Archives& archives, std::string_view name) {
  return find_image(archives, name).has_value();
}

}  // namespace vestra
