// Two screens over the story: the scene without the text window until the next
// click, and the panic picture that covers the game and silences it.
#include <string>

#include "archive/bmp_picture.h"
#include "common/files.h"
#include "common/log.h"
#include "shell/engine.h"
#include "text/logview.h"

namespace vestra {

void ViewSceneOnly(TForm1& e) {
  if (e.banks.S(28) == 0 || e.modes.screen_type == kWindowHidden) return;
  e.modes.menu_lock = true;
  e.refresh_menu_enabling();
  e.logview.hidden_frame = e.graphics.surfaces.frame;
  present_surface(e, e.graphics.surfaces.scene);
  e.modes.screen_type = kWindowHidden;
}

void EndSceneOnly(TForm1& e) {
  if (e.modes.screen_type != kWindowHidden) return;
  present_surface(e, e.logview.hidden_frame);
  e.logview.hidden_frame = Surface();
  e.modes.screen_type = kStory;
  e.modes.menu_lock = false;
  e.refresh_menu_enabling();
  e.refresh_quick_buttons();
}

void ShowPanic(TForm1& e) {
  LogView& v = e.logview;
  if (v.panic) return;  // a second cover would keep the first one as the game's frame
  e.PauseSound();
  Surface& frame = e.graphics.surfaces.frame;
  v.panic_frame = frame;
  // Without a readable picture the game is still covered, in black.
  Surface cover(kScreenWidth, kScreenHeight);
  if (auto bytes = read_file(e.files.find("panic.bmp"))) {
    std::string error;
    if (auto picture = decode_bmp(*bytes, &error)) cover.copy_from(*picture);
    else log("panic.bmp: ", error);
  } else {
    log("panic.bmp cannot be read");
  }
  frame = std::move(cover);
  e.modes.menu_lock = true;
  e.refresh_menu_enabling();
  present_frame(e);
  v.panic = true;
  ++e.modes.modal_busy;
  e.stop_voice();
}

void EndPanic(TForm1& e) {
  LogView& v = e.logview;
  if (!v.panic) return;
  e.ResumeSound();
  e.graphics.surfaces.frame = std::move(v.panic_frame);
  v.panic_frame = Surface();
  present_frame(e);
  v.panic = false;
  --e.modes.modal_busy;
  e.modes.menu_lock = false;
  e.refresh_menu_enabling();
}

}  // namespace vestra
