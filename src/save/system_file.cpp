/*
 * Turns the system save and the recollection slots into byte images and back. Writing fills a
 * zeroed buffer of fixed size at the layout's offsets, and the system image gets its checksum
 * last, over the bytes before the checksum field. Reading a system image checks the size, then the
 * checksum, and only then builds a record, so a refused image gives a reason and no record. The
 * recollection image carries no checksum, and its reader refuses nothing.
 */
#include "save/system_file.h"

#include <algorithm>

namespace vestra {

namespace Layout = system_layout;

namespace {

std::array<uint32_t, 256> make_table() {
  std::array<uint32_t, 256> t{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    t[i] = c;
  }
  return t;
}

}  // namespace

uint32_t system_checksum(std::span<const uint8_t> bytes) {
  static const std::array<uint32_t, 256> table = make_table();
  uint32_t r = kChecksumSeed;
  // The low byte of the register, mixed with the input byte, picks the table entry; one lookup
  // stands for eight of the one-bit steps in make_table.
  for (uint8_t b : bytes) r = (r >> 8) ^ table[(r ^ b) & 0xFF];
  return r;
}

int32_t SystemRecord::play_counter() const { return read_i32le(CG, Layout::kCounter); }
void SystemRecord::set_play_counter(int32_t n) { write_u32le(CG.data() + Layout::kCounter, static_cast<uint32_t>(n)); }

Bytes serialize_system(const SystemRecord& r) {
  Bytes out(Layout::kFileSize, 0);
  std::copy(r.E.begin(), r.E.end(), out.begin() + Layout::kE);
  std::copy(r.CG.begin(), r.CG.end(), out.begin() + Layout::kCG);
  std::copy(r.scene.begin(), r.scene.end(), out.begin() + Layout::kScene);
  std::copy(r.read.begin(), r.read.end(), out.begin() + Layout::kRead);
  write_u32le(out.data() + Layout::kChecksum, system_checksum(std::span(out).first(Layout::kChecksum)));
  return out;
}

std::optional<SystemRecord> parse_system(std::span<const uint8_t> in, std::string& reason) {
  if (in.size() != Layout::kFileSize) {
    reason = std::to_string(in.size()) + " bytes, not " + std::to_string(Layout::kFileSize);
    return std::nullopt;
  }
  // The size check must come first: it keeps this read and the fixed offsets below inside the
  // image.
  if (system_checksum(in.first(Layout::kChecksum)) != read_u32le(in, Layout::kChecksum)) {
    reason = "checksum does not match";
    return std::nullopt;
  }
  SystemRecord r;
  auto take = [&](size_t at, std::span<uint8_t> to) {
    auto f = in.subspan(at, to.size());
    std::copy(f.begin(), f.end(), to.begin());
  };
  take(Layout::kE, r.E);
  take(Layout::kCG, r.CG);
  take(Layout::kScene, r.scene);
  take(Layout::kRead, r.read);
  return r;
}

void merge_bits(std::span<uint8_t> into, std::span<const uint8_t> from, size_t count) {
  count = std::min({count, into.size(), from.size()});
  for (size_t i = 0; i < count; ++i) into[i] |= from[i];
}

Bytes serialize_recollection(const RecollectionSlots& s) {
  Bytes out(Layout::kKaisoSize, 0);
  // A row takes 200 bytes, so entry 3 of row 2 lies at 2 * 200 + 3 * 4 = 412.
  for (size_t k = 0; k < s.entries.size(); ++k)
    for (size_t i = 0; i < s.entries[k].size(); ++i)
      write_u32le(out.data() + k * 200 + i * 4, static_cast<uint32_t>(s.entries[k][i]));
  for (size_t k = 0; k < s.names.size(); ++k)
    put_fixed_text(std::span(out).subspan(Layout::kKaisoNames + k * Layout::kKaisoNameSize, Layout::kKaisoNameSize), s.names[k]);
  return out;
}

RecollectionSlots parse_recollection(std::span<const uint8_t> in) {
  RecollectionSlots s;
  for (size_t k = 0; k < s.entries.size(); ++k)
    for (size_t i = 0; i < s.entries[k].size(); ++i) s.entries[k][i] = read_i32le(in, k * 200 + i * 4);
  for (size_t k = 0; k < s.names.size(); ++k) {
    const size_t at = Layout::kKaisoNames + k * Layout::kKaisoNameSize;
    if (at >= in.size()) break;
    // At most 63 of a field's 64 bytes are read, and fewer when the image ends inside the field.
    const auto f = in.subspan(at, std::min(Layout::kKaisoNameSize - 1, in.size() - at));
    s.names[k] = std::string(fixed_text(f));
  }
  return s;
}

}  // namespace vestra
