// Re-reading the display settings after the settings dialog has changed them.
#include "shell/engine.h"

namespace vestra {

void TForm1::reload_display_settings(bool look_changed) {
  settings.Delay = store.read_int("Delay", 0);
  settings.GMode = store.read_int("GMode", 0);
  const int32_t mode = store.read_int("SMode", 0);
  if (mode != settings.screen_mode) {
    // The switch pumps messages; nothing else may start meanwhile.
    ++modes.modal_busy;
    sleep_pumping(100);
    leave_full_screen();
    settings.SMode = settings.screen_mode = mode;
    if (mode != 0) enter_full_screen();
    sleep_pumping(100);
    store.write_setting("SMode", mode);
    --modes.modal_busy;
  }
  if (look_changed) {
    reapply_text_font();
    if (modes.screen_type == kStory && modes.input_mode == 0) update_screen(0);
  }
}

}  // namespace vestra
