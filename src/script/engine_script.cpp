// The script engine's part of TForm1: the definition, loading and stepping.
#include <nlohmann/json.hpp>

#include "common/sjis.h"
#include "script/definition_block.h"
#include "shell/engine.h"

namespace vestra {

void TForm1::reset_script_runtime() {
  script.need_line = true;
  script.line.clear();
}

void TForm1::step_script() {}

void TForm1::dump_script(nlohmann::json& out) {
  using sjis::to_utf8;
  nlohmann::json stack = nlohmann::json::array();
  for (const auto& f : script.call_stack)
    stack.push_back({{"name", to_utf8(f.name)}, {"offset", f.offset}});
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
                   {"modal_busy", modes.modal_busy != 0}};
  out["definition"] = definition_json(definition);
}

}  // namespace vestra
