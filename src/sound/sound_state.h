#pragma once
// The engine's sound records: the mixer over the eight sound slots, the music
// stream and its fade, the looping effect's name and the movie being played.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "sound/mixer.h"
#include "sound/movie.h"
#include "sound/wady.h"

namespace vestra {

struct SoundState {
  static constexpr uint32_t kDeviceRate = 44100;
  static constexpr int kMovieSlot = 7;

  SoundState() = default;
  SoundState(const SoundState&) = delete;
  SoundState& operator=(const SoundState&) = delete;
  // The output calls into the mixer until it is closed.
  ~SoundState() {
    if (output) output->close_audio();
  }

  platform::Platform* output = nullptr;  // the open audio output
  sound::Mixer mixer{kDeviceRate};
  std::array<std::string, sound::kSlotCount> names;  // last started, Shift-JIS

  int32_t stream_state = 0;  // 0 idle, 1 the music archive, 2 an animation's data
  std::optional<sound::MusicStream> music;
  sound::MusicRing ring;
  int32_t fade_level = 0, fade_step = 0;  // level 0: no fade
  int32_t music_level = 0;
  std::string looping_effect_name;
  bool paused = false;
  bool focus_muted = false;  // no sticky focus and another window has the focus
  int32_t master_volume = 0;
  int32_t ticks = 0;

  std::unique_ptr<sound::Movie> movie;
  int32_t movie_countdown = 0;
  // The movie's sound, decoded while it plays: two seconds ahead at most.
  static constexpr size_t kMovieRingFrames = 2 * kDeviceRate;
  sound::StreamRing movie_ring;
  std::vector<int16_t> movie_block;
};

}  // namespace vestra
