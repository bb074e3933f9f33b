// Ogg voices of any shape through libvorbisfile's memory callbacks and the trim.
#include <cstdint>
#include <span>

#include "sound/ogg.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vestra::sound::DecodeOgg(std::span<const uint8_t>(data, size), 1u << 15);
  return 0;
}
