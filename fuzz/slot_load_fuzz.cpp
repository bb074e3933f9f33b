// Save slots loaded into a running game and played on. A genuine quick save,
// made two calls deep with a sprite, an overlay and a page of text, is patched
// by the input and loaded; the game is then played with clicks for a while.
// The input is a list of 8-byte patches (a 32-bit place, a 32-bit value): a
// place with its top bit set names an element of the engine state block, any
// other a byte offset in the file. The genuine slot is loaded again first, so
// every input starts from the same game.
// Replay mutations: 40
#include <cstdint>
#include <cstdlib>

#include "common/bytes.h"
#include "common/files.h"
#include "engine_game.h"
#include "save/slot_file.h"

using namespace vestra;

namespace {

fuzz::GameSources game() {
  fuzz::GameSources g;
  g.scripts["_config"] = fuzz::game_config("slots", "slotfuzz") + "NAME:1,美咲,G00\n";
  g.scripts["main"] = "!S000=0\n*gra BG01\n*call sub1\nおわり\n\\\n";
  g.scripts["sub1"] = "*spr B01\n*ovr OV01\nいち\n\\\n*call sub2\n*mode 1\nに\n\\\n*mode 0\n\\\n";
  g.scripts["sub2"] = ">美咲\n「さんの文章です」\n\\\n*select\n{はい\n{いいえ\n}\nよん\n\\\n";
  fuzz::add_window_pictures(g);
  g.pictures["BG01"] = fuzz::solid(800, 600, 0x402010);
  g.pictures["B01"] = fuzz::solid(200, 400, 0x20C020);
  g.pictures["M01"] = fuzz::solid(200, 400, 0xFFFFFF);
  g.pictures["OV01"] = fuzz::solid(800, 600, 0x101010);
  return g;
}

struct Fixture {
  fuzz::RunningGame run{"slot_load_fuzz", game()};
  Bytes genuine;

  Fixture() {
    TForm1& f = *run.engine;
    // Every transition shows its last frame at once: what is fuzzed here is
    // the slot, and a stepped transition costs more than the rest of the run.
    f.settings.GMode = 1;
    for (int i = 0; i < 600 && !(f.script.call_stack.size() == 2 && f.modes.wait_state == 1); ++i) {
      run.idle();
      if (i % 10 == 9) run.click(400, 300);
    }
    f.save_slot(kQuickSlot, true);
    if (auto b = read_file(f.slot_path(kQuickSlot))) genuine = *b;
    if (f.script.call_stack.size() != 2 || genuine.size() != slot_layout::kFileSize) std::abort();
  }
  bool load(const Bytes& slot, bool silent) {
    fuzz::write_file(run.engine->slot_path(kQuickSlot), slot);
    return run.engine->load_slot(kQuickSlot, silent);
  }
};

}  // namespace

Fixture* fixture;  // made once, before the first input, and kept to the end

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fixture = new Fixture;
  std::atexit([] { delete fixture; });  // the game's folder goes with it
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Fixture& x = *fixture;
  bool genuine_loaded = true;
  Bytes slot = x.genuine;
  for (size_t i = 0; i + 8 <= size && i < 8 * 64; i += 8) {
    const uint32_t place = read_u32le({data, size}, i);
    const uint32_t value = read_u32le({data, size}, i + 4);
    const size_t at = place & 0x80000000u ? slot_layout::kState + 4 * (place % slot_layout::kStateCount)
                                          : place % (slot_layout::kFileSize - 3);
    write_u32le(slot.data() + at, value);
  }
  const bool silent = size % 8 != 1;
  const bool done = x.run.within(fuzz::kInputBudgetMs, [&] {
    genuine_loaded = x.load(x.genuine, true);
    x.load(slot, silent);
    x.run.play(150, 15);
  });
  if (!genuine_loaded) std::abort();  // the slot the game itself saved
  if (!done) {
    delete fixture;
    fixture = new Fixture;
  }
  return 0;
}
