// Any bytes as the running script, stepped a bounded number of times with every
// wait cleared, as an impatient player would.
#include <algorithm>
#include <cstdint>

#include "platform/headless/headless_platform.h"
#include "platform/registry.h"
#include "shell/engine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vestra;
  size = std::min<size_t>(size, 16384);
  headless::HeadlessPlatform platform{headless::Options{}};
  platform::MemoryRegistry registry;
  TForm1 f(platform, registry, EngineOptions{});
  f.definition.MOJI_MAX_X = 40;
  f.definition.MOJI_MAX2_X = 60;
  f.banks.registers[2] = "reg";
  f.settings.Delay = 1;
  f.script.step_line_limit = 256;
  std::copy(data, data + size, f.script.image.begin());
  f.script.size = static_cast<int32_t>(size);
  f.script.read_offset = 0;
  f.script.need_line = true;
  f.script.running = true;
  for (int i = 0; i < 64 && !f.closed(); ++i) {
    f.modes.wait_state = f.modes.text_wait = f.modes.sleep_counter = 0;
    f.modes.input_mode = 0;
    f.modes.voice_wait = false;
    if (i == 32) f.modes.skip_mode = 1;
    f.step_script();
  }
  return 0;
}
