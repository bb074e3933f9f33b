#pragma once
// Animation members: a header, five per-frame tables and complete JPEG pictures,
// optionally followed by a WADY sound, in one archive member.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "common/bytes.h"
#include "common/surface.h"

namespace vestra {

struct AnimationFrame {
  enum Kind : int16_t { Full = 0, Partial = 1, Hold = 2 };
  int16_t kind = Full;
  int16_t x = 0, y = 0;  // a partial frame's place in the movie area
  uint32_t offset = 0, length = 0;
};

struct Animation {
  uint32_t period = 0;       // ms
  int32_t width = 0, height = 0;
  uint32_t sound_length = 0, sound_offset = 0;
  std::vector<AnimationFrame> frames;
};

inline constexpr size_t kAnimationHeaderSize = 24;
inline constexpr size_t kAnimationTableBytes = 14;  // per frame: kind, x, y, offset, length
// A longer embedded sound is streamed as music, a shorter one played whole.
inline constexpr uint32_t kAnimationStreamedSound = 3999999;

// The header and tables; nothing when the tables do not fit in the member.
// Offsets and lengths are kept as written: frame_data and sound_data check them.
std::optional<Animation> parse_animation(std::span<const uint8_t> member);

// The frame's JPEG bytes, or an empty span when they lie outside the member.
std::span<const uint8_t> frame_data(const Animation& a, std::span<const uint8_t> member, size_t frame);
// The embedded sound's bytes, or an empty span when it is absent or lies
// outside the member.
std::span<const uint8_t> sound_data(const Animation& a, std::span<const uint8_t> member);

// After drawing frame `pos`, `late` ms behind its time: the next frame to draw,
// the frames passed over, and the sleep before it.
struct AnimationStep {
  size_t next = 0;
  uint32_t skipped = 0;
  uint32_t sleep = 0;
};
AnimationStep next_animation_step(size_t pos, int64_t late, uint32_t period);

// What a hold frame at `pos` redraws after `skipped` frames were passed over:
// walking back from pos - 1 to pos - skipped, the full frames met before a
// partial one, given oldest first so that the newest ends on the screen.
std::vector<size_t> hold_redraws(const Animation& a, size_t pos, uint32_t skipped);

// The member bytes of an animation: header, tables, then the pictures and the
// sound in that order (offsets filled in).
struct AnimationSource {
  uint32_t period = 0;
  int32_t width = 0, height = 0;
  struct Frame {
    int16_t kind = AnimationFrame::Full;
    int16_t x = 0, y = 0;
    Bytes jpeg;
  };
  std::vector<Frame> frames;
  Bytes sound;
};
Bytes build_animation(const AnimationSource& source);

// The double-size form's smoothing: every other output pixel and row is the
// per-byte average (a >> 1) + (b >> 1) of its neighbours; `out` takes 2W x 2H.
void scale_by_two(const Surface& in, Surface& out);

}  // namespace vestra
