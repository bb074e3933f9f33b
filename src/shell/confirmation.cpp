// The yes/no question asked inside the game picture, and the return to the title.
#include "shell/engine.h"

namespace vestra {

void TForm1::ask_confirmation(std::string_view message, int32_t kind) {
  modes.menu_lock = true;
  refresh_menu_enabling();
  show_confirmation(message);
  confirmation_hovered = 0;
  modes.confirmation_panel = kind;
}

void TForm1::confirmation_hover(int x, int y) {
  int hovered = confirmation_button_at(x, y);
  if (hovered == confirmation_hovered) return;
  confirmation_hovered = hovered;
  highlight_confirmation(hovered);
}

// Takes the confirmation down; with `restore` the picture under it comes back.
void TForm1::end_confirmation(bool restore) {
  if (restore) hide_confirmation();
  text_window.band_shown = false;
  confirmation_panel.shown = false;
  modes.menu_lock = false;
  refresh_menu_enabling();
  refresh_quick_buttons();
  modes.confirmation_panel = 0;
}

void TForm1::answer_confirmation(platform::MouseButton button) {
  const int32_t kind = modes.confirmation_panel;
  const bool yes = button != platform::MouseButton::Right && confirmation_hovered == 1;
  end_confirmation(true);
  if (!yes) return;
  switch (kind) {
    case 1: quick_load(); break;
    case 2:
      if (script.replay_mode != 0) return_to_gallery();
      break;
    case 3: return_to_title(); break;
    default: break;
  }
}

void TForm1::return_to_title() {
  stop_screen_animation();
  banks.S(4) = 0;
  stop_music();
  banks.S(151) = 1;
  banks.S(152) = banks.S(153);
  banks.S(35) = 0;
  close_title_screens();
  if (modes.input_mode == 6) close_selection_tree();
  if (Control* c = menus.find("N1")) c->visible = false;
  if (Control* c = menus.find("N2")) c->visible = false;
  script.replay_mode = 0;
  menus.set_enabled({"N5", "N8", "N9", "N10"}, true);
  modes.confirmation_panel = 0;
  if (modes.input_mode) {
    // The rows were drawn into the frame; a click map only lit the screen.
    if (modes.input_mode == 1 || modes.input_mode == 2)
      graphics.surfaces.frame.copy_from(graphics.surfaces.previous);
    present_frame(*this);
    close_choices();
    modes.input_mode = 0;
  }
  CloseTextWindow();
  script.call_stack.clear();
  script.name = "STITLE";
  load_script("STITLE", 1);
  modes.input_mode = 0;
  modes.wait_state = 0;
  modes.screen_type = kStory;
  publish_ui();
}

}  // namespace vestra
