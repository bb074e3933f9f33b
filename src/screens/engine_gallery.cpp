// The gallery viewer's part of TForm1.
#include "screens/gallery.h"
#include "shell/engine.h"

namespace vestra {

// Hands the form's gallery hooks on to the gallery functions, with the form itself as their
// context; the viewer's state stays in its `gallery` member.
void TForm1::gallery_step() { gallery::step(*this); }
void TForm1::gallery_scene_entered(std::string_view name) { gallery::scene_entered(*this, name); }
void TForm1::gallery_picture_shown(std::string_view name) { gallery::picture_shown(*this, name); }
void TForm1::cmd_viewer(std::string_view args) { gallery::open(*this, args); }
int32_t TForm1::gallery_picture_count() {
  // Limited first, as a larger size would not fit the signed result.
  return static_cast<int32_t>(std::min<size_t>(gallery.pictures.size(), INT32_MAX));
}
void TForm1::return_to_gallery() { gallery::return_from_scene(*this); }
void TForm1::gallery_hover(int x, int y) { gallery::hover(*this, x, y); }
void TForm1::gallery_click(platform::MouseButton button, int x, int y) {
  gallery::click(*this, button, x, y);
}

}  // namespace vestra
