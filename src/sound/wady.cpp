/*
 * Reads and writes the WADY header and decodes both codings to 16-bit samples. DecodeMusic and
 * DecodeEffectBlock do the sample work on a running value per channel; the functions that take a
 * whole member check the header first and then cap its stated sizes by the bytes present.
 * DecodeMusic checks no bounds itself, so its callers depend on that capping. MusicStream keeps
 * its position and running values between calls, so pieces of any size join up.
 */
#include "sound/wady.h"

#include <algorithm>
#include <cstring>

#include "common/log.h"

namespace vestra::sound {

namespace {

// Step sizes before scaling. They must stay in ascending order, because the encoder finds the
// nearest step by binary search.
constexpr int16_t kMusicStepTable[64] = {
    0,   2,   4,   6,   8,   10,  12,  15,  18,  21,  24,  28,  32,  36,  40,  44,
    49,  54,  59,  64,  70,  76,  82,  88,  95,  102, 109, 116, 124, 132, 140, 148,
    160, 170, 180, 190, 200, 210, 220, 230, 240, 255, 270, 285, 300, 320, 340, 360,
    380, 400, 425, 450, 475, 500, 525, 550, 580, 610, 650, 700, 750, 800, 900, 1000};

constexpr int16_t kEffectStepTable[32] = {
    0,   4,   8,   12,  19,  24,  30,  38,   47,   59,   74,   92,   115,  144,  180,  225,
    281, 352, 440, 550, 687, 859, 1073, 1342, 1678, 2097, 2621, 3277, 4096, 5120, 6400, 8000};

int16_t wrap16(int32_t v) { return static_cast<int16_t>(static_cast<uint16_t>(v)); }

}  // namespace

// Entries 64 to 127 mirror the first half with the sign turned, so bit 6 of a delta byte acts as
// the sign; entry 64 is a second zero. The table is built once, on the first call.
const std::array<int16_t, 128>& music_steps() {
  static const std::array<int16_t, 128> d = [] {
    std::array<int16_t, 128> t{};
    for (int i = 0; i < 64; ++i) t[i] = kMusicStepTable[i];
    t[64] = 0;
    for (int k = 1; k < 64; ++k) t[64 + k] = static_cast<int16_t>(-kMusicStepTable[k]);
    return t;
  }();
  return d;
}

const std::array<int16_t, 64>& effect_steps() {
  static const std::array<int16_t, 64> e = [] {
    std::array<int16_t, 64> t{};
    for (int i = 0; i < 32; ++i) {
      t[i] = kEffectStepTable[i];
      t[32 + i] = static_cast<int16_t>(-kEffectStepTable[i]);
    }
    return t;
  }();
  return e;
}

// Ascending, and indexed by a three-bit field of the run code. The encoder walks it from the end
// to try the longest run first.
const std::array<uint16_t, 8>& run_lengths() {
  static const std::array<uint16_t, 8> r = {3, 4, 5, 6, 8, 16, 32, 256};
  return r;
}

// Checks only the length and the magic. The sizes and rates come back as stated, so callers have
// to limit them before use.
std::optional<WadyHeader> ParseWadyHeader(std::span<const uint8_t> m) {
  if (m.size() < kWadyHeaderSize || std::memcmp(m.data(), "WADY", 4) != 0) return std::nullopt;
  WadyHeader h;
  h.scale = m[5];
  h.channel_code = read_u16le(m, 6);
  h.sample_rate = read_u32le(m, 8);
  h.data_length = read_u32le(m, 12);
  h.frame_count = read_u32le(m, 16);
  h.decoded_size = read_u32le(m, 20);
  h.loop_start = read_u32le(m, 24);
  h.loop_left = static_cast<int16_t>(read_u16le(m, 28));
  h.loop_right = static_cast<int16_t>(read_u16le(m, 30));
  h.format = read_wave_format(m, 32);
  return h;
}

// The caller provides 48 writable bytes. Clearing them first leaves byte 4, which has no field, at
// zero.
void WriteWadyHeader(const WadyHeader& h, uint8_t* p) {
  std::memset(p, 0, kWadyHeaderSize);
  std::memcpy(p, "WADY", 4);
  p[5] = h.scale;
  write_u16le(p + 6, h.channel_code);
  write_u32le(p + 8, h.sample_rate);
  write_u32le(p + 12, h.data_length);
  write_u32le(p + 16, h.frame_count);
  write_u32le(p + 20, h.decoded_size);
  write_u32le(p + 24, h.loop_start);
  write_u16le(p + 28, static_cast<uint16_t>(h.loop_left));
  write_u16le(p + 30, static_cast<uint16_t>(h.loop_right));
  write_wave_format(p + 32, h.format);
}

namespace {

// Per code byte the running value is either kept (steps) or dropped (levels),
// then a constant is added; only the low 16 bits count, so uint32 wraps freely.
struct MusicCodeTable {
  uint32_t keep[256];
  uint32_t add[256];
  explicit MusicCodeTable(int scale) {
    const int16_t* d = music_steps().data();
    for (int b = 0; b < 256; ++b) {
      // A byte from 0x80 up masks the old value away and sets a level: 0x81 * 512 is 66048, whose
      // low 16 bits are 512, and 0xFF gives -512. A byte below 0x80 keeps the value and adds a
      // scaled step.
      keep[b] = b >= 0x80 ? 0 : 0xFFFFFFFFu;
      add[b] = static_cast<uint32_t>(b >= 0x80 ? b * 512 : scale * d[b]);
    }
  }
};

// Channel count and silence are template parameters, so the inner loop need not test them for each
// sample. In mono r is never touched.
template <int Channels, bool Silent>
void decode_music_frames(const MusicCodeTable& t, const uint8_t* code, int16_t* out,
                         uint32_t& l, uint32_t& r, size_t frames) {
  for (size_t i = 0; i < frames; ++i) {
    for (int c = 0; c < Channels; ++c) {
      uint32_t& v = c == 0 ? l : r;
      const uint8_t b = code[i * Channels + c];
      v = (v & t.keep[b]) + t.add[b];
      out[i * Channels + c] = Silent ? int16_t{0} : static_cast<int16_t>(static_cast<uint16_t>(v));
    }
  }
}

}  // namespace

void DecodeMusic(const uint8_t* code, int16_t* out, int scale, int16_t& left, int16_t& right,
                 int channels, size_t frames, bool silent) {
  const MusicCodeTable table(scale);
  // Going through uint16_t loads the plain 16 bits without sign extension; the same cast on the
  // way out restores the sign.
  uint32_t l = static_cast<uint16_t>(left), r = static_cast<uint16_t>(right);
  if (channels == 1) {
    silent ? decode_music_frames<1, true>(table, code, out, l, r, frames)
           : decode_music_frames<1, false>(table, code, out, l, r, frames);
  } else {
    silent ? decode_music_frames<2, true>(table, code, out, l, r, frames)
           : decode_music_frames<2, false>(table, code, out, l, r, frames);
  }
  left = static_cast<int16_t>(static_cast<uint16_t>(l));
  right = static_cast<int16_t>(static_cast<uint16_t>(r));
}

// The block holds a size that is not read here, the code count at offset 4, the first sample at 8
// and the codes from 10 on.
size_t DecodeEffectBlock(std::span<const uint8_t> block, int16_t* out, int step, size_t samples) {
  if (block.size() < 10 || samples == 0) return 0;
  // Signed 64-bit, so that n - 300 below goes negative for a short block and never matches i.
  const int64_t n = read_u32le(block, 4);
  int16_t v = static_cast<int16_t>(read_u16le(block, 8));
  const auto& runs = run_lengths();
  size_t written = 0;
  auto emit = [&](int16_t s) {
    out[written * static_cast<size_t>(step)] = s;
    return ++written < samples;
  };
  if (!emit(v)) return written;
  size_t p = 10;
  for (int64_t i = 0; i < n; ++i) {
    // The running value restarts from zero before the last 300 codes: with 1000 codes, before code
    // 700. This counts codes, not samples, and the encoder places its tail to match.
    if (i == n - 300) v = 0;
    if (p >= block.size()) break;
    const uint8_t b0 = block[p];
    // Bit 0 tells the code's size: set for one byte, clear for a two-byte run.
    if (b0 & 1) {
      v = effect_step(v, b0);
      ++p;
      if (!emit(v)) return written;
    } else {
      if (p + 1 >= block.size()) break;
      // Bits 1 to 3 pick the run length and the top 12 bits are the target. Bytes 0x34 0x12 make
      // 0x1234: index 2, so 5 samples, ending near 0x1230.
      const int w = b0 | (block[p + 1] << 8);
      const int count = runs[(w >> 1) & 7];
      const int16_t target = wrap16(w & 0xFFF0);
      const float delta = effect_run_step(v, target, count);
      float a = v;
      for (int j = 0; j < count; ++j) {
        a += delta;
        if (!emit(static_cast<int16_t>(static_cast<int32_t>(a)))) return written;
      }
      // Setting the exact target keeps the rounding of the float sums from carrying into the next
      // code.
      v = target;
      p += 2;
    }
  }
  return written;
}

namespace {

// The header of a WADY member whose rate (as `rate_of` takes it) is usable;
// otherwise nothing and one line on standard error.
std::optional<WadyHeader> checked_header(std::span<const uint8_t> m, const char* what,
                                         uint32_t (*rate_of)(const WadyHeader&)) {
  auto h = ParseWadyHeader(m);
  if (!h) {
    log("sound: ", what, " is not a WADY member");
    return std::nullopt;
  }
  const uint32_t rate = rate_of(*h);
  if (rate == 0 || rate > kMaxSampleRate) {
    log("sound: WADY ", what, " with sample rate ", rate, " refused");
    return std::nullopt;
  }
  return h;
}

// Effects go by the rate in the wave format and music streams by the one in the header proper;
// whole-member decoding prefers the former and falls back when it is 0.
uint32_t format_rate(const WadyHeader& h) { return h.format.samples_per_sec; }
uint32_t format_or_stream_rate(const WadyHeader& h) {
  return h.format.samples_per_sec ? h.format.samples_per_sec : h.sample_rate;
}
uint32_t stream_rate(const WadyHeader& h) { return h.sample_rate; }

}  // namespace

std::optional<Pcm> DecodeWadyEffect(std::span<const uint8_t> m) {
  auto h = checked_header(m, "effect", format_rate);
  if (!h) return std::nullopt;
  Pcm pcm;
  pcm.channels = h->effect_channels();
  pcm.rate = format_rate(*h);
  pcm.format = h->format;
  const size_t ch = static_cast<size_t>(pcm.channels);
  // A byte of code yields at most 128 samples, so a header that claims more
  // than the member can hold is not believed.
  const size_t most = (1 + 128 * m.size()) * ch;
  // Rounds down to whole frames: 1003 stated bytes in stereo are 501 samples, hence 500.
  const size_t samples = std::min<size_t>(h->decoded_size / 2 / ch * ch, most);
  // Zero-filled, so whatever a short block fails to reach stays silent.
  pcm.samples.assign(samples, 0);
  if (samples == 0) return pcm;
  if (ch == 1) {
    DecodeEffectBlock(m.subspan(kWadyHeaderSize), pcm.samples.data(), 1, samples);
  } else {
    // In stereo the word at 48 is the left block's size less 4. A left block of 110 bytes stores
    // 106, which puts the right one at 162, just after 52 + 110.
    const size_t left_at = 52, right_at = 56 + static_cast<size_t>(read_u32le(m, 48));
    if (left_at <= m.size())
      DecodeEffectBlock(m.subspan(left_at), pcm.samples.data(), 2, samples / 2);
    if (right_at <= m.size())
      DecodeEffectBlock(m.subspan(right_at), pcm.samples.data() + 1, 2, samples / 2);
  }
  return pcm;
}

std::optional<Pcm> DecodeWadyWhole(std::span<const uint8_t> m) {
  auto h = checked_header(m, "sound", format_or_stream_rate);
  if (!h) return std::nullopt;
  Pcm pcm;
  pcm.channels = h->music_channels();
  pcm.rate = format_or_stream_rate(*h);
  pcm.format = h->format;
  const size_t ch = static_cast<size_t>(pcm.channels);
  const size_t code = std::min<size_t>(h->data_length, m.size() - kWadyHeaderSize);
  // The smallest of three counts wins. With 1000 frames stated, 1500 stereo code bytes and a
  // decoded size of 4000, that is 750.
  const size_t frames = std::min<size_t>({h->frame_count, code / ch, h->decoded_size / 2 / ch});
  pcm.samples.resize(frames * ch);
  int16_t l = 0, r = 0;
  DecodeMusic(m.data() + kWadyHeaderSize, pcm.samples.data(), h->scale, l, r, pcm.channels,
              frames, false);
  return pcm;
}

std::optional<MusicStream> MusicStream::open(Bytes member) {
  auto h = checked_header(member, "music", stream_rate);
  if (!h) return std::nullopt;
  MusicStream s;
  s.header_ = *h;
  s.channels_ = h->music_channels();
  s.rate_ = h->sample_rate;
  s.pos_ = kWadyHeaderSize;
  s.end_ = kWadyHeaderSize + std::min<size_t>(h->data_length, member.size() - kWadyHeaderSize);
  // Clamping the loop to the end keeps end_ - loop_ from wrapping below zero, which decode()
  // relies on.
  s.loop_ = kWadyHeaderSize + std::min<size_t>(h->loop_start, s.end_ - kWadyHeaderSize);
  if ((s.end_ - s.loop_) / static_cast<size_t>(s.channels_) == 0)
    log("sound: WADY music loop start ", h->loop_start, " holds no sound; it plays once");
  // Moved last, since the lines above still need the member's size.
  s.member_ = std::move(member);
  return s;
}

void MusicStream::decode(int16_t* out, size_t frames, int32_t& play_once) {
  const size_t ch = static_cast<size_t>(channels_);
  size_t done = 0;
  while (done < frames) {
    size_t avail = (end_ - pos_) / ch;
    if (avail == 0) {
      // Without this exit a loop shorter than one frame would make the while loop spin forever.
      if ((end_ - loop_) / ch == 0) {
        std::fill(out + done * ch, out + frames * ch, int16_t{0});
        return;
      }
      pos_ = loop_;
      // The codes after the loop start are mostly relative, so the running values must be those
      // the encoder had there, not those left at the end.
      left_ = header_.loop_left;
      right_ = header_.loop_right;
      if (play_once == 1) play_once = 2;
      continue;
    }
    const size_t n = std::min(avail, frames - done);
    // Silent decoding still advances the position and running values, so the stream keeps its
    // place while muted.
    DecodeMusic(member_.data() + pos_, out + done * ch, header_.scale, left_, right_, channels_, n,
                play_once >= 2);
    pos_ += n * ch;
    done += n;
  }
}

}  // namespace vestra::sound
