// Loading scripts and definition blocks from the script archives.
#include "script/script_store.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "common/log.h"
#include "common/sjis.h"
#include "shell/engine.h"

namespace vestra {

// For the block "AB", NUL, "C", the first call from 0 gives "AB" and moves to 3, the second gives
// "C" and moves to 4, the block's size.
std::string read_block_line(std::span<const uint8_t> block, int32_t& position) {
  const auto size = static_cast<int32_t>(std::min<size_t>(block.size(), INT32_MAX));
  if (position < 0 || position >= size) {
    position = size;
    return {};
  }
  const char* begin = reinterpret_cast<const char*>(block.data()) + position;
  const size_t left = static_cast<size_t>(size - position);
  const void* nul = std::memchr(begin, 0, left);
  size_t length = nul ? static_cast<size_t>(static_cast<const char*>(nul) - begin) : left;
  // The extra byte steps over the NUL; a last line without one has none to step over, so the
  // position stops exactly at the end.
  position += static_cast<int32_t>(std::min(length + 1, left));
  return std::string(begin, length);
}

std::string read_definition_line(const ScriptState& s, int32_t& position) {
  const size_t size =
      std::clamp<int32_t>(s.definition_size, 0, static_cast<int32_t>(s.definition.size()));
  return read_block_line(std::span<const uint8_t>(s.definition).first(size), position);
}

// Applies the same lookup and size limit as load_script, but reads into a scratch buffer, so the
// running script is untouched.
std::optional<int32_t> running_script_size(const Archives& archives, std::string_view name) {
  auto ref = find_script(archives, sjis::upper(name));
  if (!ref) return std::nullopt;
  const int32_t stored = ref->archive->sizes[static_cast<size_t>(ref->member)];
  if (stored > 0 && static_cast<size_t>(stored) > kScriptBufferSize) return std::nullopt;
  std::vector<uint8_t> buffer(kScriptBufferSize);
  auto size = read_script_member(*ref, buffer);
  if (!size) return std::nullopt;
  return static_cast<int32_t>(*size);
}

bool TForm1::load_script(std::string_view name, int purpose) {
  const std::string upper = sjis::upper(name);
  gallery_scene_entered(upper);
  // Happens before the lookup, so pending substitution text is lost even when the load fails.
  script.substitution.clear();
  auto ref = find_script(archives, upper);
  if (!ref || (purpose != kRunningScript && purpose != kDefinitionBlock)) return false;
  std::vector<uint8_t>& buffer = purpose == kRunningScript ? script.image : script.definition;
  // A member too large for its buffer is refused, as if absent, rather than cut:
  // running half a script would be worse than not changing scripts.
  const int32_t stored = ref->archive->sizes[static_cast<size_t>(ref->member)];
  if (stored > 0 && static_cast<size_t>(stored) > buffer.size()) {
    log("script ", sjis::to_utf8(upper), ": ", stored, " bytes do not fit the ", buffer.size(),
        "-byte buffer: not loaded");
    return false;
  }
  recollection_script_entered(upper);
  // Keeps the caller's spelling, not the upper-cased one, cut to 29 bytes. It is set before the
  // read, so a failed read has already changed it.
  if (purpose == kRunningScript) script.last_loaded = std::string(name.substr(0, kNameSize - 1));
  auto size = read_script_member(*ref, buffer);
  if (!size) return false;
  if (purpose == kRunningScript) {
    script.size = static_cast<int32_t>(*size);
    script.read_offset = 0;
    // Makes the next step fetch the line at offset 0 instead of going on with the old line buffer.
    script.need_line = true;
    script.running = true;
    banks.S(10) = 0;
  } else {
    script.definition_size = static_cast<int32_t>(*size);
    script.definition_pos = 0;
  }
  return true;
}

}  // namespace vestra
