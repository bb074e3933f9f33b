// WADY members of any shape through every decoder: effect coding, whole music
// coding and the music stream past its loop point.
#include <cstdint>
#include <span>
#include <vector>

#include "sound/wady.h"

using namespace vestra::sound;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> member(data, size);
  const auto h = ParseWadyHeader(member);
  if (!h || size > (1u << 16)) return 0;
  // Keeps each input quick: the decoders themselves bound output by the bytes.
  if (h->decoded_size <= (1u << 18)) {
    DecodeWadyEffect(member);
    DecodeWadyWhole(member);
  }
  if (auto stream = MusicStream::open(vestra::Bytes(data, data + size))) {
    std::vector<int16_t> out(2 * 700);
    int32_t play_once = data[4] & 3;
    for (size_t frames : {700u, 1u, 333u, 700u}) stream->decode(out.data(), frames, play_once);
  }
  return 0;
}
