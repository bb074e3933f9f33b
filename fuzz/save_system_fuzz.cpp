// save0.dat and kaiso.dat of any content: both readers stay inside the file;
// a system file with a fitting checksum is read and written back unchanged.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "save/system_file.h"

using namespace vestra;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> in(data, size);
  std::string reason;
  parse_system(in, reason);
  parse_recollection(in);

  Bytes fitted(data, data + std::min(size, system_layout::kFileSize));
  fitted.resize(system_layout::kFileSize, 0);
  write_u32le(fitted.data() + system_layout::kChecksum,
              system_checksum(std::span(fitted).first(system_layout::kChecksum)));
  auto r = parse_system(fitted, reason);
  if (!r || serialize_system(*r) != fitted) std::abort();
  const RecollectionSlots slots = parse_recollection(in);
  if (parse_recollection(serialize_recollection(slots)).names != slots.names) std::abort();
  return 0;
}
