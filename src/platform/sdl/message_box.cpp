// System message boxes.
#include "platform/sdl/sdl_platform.h"

#include <SDL.h>

#include <string>

#include "common/log.h"

namespace vestra::sdl {

platform::BoxAnswer SdlPlatform::message_box(std::string_view title, std::string_view text,
                                             platform::BoxKind kind) {
  std::string t(title), m(text);
  SDL_MessageBoxButtonData ok{SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "OK"};
  SDL_MessageBoxButtonData cancel{SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "キャンセル"};
  SDL_MessageBoxButtonData buttons[2] = {ok, cancel};
  SDL_MessageBoxData box{};
  box.flags = kind == platform::BoxKind::Error ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION;
  box.window = window_;
  box.title = t.c_str();
  box.message = m.c_str();
  box.numbuttons = kind == platform::BoxKind::OkCancel ? 2 : 1;
  box.buttons = buttons;
  int pressed = 1;
  if (SDL_ShowMessageBox(&box, &pressed) != 0) {
    log("message: ", title, ": ", text);
    return platform::BoxAnswer::Ok;
  }
  return pressed == 1 ? platform::BoxAnswer::Ok : platform::BoxAnswer::Cancel;
}

}  // namespace vestra::sdl
