/*
 * Converts between source files and archive members in both directions. For packing, encode_member
 * settles the member's name, picks an encoder from layout and extension, and returns name and
 * bytes together; a failing step returns nothing and leaves its message in error. For extraction,
 * extracted_form rewrites a member's bytes and file name in place when it can turn them into WAV
 * or PNG. The archive's file name matters both ways: it decides whether a PNG becomes a JPEG or a
 * packed picture, and which members are tried as pictures on the way out.
 */
#include "member_encoders.h"

#include <algorithm>
#include <cctype>
#include <string_view>
#include <utility>

#include "animation_encoder.h"
#include "archive/jpeg_picture.h"
#include "archive/packed_picture_encoder.h"
#include "archive/png_io.h"
#include "common/files.h"
#include "common/log.h"
#include "common/sjis.h"
#include "script/script_state.h"
#include "script_text.h"
#include "sound/sound_members.h"

namespace vestra::vsa {

namespace fs = std::filesystem;

namespace {

// Lets "A.PNG" and "a.png" pick the same encoder. The lambda takes unsigned char because tolower
// is undefined for the negative values a plain char can have.
std::string lower_extension(const fs::path& file) {
  std::string ext = file.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext;
}

std::optional<Bytes> read_source(const fs::path& file, std::string& error) {
  auto data = read_file(file);
  if (!data) error = file.string() + ": cannot read";
  return data;
}

std::optional<EncodedMember> stored_as_is(const fs::path& file, std::string name,
                                          std::string& error) {
  auto data = read_source(file, error);
  if (!data) return std::nullopt;
  return EncodedMember{std::move(name), std::move(*data)};
}

}  // namespace

// Only the last extension goes, so "a.b.png" gives "a.b". The stem is read as UTF-8, and letter
// case is kept.
std::optional<std::string> member_name(const fs::path& file, std::string& error) {
  std::string stem = file.stem().string();
  auto name = sjis::from_utf8(stem);
  if (!name || name->empty()) {
    error = file.string() + ": the file name gives no Shift-JIS member name";
    return std::nullopt;
  }
  return name;
}

std::optional<Bytes> encode_script(const fs::path& file, std::string& error) {
  auto source = read_source(file, error);
  if (!source) return std::nullopt;
  std::string_view text(reinterpret_cast<const char*>(source->data()), source->size());
  auto script = script_from_text(text, file.string(), error);
  if (!script) return std::nullopt;
  // Measured on the converted script, with its NUL terminators, because that is what has to fit;
  // the UTF-8 source may be longer or shorter. A script of exactly the buffer's size is accepted.
  if (script->size() > kScriptBufferSize) {
    error = file.string() + ": the script is " + std::to_string(script->size()) +
            " bytes, more than the engine's " + std::to_string(kScriptBufferSize) +
            "-byte script buffer";
    return std::nullopt;
  }
  // The byte is negated as an int and cut back to eight bits, so 0x41 becomes 0xBF. Zero stays
  // zero, which keeps the line terminators as NUL bytes in the stored form.
  for (auto& b : *script) b = static_cast<uint8_t>(-b);
  return script;
}

namespace {

enum class Encoder { Script, Picture, Sound, Animation, AsIs };

// Layout B members by source extension; an extension not listed is stored as
// it is (members already in the engine's formats: packed pictures, WADY, animations).
Encoder pick_encoder(const fs::path& file, const PackOptions& options) {
  // The script archives hold nothing but scripts, whatever the extension.
  if (options.layout == ArchiveLayout::A) return Encoder::Script;
  // Keys need the dot and lower case, since they are compared with the result of lower_extension.
  // The AsIs entries give the same result as the fallback after the loop.
  static const std::pair<std::string_view, Encoder> kByExtension[] = {
      {".jpg", Encoder::AsIs},    {".jpeg", Encoder::AsIs}, {".ogg", Encoder::AsIs},
      {".png", Encoder::Picture}, {".wav", Encoder::Sound},   {".vanim", Encoder::Animation},
  };
  const std::string ext = lower_extension(file);
  for (const auto& [extension, encoder] : kByExtension)
    if (ext == extension) return encoder;
  return Encoder::AsIs;
}

}  // namespace

// The name is settled first, so a file that cannot be named fails before any costly encoding. Each
// case returns on its own, so name is moved from only once; AsIs alone leaves the switch and
// reaches stored_as_is.
std::optional<EncodedMember> encode_member(const fs::path& file, const PackOptions& options,
                                           std::string& error) {
  auto name = member_name(file, error);
  if (!name) return std::nullopt;
  switch (pick_encoder(file, options)) {
    case Encoder::Script: {
      auto script = encode_script(file, error);
      if (!script) return std::nullopt;
      return EncodedMember{std::move(*name), std::move(*script)};
    }
    case Encoder::Picture: {
      auto picture = encode_picture(file, options, error);
      if (!picture) return std::nullopt;
      return EncodedMember{std::move(*name), std::move(*picture)};
    }
    case Encoder::Sound: {
      auto wav = read_source(file, error);
      if (!wav) return std::nullopt;
      auto sound = sound::encode_wav_member(*wav, options.archive_name, error);
      // encode_wav_member gets bytes and an archive name but no path, so the source file has to be
      // added to its message here.
      if (!sound) error = file.string() + ": " + error;
      if (!sound) return std::nullopt;
      return EncodedMember{std::move(*name), std::move(*sound)};
    }
    case Encoder::Animation: {
      auto animation = encode_animation(file, error);
      if (!animation) return std::nullopt;
      return EncodedMember{std::move(*name), std::move(*animation)};
    }
    case Encoder::AsIs:
      break;
  }
  return stored_as_is(file, std::move(*name), error);
}

namespace {

// Only s is lowered, so prefix has to be given in lower case: "VS_GJP.VSA" matches "vs_gjp", but
// no string matches "VS_GJP".
bool starts_with_lower(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
  return true;
}

}  // namespace

std::optional<Bytes> encode_picture(const fs::path& file, const PackOptions& options,
                                    std::string& error) {
  std::string why;
  auto picture = read_png(file, &why);
  if (!picture) {
    error = file.string() + ": " + why;
    return std::nullopt;
  }
  if (starts_with_lower(options.archive_name, "vs_gjp")) {
    Bytes jpeg = encode_jpeg(*picture, 90);
    // encode_jpeg has no error text of its own; an empty result is taken as failure, so that no
    // zero-length member is packed.
    if (jpeg.empty()) error = file.string() + ": cannot be written as JPEG";
    if (jpeg.empty()) return std::nullopt;
    return jpeg;
  }
  auto packed = encode_packed_picture(*picture);
  if (!packed) error = file.string() + ": a packed picture is at most 65535 pixels each way";
  return packed;
}

// Sound is tried first, for every archive, and wav_from_member decides from archive name and bytes
// whether it applies. When no conversion succeeds, data and file_name stay exactly as they came
// in, so the caller can write them either way.
void extracted_form(const std::string& archive_name, std::string& file_name, std::string& data) {
  // Points into data, so it must not be used once data has been assigned new contents.
  std::span<const uint8_t> stored(reinterpret_cast<const uint8_t*>(data.data()), data.size());
  if (auto wav = sound::wav_from_member(archive_name, stored)) {
    data.assign(wav->begin(), wav->end());
    file_name += ".wav";
    return;
  }
  if (!starts_with_lower(archive_name, "vs_gra")) return;
  std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(data.data()), data.size());
  Surface picture;
  if (!decode_packed_picture(bytes, picture)) {
    // Not an error for extract: the member is still written, under its plain name and with its
    // stored bytes.
    log("vsa: ", file_name, " is not a packed picture: written as stored");
    return;
  }
  Bytes png = encode_png(picture);
  if (png.empty()) return;
  data.assign(png.begin(), png.end());
  file_name += ".png";
}

}  // namespace vestra::vsa
