// Re-reading the display settings after the settings dialog has changed them.
#include <utility>

#include "graphics/graphics.h"
#include "graphics/layers.h"
#include "shell/engine.h"
#include "text/glyph_renderer.h"

namespace vestra {

void TForm1::reload_display_settings(bool look_changed) {
  settings.Delay = store.read_int("Delay", 0);
  settings.GMode = store.read_int("GMode", 0);
  // The dialog stores its choice and leaves the engine's SMode alone.
  take_up_screen_mode(settings.SMode, store.read_int("SMode", 0));
  // The dialog's own mark, so that every caller's reload sees it.
  if (std::exchange(settings_dialog.look_changed, false)) look_changed = true;
  if (look_changed) {
    BuildWindowSkin();
    BuildTextWindowImage();
    if (text_window.glyphs) text_window.glyphs->set_font(settings.FontName, settings.FONTBold != 0);
    reapply_text_font();
    if (text_window.glyphs) text_window.glyphs->RebuildGlyphCache();
    // Transition 0 shows nothing; the window's repaint as the dialog goes is
    // what brings the new look to the screen.
    if (modes.screen_type == kStory && modes.input_mode == 0) {
      compose_scene(*this);
      compose_frame(*this);
      present_frame(*this);
    }
  }
}

// Judged by the stored values, not by the mode in use: on a narrow desktop a
// stored 0 is played as 2 and must not count as a change.
void TForm1::take_up_screen_mode(int32_t was, int32_t mode) {
  if (mode == was) return;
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

}  // namespace vestra
