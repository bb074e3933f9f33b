#pragma once
// PCM to Ogg Vorbis through libvorbisenc, for voices.
#include <optional>
#include <string>

#include "common/bytes.h"
#include "sound/pcm.h"

namespace vestra::sound {

// `quality` is libvorbisenc's variable-bitrate quality, -0.1 to 1.0. The stream
// serial number is fixed so that the same sound always gives the same bytes.
std::optional<Bytes> EncodeOgg(const Pcm& pcm, float quality = 0.4f, std::string* error = nullptr);

}  // namespace vestra::sound
