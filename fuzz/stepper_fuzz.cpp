// Any bytes as the running script, stepped a bounded number of times with every
// wait cleared, as an impatient player would. One engine serves every input:
// building one is far dearer than a short script.
#include <algorithm>
#include <cstdint>
#include <memory>

#include "engine_game.h"
#include "platform/headless/headless_platform.h"
#include "platform/registry.h"
#include "shell/engine.h"

namespace {

struct Engine {
  // A script may wait as long as it likes; an input whose run passes a minute
  // of the virtual clock is cut off there and the engine made anew.
  vestra::headless::HeadlessPlatform platform{vestra::headless::Options{
      .max_ms = UINT32_MAX, .on_time_limit = [] { throw vestra::fuzz::TimeUp{}; }}};
  vestra::platform::MemoryRegistry registry;
  vestra::TForm1 f{platform, registry, vestra::EngineOptions{}};
};

void reset(vestra::TForm1& f) {
  auto& s = f.script;
  s.read_offset = s.line_start = 0;
  s.line.clear();
  s.need_line = s.running = true;
  s.call_stack.clear();
  s.substitution.clear();
  s.line_position = 0;
  s.character_delay = 1;
  s.flush_line = s.name_line = false;
  s.step_line_limit = 256;
  f.modes = vestra::Modes{};
  f.banks.vars.fill(0);
  f.banks.F.clear();
  f.banks.T.clear();
  f.banks.registers.fill("");
  f.banks.registers[2] = "reg";
  f.tw_set(0);
  f.clear_text_log();
  f.definition.MOJI_MAX_X = 40;
  f.definition.MOJI_MAX2_X = 60;
  f.settings.Delay = 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static auto engine = std::make_unique<Engine>();
  vestra::TForm1& f = engine->f;
  const uint32_t now = engine->platform.now_ms();
  engine->platform.set_time_limit(now + std::min<uint32_t>(60000, UINT32_MAX - now));
  reset(f);
  size = std::min<size_t>(size, 16384);
  std::copy(data, data + size, f.script.image.begin());
  f.script.size = static_cast<int32_t>(size);
  try {
    for (int i = 0; i < 64; ++i) {
      f.modes.wait_state = f.modes.text_wait = f.modes.sleep_counter = 0;
      f.modes.input_mode = 0;
      f.modes.voice_wait = false;
      if (i == 32) f.modes.skip_mode = 1;
      f.step_script();
    }
  } catch (const vestra::fuzz::TimeUp&) {
    engine = std::make_unique<Engine>();  // left inside a loop of its own
  }
  return 0;
}
