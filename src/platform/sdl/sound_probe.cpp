/*
 * Names SDL's current audio driver and first output, borrowing the audio subsystem for the query
 * when it is not already running.
 */
#include "platform/sdl/sound_probe.h"

#include <SDL.h>

namespace vestra::sdl {

std::string describe_sound_output() {
  const bool started = SDL_WasInit(SDL_INIT_AUDIO) != 0;
  if (!started && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return {};
  // The game counts a device as the desktop's has_sound_device() does.
  const int count = SDL_GetNumAudioDevices(0);
  std::string out;
  if (count > 0) {
    const char* driver = SDL_GetCurrentAudioDriver();
    const char* name = SDL_GetAudioDeviceName(0, 0);
    out = std::string(driver ? driver : "sound") + ": " + (name ? name : "an output");
    if (count > 1) out += " (" + std::to_string(count) + " outputs)";
  }
  // Audio that was already running stays up.
  if (!started) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  return out;
}

}  // namespace vestra::sdl
