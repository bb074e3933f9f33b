#pragma once
// WAV-sourced PCM to the two WADY codings. Each encoder tracks the decoder's own
// reconstruction, so its error does not build up.
#include <cstddef>
#include <optional>
#include <string>

#include "common/bytes.h"
#include "sound/pcm.h"

namespace vestra::sound {

// Music coding with the loop start at frame `loop_frame` (must lie inside the
// sound). `scale` 0 picks the scale that fits the sound best.
std::optional<Bytes> EncodeWadyMusic(const Pcm& pcm, size_t loop_frame, int scale = 0,
                                     std::string* error = nullptr);

// Effect coding, one block per channel.
std::optional<Bytes> EncodeWadyEffect(const Pcm& pcm, std::string* error = nullptr);

}  // namespace vestra::sound
