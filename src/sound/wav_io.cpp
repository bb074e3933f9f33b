/*
 * Turns the bytes of a RIFF wave file into 16-bit samples and back, carrying an optional loop
 * start. Both readers walk the file through the same chunk loop and pick out the chunks they know,
 * so unknown chunks and chunk order do not matter to them. The sample reader collects format and
 * data first and judges them after the walk. The writer puts the loop chunk behind the samples,
 * laid out so that the loop reader finds the start frame in it.
 */
#include "sound/wav_io.h"

#include <algorithm>
#include <cstring>

namespace vestra::sound {

namespace {

std::optional<Pcm> fail_pcm(std::string* error, const char* why) {
  if (error) *error = why;
  return std::nullopt;
}

// Calls f(id, body) for every chunk of a RIFF wave file, bodies cut at the file end.
template <typename F>
void for_each_chunk(std::span<const uint8_t> f, F&& each) {
  // The first 12 bytes are "RIFF", the size and "WAVE"; callers check that the file has them.
  size_t at = 12;
  while (at + 8 <= f.size()) {
    const size_t body = at + 8;
    const size_t len = std::min<size_t>(read_u32le(f, at + 4), f.size() - body);
    each(f.subspan(at, 4), f.subspan(body, len));
    // Chunks start on even offsets: a body of 5 bytes is followed by one pad byte, so the walk
    // moves on by 6.
    at = body + len + (len & 1);
  }
}

bool is(std::span<const uint8_t> id, const char* tag) { return std::memcmp(id.data(), tag, 4) == 0; }

}  // namespace

std::optional<uint32_t> read_wav_loop(std::span<const uint8_t> f) {
  std::optional<uint32_t> loop;
  if (f.size() < 12) return loop;
  for_each_chunk(f, [&](std::span<const uint8_t> id, std::span<const uint8_t> body) {
    if (!loop && is(id, "smpl") && read_u32le(body, 28) > 0 && body.size() >= 36 + 24)
      loop = read_u32le(body, 36 + 8);
  });
  return loop;
}

std::optional<Pcm> read_wav(std::span<const uint8_t> f, std::string* error) {
  if (f.size() < 12 || std::memcmp(f.data(), "RIFF", 4) != 0 ||
      std::memcmp(f.data() + 8, "WAVE", 4) != 0)
    return fail_pcm(error, "not a RIFF wave file");
  std::optional<WaveFormat> format;
  std::span<const uint8_t> data;
  bool have_data = false;
  for_each_chunk(f, [&](std::span<const uint8_t> id, std::span<const uint8_t> body) {
    if (is(id, "fmt ") && body.size() >= 16) {
      format = read_wave_format(body, 0);
    } else if (is(id, "data")) {
      data = body;
      have_data = true;
    }
  });
  if (!format) return fail_pcm(error, "no format chunk");
  if (!have_data) return fail_pcm(error, "no data chunk");
  // 0xFFFE is the extensible form, accepted when it still holds 16-bit samples.
  if ((format->format_tag != 1 && format->format_tag != 0xFFFE) || format->bits_per_sample != 16)
    return fail_pcm(error, "not 16-bit PCM");
  if (format->channels != 1 && format->channels != 2) return fail_pcm(error, "not mono or stereo");
  if (format->samples_per_sec == 0) return fail_pcm(error, "sample rate 0");
  Pcm pcm;
  pcm.channels = format->channels;
  pcm.rate = format->samples_per_sec;
  pcm.format = pcm16_format(pcm.channels, pcm.rate);
  const size_t frame = 2 * static_cast<size_t>(pcm.channels);
  // Integer division drops an incomplete last frame: 10 bytes of stereo are 2 frames, hence 4
  // samples.
  pcm.samples.resize(data.size() / frame * pcm.channels);
  for (size_t i = 0; i < pcm.samples.size(); ++i)
    pcm.samples[i] = static_cast<int16_t>(read_u16le(data, 2 * i));
  return pcm;
}

Bytes write_wav(const Pcm& pcm, std::optional<uint32_t> loop_start) {
  const auto data_size = static_cast<uint32_t>(pcm.samples.size() * 2);
  const uint32_t smpl_size = loop_start ? 36 + 24 : 0;
  const WaveFormat w = pcm16_format(pcm.channels, pcm.rate);
  Bytes out;
  out.reserve(44 + data_size);
  // Byte by byte: GCC 12 at -O2 takes a four-byte insert here for an overflow.
  auto tag = [&](const char* t) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(t[i]));
  };
  tag("RIFF");
  // The RIFF size leaves out its own 8-byte header: 4 for "WAVE", 24 for the format chunk, 8 for
  // the data header. 100 data bytes give 136, or 204 with the 68 bytes of the loop chunk.
  append_u32le(out, 36 + data_size + (loop_start ? 8 + smpl_size : 0));
  tag("WAVE");
  tag("fmt ");
  append_u32le(out, 16);
  out.resize(out.size() + 16);
  write_wave_format(out.data() + out.size() - 16, w);
  tag("data");
  append_u32le(out, data_size);
  for (int16_t s : pcm.samples) append_u16le(out, static_cast<uint16_t>(s));
  if (loop_start) {
    tag("smpl");
    append_u32le(out, smpl_size);
    // Nanoseconds per sample, 22675 at 44100 Hz; rate 0 must not reach the division.
    const uint32_t period = pcm.rate ? 1000000000u / pcm.rate : 0;
    const uint32_t head[9] = {0, 0, period, 60, 0, 0, 0, 1, 0};
    for (uint32_t v : head) append_u32le(out, v);
    const uint32_t last = pcm.frames() ? static_cast<uint32_t>(pcm.frames() - 1) : 0;
    // The loop's end is inclusive, hence the last frame and not the frame count.
    const uint32_t loop[6] = {0, 0, *loop_start, last, 0, 0};
    for (uint32_t v : loop) append_u32le(out, v);
  }
  return out;
}

}  // namespace vestra::sound
