// JPEG pictures from arbitrary bytes through the decoder bridge.
#include <cstddef>
#include <cstdint>
#include <span>

#include "archive/jpeg_picture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vestra::Surface target;
  std::string error;
  // Small pictures only, so that every input is quick.
  vestra::decode_jpeg(std::span<const uint8_t>(data, size), target, &error, 96 * 96);
  return 0;
}
