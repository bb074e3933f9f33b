#pragma once
// The help screen of quick button 11 and F3: a picture with 23 hot regions, each
// with a one-line explanation shown while it is hovered.
#include "common/surface.h"
#include "platform/platform.h"
#include "screens/config_screen.h"

namespace vestra {

class TForm1;

struct HelpScreen {
  Surface base;     // "plug_0" with every region in its normal look
  Surface hover;    // "plug_2"
  Surface explain;  // "plug_exp": 616 x 28 strips, one a region
  int hovered = 0;  // region 1-23, 0 none
};

namespace help_screen {

inline constexpr int kRegions = 23, kCloseRegion = 23;
// Region n (1-23); its state variable is S(118 + n).
config_screen::Rect region(int n);

void open(TForm1& e);
void hover(TForm1& e, int x, int y);
void click(TForm1& e, platform::MouseButton button);

}  // namespace help_screen
}  // namespace vestra
