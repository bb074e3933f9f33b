// The graphics part of TForm1: surfaces, layers, effects and full screen.
#include <nlohmann/json.hpp>

#include "shell/engine.h"

namespace vestra {

void TForm1::create_surfaces() {}
void TForm1::reset_effects() {}
void TForm1::init_object_control() {}
void TForm1::read_layer_definitions() {}

void TForm1::clear_frame_black() {
  platform.screen().fill(0);
  platform.present();
}

void TForm1::enter_full_screen() {}
void TForm1::leave_full_screen() {}
void TForm1::advance_screen_animation() {}
bool TForm1::screen_animation_active() { return false; }
void TForm1::PBPaint() { platform.present(); }
void TForm1::effect_tick() {}
void TForm1::dump_layers(nlohmann::json&) {}

}  // namespace vestra
