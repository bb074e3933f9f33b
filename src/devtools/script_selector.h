#pragma once
// The script selector (TForm5): the script archive's member names, narrowed by a
// typed fragment after a pause in the typing, and the one chosen.
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace vestra {

class TForm1;

struct ScriptSelector {
  bool open = false;
  std::vector<std::string> all, shown;  // upper-cased, sorted
  std::string mask;                     // Edit1 "FileMask", Shift-JIS; kept between showings
  int countdown = -1;                   // ticks since the mask changed; -1 none pending
  int selected = -1;                    // ListBox1
  std::string result;
};

namespace script_selector {

inline constexpr uint32_t kTickMs = 100;
inline constexpr int kFilterTicks = 7;

// The names of `all` that contain the upper-cased mask, in order.
std::vector<std::string> filter(const std::vector<std::string>& all, std::string_view mask);

// Runs the dialog; the chosen name, or "" when it was closed.
std::string show(TForm1& e);
// The 100 ms timer of the dialog.
void tick(TForm1& e);
bool control(TForm1& e, std::string_view name, std::string_view value);
// Keeps the game's input from the window while the dialog is up.
bool input(TForm1& e, const platform::InputEvent& ev);
platform::UiDialog ui(const TForm1& e);

}  // namespace script_selector
}  // namespace vestra
