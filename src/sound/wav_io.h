#pragma once
// RIFF wave files of 16-bit PCM, mono or stereo: the source form of the sounds
// that the archive tool packs.
#include <optional>
#include <span>
#include <string>

#include "common/bytes.h"
#include "sound/pcm.h"

namespace vestra::sound {

// Nothing, with the reason in `error`, for anything but 16-bit PCM in one or two
// channels.
std::optional<Pcm> read_wav(std::span<const uint8_t> file, std::string* error = nullptr);
// The start frame of the first loop in the file's "smpl" chunk, if it has one.
std::optional<uint32_t> read_wav_loop(std::span<const uint8_t> file);
// With `loop_start`, a "smpl" chunk holds one forward loop from there to the end.
Bytes write_wav(const Pcm& pcm, std::optional<uint32_t> loop_start = std::nullopt);

}  // namespace vestra::sound
