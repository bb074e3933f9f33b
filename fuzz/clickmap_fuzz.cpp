// The "map" block reader over arbitrary decoded blocks: the first byte gives the
// length of the section name taken from the bytes after it.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "script/choices.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t name_size = std::min<size_t>(data[0] % 16, size - 1);
  const std::string_view name(reinterpret_cast<const char*>(data + 1), name_size);
  const std::span<const uint8_t> block(data + 1 + name_size, size - 1 - name_size);
  static const vestra::Surface parts = [] {
    vestra::Surface s(8, 8);
    s.fill(0x123456);
    return s;
  }();
  if (auto regions = vestra::read_map_section(block, name)) {
    for (const vestra::MapRegion& r : *regions) {
      (void)vestra::colour_key_hit(parts, r, r.rect.left, r.rect.top);
      (void)r.rect.contains(r.place_x, r.place_y);
    }
  }
  return 0;
}
