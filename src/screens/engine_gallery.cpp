// The gallery viewer's part of TForm1.
#include "shell/engine.h"

namespace vestra {

void TForm1::gallery_step() {}
void TForm1::gallery_scene_entered(std::string_view) {}
void TForm1::gallery_picture_shown(std::string_view) {}
void TForm1::cmd_viewer(std::string_view) {}
int32_t TForm1::gallery_picture_count() { return 0; }
void TForm1::return_to_gallery() {}
void TForm1::gallery_hover(int, int) {}
void TForm1::gallery_click(platform::MouseButton, int, int) {}

}  // namespace vestra
