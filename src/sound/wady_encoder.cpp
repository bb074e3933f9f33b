/*
 * Codes 16-bit sound into WADY members, one sample or run at a time. Each choice is made against
 * the running value the decoder will have at that point, using the same step functions, so coding
 * errors are corrected by later samples and do not pile up. Music takes one byte per sample with a
 * scale picked by trial; effects prefer long interpolated runs and fall back to one-byte codes.
 * Both finish by filling a header from the same base.
 */
#include "sound/wady_encoder.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "sound/wady.h"

namespace vestra::sound {

namespace {

std::optional<Bytes> fail(std::string* error, const char* why) {
  if (error) *error = why;
  return std::nullopt;
}

// Why the sound cannot be coded, or nothing.
const char* unusable(const Pcm& pcm) {
  // This test has to come first, because frames() divides by the channel count.
  if (pcm.channels != 1 && pcm.channels != 2) return "not mono or stereo";
  if (pcm.rate == 0) return "sample rate 0";
  if (pcm.frames() == 0) return "no sound";
  // The header's sizes are 32-bit.
  if (pcm.samples.size() > std::numeric_limits<uint32_t>::max() / 4) return "too long";
  return nullptr;
}

// Among the first `n` entries of an ascending table, the index whose value times
// `scale` lies nearest to `want` (>= 0): the two neighbours of the lower bound.
template <typename T>
std::pair<int, int> nearest_pair(const T* table, int n, int scale, int want) {
  // Finds the first entry not below want. At scale 1 in the music table, want 9 stops at 10, and
  // the pair is the entries 8 and 10. Past the last entry both indexes are the last one.
  int lo = 0, hi = n;
  while (lo < hi) {
    int mid = (lo + hi) / 2;
    if (table[mid] * scale < want) lo = mid + 1; else hi = mid;
  }
  return {std::max(lo - 1, 0), std::min(lo, n - 1)};
}

// The music code byte that takes running value v nearest to x.
uint8_t music_code(int16_t v, int x, int scale) {
  const int16_t* d = music_steps().data();
  // Starts from the nearest absolute level, a multiple of 512: x = 1000 gives 1256 >> 9 = 2, so
  // code 0x82 and level 1024. The clamp limits levels to -32768 through 32256.
  uint8_t best = static_cast<uint8_t>(0x80 | (std::clamp((x + 256) >> 9, -64, 63) & 0x7F));
  int best_err = std::abs(x - music_step(v, best, scale));
  auto consider = [&](int b) {
    // Measured through the decoder's own step, so a delta that wraps around 16 bits shows a huge
    // error and loses.
    int err = std::abs(x - music_step(v, static_cast<uint8_t>(b), scale));
    if (err < best_err) best_err = err, best = static_cast<uint8_t>(b);
  };
  const int want = x - v;
  auto [a, b] = nearest_pair(d, 64, scale, std::abs(want));
  if (want >= 0) {
    consider(a), consider(b);
  } else {
    // Negative steps sit 64 entries higher; a zero step uses code 0.
    consider(a ? 64 + a : 0), consider(b ? 64 + b : 0);
  }
  return best;
}

// Encodes every channel with one scale; returns the squared error.
double encode_music(const Pcm& pcm, int scale, uint8_t* code, size_t loop_frame, int16_t* loop,
                    size_t frames) {
  const size_t ch = static_cast<size_t>(pcm.channels);
  double sse = 0;
  for (size_t c = 0; c < ch; ++c) {
    int16_t v = 0;
    for (size_t i = 0; i < frames; ++i) {
      // Saved before the loop frame is coded, because this is the value the decoder must start
      // from when it jumps back there.
      if (i == loop_frame && loop) loop[c] = v;
      const int x = pcm.samples[i * ch + c];
      const uint8_t b = music_code(v, x, scale);
      v = music_step(v, b, scale);
      if (code) code[i * ch + c] = b;
      const double e = x - v;
      sse += e * e;
    }
  }
  return sse;
}

uint8_t effect_code(int16_t v, int x) {
  const int16_t* e = effect_steps().data();
  auto value = [&](int k) { return effect_step(v, static_cast<uint8_t>((k << 1) | 1)); };
  // Absolute levels are multiples of 1024 here, flagged by 0x40: x = 3000 gives 3512 >> 10 = 3,
  // level 3072, and the finished byte is 0x87.
  int best = 0x40 | (std::clamp((x + 512) >> 10, -32, 31) & 0x3F);
  int best_err = std::abs(x - value(best));
  auto consider = [&](int k) {
    int err = std::abs(x - value(k));
    if (err < best_err) best_err = err, best = k;
  };
  const int want = x - v;
  auto [a, b] = nearest_pair(e, 32, 1, std::abs(want));
  if (want >= 0) {
    consider(a), consider(b);
  } else {
    consider(32 + a), consider(32 + b);
  }
  return static_cast<uint8_t>((best << 1) | 1);
}

// A run this close to the sound is worth its two bytes.
constexpr int kRunTolerance = 24;

// Tries an interpolated run from v over x[0..n); on success returns the code.
std::optional<uint16_t> try_run(int16_t v, const int16_t* x, int n, int index) {
  // The low four bits of the code are not part of the target, so it is rounded to a multiple of
  // 16: 100 becomes 96. The clamp stops at 32752, the largest such value in 16 bits.
  const int target = std::clamp((x[n - 1] + 8) & ~15, -32768, 32752);
  const float delta = effect_run_step(v, static_cast<int16_t>(target), n);
  float a = v;
  for (int j = 0; j < n; ++j) {
    // Repeats the decoder's single-precision sums step for step; another way of interpolating
    // could accept a run that decodes differently.
    a += delta;
    if (std::abs(x[j] - static_cast<int16_t>(static_cast<int32_t>(a))) > kRunTolerance)
      return std::nullopt;
  }
  return static_cast<uint16_t>((target & 0xFFF0) | (index << 1));
}

Bytes encode_effect_block(const Pcm& pcm, int c) {
  const size_t ch = static_cast<size_t>(pcm.channels), frames = pcm.frames();
  std::vector<int16_t> x(frames);
  for (size_t i = 0; i < frames; ++i) x[i] = pcm.samples[i * ch + static_cast<size_t>(c)];
  Bytes codes;
  uint32_t count = 0;
  // The first sample is stored as it is, outside the codes, so coding begins at index 1.
  int16_t v = x[0];
  // The decoder restarts from zero 300 codes before the end, so the last 300
  // samples get one-byte codes and the code count puts the restart at the first.
  const size_t tail_from = frames - 1 >= 300 ? frames - 300 : frames;
  const auto& runs = run_lengths();
  size_t i = 1;
  // With 1000 frames this loop stops at 700 and leaves 300 to the tail; with 300 or fewer there is
  // no tail and it codes everything.
  while (i < tail_from) {
    bool ran = false;
    for (int r = 7; r >= 0 && !ran; --r) {
      const int n = runs[static_cast<size_t>(r)];
      // A run reaching into the tail would break the match of one code per sample that the restart
      // depends on.
      if (i + static_cast<size_t>(n) > tail_from) continue;
      if (auto w = try_run(v, &x[i], n, r)) {
        // Low byte first, since the decoder looks for the clear bit 0 in the first byte.
        codes.push_back(static_cast<uint8_t>(*w));
        codes.push_back(static_cast<uint8_t>(*w >> 8));
        v = static_cast<int16_t>(*w & 0xFFF0);
        i += static_cast<size_t>(n);
        ran = true;
      }
    }
    if (!ran) {
      const uint8_t b = effect_code(v, x[i]);
      codes.push_back(b);
      v = effect_step(v, b);
      ++i;
    }
    // Counts codes, not samples: a run of 256 adds one.
    ++count;
  }
  // Mirrors the decoder's reset, so the first tail code is chosen against zero.
  if (tail_from < frames) v = 0;
  for (; i < frames; ++i, ++count) {
    const uint8_t b = effect_code(v, x[i]);
    codes.push_back(b);
    v = effect_step(v, b);
  }
  Bytes block;
  append_u32le(block, static_cast<uint32_t>(codes.size() + 10));
  append_u32le(block, count);
  append_u16le(block, static_cast<uint16_t>(x[0]));
  block.insert(block.end(), codes.begin(), codes.end());
  return block;
}

// Leaves scale, data length and loop fields at zero for the caller to fill where its coding uses
// them.
WadyHeader base_header(const Pcm& pcm) {
  WadyHeader h;
  h.channel_code = static_cast<uint16_t>(pcm.channels);
  h.sample_rate = pcm.rate;
  h.frame_count = static_cast<uint32_t>(pcm.frames());
  h.decoded_size = static_cast<uint32_t>(pcm.frames() * static_cast<size_t>(pcm.channels) * 2);
  h.format = pcm16_format(pcm.channels, pcm.rate);
  return h;
}

}  // namespace

// Scale 0 asks for the best of a fixed list, judged by squared error; any other value is used as
// given. The loop frame must lie inside the sound.
std::optional<Bytes> EncodeWadyMusic(const Pcm& pcm, size_t loop_frame, int scale,
                                     std::string* error) {
  if (const char* why = unusable(pcm)) return fail(error, why);
  if (loop_frame >= pcm.frames()) return fail(error, "loop start past the end");
  if (scale < 0 || scale > 255) return fail(error, "scale outside 1-255");
  if (scale == 0) {
    double best = -1;
    // Ten seconds are enough to judge a scale by.
    const size_t sample = std::min<size_t>(pcm.frames(), 10 * static_cast<size_t>(pcm.rate));
    for (int s : {1, 2, 3, 4, 6, 8, 12, 16, 24, 32, 48, 64, 96, 128}) {
      const double sse = encode_music(pcm, s, nullptr, loop_frame, nullptr, sample);
      // The strict comparison keeps the earlier, smaller scale on a tie.
      if (best < 0 || sse < best) best = sse, scale = s;
    }
  }
  const size_t length = pcm.samples.size();
  Bytes out(kWadyHeaderSize + length);
  int16_t loop[2] = {0, 0};
  encode_music(pcm, scale, out.data() + kWadyHeaderSize, loop_frame, loop, pcm.frames());
  WadyHeader h = base_header(pcm);
  h.scale = static_cast<uint8_t>(scale);
  h.data_length = static_cast<uint32_t>(length);
  // Stored in coded bytes: frame 1000 in stereo is 2000.
  h.loop_start = static_cast<uint32_t>(loop_frame * static_cast<size_t>(pcm.channels));
  h.loop_left = loop[0];
  h.loop_right = pcm.channels == 2 ? loop[1] : 0;
  WriteWadyHeader(h, out.data());
  return out;
}

std::optional<Bytes> EncodeWadyEffect(const Pcm& pcm, std::string* error) {
  if (const char* why = unusable(pcm)) return fail(error, why);
  Bytes data;
  if (pcm.channels == 1) {
    data = encode_effect_block(pcm, 0);
  } else {
    Bytes left = encode_effect_block(pcm, 0), right = encode_effect_block(pcm, 1);
    // Less 4, as the decoder adds 56 and not 52 to find the right block.
    append_u32le(data, static_cast<uint32_t>(left.size() - 4));
    data.insert(data.end(), left.begin(), left.end());
    data.insert(data.end(), right.begin(), right.end());
  }
  Bytes out(kWadyHeaderSize);
  WadyHeader h = base_header(pcm);
  h.data_length = static_cast<uint32_t>(data.size());
  WriteWadyHeader(h, out.data());
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

}  // namespace vestra::sound
