// The staff rolls' part of TForm1.
#include "shell/engine.h"

namespace vestra {

void TForm1::pause_roll_player(bool) {}
void TForm1::stop_roll_player() {}
void TForm1::stop_scroll_roll() {}
void TForm1::cmd_roll(std::string_view) {}
void TForm1::cmd_sroll() {}
void TForm1::ending_roll() {}
void TForm1::roll_click() {}
void TForm1::scroll_roll_click() {}

}  // namespace vestra
