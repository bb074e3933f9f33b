// kaiso.dat of any content read by a running game and used by its
// recollection screen: the slot lists and names drawn, rows dragged and
// dropped, slots replayed, previews shown. The first 2640 bytes are the file;
// each 4 bytes after them are an action (what, x, y, button) on the screen.
// Replay mutations: 200
#include <cstdint>
#include <cstdlib>

#include "engine_game.h"
#include "save/system_file.h"
#include "screens/recollection.h"

using namespace vestra;

namespace {

fuzz::GameSources game() {
  fuzz::GameSources g;
  g.scripts["_config"] = fuzz::game_config("kaiso", "kaisofuzz");
  g.scripts["main"] = ":top\n!S000=0\nまち\n\\\n*go top\n";
  g.scripts["sys_flashbak"] =
      ":setting\np1,p2\np3\n\n:p1\n*春\n桜の場面,s_a\n夜の場面,s_b\n*夏\n海の場面:s_c\n"
      ":p2\n*\n秋の場面,s_d\n:p3\n*冬\n雪の場面,s_e\n:end\n";
  for (const char* s : {"s_a", "s_b", "s_c", "s_d", "s_e"}) g.scripts[s] = "*end\n";
  g.scripts["k_s_a"] = "*bg PV1\n桜の思い出。\n\\\n*vend\n";
  g.scripts["k_s_b"] = "夜。\n\\\n*vend\n";
  g.scripts["k_s_c"] = "*select\n{浜へ\n{家へ\n}\n*vend\n";
  g.scripts["k_s_d"] = "*vend\n";
  fuzz::add_window_pictures(g);
  g.pictures["ss_kaiso"] = fuzz::solid(800, 600, 0x5A281E);
  g.pictures["ss_kaiso2"] = fuzz::solid(800, 600, 0x1478C8);
  g.pictures["ss_kaiso_p"] = fuzz::solid(50, 116, 0x3C3C3C);
  g.pictures["PV1"] = fuzz::solid(800, 600, 0x0000C8);
  return g;
}

fuzz::RunningGame* running;

void play(const uint8_t* data, size_t size);

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  running = new fuzz::RunningGame("recollection_fuzz", game());
  std::atexit([] { delete running; });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!running->within(fuzz::kInputBudgetMs, [&] { play(data, size); })) {
    delete running;
    running = new fuzz::RunningGame("recollection_fuzz", game());
  }
  return 0;
}

namespace {

void play(const uint8_t* data, size_t size) {
  TForm1& f = *running->engine;
  const size_t file = std::min<size_t>(size, system_layout::kKaisoSize);
  fuzz::write_file(f.save_root() / "kaiso.dat", Bytes(data, data + file));
  f.save.recollection_file_kept = false;
  f.load_recollection_data();
  for (int n = 1; n < 12; ++n) f.banks.scene.set(n);  // every scene seen
  recollection::open(f);
  for (size_t i = file; i + 4 <= size && i < file + 4 * 48; i += 4) {
    const int x = data[i + 1] * 800 / 256, y = data[i + 2] * 600 / 256;
    const auto button = data[i + 3] & 1 ? platform::MouseButton::Right : platform::MouseButton::Left;
    switch (data[i] % 4) {
      case 0: f.recollection_hover(x, y); break;
      case 1:
        // The slot-naming dialog waits for a player nobody plays here.
        if (x >= 410 && x < 511 && y >= 559 && y < 587) break;
        f.recollection_click(button, x, y);
        break;
      case 2: f.recollection_release(button, x, y); break;
      default: running->play(5, 0); break;
    }
  }
  running->play(40, 8);  // a replay started runs its scenes
  f.return_to_title();
  running->play(3, 0);
}

}  // namespace
