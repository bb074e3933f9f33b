// Choices, click maps and switch blocks.
#include "shell/engine.h"

namespace vestra {

void TForm1::cmd_select() {}
void TForm1::cmd_clickmap(std::string_view) {}
void TForm1::cmd_switch(std::string_view) {}
void TForm1::choice_hover(int, int) {}
void TForm1::choice_click(platform::MouseButton, int, int) {}
void TForm1::move_cursor_to_choice(bool) {}
void TForm1::close_choices() {}

}  // namespace vestra
