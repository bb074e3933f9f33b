// The "_config" reader over arbitrary decoded blocks.
#include <nlohmann/json.hpp>

#include "script/definition_block.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vestra::GameDefinition d = vestra::parse_game_definition({data, size});
  vestra::definition_json(d).dump();
  return 0;
}
