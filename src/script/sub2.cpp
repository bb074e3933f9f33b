// Choices, click maps and switch blocks.
#include "shell/engine.h"

namespace vestra {

void TForm1::cmd_select() {}
void TForm1::cmd_clickmap(std::string_view) {}
void TForm1::cmd_switch(std::string_view) {}

}  // namespace vestra
