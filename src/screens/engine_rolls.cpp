// The staff rolls' part of TForm1.
#include "screens/ending_roll.h"
#include "screens/roll_player.h"
#include "screens/scroll_roll.h"
#include "shell/engine.h"

namespace vestra {

void TForm1::pause_roll_player(bool paused) {
  if (roll_player.running) roll_player.pause = paused;
}
void TForm1::stop_roll_player() {
  if (roll_player.running) roll_player.stop = true;
}
void TForm1::stop_scroll_roll() {
  if (scroll_roll.running) scroll_roll.end = true;
}
void TForm1::cmd_roll(std::string_view args) { roll::play(*this, args); }
void TForm1::cmd_sroll() { scroll_roll::play(*this); }
void TForm1::ending_roll() { ending_roll::play(*this); }
// Clicks have no effect on the roll player.
void TForm1::roll_click() {}
void TForm1::scroll_roll_click() { scroll_roll::click(*this); }

}  // namespace vestra
