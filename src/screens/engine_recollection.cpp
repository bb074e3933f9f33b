// The recollection screen's part of TForm1.
#include "shell/engine.h"

namespace vestra {

void TForm1::recollection_tick() {}
void TForm1::recollection_script_entered(std::string_view) {}
void TForm1::cmd_kaisou() {}
void TForm1::end_recollection_scene() {}
void TForm1::recollection_hover(int, int) {}
void TForm1::recollection_click(platform::MouseButton, int, int) {}
void TForm1::recollection_release(platform::MouseButton, int, int) {}

}  // namespace vestra
