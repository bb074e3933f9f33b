// Any bytes as a script run in a game that has pictures, sprite and background
// sets, effect definitions, click maps and a confirmation panel: the commands'
// numbers (positions, sizes, counts, periods) and names reach the layers, the
// effects and the screens with real pictures behind them. Commands that wait
// for a player in a dialog of their own, end the game or play a movie are left
// out; every other wait is cleared, as an impatient player would.
// Replay mutations: 300
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine_game.h"
#include "script/command_table.h"

using namespace vestra;

namespace {

fuzz::GameSources game() {
  fuzz::GameSources g;
  g.scripts["_config"] = fuzz::game_config("commands", "cmdfuzz") +
                         "PANEL_USE:1\nPANEL_BASE:200,200\nPANEL_YES:20,60\nPANEL_NO:200,60\n";
  g.scripts["main"] = "!S000=0\n";
  g.scripts["effect"] = ":ARRIVE\nF,40,FGGG,60,FGGG8,80,F,40\nN,60,60\n:SHAKE\nM,-8,4,20,M,8,-4,20\n:END\n";
  g.scripts["_sprset"] = ":PAIR\nB01\nB02,60,40\n:END\n";
  g.scripts["_bgset"] = ":ROOF\nABG01\nABG02,0,0\n:END\n";
  g.scripts["map"] = ":STATION\n3\n*ticket,120,200,260,420\n#door,540,180,700,420,0,500,200,580,300,470\n"
                     "$F00,1\n:END\n";
  fuzz::add_window_pictures(g);
  g.pictures["ABG01"] = fuzz::solid(800, 600, 0x402010);
  g.pictures["ABG02"] = fuzz::solid(800, 600, 0x104020);
  g.pictures["B01"] = fuzz::solid(160, 400, 0x20C020);
  g.pictures["M01"] = fuzz::solid(160, 400, 0xFFFFFF);
  g.pictures["B02"] = fuzz::solid(120, 300, 0xC02020);
  g.pictures["M02"] = fuzz::solid(120, 300, 0x808080);
  g.pictures["MANPU1"] = fuzz::solid(64, 32, 0xFFFFFF);
  g.pictures["PARTS"] = fuzz::solid(800, 600, 0x00FFFF);
  g.pictures["sys_panel"] = fuzz::solid(400, 150, 0x303030);
  g.pictures["sys_panel_y"] = fuzz::solid(100, 40, 0x00FF00);
  g.pictures["sys_panel_n"] = fuzz::solid(100, 40, 0x0000FF);
  return g;
}

fuzz::RunningGame* running;

// A line starting one of these commands is made a comment.
bool left_out(std::string_view line) {
  if (line.empty() || (line[0] != '*' && line[0] != '@')) return false;
  const int c = find_command(line.substr(1));
  return c == kLoad || c == kSave || c == kSetname || c == kConfig || c == kExitgame || c == kMovie ||
         c == kWeb;
}

void start() {
  running = new fuzz::RunningGame("game_commands_fuzz", game());
  running->engine->settings.GMode = 1;  // transitions at once: the commands are what is fuzzed
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  start();
  std::atexit([] { delete running; });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TForm1& f = *running->engine;
  std::string script(reinterpret_cast<const char*>(data), std::min<size_t>(size, 16384));
  for (size_t at = 0; at < script.size();) {
    const size_t end = std::min(script.find('\0', at), script.size());
    if (left_out(std::string_view(script).substr(at, end - at))) script[at] = ';';
    at = end + 1;
  }
  const bool done = running->within(fuzz::kInputBudgetMs, [&] {
    f.return_to_title();
    ScriptState& s = f.script;
    std::copy(script.begin(), script.end(), s.image.begin());
    s.size = static_cast<int32_t>(script.size());
    s.read_offset = s.line_start = 0;
    s.need_line = s.running = true;
    s.call_stack.clear();
    s.step_line_limit = 256;
    f.banks.S(0) = 0;
    for (int i = 0; i < 48 && !f.closed(); ++i) {
      f.modes.wait_state = f.modes.text_wait = f.modes.sleep_counter = 0;
      f.modes.voice_wait = false;
      if (i % 8 == 7) running->click(400, 300);
      running->idle();
    }
  });
  if (done && f.closed()) std::abort();  // nothing left in the script can end the game
  if (!done) {
    delete running;
    start();
  }
  return 0;
}
