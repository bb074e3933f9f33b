/*
 * Mixes a fixed set of sound slots into one stereo 16-bit stream, bringing each to the device's
 * rate by linear interpolation. A slot either shares a whole decoded sound through load or owns a
 * buffer from create_buffer, which MusicRing and StreamRing keep writing while it plays in a loop.
 * Preparing a slot resets its volume, position and playing state, so those are set afterwards.
 * Nothing here locks: a caller that shares the mixer with an output thread must keep the two
 * apart.
 */
#include "sound/mixer.h"

#include <algorithm>
#include <cmath>

#include "sound/wady.h"

namespace vestra::sound {

namespace {

}  // namespace

// Volumes are hundredths of a decibel: -2000 gives a gain of 0.1 and -600 about 0.5. From
// kSilentVolume down the gain is exactly 0, and it does not rise above 1.
float volume_gain(int32_t v) {
  if (v <= kSilentVolume) return 0.0f;
  if (v >= 0) return 1.0f;
  return static_cast<float>(std::pow(10.0, v / 2000.0));
}

// A rate of 0 is replaced because prepare divides by it.
Mixer::Mixer(uint32_t device_rate) : device_rate_(device_rate ? device_rate : 44100) {}

Mixer::Slot* Mixer::slot_at(int slot) {
  return slot >= 0 && slot < kSlotCount ? &slots_[static_cast<size_t>(slot)] : nullptr;
}

const Mixer::Slot* Mixer::slot_at(int slot) const {
  return slot >= 0 && slot < kSlotCount ? &slots_[static_cast<size_t>(slot)] : nullptr;
}

bool Mixer::prepare(Slot& s, int channels, uint32_t rate) {
  s = Slot{};
  if ((channels != 1 && channels != 2) || rate == 0 || rate > kMaxSampleRate) return false;
  s.channels = channels;
  s.rate = rate;
  s.step = (static_cast<uint64_t>(rate) << 32) / device_rate_;
  s.gain = volume_gain(0);
  return true;
}

bool Mixer::load(int slot, std::shared_ptr<const Pcm> pcm) {
  Slot* s = slot_at(slot);
  if (!s) return false;
  if (!pcm || !prepare(*s, pcm->channels, pcm->rate)) return false;
  s->frames = pcm->frames();
  s->samples = pcm->samples.data();
  // The samples are not copied. Holding the shared pointer keeps the memory behind s->samples
  // alive until the slot is released or prepared again.
  s->whole = std::move(pcm);
  s->exists = true;
  return true;
}

bool Mixer::create_buffer(int slot, int channels, uint32_t rate, size_t frames) {
  Slot* s = slot_at(slot);
  if (!s || !prepare(*s, channels, rate)) return false;
  // Zero-filled, so any part not yet written plays as silence. The vector must not be resized
  // afterwards, since samples points into it.
  s->own.assign(frames * static_cast<size_t>(channels), 0);
  s->samples = s->own.data();
  s->frames = frames;
  s->exists = true;
  return true;
}

std::span<int16_t> Mixer::buffer(int slot) {
  Slot* s = slot_at(slot);
  // A sound given to load is shared and must not be written to, so its slot yields an empty span.
  // The rings compare the span's size with their own and so notice a slot that was released or
  // loaded with a sound.
  if (!s || !s->exists || s->whole) return {};
  return s->own;
}

void Mixer::release(int slot) {
  if (Slot* s = slot_at(slot)) *s = Slot{};
}

bool Mixer::exists(int slot) const {
  const Slot* s = slot_at(slot);
  return s && s->exists;
}

// Playing starts from the current position, not from the beginning. A sound without frames is
// refused, as there would be nothing to wrap round to.
void Mixer::play(int slot, bool looping) {
  Slot* s = slot_at(slot);
  if (!s || !s->exists || s->frames == 0) return;
  s->looping = looping;
  s->playing = true;
}

void Mixer::pause(int slot) {
  if (Slot* s = slot_at(slot)) s->playing = false;
}

void Mixer::resume(int slot) {
  Slot* s = slot_at(slot);
  if (s && s->exists && s->frames > 0) s->playing = true;
}

bool Mixer::playing(int slot) const {
  const Slot* s = slot_at(slot);
  return s && s->playing;
}

bool Mixer::looping(int slot) const {
  const Slot* s = slot_at(slot);
  return s && s->exists && s->looping;
}

size_t Mixer::position(int slot) const {
  const Slot* s = slot_at(slot);
  return s ? s->pos : 0;
}

void Mixer::set_position(int slot, size_t frame) {
  Slot* s = slot_at(slot);
  if (!s || !s->exists) return;
  s->pos = frame < s->frames ? frame : 0;
  s->frac = 0;
}

size_t Mixer::frames(int slot) const {
  const Slot* s = slot_at(slot);
  return s ? s->frames : 0;
}

int Mixer::channels(int slot) const {
  const Slot* s = slot_at(slot);
  return s ? s->channels : 0;
}

uint32_t Mixer::rate(int slot) const {
  const Slot* s = slot_at(slot);
  return s ? s->rate : 0;
}

void Mixer::set_volume(int slot, int32_t v) {
  Slot* s = slot_at(slot);
  if (!s || !s->exists) return;
  s->volume = std::clamp(v, -10000, 0);
  s->gain = volume_gain(s->volume);
}

int32_t Mixer::volume(int slot) const {
  const Slot* s = slot_at(slot);
  return s ? s->volume : 0;
}

void Mixer::set_master_volume(int32_t v) {
  master_volume_ = std::clamp(v, -10000, 0);
  master_gain_ = volume_gain(master_volume_);
}

void Mixer::mix_slot(Slot& s, float gain, size_t frames) {
  const int16_t* x = s.samples;
  const size_t ch = static_cast<size_t>(s.channels);
  const uint32_t step_frac = static_cast<uint32_t>(s.step);
  const size_t step_int = static_cast<size_t>(s.step >> 32);
  float* acc = acc_.data();
  for (size_t i = 0; i < frames; ++i) {
    // The last frame blends towards frame 0 in a loop, which keeps the seam smooth, and towards
    // itself otherwise, so nothing past the end is read.
    const size_t next = s.pos + 1 < s.frames ? s.pos + 1 : (s.looping ? 0 : s.pos);
    const float f = static_cast<float>(s.frac) * (1.0f / 4294967296.0f);
    for (size_t c = 0; c < 2; ++c) {
      const size_t k = ch == 1 ? 0 : c;
      const float a = x[s.pos * ch + k], b = x[next * ch + k];
      acc[2 * i + c] += (a + (b - a) * f) * gain;
    }
    // The sum is 64 bits wide so that its overflow carries into the position: a fraction of 0.75
    // plus a step of 0.5 leaves 0.25 and moves on one more frame.
    const uint64_t frac = static_cast<uint64_t>(s.frac) + step_frac;
    s.frac = static_cast<uint32_t>(frac);
    s.pos += step_int + static_cast<size_t>(frac >> 32);
    if (s.pos >= s.frames) {
      if (!s.looping) {
        s.playing = false;
        s.pos = 0;
        s.frac = 0;
        return;
      }
      // A remainder, not one subtraction, because a large step can pass the end of a very short
      // loop more than once.
      s.pos %= s.frames;
    }
  }
}

// Moves a slot on without producing samples, wrapping or ending it as mix_slot would.
void Mixer::advance_slot(Slot& s, size_t frames) {
  // Positions are 32.32 fixed point, so n steps one at a time add up to n x step;
  // sounds and blocks stay far below the 2^31 frames that would overflow this.
  const uint64_t total =
      ((static_cast<uint64_t>(s.pos) << 32) | s.frac) + s.step * static_cast<uint64_t>(frames);
  if ((total >> 32) >= s.frames && !s.looping) {
    s.playing = false;
    s.pos = 0;
    s.frac = 0;
    return;
  }
  s.pos = static_cast<size_t>((total >> 32) % s.frames);
  s.frac = static_cast<uint32_t>(total);
}

size_t Mixer::bytes_held() const {
  size_t n = acc_.capacity() * sizeof(float);
  // One sound can be loaded in several slots, so its samples are counted only at the first slot
  // that holds it.
  std::array<const Pcm*, kSlotCount> seen{};
  for (size_t i = 0; i < slots_.size(); ++i) {
    const Slot& s = slots_[i];
    n += s.own.capacity() * sizeof(int16_t);
    const Pcm* w = s.whole.get();
    if (w && std::find(seen.begin(), seen.begin() + static_cast<long>(i), w) == seen.begin() + static_cast<long>(i))
      n += w->samples.capacity() * sizeof(int16_t);
    seen[i] = w;
  }
  return n;
}

void Mixer::mix(int16_t* out, size_t frames) {
  // Without an output buffer the slots still move on, so sounds end when they would if heard.
  if (!out) {
    for (Slot& s : slots_)
      if (s.playing && s.frames != 0) advance_slot(s, frames);
    return;
  }
  // Sums are kept as floats and clipped once at the end: 30000 + 10000 - 15000 comes out as 25000,
  // though the first two alone would exceed 16 bits.
  acc_.assign(frames * 2, 0.0f);
  for (Slot& s : slots_) {
    if (!s.playing || s.frames == 0) continue;
    const float gain = s.gain * master_gain_;
    mix_slot(s, gain, frames);
  }
  for (size_t i = 0; i < frames * 2; ++i)
    out[i] = static_cast<int16_t>(std::clamp(std::lrint(acc_[i]), -32768L, 32767L));
}

bool MusicRing::start(Mixer& mixer, int slot, MusicStream& stream, int32_t volume,
                      int32_t& play_once) {
  // The ring holds four seconds, treated as quarters of one second, and all of it is decoded
  // before play begins.
  const size_t second = stream.rate();
  if (!mixer.create_buffer(slot, stream.channels(), stream.rate(), 4 * second)) return false;
  stream.decode(mixer.buffer(slot).data(), 4 * second, play_once);
  mixer.set_volume(slot, volume);
  mixer.play(slot, true);
  next_quarter_ = 0;
  return true;
}

void MusicRing::refill(Mixer& mixer, int slot, MusicStream& stream, int32_t& play_once) {
  std::span<int16_t> ring = mixer.buffer(slot);
  const size_t second = stream.rate(), ch = static_cast<size_t>(stream.channels());
  if (ring.size() != 4 * second * ch) return;
  const int q = static_cast<int>(mixer.position(slot) / second);
  // Rewrites the quarters already played and stops at the one now playing. At 2.5 seconds with
  // next_quarter_ 0, quarters 0 and 1 are decoded anew and 2 is left alone. Calls must come often
  // enough that play does not go all the way round between two of them.
  while (q != next_quarter_) {
    stream.decode(ring.data() + static_cast<size_t>(next_quarter_) * second * ch, second,
                  play_once);
    next_quarter_ = (next_quarter_ + 1) % 4;
  }
}

bool StreamRing::start(Mixer& mixer, int slot, uint32_t rate, size_t frames) {
  *this = StreamRing{};
  if (frames == 0 || !mixer.create_buffer(slot, 2, rate, frames)) return false;
  size_ = frames;
  return true;
}

size_t StreamRing::update(Mixer& mixer, int slot) {
  if (size_ == 0 || mixer.buffer(slot).size() != size_ * 2) return 0;
  const size_t pos = mixer.position(slot);
  // Counts the frames played since the start across the ring's wrap: with a size of 1000, going
  // from 900 to 100 adds (100 + 1000 - 900) % 1000 = 200. A full turn between two calls would go
  // unnoticed.
  played_ += (pos + size_ - last_pos_) % size_;
  last_pos_ = pos;
  if (played_ >= end_) {
    mixer.pause(slot);
    return 0;
  }
  // Late: what was not written in time has played as it stood; go on from here.
  if (written_ < played_) written_ = played_;
  // With a size of 1000, 300 played and 1000 written, there is room for 300. Once the end is known
  // nothing more is asked for.
  return end_ == SIZE_MAX ? played_ + size_ - written_ : 0;
}

void StreamRing::put(Mixer& mixer, int slot, std::span<const int16_t> samples, bool last) {
  std::span<int16_t> ring = mixer.buffer(slot);
  if (size_ == 0 || ring.size() != size_ * 2 || end_ != SIZE_MAX) return;
  const size_t room = played_ + size_ - written_;
  // Samples beyond the room are dropped, as they would overwrite sound not yet played.
  size_t n = std::min(samples.size() / 2, room);
  auto write = [&](const int16_t* from, size_t count) {
    while (count > 0) {
      // Splits a block at the ring's end: 300 frames starting at 900 of 1000 go in as 100 and then
      // 200 from the front.
      const size_t at = written_ % size_, step = std::min(count, size_ - at);
      int16_t* to = ring.data() + at * 2;
      if (from) {
        std::copy_n(from, step * 2, to);
        from += step * 2;
      } else {
        std::fill_n(to, step * 2, int16_t{0});
      }
      written_ += step;
      count -= step;
    }
  };
  write(samples.data(), n);
  if (!last) return;
  // The end is noted before the padding, so the silence does not count as sound. It covers the
  // rest of the ring, so old samples are not heard again before update pauses the slot.
  end_ = written_;
  write(nullptr, room - n);
}

}  // namespace vestra::sound
