// The graphics part of TForm1: layers and effects (surfaces, presentation and
// full screen are in presentation.cpp).
#include <nlohmann/json.hpp>

#include "shell/engine.h"

namespace vestra {

void TForm1::reset_effects() {}
void TForm1::init_object_control() {}
void TForm1::read_layer_definitions() {}

void TForm1::advance_screen_animation() {}
bool TForm1::screen_animation_active() { return false; }
void TForm1::effect_tick() {}
void TForm1::dump_layers(nlohmann::json&) {}

}  // namespace vestra
