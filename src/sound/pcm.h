#pragma once
// Decoded sound as the sound slots take it: signed 16-bit samples, interleaved
// left/right for stereo.
#include <cstdint>
#include <span>
#include <vector>

#include "common/bytes.h"

namespace vestra::sound {

// The 16 bytes of a RIFF wave format chunk, as WADY members carry them.
struct WaveFormat {
  uint16_t format_tag = 1;
  uint16_t channels = 2;
  uint32_t samples_per_sec = 44100;
  uint32_t avg_bytes_per_sec = 44100 * 4;
  uint16_t block_align = 4;
  uint16_t bits_per_sample = 16;
};

inline WaveFormat read_wave_format(std::span<const uint8_t> b, size_t at) {
  WaveFormat w;
  w.format_tag = read_u16le(b, at);
  w.channels = read_u16le(b, at + 2);
  w.samples_per_sec = read_u32le(b, at + 4);
  w.avg_bytes_per_sec = read_u32le(b, at + 8);
  w.block_align = read_u16le(b, at + 12);
  w.bits_per_sample = read_u16le(b, at + 14);
  return w;
}

inline void write_wave_format(uint8_t* p, const WaveFormat& w) {
  write_u16le(p, w.format_tag);
  write_u16le(p + 2, w.channels);
  write_u32le(p + 4, w.samples_per_sec);
  write_u32le(p + 8, w.avg_bytes_per_sec);
  write_u16le(p + 12, w.block_align);
  write_u16le(p + 14, w.bits_per_sample);
}

inline WaveFormat pcm16_format(int channels, uint32_t rate) {
  WaveFormat f;
  f.channels = static_cast<uint16_t>(channels);
  f.samples_per_sec = rate;
  f.block_align = static_cast<uint16_t>(2 * channels);
  f.avg_bytes_per_sec = rate * 2 * static_cast<uint32_t>(channels);
  return f;
}

struct Pcm {
  int channels = 2;    // 1 or 2: the layout of `samples`
  uint32_t rate = 44100;
  WaveFormat format;   // as the member stated it
  std::vector<int16_t> samples;

  size_t frames() const { return samples.size() / static_cast<size_t>(channels); }
};

}  // namespace vestra::sound
