#include "sound/wav_io.h"

#include <algorithm>
#include <cstring>

namespace vestra::sound {

namespace {

std::optional<Pcm> fail(std::string* error, const char* why) {
  if (error) *error = why;
  return std::nullopt;
}

}  // namespace

std::optional<Pcm> read_wav(std::span<const uint8_t> f, std::string* error) {
  if (f.size() < 12 || std::memcmp(f.data(), "RIFF", 4) != 0 ||
      std::memcmp(f.data() + 8, "WAVE", 4) != 0)
    return fail(error, "not a RIFF wave file");
  std::optional<WaveFormat> format;
  std::span<const uint8_t> data;
  bool have_data = false;
  size_t at = 12;
  while (at + 8 <= f.size()) {
    const uint32_t size = read_u32le(f, at + 4);
    const size_t body = at + 8;
    const size_t len = std::min<size_t>(size, f.size() - body);
    if (std::memcmp(f.data() + at, "fmt ", 4) == 0 && len >= 16) {
      WaveFormat w;
      w.format_tag = read_u16le(f, body);
      w.channels = read_u16le(f, body + 2);
      w.samples_per_sec = read_u32le(f, body + 4);
      w.avg_bytes_per_sec = read_u32le(f, body + 8);
      w.block_align = read_u16le(f, body + 12);
      w.bits_per_sample = read_u16le(f, body + 14);
      format = w;
    } else if (std::memcmp(f.data() + at, "data", 4) == 0) {
      data = f.subspan(body, len);
      have_data = true;
    }
    at = body + len + (len & 1);
  }
  if (!format) return fail(error, "no format chunk");
  if (!have_data) return fail(error, "no data chunk");
  // 0xFFFE is the extensible form, accepted when it still holds 16-bit samples.
  if ((format->format_tag != 1 && format->format_tag != 0xFFFE) || format->bits_per_sample != 16)
    return fail(error, "not 16-bit PCM");
  if (format->channels != 1 && format->channels != 2) return fail(error, "not mono or stereo");
  if (format->samples_per_sec == 0) return fail(error, "sample rate 0");
  Pcm pcm;
  pcm.channels = format->channels;
  pcm.rate = format->samples_per_sec;
  pcm.format = pcm16_format(pcm.channels, pcm.rate);
  const size_t frame = 2 * static_cast<size_t>(pcm.channels);
  pcm.samples.resize(data.size() / frame * pcm.channels);
  for (size_t i = 0; i < pcm.samples.size(); ++i)
    pcm.samples[i] = static_cast<int16_t>(read_u16le(data, 2 * i));
  return pcm;
}

Bytes write_wav(const Pcm& pcm) {
  const auto data_size = static_cast<uint32_t>(pcm.samples.size() * 2);
  const WaveFormat w = pcm16_format(pcm.channels, pcm.rate);
  Bytes out;
  out.reserve(44 + data_size);
  // Byte by byte: GCC 12 at -O2 takes a four-byte insert here for an overflow.
  auto tag = [&](const char* t) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(t[i]));
  };
  tag("RIFF");
  append_u32le(out, 36 + data_size);
  tag("WAVE");
  tag("fmt ");
  append_u32le(out, 16);
  append_u16le(out, w.format_tag);
  append_u16le(out, w.channels);
  append_u32le(out, w.samples_per_sec);
  append_u32le(out, w.avg_bytes_per_sec);
  append_u16le(out, w.block_align);
  append_u16le(out, w.bits_per_sample);
  tag("data");
  append_u32le(out, data_size);
  for (int16_t s : pcm.samples) append_u16le(out, static_cast<uint16_t>(s));
  return out;
}

}  // namespace vestra::sound
