#pragma once
// The quick buttons on the text window: the panel of eight buttons, the hide
// button below it and the auto-speed gauge at the right edge, with their hover,
// click and function-key logic.
#include <array>
#include <cstdint>

#include "common/surface.h"

namespace vestra {

class TForm1;

struct QuickButtonPictures {
  Surface sheet;    // "sys_qbtn": picture and mask side by side, three bands of 126 rows
  Surface hide;     // "sys_qbtn2": picture 32 wide, its mask beside it
  Surface autobar;  // "sys_autobar": picture in its left half, mask in its right
  Surface bar;      // "sys_auto": one bar of the gauge
};

struct QuickButtons {
  static constexpr int kPanelWidth = 88, kPanelHeight = 126;
  static constexpr int kHideWidth = 32, kHideHeight = 30;
  // Window-relative places of the panel and the hide button; the gauge's on the screen.
  static constexpr int kPanelX = 682, kPanelY = 3, kHideX = 740, kHideY = 165;
  static constexpr int kGaugeX = 776, kGaugeY = 400;

  QuickButtonPictures pictures;
  Surface panel, panel_back, hide, hide_back, gauge, gauge_back;
  int hovered = 0;          // 0 none, else 1-12
  int control_under = 0;    // the timer's hover watch: 0 the picture, 1 the tool strip
};

namespace quick_buttons {

struct Button {
  int panel_x, panel_y, width, height;  // panel_x -99: not on the panel
  int sheet_x, sheet_y;
};
// Buttons 1-12 at [number - 1].
extern const std::array<Button, 12> kButtons;
// F1-F12 at [k - 1]: the button each key clicks.
extern const std::array<int, 12> kKeyButtons;

// The state variable of button n (1-12) is S(059 + n); 0 normal, 1 hover, 2 on,
// bit 3 hides it, 3 and above draw as on.
inline int band_of_state(int32_t state) { return state == 0 ? 0 : state == 1 ? 126 : 252; }

// The pictures, once the picture archives are open.
void load(TForm1& e);
// The backgrounds under the panel, the hide button and the gauge, taken from the
// freshly built text window image and the scene; then the buttons go into the image.
void take_backgrounds(TForm1& e);
// Kind 0: the frame surface; 1: the frame, the screen and the window images; 2: the
// window images only.
void refresh(TForm1& e, int kind);
// The button under the pointer after the rules that refuse it; 0 none.
int button_at(TForm1& e, int x, int y);
// True when the pointer is on a button that takes a click.
bool hover(TForm1& e, int x, int y);
// Acts on the hovered button; false when nothing was done.
bool click(TForm1& e);
void key(TForm1& e, int k);
// The pointer left the picture for another control.
void watch_hover(TForm1& e);

}  // namespace quick_buttons
}  // namespace vestra
