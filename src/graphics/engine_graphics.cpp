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

// Script commands whose effect is still to come.
void TForm1::cmd_gra(std::string_view, bool) {}
void TForm1::cmd_clrb(std::string_view) {}
int32_t TForm1::cmd_spr(std::string_view) { return 0; }
void TForm1::cmd_ptset(std::string_view) {}
void TForm1::cmd_partsload(std::string_view) {}
void TForm1::cmd_bg(std::string_view) {}
void TForm1::cmd_direct(std::string_view) {}
void TForm1::cmd_ovr(std::string_view) {}
void TForm1::cmd_bg_anim(std::string_view) {}
void TForm1::cmd_anim(std::string_view) {}
void TForm1::cmd_shake(int32_t, int32_t, int32_t) {}
void TForm1::cmd_obj(std::string_view) {}
void TForm1::cmd_scroll(std::string_view) {}
void TForm1::cmd_effect(std::string_view) {}
void TForm1::cmd_manpu(std::string_view) {}
void TForm1::cmd_sprmv(std::string_view) {}
void TForm1::cmd_efxanim(std::string_view) {}
void TForm1::cmd_wipeset(std::string_view) {}
void TForm1::cmd_fix() {}
void TForm1::update_screen(int32_t) {}
void TForm1::special_flash() {}
void TForm1::special_jolt() {}
void TForm1::special_darken_bands(int32_t, int32_t, int32_t) {}
void TForm1::special_sepia() {}
void TForm1::draw_completion_count(int32_t) {}

void TForm1::stop_screen_animation() {}
SlotLayers TForm1::slot_layers() { return {}; }
void TForm1::restore_layers_after_load(const SlotLayers&) {}

}  // namespace vestra
