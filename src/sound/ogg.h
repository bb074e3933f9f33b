#pragma once
// Ogg Vorbis voices, decoded whole through libvorbisfile from a memory copy of
// the archive member.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "sound/pcm.h"

namespace vestra::sound {

// The length in bytes of decoded sound that is kept: up to 30,000 bytes all of it;
// beyond that the last four bytes always go, then further groups of four zero
// bytes while more than half remains.
size_t ogg_trimmed_length(std::span<const uint8_t> pcm_bytes);

// Nothing (one line on standard error) when libvorbisfile cannot open the member;
// a read error ends the sound early. `max_frames` bounds the decoded length.
std::optional<Pcm> DecodeOgg(std::span<const uint8_t> member, size_t max_frames = SIZE_MAX);

}  // namespace vestra::sound
