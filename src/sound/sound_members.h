#pragma once
// Sound members as the archive tool packs and extracts them. The archive's family
// decides the coding of a WAV source: the music archive "vs_bgm.vsa" takes the
// WADY music coding (looping from the first loop of the file's "smpl" chunk, else
// from the start), the voice archives "vs_ogg*.vsa" take Ogg Vorbis, and every
// other archive (the effect archives "vs_se*.vsa") the WADY effect coding.
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "common/bytes.h"

namespace vestra::sound {

enum class SoundFamily { Music, Voice, Effect };

SoundFamily sound_family(std::string_view archive_name);

// Nothing, with the reason in `error`, when the WAV file cannot be encoded.
std::optional<Bytes> encode_wav_member(std::span<const uint8_t> wav, std::string_view archive_name,
                                       std::string& error);

// The WAV form of a WADY member of the music or effect archives (music with its
// loop in a "smpl" chunk); nothing for other members, which are written as stored.
std::optional<Bytes> wav_from_member(std::string_view archive_name, std::span<const uint8_t> member);

}  // namespace vestra::sound
