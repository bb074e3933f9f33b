// Windows bitmaps (the panic picture) from arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <span>

#include "archive/bmp_picture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Small pictures only, so that every input is quick.
  vestra::decode_bmp(std::span<const uint8_t>(data, size), nullptr, 96 * 96);
  return 0;
}
