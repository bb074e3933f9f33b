#pragma once
// The configuration screen drawn with the game's own pictures: a base picture
// with every option off, a parts picture with every option on, knobs for the
// volumes and the auto speed. Settings change in memory at once and are stored
// when the screen closes.
#include <array>
#include <cstdint>

#include "common/surface.h"

namespace vestra {

class TForm1;
struct GameDefinition;

struct ConfigScreen {
  Surface base, parts, knob, auto_knob;
  Surface kept_frame;  // the story's frame, put back at close
  int hovered = 0;     // control number, 0 none
  int drag = 0;        // 0 none, 1-4 a volume knob, 5 the auto knob
  int auto_offset = 0;
  int32_t stored_mode = 0;  // SMode when the screen opened: a change is switched to at close
};

namespace config_screen {

// Control numbers.
enum : int {
  kWindow = 1, kFullScreen, kEffectsNormal, kEffectsFast, kTextNormal, kTextFast, kSkipStops,
  kSkipGoesOn, kDetail, kClose, kVolumeBar1, kVolumeBar4 = 14, kVoiceTest, kVolumeDefaults,
  kWheelScene, kWheelLog, kAutoBar, kRightClick0, kAdult0 = 25, kMusic = 30, kVoice1,
  kEffects, kVoice2, kSelector0, kDefaults = 43,
};

struct Rect {
  int x1, y1, x2, y2;  // x2, y2 exclusive
  bool contains(int x, int y) const { return x >= x1 && x < x2 && y >= y1 && y < y2; }
};

// The rectangle of a control in the game definition; empty when it has none.
Rect control_rect(const GameDefinition& d, int control);
// The first control under the pointer in hit-test order; 0 none.
int control_at(const GameDefinition& d, int x, int y);
// The volume a pointer at `x` gives on a bar at `bar_x`, `length` long, with a
// knob `knob_width` wide: -3000 at the left end, 0 at the right.
int32_t volume_at(int x, int bar_x, int length, int knob_width);
// The knob's left edge for `volume` on that bar.
int knob_x(int32_t volume, int bar_x, int length, int knob_width);
// The auto-speed knob: offset from x1 for a speed, and the speed for a pointer.
int auto_offset_for(int32_t speed, const Rect& bar);
int32_t auto_speed_at(int x, const Rect& bar, int& offset);

// In: the frame surface comes down from the top over the previous frame, both
// squeezed, 32 rows a 10 ms frame; out: it goes back up.
void slide(TForm1& e, bool in);

void open(TForm1& e);
void hover(TForm1& e, int x, int y);
void press(TForm1& e, int x, int y);
void release(TForm1& e);

}  // namespace config_screen
}  // namespace vestra
