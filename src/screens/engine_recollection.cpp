// The recollection screen's part of TForm1.
#include "screens/recollection.h"
#include "shell/engine.h"

namespace vestra {

// Hands the form's recollection hooks on to the recollection functions, with the form itself as
// their context.
void TForm1::recollection_tick() { recollection::tick(*this); }
void TForm1::recollection_script_entered(std::string_view name) { recollection::mark_seen(*this, name); }
void TForm1::cmd_kaisou() { recollection::open(*this); }
void TForm1::end_recollection_scene() { recollection::finish_scene(*this); }
void TForm1::recollection_hover(int x, int y) { recollection::hover(*this, x, y); }
void TForm1::recollection_click(platform::MouseButton button, int x, int y) {
  recollection::press(*this, button, x, y);
}
// The button is dropped here, so recollection::release cannot tell which one went up.
void TForm1::recollection_release(platform::MouseButton, int x, int y) {
  recollection::release(*this, x, y);
}

}  // namespace vestra
