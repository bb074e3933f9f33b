// Layout A indexes (the script archives) over arbitrary bytes.
#include "archive_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vestra::fuzz::read_archive_bytes(data, size, vestra::ArchiveLayout::A);
  return 0;
}
