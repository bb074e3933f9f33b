// Save slot files of any content: the reader refuses or takes them apart inside
// their fields, and what it accepts is written back byte for byte where it is
// significant.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "save/slot_file.h"

using namespace vestra;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string reason;
  parse_slot(std::span<const uint8_t>(data, size), reason);
  // Most mutations change the size: the same bytes fitted to a whole file reach
  // every field.
  Bytes fitted(data, data + std::min(size, slot_layout::kFileSize));
  fitted.resize(slot_layout::kFileSize, 0);
  auto r = parse_slot(fitted, reason);
  if (!r) return 0;
  const Bytes again = serialize_slot(*r);
  auto back = parse_slot(again, reason);
  if (!back || serialize_slot(*back) != again) std::abort();
  return 0;
}
