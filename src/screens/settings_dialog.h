#pragma once
// The settings dialog (TForm11): tabs of controls that each write one player
// setting and the engine's copy the moment they change.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "shell/settings.h"

namespace vestra {

class TForm1;

struct SettingsDialog {
  bool open = false;
  int page = 0;                    // PageControl1
  PlayerSettings shown;            // what the controls show
  std::vector<std::string> fonts;  // ComboBox1: Shift-JIS
  std::string font_size_text;      // SpinEdit1 as typed
  // The text's look changed: the window and glyphs are rebuilt after the close.
  bool look_changed = false;
};

namespace settings_dialog {

inline constexpr int32_t kFontSizeMin = 18, kFontSizeMax = 23;

// A face the font list offers: no leading at sign and at least one byte of 128
// or above in its Shift-JIS name.
bool offered_font(std::string_view sjis_name);
// The font size a typed text gives: its leading number pulled into 18-23.
int32_t font_size_from(std::string_view typed);

// Shows the dialog and returns when "閉じる" has closed it; the caller then runs
// `reload_display_settings`.
void show(TForm1& e);
// The dialog's controls by name; false when no such control is showing.
bool control(TForm1& e, std::string_view name, std::string_view value);
// Keeps the game's input from the window while the dialog is up.
bool input(TForm1& e, const platform::InputEvent& ev);
platform::UiDialog ui(const TForm1& e);

}  // namespace settings_dialog
}  // namespace vestra
