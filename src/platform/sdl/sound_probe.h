#pragma once
// What would play the game's sound, asked of SDL without opening a window.
#include <string>

namespace vestra::sdl {

// "pulseaudio: Built-in Audio Analog Stereo (2 outputs)"; empty when no output
// device exists, which is when the game plays silently.
std::string describe_sound_output();

}  // namespace vestra::sdl
