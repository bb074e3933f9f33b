// The sound part of TForm1: the device, its slots, voices and movies.
#include <nlohmann/json.hpp>

#include "shell/engine.h"

namespace vestra {

void TForm1::StartSound() {}
void TForm1::SoundTick() {}
void TForm1::stop_music() {}
bool TForm1::voice_playing() { return false; }
int TForm1::movie_countdown() { return 0; }
void TForm1::movie_tick() {}
void TForm1::request_music(int32_t) {}
void TForm1::dump_sound(nlohmann::json&) {}

// Script commands whose effect is still to come.
void TForm1::cmd_music(int32_t) {}
void TForm1::cmd_cv(std::string_view) {}
void TForm1::PlayVoice(std::string_view) {}
void TForm1::cmd_se(std::string_view) {}
void TForm1::cmd_seloop(std::string_view) {}
void TForm1::cmd_seoff() {}
void TForm1::cmd_movie(std::string_view) {}

void TForm1::stop_voice() {}
void TForm1::stop_looping_sound() {}
void TForm1::replay_last_voice() {}
std::string TForm1::looping_effect_name() { return {}; }

}  // namespace vestra
