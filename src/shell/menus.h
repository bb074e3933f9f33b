#pragma once
// The tool strip above the picture and the two popup menus: their controls,
// captions and enabled states.
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace vestra {

struct Control {
  std::string name;
  std::string caption;  // Shift-JIS; empty for a separator
  bool visible = true;
  bool enabled = true;
};

struct Menus {
  Menus();
  // Tool strip: SpeedButton1 "終了", 4 "読込", 3 "記録", 2 "設定", 5 "セーブ編集" (hidden).
  std::vector<Control> buttons;
  std::vector<Control> popup1;  // under "終了"
  std::vector<Control> popup3;  // the right-click menu
  bool strip_enabled = true;
  bool strip_shown = true;      // in full screen only while the mouse is near it
  std::string popup;            // "PopupMenu1", "PopupMenu3" or empty
  int popup_x = 0, popup_y = 0;
  // The input that closed a popup, whose rest (the button's release, the Esc
  // character) the menu keeps from the game too.
  int held_button = -1;  // a platform::MouseButton, or -1
  bool escape_held = false;

  Control* find(std::string_view name);
  void set_enabled(std::initializer_list<std::string_view> names, bool on);
  // Whether a control can be activated now: shown (its strip or popup is up),
  // visible and enabled.
  bool available(std::string_view name);
  platform::UiState ui_state() const;
};

}  // namespace vestra
