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

  std::vector<uint8_t> definition = std::vector<uint8_t>(kScriptBufferSize, 0);
  int32_t definition_size = 0;
  int32_t definition_pos = 0;
};

}  // namespace vestra
