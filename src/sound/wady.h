#pragma once
// The engine's WADY sound format: a 48-byte header, then either the music
// coding (byte deltas with a per-file scale, continuable, with a loop point) or
// the effect coding (variable-length codes with straight-line runs).
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "common/bytes.h"
#include "sound/pcm.h"

namespace vestra::sound {

// The highest sample rate a sound may declare; a larger one is a damaged header.
constexpr uint32_t kMaxSampleRate = 192000;

constexpr size_t kWadyHeaderSize = 48;

struct WadyHeader {
  uint8_t scale = 0;
  uint16_t channel_code = 0;  // music coding: 1 mono, anything else stereo
  uint32_t sample_rate = 0;
  uint32_t data_length = 0;
  uint32_t frame_count = 0;
  uint32_t decoded_size = 0;
  uint32_t loop_start = 0;
  int16_t loop_left = 0, loop_right = 0;
  WaveFormat format;

  int music_channels() const { return channel_code == 1 ? 1 : 2; }
  int effect_channels() const { return format.channels == 1 ? 1 : 2; }
};

// Nothing when the member is shorter than the header or the magic is not "WADY".
std::optional<WadyHeader> ParseWadyHeader(std::span<const uint8_t> member);
void WriteWadyHeader(const WadyHeader& h, uint8_t* out48);

// The 128-entry form D of the `music step table` and the 64-entry form E of the
// `effect step table`, and the `run length table`.
const std::array<int16_t, 128>& music_steps();
const std::array<int16_t, 64>& effect_steps();
const std::array<uint16_t, 8>& run_lengths();

// One coded byte of the music coding applied to a running value.
inline int16_t music_step(int16_t v, uint8_t b, int scale) {
  if (b >= 0x80) return static_cast<int16_t>(static_cast<uint16_t>(b * 512));
  return static_cast<int16_t>(static_cast<uint16_t>(v + scale * music_steps()[b]));
}

// A one-byte code of the effect coding (bit 0 set) applied to a running value.
inline int16_t effect_step(int16_t v, uint8_t b0) {
  const int k = b0 >> 1;
  if (k & 0x40) return static_cast<int16_t>(static_cast<uint16_t>((k & 0x3F) * 1024));
  return static_cast<int16_t>(static_cast<uint16_t>(v + effect_steps()[k]));
}

// The per-sample step of an interpolated run of the effect coding; the run adds
// it in single precision, truncating each sum toward zero.
inline float effect_run_step(int16_t from, int16_t target, int count) {
  return static_cast<float>(target - from) / static_cast<float>(count);
}

// Decodes `frames` frames (one byte per channel each) from `code`, which must hold
// frames * channels bytes, into `out`. `left` and `right` are the running values
// and carry over to the next call. With `silent` the output is zero while the
// running values still advance.
void DecodeMusic(const uint8_t* code, int16_t* out, int scale, int16_t& left, int16_t& right,
                 int channels, size_t frames, bool silent);

// Decodes one channel block of the effect coding into out[0], out[step], ...,
// writing at most `samples` values; reads never leave `block`. Returns how many
// values it wrote.
size_t DecodeEffectBlock(std::span<const uint8_t> block, int16_t* out, int step, size_t samples);

// Effect coding of a whole member: the size at offset 20 in whole samples, in the
// layout of the wave format at offset 32. Nothing (and one line on standard
// error) for a member that is not WADY or states an unusable format.
std::optional<Pcm> DecodeWadyEffect(std::span<const uint8_t> member);

// Music coding of a whole member, running values from 0: the frame count at
// offset 16, capped by the coded bytes present (used for animation effects).
std::optional<Pcm> DecodeWadyWhole(std::span<const uint8_t> member);

// A music member decoded in pieces of any size: at the end of the data it goes on
// from the loop start with the stored loop values.
class MusicStream {
 public:
  // Refuses (one line on standard error) a member that is not WADY or whose
  // sample rate is 0 or above 192,000.
  static std::optional<MusicStream> open(Bytes member);

  int channels() const { return channels_; }
  uint32_t rate() const { return rate_; }
  const WadyHeader& header() const { return header_; }
  // Bytes of decoded sound per second: the size of one quarter of the ring.
  size_t bytes_per_second() const { return static_cast<size_t>(rate_) * channels_ * 2; }

  // Decodes the next `frames` frames into out (frames * channels samples).
  // `play_once` is the play-once control S057: 1 becomes 2 when the stream wraps
  // to its loop start, and while it is 2 or more the output is silence. A stream
  // whose loop holds no whole frame is silent after its end.
  void decode(int16_t* out, size_t frames, int32_t& play_once);

  // The read position in bytes of coded data (from the start of the data).
  size_t position() const { return pos_ - kWadyHeaderSize; }

 private:
  Bytes member_;
  WadyHeader header_;
  int channels_ = 2;
  uint32_t rate_ = 0;
  size_t pos_ = 0, end_ = 0, loop_ = 0;
  int16_t left_ = 0, right_ = 0;
};

}  // namespace vestra::sound
