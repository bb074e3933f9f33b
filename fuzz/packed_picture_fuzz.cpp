// Packed pictures from arbitrary bytes: every stage must stay inside its buffers.
#include <cstddef>
#include <cstdint>
#include <span>

#include "archive/packed_picture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::span<const uint8_t> in(data, size);
  // Small pictures only, so that every input is quick.
  vestra::Surface target;
  vestra::decode_packed_picture(in, target, 128 * 128);
  uint8_t out[4096];
  vestra::lz_decode(in, out);
  // Long enough for the decoding that no longer checks distances against the start.
  static uint8_t far[24 * 1024];
  vestra::lz_decode(in, far);
  size_t rle = vestra::rle_decode(in, std::span<uint8_t>(out, 1000));
  vestra::delta_decode(std::span<uint8_t>(out, rle));
  return 0;
}
