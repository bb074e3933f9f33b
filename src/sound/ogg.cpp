/*
 * Turns the bytes of one voice into 16-bit samples. DecodeOgg hands libvorbisfile callbacks that
 * read, seek and tell within a MemoryStream, so the library can work out the length before
 * decoding starts. Decoded bytes gather in a raw buffer, lose their tail through
 * ogg_trimmed_length, and only then become samples.
 */
#include "sound/ogg.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "common/log.h"

namespace vestra::sound {

namespace {

struct MemoryStream {
  std::span<const uint8_t> data;
  // Stays within 0 and data.size(), which keeps the subtraction in stream_read from wrapping.
  size_t pos = 0;
};

size_t stream_read(void* ptr, size_t size, size_t count, void* source) {
  auto* s = static_cast<MemoryStream*>(source);
  if (size == 0) return 0;
  // The count is capped first so that the product cannot overflow.
  const size_t want = std::min(count, SIZE_MAX / size) * size;
  const size_t n = std::min(want, s->data.size() - s->pos);
  if (n) std::memcpy(ptr, s->data.data() + s->pos, n);
  s->pos += n;
  return n / size;
}

int stream_seek(void* source, ogg_int64_t offset, int whence) {
  auto* s = static_cast<MemoryStream*>(source);
  int64_t base = whence == SEEK_SET ? 0
                 : whence == SEEK_CUR ? static_cast<int64_t>(s->pos)
                 : whence == SEEK_END ? static_cast<int64_t>(s->data.size())
                                      : -1;
  if (base < 0) return -1;
  // The offset is checked before it is added, so the sum cannot overflow. With 100 bytes and the
  // position at 40, SEEK_CUR takes -40 to 60; landing exactly on the end is allowed.
  if (offset < -base || offset > static_cast<int64_t>(s->data.size()) - base) return -1;
  s->pos = static_cast<size_t>(base + offset);
  return 0;
}

int stream_close(void*) { return 0; }

long stream_tell(void* source) { return static_cast<long>(static_cast<MemoryStream*>(source)->pos); }

}  // namespace

size_t ogg_trimmed_length(std::span<const uint8_t> b) {
  const size_t s = b.size();
  if (s < 30001) return s;
  size_t len = s - 4;
  // Ends once len is no longer above half: 40,000 zero bytes start at 39,996 and stop at 20,000.
  while (len > s / 2 && b[len] == 0 && b[len + 1] == 0 && b[len + 2] == 0 && b[len + 3] == 0)
    len -= 4;
  return len;
}

std::optional<Pcm> DecodeOgg(std::span<const uint8_t> member, size_t max_frames) {
  MemoryStream stream{member, 0};
  const ov_callbacks callbacks = {stream_read, stream_seek, stream_close, stream_tell};
  OggVorbis_File vf;
  if (ov_open_callbacks(&stream, &vf, nullptr, 0, callbacks) != 0) {
    log("sound: voice is not an Ogg Vorbis stream");
    return std::nullopt;
  }
  const vorbis_info* info = ov_info(&vf, -1);
  const ogg_int64_t total = ov_pcm_total(&vf, -1);
  if (!info || info->channels < 1 || info->channels > 2 || info->rate <= 0 || total < 0) {
    log("sound: Ogg voice with ", info ? info->channels : 0, " channels refused");
    ov_clear(&vf);
    return std::nullopt;
  }
  Pcm pcm;
  pcm.channels = info->channels;
  pcm.rate = static_cast<uint32_t>(info->rate);
  pcm.format = pcm16_format(pcm.channels, pcm.rate);
  // The stated length sizes the buffer, but the buffer only grows as sound
  // arrives, so a lying length costs nothing.
  const size_t frames = std::min(static_cast<size_t>(total), max_frames);
  const size_t bytes = frames * 2 * static_cast<size_t>(pcm.channels);
  std::vector<uint8_t> raw;
  raw.reserve(std::min<size_t>(bytes, size_t{1} << 22));
  char chunk[8192];
  int section = 0;
  while (raw.size() < bytes) {
    const int want = static_cast<int>(std::min(sizeof chunk, bytes - raw.size()));
    // Little-endian, two bytes a sample, signed; the loop that fills pcm.samples relies on this
    // order. A call may give less than asked, hence the loop.
    const long got = ov_read(&vf, chunk, want, 0, 2, 1, &section);
    if (got <= 0) {
      if (got < 0) log("sound: Ogg voice damaged; played up to the fault");
      break;
    }
    raw.insert(raw.end(), chunk, chunk + got);
  }
  ov_clear(&vf);
  // Rounds down to whole frames: 39,996 stereo bytes are 19,998 samples, or 9,999 frames.
  const size_t keep = ogg_trimmed_length(raw) / 2 / static_cast<size_t>(pcm.channels) *
                      static_cast<size_t>(pcm.channels);
  pcm.samples.resize(keep);
  for (size_t i = 0; i < keep; ++i)
    pcm.samples[i] = static_cast<int16_t>(raw[2 * i] | (raw[2 * i + 1] << 8));
  return pcm;
}

}  // namespace vestra::sound
