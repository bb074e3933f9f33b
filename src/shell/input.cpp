#include "shell/engine.h"

#include "common/log.h"

namespace vestra {

using Kind = platform::InputEvent::Kind;

void TForm1::dispatch(const platform::InputEvent& e) {
  switch (e.kind) {
    case Kind::MouseMove: PBMouseMove(e.x, e.y); break;
    case Kind::MouseDown: PBMouseDown(e.button, e.x, e.y); break;
    case Kind::MouseUp: PBMouseUp(e.button, e.x, e.y); break;
    case Kind::Wheel: FormMouseWheel(e.notches); break;
    case Kind::KeyDown: FormKeyDown(e.key); break;
    case Kind::KeyUp: FormKeyUp(e.key); break;
    case Kind::Char: FormKeyPress(e.key); break;
    case Kind::Text: break;  // no text field is focused outside a dialog
    case Kind::Item:
      if (!activate_control(e.text, e.value)) log("input: ", e.text, " is not available");
      break;
    case Kind::Focus: modes.window_focused = e.focused; break;
    case Kind::Close: close(); break;
    case Kind::Resize: FormResize(); break;
    case Kind::ToggleFullScreen: toggle_full_screen(*this); break;
    case Kind::Dump: write_dump(e.text); break;
    case Kind::PopupClosed: menus.popup.clear(); break;
  }
}

void TForm1::PBMouseMove(int x, int y) {
  last_mouse_x = x;
  last_mouse_y = y;
  mouse_moved = true;
}

void TForm1::PBMouseDown(platform::MouseButton, int, int) {
  // Only the click that ends a sleep so far; the rest of the routing is to come.
  if (modes.sleep_counter) {
    modes.sleep_counter = 0;
    banks.S(19) = 1;
  }
}
void TForm1::PBMouseUp(platform::MouseButton, int, int) {}
void TForm1::FormKeyDown(int) {}
void TForm1::FormKeyUp(int) {}
void TForm1::FormKeyPress(int) {}
void TForm1::FormMouseWheel(int) {}
bool TForm1::activate_control(std::string_view, std::string_view) { return false; }

}  // namespace vestra
