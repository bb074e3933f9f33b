/*
 * Turns WAV files into archive members and members back into WAV files. The archive name picks a
 * family and the family picks the coding. Going in, the WAV is read to samples and handed to one
 * encoder; going out, the WADY header is checked before a decoder runs. Voice members are not
 * converted back.
 */
#include "sound/sound_members.h"

#include <algorithm>

#include "common/sjis.h"
#include "sound/ogg_encoder.h"
#include "sound/wady.h"
#include "sound/wady_encoder.h"
#include "sound/wav_io.h"

namespace vestra::sound {

SoundFamily sound_family(std::string_view archive_name) {
  if (sjis::starts_with_nocase(archive_name, "vs_bgm")) return SoundFamily::Music;
  if (sjis::starts_with_nocase(archive_name, "vs_ogg")) return SoundFamily::Voice;
  return SoundFamily::Effect;
}

std::optional<Bytes> encode_wav_member(std::span<const uint8_t> wav, std::string_view archive_name,
                                       std::string& error) {
  auto pcm = read_wav(wav, &error);
  if (!pcm) return std::nullopt;
  switch (sound_family(archive_name)) {
    case SoundFamily::Music:
      // The 0 passed as scale lets the encoder choose one.
      return EncodeWadyMusic(*pcm, read_wav_loop(wav).value_or(0), 0, &error);
    case SoundFamily::Voice:
      return EncodeOgg(*pcm, 0.4f, &error);
    case SoundFamily::Effect:
      break;
  }
  return EncodeWadyEffect(*pcm, &error);
}

std::optional<Bytes> wav_from_member(std::string_view archive_name,
                                     std::span<const uint8_t> member) {
  const SoundFamily family = sound_family(archive_name);
  if (family == SoundFamily::Voice || !ParseWadyHeader(member)) return std::nullopt;
  if (family == SoundFamily::Effect) {
    auto pcm = DecodeWadyEffect(member);
    if (!pcm) return std::nullopt;
    return write_wav(*pcm);
  }
  auto stream = MusicStream::open(Bytes(member.begin(), member.end()));
  if (!stream) return std::nullopt;
  const WadyHeader& h = stream->header();
  const size_t ch = static_cast<size_t>(stream->channels());
  // The coding spends one byte per sample, so the smaller of the stated and the present bytes,
  // divided by the channels, gives whole frames: 1001 stereo bytes make 500.
  const size_t frames = std::min<size_t>(h.data_length, member.size() - kWadyHeaderSize) / ch;
  Pcm pcm;
  pcm.channels = stream->channels();
  pcm.rate = stream->rate();
  pcm.samples.resize(frames * ch);
  int32_t play_once = 0;
  stream->decode(pcm.samples.data(), frames, play_once);
  // The header counts the loop start in coded bytes, so 88200 in stereo is frame 44100. A start at
  // or past the end is left out.
  const auto loop = static_cast<uint32_t>(h.loop_start / ch);
  return write_wav(pcm, loop < frames ? std::optional<uint32_t>(loop) : std::nullopt);
}

}  // namespace vestra::sound
