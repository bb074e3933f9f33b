// Animation members over arbitrary bytes: the tables, every frame's and the
// sound's bytes, the hold walk, and the frames decoded as the player would.
#include <cstddef>
#include <cstdint>
#include <span>

#include "archive/jpeg_picture.h"
#include "graphics/animation.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vestra;
  const std::span<const uint8_t> member(data, size);
  const auto a = parse_animation(member);
  if (!a) return 0;
  size_t bytes = sound_data(*a, member).size();
  Surface picture;
  for (size_t i = 0; i < a->frames.size(); ++i) {
    const auto frame = frame_data(*a, member, i);
    bytes += frame.size();
    // Small pictures only: the decoder's own limits are fuzzed elsewhere.
    if (i < 4) decode_jpeg(frame, picture, nullptr, 64 * 64);
    bytes += hold_redraws(*a, i, static_cast<uint32_t>(i % 5)).size();
  }
  return bytes > size * 2 + a->frames.size() * 5 ? 1 : 0;
}
