#pragma once
// The pixel rules of the `special` screen effects; engine_screen_effects.cpp runs them
// on the engine's surfaces and the window.
#include <cstdint>

#include "common/surface.h"

namespace vestra::special {

inline constexpr int kFlashCount = 7;
inline constexpr uint32_t kFlashMs = 20;
inline constexpr int kJoltStart = 20, kJoltAmplitude = 20;
inline constexpr uint32_t kJoltMs = 50;
inline constexpr int kSepiaStartLevel = 48, kSepiaLevelStep = 8;
inline constexpr uint32_t kSepiaFrameMs = 20;
inline constexpr int kCountRight = 570, kCountTop = 12, kCountHeight = 32;

// The window's move for step d of the jolt (d = 20, 18, ... 2).
int jolt_offset(int d);
// Every byte of the rows above `top` and from `bottom` down becomes byte x
// level / 16; levels are taken within 0-16, so the bands only darken.
void darken_bands(Surface& s, int32_t top, int32_t bottom, int32_t level);
// g = (B + G + R) / 3; blue g / 4, green 3g / 4, red g.
void sepia(Surface& s);

}  // namespace vestra::special
