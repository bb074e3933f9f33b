#pragma once
// The slot-naming dialog (TForm6) of the recollection screen: a name of up to
// twelve full-width characters for one recollection slot.
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace vestra {

class TForm1;

struct RecollectionSlotDialog {
  bool open = false;
  std::string text;        // Edit1, Shift-JIS
  std::string remembered;  // what the dialog was given, put back by Cancel
};

namespace recollection_slot_dialog {

inline constexpr size_t kEditLimit = 36;  // what the edit box holds
inline constexpr size_t kNameLimit = 24;  // what OK keeps

// Shows the dialog with `name` and returns the text it closed with.
std::string show(TForm1& e, std::string_view name);
bool control(TForm1& e, std::string_view name, std::string_view value);
bool input(TForm1& e, const platform::InputEvent& ev);
platform::UiDialog ui(const TForm1& e);

}  // namespace recollection_slot_dialog
}  // namespace vestra
