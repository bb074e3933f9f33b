#pragma once
// What the desktop's files share among themselves: the client area's layout and
// the event a used control sends.
#include <string>

#include "platform/platform.h"

namespace vestra::sdl {

// The form's client area: the tool strip, then the picture at y = 24.
constexpr int kClientWidth = 800, kClientHeight = 624, kPictureTop = 24;

// What using a control sends the engine.
inline platform::InputEvent item_event(std::string name, std::string value = {}) {
  platform::InputEvent ev;
  ev.kind = platform::InputEvent::Kind::Item;
  ev.text = std::move(name);
  ev.value = std::move(value);
  return ev;
}

}  // namespace vestra::sdl
