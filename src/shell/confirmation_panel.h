#pragma once
// The yes/no question drawn with the game's own panel pictures, for games that
// ask for them (PANEL_USE).
#include <string_view>

#include "common/surface.h"
#include "script/choices.h"

namespace vestra {

class TForm1;

struct ConfirmationPanel {
  // Read at start-up: "sys_panel", the yes and no buttons and their lit looks.
  Surface base, yes, no, yes_lit, no_lit;
  bool usable = false;  // the game asks for the panel and its picture was read
  // While a question is up: what the screen and the frame held under it.
  Surface screen_saved, frame_saved;
  int x = 0, y = 0;
  bool shown = false;
};

void load_confirmation_panel(TForm1& f);
void show_confirmation_panel(TForm1& f, std::string_view message);
// 0 none, 1 yes, 2 no.
int confirmation_panel_button_at(const TForm1& f, int x, int y);
// Where button 1 (yes) or 2 (no) is drawn.
ChoiceRect confirmation_panel_button_rect(const TForm1& f, int button);
void highlight_confirmation_panel(TForm1& f, int hovered);
// Puts back what was under the panel.
void hide_confirmation_panel(TForm1& f);

}  // namespace vestra
