#pragma once
// The engine's surfaces, the frame clock and the display mode: the graphics
// record TForm1 owns, and the presentation operations on it.
#include <array>
#include <cstdint>

#include "common/surface.h"

namespace vestra {

class TForm1;

inline constexpr int kScreenWidth = 800, kScreenHeight = 600;

// A position worked out from a script's numbers, cut to a range far off the
// screen in every direction, where adding a picture's size cannot overflow.
inline int off_screen_cut(int64_t v) {
  constexpr int64_t kFar = int64_t{1} << 24;
  return static_cast<int>(v < -kFar ? -kFar : v > kFar ? kFar : v);
}

struct SurfaceSet {
  Surface background;  // the current background picture or solid colour
  Surface scene;       // background, overlay, sprites and filter; rebuilt by every update
  Surface frame;       // the finished frame; what the screen shows
  Surface previous;    // the frame before an update: where every transition starts
  Surface work;        // scratch for transitions and effects
  Surface choice;      // choices
  Surface wipe_mask;   // 800x600 until a mask is loaded
  Surface overlay;     // 800x600 until an overlay is loaded
  Surface novel;       // the full-screen text page
  Surface scratch;     // split sprite pictures
  std::array<Surface, 5> sprite_pictures, sprite_masks;  // 200x600 until loaded
  Surface parts;                                         // set by partsload
};

struct Graphics {
  SurfaceSet surfaces;
  uint32_t frame_mark = 0;   // the frame clock
  bool full_screen = false;  // exclusive full screen (SMode 1) is active
  bool borderless = false;   // the window covers the desktop (SMode 2)
};

// Creates every surface at its start-up size.
void create_surfaces(SurfaceSet& surfaces);

// Copies the whole frame surface to the screen and shows it.
void present_frame(TForm1& engine);
// Copies `picture` to the screen at (0, 0), clipped, and shows it.
void present_surface(TForm1& engine, const Surface& picture);

void start_frame_clock(TForm1& engine);
// Pumps messages, then sleeps to the next multiple of `period` after the mark;
// gives the frames that have passed (at least 1), so a late caller catches up.
uint32_t wait_frame(TForm1& engine, uint32_t period);
// Sleeps until the platform clock reaches `deadline`, then pumps messages.
void wait_until(TForm1& engine, uint32_t deadline);

// Alt+Enter: full screen in the player's mode (1 when the window is the
// setting), or back to the window; the choice is kept in SMode.
void toggle_full_screen(TForm1& engine);
// The window was resized: exclusive full screen ends and SMode becomes 0.
void leave_full_screen_on_resize(TForm1& engine);

}  // namespace vestra
