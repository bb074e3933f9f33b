// The game screens' part of TForm1: their definitions, steps and ticks.
#include "shell/engine.h"

namespace vestra {

void TForm1::read_screen_definitions() {}
void TForm1::title_map_step() {}
void TForm1::gallery_step() {}
void TForm1::recollection_tick() {}
void TForm1::choice_tick() {}
void TForm1::hover_watch() {}
void TForm1::pause_roll_player(bool) {}
void TForm1::stop_roll_player() {}
void TForm1::stop_scroll_roll() {}
void TForm1::refresh_debug_watchers() {}
void TForm1::gallery_scene_entered(std::string_view) {}
void TForm1::recollection_script_entered(std::string_view) {}

}  // namespace vestra
