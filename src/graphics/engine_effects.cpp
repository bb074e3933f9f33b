// The effect and animation commands of TForm1, and the idle and timer services
// that keep comic symbols and background animations running.
#include "graphics/layers.h"
#include "shell/engine.h"

namespace vestra {

void TForm1::reset_effects() { load_sprite_defaults(*this); }
void TForm1::advance_screen_animation() {}
bool TForm1::screen_animation_active() { return false; }
void TForm1::effect_tick() {}
void TForm1::stop_screen_animation() {}

void TForm1::cmd_bg_anim(std::string_view) {}
void TForm1::cmd_anim(std::string_view) {}
void TForm1::cmd_shake(int32_t, int32_t, int32_t) {}
void TForm1::cmd_scroll(std::string_view) {}
void TForm1::cmd_effect(std::string_view) {}
void TForm1::cmd_manpu(std::string_view) {}
void TForm1::cmd_sprmv(std::string_view) {}
void TForm1::cmd_efxanim(std::string_view) {}
void TForm1::cmd_wipeset(std::string_view) {}

}  // namespace vestra
