#include "member_encoders.h"

#include <algorithm>
#include <cctype>
#include <utility>
#include <string_view>

#include "common/files.h"
#include "common/sjis.h"
#include "script/script_state.h"
#include "script_text.h"

namespace vestra::vsa {

namespace fs = std::filesystem;

namespace {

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
  if (script->size() > kScriptBufferSize) {
    error = file.string() + ": the script is " + std::to_string(script->size()) +
            " bytes, more than the engine's " + std::to_string(kScriptBufferSize) +
            "-byte script buffer";
    return std::nullopt;
  }
  for (auto& b : *script) b = static_cast<uint8_t>(-b);
  return script;
}

namespace {

enum class Encoder { Script, AsIs };

// Layout B members by source extension; an extension not listed is stored as
// it is (members already in the engine's formats: packed pictures, WADY, animations).
Encoder pick_encoder(const fs::path& file, const PackOptions& options) {
  // The script archives hold nothing but scripts, whatever the extension.
  if (options.layout == ArchiveLayout::A) return Encoder::Script;
  static const std::pair<std::string_view, Encoder> kByExtension[] = {
      {".jpg", Encoder::AsIs},
      {".jpeg", Encoder::AsIs},
      {".ogg", Encoder::AsIs},
  };
  const std::string ext = lower_extension(file);
  for (const auto& [extension, encoder] : kByExtension)
    if (ext == extension) return encoder;
  return Encoder::AsIs;
}

}  // namespace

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
    case Encoder::AsIs:
      break;
  }
  return stored_as_is(file, std::move(*name), error);
}

}  // namespace vestra::vsa
