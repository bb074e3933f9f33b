/*
 * Lets the developer pick one script name from a list that a typed fragment narrows. The modal
 * loop in show pumps the engine and drives tick, while control changes the same shared state from
 * the dialog's events. Clearing the open flag ends the loop, and the result left at that moment is
 * what show returns.
 */
#include "devtools/script_selector.h"

#include <algorithm>
#include <charconv>

#include "common/sjis.h"
#include "shell/engine.h"

namespace vestra::script_selector {

namespace {

using C = platform::UiDialogControl;

// A name fragment typed in the dialog's field: text with no Shift-JIS form
// leaves the mask as it was.
void set_mask(TForm1& e, std::string_view utf8) {
  ScriptSelector& s = e.devtools.selector;
  auto typed = sjis::from_utf8(utf8);
  if (!typed || *typed == s.mask) return;
  s.mask = std::move(*typed);
  if (s.mask.empty()) return;
  // A changed mask brings back the full list until the pause is over. Each change restarts the
  // count at 0, so the filter runs on the seventh tick after the last one, about 700 ms later.
  s.shown = s.all;
  s.selected = -1;
  s.countdown = 0;
}

void choose(TForm1& e) {
  ScriptSelector& s = e.devtools.selector;
  // Without a selected row nothing is chosen and the dialog stays open.
  if (s.selected < 0 || s.selected >= static_cast<int>(s.shown.size())) return;
  s.result = s.shown[static_cast<size_t>(s.selected)];
  s.open = false;
}

}  // namespace

// Only the mask is upper-cased, so the names must already be in upper case to match. An empty mask
// matches every name.
std::vector<std::string> filter(const std::vector<std::string>& all, std::string_view mask) {
  const std::string upper = sjis::upper(mask);
  std::vector<std::string> out;
  for (const auto& name : all)
    if (name.find(upper) != std::string::npos) out.push_back(name);
  return out;
}

std::string show(TForm1& e) {
  ScriptSelector& s = e.devtools.selector;
  if (s.open) return {};
  s.all = e.archives.script.names;
  std::sort(s.all.begin(), s.all.end());
  s.shown = s.all;
  s.selected = -1;
  s.result.clear();
  // A mask kept from the last showing starts at 6, so the first tick reaches 7 and filters at once
  // instead of waiting for the full pause.
  s.countdown = s.mask.empty() ? -1 : kFilterTicks - 1;
  s.open = true;
  // Raised for the length of the loop and lowered once after it; the two must stay paired.
  ++e.modes.modal_busy;
  e.publish_ui();
  // The dialog's own timer runs on the platform clock, beside the engine's.
  uint32_t next = e.platform.now_ms() + kTickMs;
  while (s.open && !e.closed()) {
    e.sleep_pumping(20);
    // The signed difference keeps working when the 32-bit clock wraps. Ticks missed during a long
    // pump are made up: 250 ms past next runs three.
    while (s.open && static_cast<int32_t>(e.platform.now_ms() - next) >= 0) {
      next += kTickMs;
      tick(e);
    }
  }
  // The loop also ends when the engine closes, with the flag still set.
  s.open = false;
  --e.modes.modal_busy;
  e.publish_ui();
  return s.result;
}

void tick(TForm1& e) {
  ScriptSelector& s = e.devtools.selector;
  if (s.countdown < 0 || ++s.countdown < kFilterTicks) return;
  s.countdown = -1;
  s.shown = filter(s.all, s.mask);
  // The selection is an index into shown, so it means nothing once the list is replaced.
  s.selected = -1;
  e.publish_ui();
}

bool control(TForm1& e, std::string_view name, std::string_view value) {
  ScriptSelector& s = e.devtools.selector;
  if (!s.open) return false;
  if (name == "Edit1") {
    set_mask(e, value);
  } else if (name == "ListBox1") {
    // "accept" takes the row selected earlier; other values must be a complete row number within
    // the shown list.
    if (value == "accept") {
      choose(e);
    } else {
      int row = -1;
      auto [p, ec] = std::from_chars(value.data(), value.data() + value.size(), row);
      if (ec != std::errc() || p != value.data() + value.size() || row < 0 ||
          row >= static_cast<int>(s.shown.size()))
        return false;
      s.selected = row;
    }
  } else if (name == "Button1") {
    choose(e);
  } else if (name == "Button4") {
    s.result.clear();
    s.open = false;
  } else {
    return false;
  }
  e.publish_ui();
  return true;
}

bool input(TForm1& e, const platform::InputEvent& ev) {
  return e.devtools.selector.open && platform::is_player_input(ev.kind);
}

platform::UiDialog ui(const TForm1& e) {
  // The state holds Shift-JIS, so the mask and names are converted to UTF-8 on the way out.
  const ScriptSelector& s = e.devtools.selector;
  platform::UiDialog d;
  if (!s.open) return d;
  d.name = "TForm5";
  d.caption = "ScriptSelector";
  d.width = 260;
  d.height = 330;
  d.controls.push_back(C{C::Kind::Label, "Label1", "FileMask", 8, 10, 60, 20});
  d.controls.push_back(C{C::Kind::Edit, "Edit1", sjis::to_utf8(s.mask), 72, 8, 180, 22});
  C list{C::Kind::List, "ListBox1", "", 8, 38, 244, 250};
  list.columns = {"Script"};
  list.column_widths = {220};
  for (const auto& n : s.shown) list.rows.push_back({sjis::to_utf8(n)});
  list.selected = s.selected;
  d.controls.push_back(std::move(list));
  d.controls.push_back(C{C::Kind::Button, "Button1", "Executre", 8, 296, 244, 26});
  return d;
}

}  // namespace vestra::script_selector
