// The sound output: one SDL audio device fed by the engine's mixer.
#include "platform/sdl/sdl_platform.h"

#include <SDL.h>

#include "common/log.h"

namespace vestra::sdl {

bool SdlPlatform::has_sound_device() {
  // Starts the audio subsystem on first need and leaves it running, so a later open_audio finds it
  // ready.
  if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  return SDL_GetNumAudioDevices(0) > 0;
}

bool SdlPlatform::open_audio(uint32_t rate, AudioFill fill) {
  // The old device must be gone before audio_fill_ is replaced, since its callback calls that
  // member from SDL's audio thread.
  close_audio();
  if (!fill || (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)) return false;
  audio_fill_ = std::move(fill);
  SDL_AudioSpec want{}, have{};
  want.freq = static_cast<int>(rate);
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = 1024;
  want.userdata = this;
  want.callback = [](void* self, Uint8* stream, int len) {
    // A frame is two 16-bit samples, 4 bytes, so a 4096-byte buffer asks the mixer for 1024
    // frames.
    static_cast<SdlPlatform*>(self)->audio_fill_(reinterpret_cast<int16_t*>(stream),
                                                 static_cast<size_t>(len) / 4);
  };
  // No changes allowed: SDL converts to whatever the device takes.
  audio_device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (audio_device_ == 0) {
    log("sound: ", SDL_GetError());
    audio_fill_ = nullptr;
    return false;
  }
  // SDL opens a device paused; the callback is first called after this.
  SDL_PauseAudioDevice(audio_device_, 0);
  return true;
}

void SdlPlatform::close_audio() {
  // Closing comes before clearing audio_fill_, so no callback can call an empty function.
  if (audio_device_) SDL_CloseAudioDevice(audio_device_);
  audio_device_ = 0;
  audio_fill_ = nullptr;
}

void SdlPlatform::lock_audio() {
  // Holds off the callback until unlock_audio; without a device both do nothing.
  if (audio_device_) SDL_LockAudioDevice(audio_device_);
}

void SdlPlatform::unlock_audio() {
  if (audio_device_) SDL_UnlockAudioDevice(audio_device_);
}

}  // namespace vestra::sdl
