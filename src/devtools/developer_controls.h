#pragma once
// The developer controls of the main window, shown with --developer below the
// picture: the dialogs' buttons, the watcher list and the trace and edit checks.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "devtools/script_selector.h"
#include "devtools/variable_editor.h"
#include "platform/platform.h"
#include "script/banks.h"

namespace vestra {

class TForm1;

struct DeveloperControls {
  bool loaded = false;           // the watcher list and DBG_EDIT_ENA read
  bool watching = false;         // CheckBox1
  std::vector<std::string> watches;  // upper-cased names, Shift-JIS
  std::vector<std::string> values;   // as last shown; "" before the first refresh
  int selected = -1;             // ListView1
  std::string typed;             // Edit1, UTF-8
  bool edit_enabled = false;     // CheckBox3: Button1 usable
  int ticks = 0;
};

struct Devtools {
  DeveloperControls controls;
  VariableEditor variables;
  ScriptSelector selector;
};

namespace developer_controls {

inline constexpr int kRefreshTicks = 16;
inline constexpr int32_t kMaxWatches = 100;
inline constexpr int kPanelHeight = 150;

// E or F and three digits: the flag as 0 or 1; S or V and three digits: the
// variable; any other name 0.
int32_t watch_value(const Banks& banks, std::string_view name);

// The developer controls, the variable editor and the script selector by name.
// Nothing when the name is none of theirs (or they are not showing), else
// whether it was taken.
std::optional<bool> control(TForm1& e, std::string_view name, std::string_view value);
bool input(TForm1& e, const platform::InputEvent& ev);
// Adds the developer band, the tool window and the selector to what is shown.
void publish(const TForm1& e, platform::UiState& ui);
// The dump's name of the developer dialog that is modal now, or "".
const char* modal_dialog(const TForm1& e);
// Every timer tick: the watcher list's values every 16th while it is enabled.
void refresh(TForm1& e);

}  // namespace developer_controls
}  // namespace vestra
