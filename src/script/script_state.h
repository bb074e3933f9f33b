#pragma once
// Where the running script is: its image, the read position, the line buffer and
// the call stack.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace vestra {

inline constexpr size_t kScriptBufferSize = 262144;
inline constexpr size_t kLineBufferSize = 2048;
inline constexpr size_t kNameSize = 30;
inline constexpr int kCallDepth = 9;
// Waits and per-character delays are counted in 55 ms ticks; a script's number
// beyond an hour is cut to it, so the counters stay in a range a saved game
// can be checked against.
inline constexpr int32_t kWaitTickLimit = 65535;

struct CallFrame {
  std::string name;  // at most 29 bytes
  int32_t offset = 0;
};

struct ScriptState {
  std::vector<uint8_t> image = std::vector<uint8_t>(kScriptBufferSize, 0);
  int32_t size = 0;
  int32_t read_offset = 0;
  int32_t line_start = 0;
  std::string line;  // the line buffer, at most 2047 bytes
  bool need_line = false;
  bool running = false;
  std::string name;         // current script name, as the script wrote it
  std::string last_loaded;  // the name passed to the last running-script load
  std::vector<CallFrame> call_stack;  // at most kCallDepth frames
  std::string substitution;  // pending inline substitution text of the text stepper
  // The line stepper's own state.
  int32_t line_position = 0;    // next byte of the line buffer to interpret
  int32_t character_delay = 1;  // ticks per character, the [delay] tag
  bool flush_line = false;      // a click asked for the rest of the message
  bool name_line = false;       // a ">" line is typed as text (novel mode)
  std::string last_voice;       // at most 29 bytes, replayed by the V key
  bool mark_already_read = false;
  bool trace_mode = false;      // the developer's "Trace Mode": one line per step
  int32_t replay_mode = 0;      // 1 a scene from the gallery, 2 from the recollection screen
  std::string scene_start_name; // at most 29 bytes, set by `rec`
  // A script that loops without ever waiting would freeze the window: a step
  // ends after this many lines and the loop goes on at the next idle call.
  int32_t step_line_limit = 65536;

  std::vector<uint8_t> definition = std::vector<uint8_t>(kScriptBufferSize, 0);
  int32_t definition_size = 0;
  int32_t definition_pos = 0;
};

}  // namespace vestra
