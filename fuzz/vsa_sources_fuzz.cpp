// The source files vsa packs, over arbitrary bytes: PNG pictures and WAV
// sounds. The first byte picks the reader. What a reader accepts is packed as
// vsa packs it: a picture as a packed picture that decodes to the same pixels,
// a sound as both WADY codings, and written back as a WAV that reads the same.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "archive/packed_picture.h"
#include "archive/packed_picture_encoder.h"
#include "archive/png_io.h"
#include "sound/wady_encoder.h"
#include "sound/wav_io.h"

using namespace vestra;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::span<const uint8_t> file(data + 1, size - 1);
  if (data[0] & 1) {
    std::string error;
    auto picture = decode_png(file, &error);
    if (!picture) {
      if (error.empty()) std::abort();
      return 0;
    }
    // Packing is the costly part: pictures larger than a sprite are only read.
    if (static_cast<int64_t>(picture->width()) * picture->height() > 256 * 256) return 0;
    auto packed = encode_packed_picture(*picture);
    if (!packed) return 0;
    Surface back;
    if (!decode_packed_picture(*packed, back) || back.width() != picture->width() ||
        back.height() != picture->height())
      std::abort();
    for (int y = 0; y < back.height(); ++y)
      if (!std::equal(back.row(y), back.row(y) + back.width() * 3, picture->row(y))) std::abort();
    return 0;
  }
  std::string error;
  auto pcm = sound::read_wav(file, &error);
  if (!pcm) {
    if (error.empty()) std::abort();
    return 0;
  }
  const auto loop = sound::read_wav_loop(file);
  auto again = sound::read_wav(sound::write_wav(*pcm, loop));
  if (!again || again->samples != pcm->samples || again->channels != pcm->channels) std::abort();
  if (pcm->frames() > 1 << 16) return 0;
  sound::EncodeWadyEffect(*pcm);
  sound::EncodeWadyMusic(*pcm, loop.value_or(0));
  return 0;
}
