// The script engine's part of TForm1: the definition, loading and stepping.
#include <nlohmann/json.hpp>

#include "common/sjis.h"
#include "script/definition_block.h"
#include "shell/engine.h"

namespace vestra {

// Puts the script's position and modes under "script" and the parsed definition under
// "definition", replacing those two keys and leaving the rest of `out` alone. Script text passes
// through to_utf8 because the JSON library expects UTF-8 strings and by default throws on invalid
// bytes when it writes them out.
void TForm1::dump_script(nlohmann::json& out) {
  using sjis::to_utf8;
  // Created as an array on purpose: a default JSON value is null, so an empty call stack would
  // otherwise not appear as []. The outermost caller comes first, and the last entry is the one
  // return_to_caller takes next.
  nlohmann::json stack = nlohmann::json::array();
  for (const auto& f : script.call_stack)
    stack.push_back({{"name", to_utf8(f.name)}, {"offset", f.offset}});
  // Values from `script` and `modes` are merged into one flat object. modal_busy is a nesting
  // counter in the engine but appears here only as true or false.
  out["script"] = {{"name", to_utf8(script.name)},
                   {"last_loaded", to_utf8(script.last_loaded)},
                   {"read_offset", script.read_offset},
                   {"line_start", script.line_start},
                   {"line", to_utf8(script.line)},
                   {"running", script.running},
                   {"need_line", script.need_line},
                   {"call_depth", script.call_stack.size()},
                   {"call_stack", stack},
                   {"wait_state", modes.wait_state},
                   {"input_mode", modes.input_mode},
                   {"screen_type", modes.screen_type},
                   {"skip_mode", modes.skip_mode},
                   {"sleep_counter", modes.sleep_counter},
                   {"text_wait", modes.text_wait},
                   {"voice_wait", modes.voice_wait},
                   {"close_request", modes.close_request},
                   {"modal_busy", modes.modal_busy != 0},
                   {"line_position", script.line_position},
                   {"substitution", to_utf8(script.substitution)},
                   {"character_delay", script.character_delay},
                   {"flush_line", script.flush_line},
                   {"name_line", script.name_line},
                   {"last_voice", to_utf8(script.last_voice)},
                   {"mark_already_read", script.mark_already_read},
                   {"trace_mode", script.trace_mode},
                   {"replay_mode", script.replay_mode},
                   {"scene_start_name", to_utf8(script.scene_start_name)},
                   {"auto_countdown", modes.auto_countdown}};
  out["definition"] = definition_json(definition);
}

}  // namespace vestra
