#pragma once
// What the game and its movie player say to each other. The player is started
// as `vestra-movie NAME RATE OPEN_BYTES STEP_BYTES OPEN_MS STEP_MS`, with the
// movie file as its standard input, the channel as descriptor 3 and the shared
// picture as descriptor 4. It answers once when the movie is open, then once
// per request, in order.
#include <cstdint>

namespace vestra::sound::movie_channel {

constexpr int kChannelFd = 3, kPictureFd = 4;
constexpr uint32_t kMaxSoundFrames = 1u << 16;
constexpr int kMaxPictureSide = 8192;

enum class Op : uint32_t { Draw = 1, Sound = 2 };

struct Request {
  Op op;
  uint32_t a = 0, b = 0, c = 0;  // Draw: ms, width, height. Sound: frames.
};

// Then `why_size` bytes of the reason the movie cannot play.
struct Opened {
  uint32_t ok = 0, has_sound = 0, why_size = 0, pad = 0;
};

// A drawn picture is in the shared picture, as a surface of the size asked.
struct Drawn {
  uint32_t drawn = 0, done = 0;
  uint64_t bytes_read = 0;
};

// Then `frames` stereo frames of 16-bit samples.
struct Sound {
  uint32_t frames = 0, pad = 0;
  uint64_t bytes_read = 0;
};

}  // namespace vestra::sound::movie_channel
