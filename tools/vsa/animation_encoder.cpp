/*
 * Turns a line-based recipe into the bytes of one animation member. Each statement is applied to a
 * single AnimationSource as it is read, with pictures and sound loaded and encoded on the spot,
 * and build_animation gets the result once the last line has passed. The first bad statement ends
 * the work with nothing returned. Frames keep the order of their statements, while a repeated
 * period, size or sound replaces the earlier one.
 */
#include "animation_encoder.h"

#include <sstream>

#include "archive/jpeg_picture.h"
#include "archive/png_io.h"
#include "common/files.h"
#include "graphics/animation.h"
#include "sound/wady_encoder.h"
#include "sound/wav_io.h"

namespace vestra::vsa {

namespace fs = std::filesystem;

std::optional<Bytes> encode_animation(const fs::path& recipe, std::string& error) {
  const auto text = read_file(recipe);
  if (!text) {
    error = recipe.string() + ": cannot read";
    return std::nullopt;
  }
  const fs::path folder = recipe.parent_path();
  AnimationSource source;
  std::istringstream lines(std::string(text->begin(), text->end()));
  std::string line;
  int number = 0;
  // Captures number by reference, so the message carries the line being read at the time of the
  // call.
  auto fail = [&](const std::string& why) {
    error = recipe.string() + ":" + std::to_string(number) + ": " + why;
    return std::nullopt;
  };
  while (std::getline(lines, line)) {
    ++number;
    // The cut is made at the first "#" wherever it stands, so a picture or sound whose file name
    // holds that character cannot be named in a recipe.
    if (const size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    std::string word;
    if (!(words >> word)) continue;
    if (word == "period") {
      if (!(words >> source.period)) return fail("period needs a number of ms");
    } else if (word == "size") {
      if (!(words >> source.width >> source.height)) return fail("size needs a width and a height");
    } else if (word == "full" || word == "partial" || word == "hold") {
      AnimationSource::Frame f;
      f.kind = word == "full" ? AnimationFrame::Full : word == "partial" ? AnimationFrame::Partial : AnimationFrame::Hold;
      // The position has to be read before the file name: for "partial 10 20 f001.png" this takes
      // 10 and 20 and leaves the name as the next word.
      if (f.kind == AnimationFrame::Partial && !(words >> f.x >> f.y)) return fail("partial needs x and y");
      if (f.kind != AnimationFrame::Hold) {
        std::string file;
        if (!(words >> file)) return fail(word + " needs a picture");
        std::string why;
        const auto picture = read_png(folder / file, &why);
        if (!picture) return fail(file + ": " + why);
        f.jpeg = encode_jpeg(*picture, 90);
      }
      source.frames.push_back(std::move(f));
    } else if (word == "sound") {
      std::string file;
      if (!(words >> file)) return fail("sound needs a WAV file");
      const auto wav = read_file(folder / file);
      if (!wav) return fail(file + ": cannot read");
      std::string why;
      const auto pcm = sound::read_wav(*wav, &why);
      if (!pcm) return fail(file + ": " + why);
      // Animation sounds are decoded whole with the music coding.
      auto coded = sound::EncodeWadyMusic(*pcm, 0, 0, &why);
      if (!coded) return fail(file + ": " + why);
      // A longer one would be streamed as music.
      if (coded->size() > kAnimationStreamedSound)
        return fail(file + ": the coded sound is longer than " + std::to_string(kAnimationStreamedSound) + " bytes");
      source.sound = std::move(*coded);
    } else {
      return fail("unknown statement " + word);
    }
  }
  return build_animation(source);
}

}  // namespace vestra::vsa
