#pragma once
// The eight `sound slots` mixed to signed 16-bit stereo at the device rate, with
// no device: the audio output calls `mix` for every block it plays. No locks
// inside: an output that mixes on its own thread holds its lock around every call.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "sound/pcm.h"

namespace vestra::sound {

class MusicStream;

constexpr int kSlotCount = 8;
constexpr int32_t kSilentVolume = -9999;

// Hundredths of a decibel to a linear gain: 10^(v/2000), 1 at 0 and above, 0 at
// -9999 and below.
float volume_gain(int32_t hundredths_db);

class Mixer {
 public:
  explicit Mixer(uint32_t device_rate = 44100);
  uint32_t device_rate() const { return device_rate_; }

  // Puts a whole decoded sound into a slot, releasing what it held; the slot then
  // stands stopped at position 0 with volume 0. False for a bad slot or format.
  bool load(int slot, std::shared_ptr<const Pcm> pcm);
  // A silent buffer of `frames` frames that the caller fills and refills while it
  // plays (the streamed music ring).
  bool create_buffer(int slot, int channels, uint32_t rate, size_t frames);
  // The writable samples of a slot made by create_buffer; empty otherwise.
  std::span<int16_t> buffer(int slot);
  void release(int slot);
  bool exists(int slot) const;

  // Plays from the current position, once or looping. A one-shot sound that
  // reaches its end stops and goes back to position 0.
  void play(int slot, bool looping);
  void pause(int slot);   // keeps the position
  void resume(int slot);  // goes on with the looping mode of the last play
  bool playing(int slot) const;
  bool looping(int slot) const;
  // The play position in frames of the slot's own sound.
  size_t position(int slot) const;
  void set_position(int slot, size_t frame);
  size_t frames(int slot) const;
  int channels(int slot) const;
  uint32_t rate(int slot) const;

  void set_volume(int slot, int32_t hundredths_db);
  int32_t volume(int slot) const;
  void set_master_volume(int32_t hundredths_db);
  int32_t master_volume() const { return master_volume_; }

  // Adds every playing slot into `frames` frames of interleaved stereo, with
  // linear resampling to the device rate, and saturates. With a null `out` the
  // slots only move on, to the same positions and ends as mixing gives.
  void mix(int16_t* out, size_t frames);

  // The bytes of decoded sound the slots hold, a sound shared by two slots
  // counted once, for the memory accounts.
  size_t bytes_held() const;

 private:
  struct Slot {
    std::shared_ptr<const Pcm> whole;
    std::vector<int16_t> own;
    const int16_t* samples = nullptr;
    size_t frames = 0;
    int channels = 2;
    uint32_t rate = 0;
    uint64_t step = 0;  // source frames per device frame, 32.32 fixed point
    size_t pos = 0;
    uint32_t frac = 0;
    bool exists = false, playing = false, looping = false;
    int32_t volume = 0;
    float gain = 1;
  };
  Slot* slot_at(int slot);
  const Slot* slot_at(int slot) const;
  bool prepare(Slot& s, int channels, uint32_t rate);
  void mix_slot(Slot& s, float gain, size_t frames);
  static void advance_slot(Slot& s, size_t frames);

  uint32_t device_rate_;
  int32_t master_volume_ = 0;
  float master_gain_ = 1;
  std::array<Slot, kSlotCount> slots_;
  std::vector<float> acc_;
};

// Keeps a buffer slot of four one-second quarters filled from a music stream,
// one quarter at a time behind the play position, as the timer does.
class MusicRing {
 public:
  // Makes the ring in `slot`, decodes the first four seconds into it and plays
  // it looping at `volume`.
  bool start(Mixer& mixer, int slot, MusicStream& stream, int32_t volume, int32_t& play_once);
  // Refills every quarter that the play position has left since the last call.
  void refill(Mixer& mixer, int slot, MusicStream& stream, int32_t& play_once);
  int next_quarter() const { return next_quarter_; }

 private:
  int next_quarter_ = 0;
};

// A stereo sound decoded while it plays, of a length known only at its end: a
// looping buffer slot kept filled ahead of the play position, and stopped once
// the last frame given has played. Every call is made under the output's lock;
// the decoding between `update` and `put` needs none.
class StreamRing {
 public:
  // Makes the silent ring of `frames` frames in `slot`, not yet playing.
  bool start(Mixer& mixer, int slot, uint32_t rate, size_t frames);
  // Follows the play position, stops the slot once the sound has played to its
  // end, and gives the number of frames that may be written now.
  size_t update(Mixer& mixer, int slot);
  // Writes the next frames, at most what `update` gave; `last` marks the end of
  // the sound, and the rest of the ring is cleared.
  void put(Mixer& mixer, int slot, std::span<const int16_t> samples, bool last);

 private:
  size_t size_ = 0, written_ = 0, played_ = 0, last_pos_ = 0;
  size_t end_ = SIZE_MAX;
};

}  // namespace vestra::sound
