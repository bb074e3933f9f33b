#pragma once
// What the engine keeps of a game controller: the buttons held, which of them
// reached the game, and the pointer that the direction buttons move where there
// is nothing to step between.
#include <array>
#include <cstdint>

#include "platform/platform.h"

namespace vestra {

struct PadState {
  std::array<bool, platform::kPadButtons> held{};
  // The press went to the game (or the save list), so its release goes there too.
  std::array<bool, platform::kPadButtons> delivered{};
  // By direction (Up, Down, Left, Right): when it went down and when a held
  // step between choices repeats.
  std::array<uint32_t, 4> since{}, next_step{};
  // The pointer while a direction moves it, in picture pixels.
  double x = 0, y = 0;
  bool moving = false;
  uint32_t last_tick = 0;
};

// A step between choices repeats after this long held, then at this pace.
inline constexpr uint32_t kPadRepeatDelay = 400, kPadRepeatEvery = 120;
// A direction pressed where there is nothing to step between nudges the pointer
// at once; held, the pointer moves from kPadGlide on, at a speed rising from
// kPadSlowSpeed to kPadFastSpeed pixels a second over kPadSpeedUp.
inline constexpr int kPadNudge = 4;
inline constexpr uint32_t kPadGlide = 150, kPadSpeedUp = 1000;
inline constexpr double kPadSlowSpeed = 250, kPadFastSpeed = 1000;

}  // namespace vestra
