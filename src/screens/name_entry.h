#pragma once
// The name-entry dialog (TForm2) that `setname` shows: the hero's family and
// given names, checked on accept and stored in $0/$1 and the settings.
#include <array>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace vestra {

class TForm1;

struct NameEntry {
  bool open = false;
  std::array<std::string, 2> boxes;  // Edit1, Edit2: Shift-JIS
  int focused = 0;                   // the box typed text goes to
};

namespace name_entry {

// The edit boxes hold at most what a string register can.
inline constexpr size_t kBoxLimit = 63;

// 1-4 whole double-byte Shift-JIS characters.
bool valid_name(std::string_view sjis);
// `text` cut to at most `limit` bytes without splitting a two-byte character.
std::string cut_whole(std::string_view text, size_t limit);

// Shows the dialog and returns once a valid accept has closed it.
void show(TForm1& e);
// The dialog's controls by name; false when no such control is showing.
bool control(TForm1& e, std::string_view name, std::string_view value);
// Keeps the game's input from the window while the dialog is up.
bool input(TForm1& e, const platform::InputEvent& ev);
platform::UiDialog ui(const TForm1& e);

}  // namespace name_entry
}  // namespace vestra
