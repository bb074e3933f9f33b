// The developer tools' files over arbitrary bytes: a script source as the
// editor reads it (its lines, their script offsets, the edit history block and
// the edit kinds), written back with a new history as it is saved; the edit
// log with a new entry; filter presets as the developer settings hold them.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "devtools/edit_note.h"
#include "devtools/script_editor.h"

using namespace vestra;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (auto source = script_editor::decode_source(bytes)) {
    const std::vector<int32_t> map = script_editor::source_map(source->lines);
    if (map.size() != source->lines.size()) std::abort();
    for (size_t i = 1; i < map.size(); ++i)
      if (map[i] < map[i - 1]) std::abort();  // offsets only grow
    for (int32_t offset : {0, 1, 100, 262144, -1, INT32_MAX})
      if (static_cast<size_t>(script_editor::first_line_reaching(map, offset)) > map.size()) std::abort();
    for (const std::string& line : source->lines) script_editor::classify(line);
    SourceText saved = *source;
    saved.lines = edit_note::with_history(source->lines, {";note"});
    const std::string written = script_editor::encode_source(saved);
    auto again = script_editor::decode_source(written);
    if (!again || edit_note::history(again->lines).empty()) std::abort();
  }
  edit_note::log_with_entry(bytes, "MAIN.S", ";2026/01/02 03:04:05 user [行:1]");
  for (size_t at = 0; at < bytes.size();) {
    const size_t end = std::min(bytes.find('\n', at), bytes.size());
    if (auto p = script_editor::parse_preset(bytes.substr(at, end - at))) {
      auto back = script_editor::parse_preset(script_editor::format_preset(*p));
      if (!back || script_editor::format_preset(*back) != script_editor::format_preset(*p)) std::abort();
    }
    at = end + 1;
  }
  return 0;
}
