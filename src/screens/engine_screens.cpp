// The game screens' part of TForm1: their definitions, steps and ticks.
#include "screens/config_screen.h"
#include "screens/gallery.h"
#include "screens/help_screen.h"
#include "screens/quick_buttons.h"
#include "screens/recollection.h"
#include "screens/schedule_map.h"
#include "screens/selection_tree.h"
#include "shell/engine.h"

namespace vestra {

void TForm1::read_screen_definitions() {
  gallery::read_lists(*this);
  quick_buttons::load(*this);
  schedule_map::preload_day_indicator(*this);
  selection_tree::read(*this);
  recollection::read_scene_list(*this);
}
void TForm1::title_map_step() { schedule_map::step(*this); }
void TForm1::hover_watch() { quick_buttons::watch_hover(*this); }
void TForm1::draw_day_indicator() { schedule_map::draw_day_indicator(*this, false); }

// Script commands of the screens.
void TForm1::cmd_map(std::string_view name) { schedule_map::open(*this, name); }
void TForm1::show_name_entry() { name_entry::show(*this); }

// What input routing hands to the screens, filled as each screen arrives.
// The schedule map (screen type 4) and the help screen (10) take the same input.
void TForm1::title_map_hover(int x, int y) {
  if (modes.screen_type == kHelpScreen) help_screen::hover(*this, x, y);
  else schedule_map::hover(*this, x, y);
}
void TForm1::title_map_click(platform::MouseButton button, int, int) {
  if (modes.screen_type == kHelpScreen) help_screen::click(*this, button);
  else schedule_map::click(*this, button);
}
void TForm1::close_title_screens() {
  schedule_map::release(*this);
  help_screen = HelpScreen();
}

// The tree gives the story layers back before the load replaces them; left up,
// it would put the old ones back over the loaded game when it closes.
void TForm1::close_screens_for_load() {
  // Its frames are the left game's pictures; they would go on over the loaded one.
  stop_screen_animation();
  close_waiting_choice();
  close_title_screens();
  recollection::let_go(*this);
  gallery::let_go(*this);
  stop_roll_player();
  ++save.loads;
}

// The quick buttons (quick_buttons.cpp) and the configuration screen (config_screen.cpp).
void TForm1::refresh_quick_buttons(int kind) { quick_buttons::refresh(*this, kind); }
void TForm1::take_quick_button_backgrounds() { quick_buttons::take_backgrounds(*this); }
bool TForm1::quick_button_hover(int x, int y) { return quick_buttons::hover(*this, x, y); }
void TForm1::quick_button_click(int, int) { quick_buttons::click(*this); }
void TForm1::quick_button(int number) { quick_buttons::key(*this, number); }
void TForm1::open_configuration() { config_screen::open(*this); }
void TForm1::cmd_config() { open_configuration(); }
void TForm1::config_screen_hover(int x, int y) { config_screen::hover(*this, x, y); }
void TForm1::config_screen_click(platform::MouseButton, int x, int y) {
  config_screen::press(*this, x, y);
}
void TForm1::config_screen_release(platform::MouseButton, int, int) { config_screen::release(*this); }
// The help screen (help_screen.cpp) and the settings dialog.
void TForm1::open_help_screen() { help_screen::open(*this); }
void TForm1::show_settings_dialog() { settings_dialog::show(*this); }

}  // namespace vestra
