/*
 * Shows the developer panel, acts on its controls and keeps its list of watched variables current.
 * control offers an event to the open script selector, then to the variable editor, and last to
 * the panel, while publish puts the same three on the screen. The panel's state is in
 * e.devtools.controls, which load fills from the store once, before the first event or timer call
 * uses it. There watches and values are parallel lists, so a change to one must be made to the
 * other.
 */
#include "devtools/developer_controls.h"

#include <algorithm>
#include <charconv>

#include "common/sjis.h"
#include "script/script_store.h"
#include "shell/engine.h"

namespace vestra::developer_controls {

namespace {

using C = platform::UiDialogControl;

constexpr std::string_view kDebugSection = "DBG";

void load(TForm1& e) {
  DeveloperControls& d = e.devtools.controls;
  if (d.loaded) return;
  d.loaded = true;
  const std::string& game = e.definition.GAME_ID;
  // "Watch%02d": at most 100 names, whatever count the file claims.
  const int32_t count = std::clamp(e.store.read_developer_int(game, "WatchCount", 0), 0, kMaxWatches);
  for (int32_t i = 0; i < count; ++i)
    d.watches.push_back(e.store.read_developer_string(game, numbered_name("Watch", i, 2), ""));
  // One blank per watch keeps the two lists the same length until refresh_values fills them in.
  d.values.assign(d.watches.size(), "");
  d.edit_enabled = e.store.read_developer_int(kDebugSection, "DBG_EDIT_ENA", 0) != 0;
}

void write_watches(TForm1& e) {
  const DeveloperControls& d = e.devtools.controls;
  const std::string& game = e.definition.GAME_ID;
  // After a deletion the last old entry is not rewritten: going from three watches to two sets the
  // count to 2 and writes Watch00 and Watch01. Watch02 does no harm, as load stops at the count.
  e.store.write_developer(game, "WatchCount", static_cast<int32_t>(d.watches.size()));
  for (size_t i = 0; i < d.watches.size(); ++i)
    e.store.write_developer(game, numbered_name("Watch", static_cast<int>(i), 2), d.watches[i]);
}

bool refresh_values(TForm1& e) {
  DeveloperControls& d = e.devtools.controls;
  std::vector<std::string> now;
  for (const auto& w : d.watches) now.push_back(std::to_string(watch_value(e.banks, w)));
  // Reporting no change lets refresh skip publishing the whole interface.
  if (now == d.values) return false;
  d.values = std::move(now);
  return true;
}

void script_editor(TForm1& e) {
  const int32_t at = e.script.read_offset;
  const int32_t next = e.show_script_editor(at);
  // The same offset back means there is nowhere to jump, so the page buffer and the script stay
  // untouched.
  if (next == at) return;
  e.ClearPageBuffer();
  e.script.read_offset = next;
  e.script.need_line = true;
}

void script_selector_button(TForm1& e) {
  const std::string chosen = e.show_script_selector();
  // An empty name means that nothing was chosen, and the running script goes on with its call
  // stack.
  if (chosen.empty()) return;
  e.script.call_stack.clear();
  e.script.name = chosen;
  e.load_script(chosen, kRunningScript);
  e.reset_script_runtime();
  e.modes.sleep_counter = 0;
}

// The result is nullopt for a name that is not on the panel, and false for a control that refuses:
// Button1 while editing is off, or a list row that does not exist. Returning true early skips
// publishing, since nothing has changed.
std::optional<bool> panel_control(TForm1& e, std::string_view name, std::string_view value) {
  DeveloperControls& d = e.devtools.controls;
  load(e);
  if (name == "Button1") {
    if (!d.edit_enabled) return false;
    script_editor(e);
  } else if (name == "Button2") {
    e.show_variable_editor();
  } else if (name == "Button3") {
    script_selector_button(e);
  } else if (name == "CheckBox1") {
    d.watching = !d.watching;
    // Counting starts afresh, so the first refresh comes kRefreshTicks timer calls after watching
    // is switched on.
    d.ticks = 0;
  } else if (name == "CheckBox2") {
    e.script.trace_mode = !e.script.trace_mode;
  } else if (name == "CheckBox3") {
    d.edit_enabled = !d.edit_enabled;
    e.store.write_developer(kDebugSection, "DBG_EDIT_ENA", d.edit_enabled ? 1 : 0);
  } else if (name == "Edit1") {
    d.typed = std::string(value);
  } else if (name == "Button4") {
    auto typed = sjis::from_utf8(d.typed);
    if (!typed || typed->empty() || d.watches.size() >= static_cast<size_t>(kMaxWatches)) return true;
    // watch_value knows its bank letters in upper case only, so "v012" is stored as "V012".
    d.watches.push_back(sjis::upper(*typed));
    d.values.emplace_back();  // until the next refresh
    write_watches(e);
  } else if (name == "Button5") {
    if (d.selected < 0 || d.selected >= static_cast<int>(d.watches.size())) return true;
    d.watches.erase(d.watches.begin() + d.selected);
    d.values.erase(d.values.begin() + d.selected);
    // The rows below have moved up, so the old index would now point at another watch.
    d.selected = -1;
    write_watches(e);
  } else if (name == "ListView1") {
    int row = -1;
    auto [p, ec] = std::from_chars(value.data(), value.data() + value.size(), row);
    // The whole value must be a number: for "3x" parsing stops at the x, and the row is refused.
    if (ec != std::errc() || p != value.data() + value.size() || row < 0 ||
        row >= static_cast<int>(d.watches.size()))
      return false;
    d.selected = row;
  } else {
    return std::nullopt;
  }
  e.publish_ui();
  return true;
}

platform::UiDialog panel(const TForm1& e) {
  const DeveloperControls& d = e.devtools.controls;
  platform::UiDialog p;
  p.name = "Developer";
  p.width = 800;
  p.height = kPanelHeight;
  p.closable = false;
  // The reference returned points into p.controls and may dangle after the next add, so it has to
  // be used before then; the list is added last for that reason to hold.
  auto add = [&](C c) -> C& {
    p.controls.push_back(std::move(c));
    return p.controls.back();
  };
  add(C{C::Kind::Button, "Button1", "Script Editor", 4, 4, 120, 24}).enabled = d.edit_enabled;
  add(C{C::Kind::Button, "Button2", "Flag Editor", 4, 32, 120, 24});
  add(C{C::Kind::Button, "Button3", "Script Selector", 4, 60, 120, 24});
  add(C{C::Kind::CheckBox, "CheckBox3", "編集有効", 4, 92, 120, 22}).checked = d.edit_enabled;
  add(C{C::Kind::CheckBox, "CheckBox2", "Trace Mode", 4, 118, 120, 22}).checked = e.script.trace_mode;
  add(C{C::Kind::CheckBox, "CheckBox1", "RealTime Watcher Enable", 140, 4, 220, 22}).checked = d.watching;
  add(C{C::Kind::Edit, "Edit1", d.typed, 140, 32, 120, 22});
  add(C{C::Kind::Button, "Button4", "Add ->", 266, 32, 70, 22});
  add(C{C::Kind::Button, "Button5", "Del", 266, 60, 70, 22});
  C& list = add(C{C::Kind::List, "ListView1", "", 344, 4, 300, 140});
  list.columns = {"Name", "Value"};
  list.column_widths = {140, 140};
  for (size_t i = 0; i < d.watches.size(); ++i)
    list.rows.push_back({sjis::to_utf8(d.watches[i]), i < d.values.size() ? d.values[i] : ""});
  list.selected = d.selected;
  return p;
}

}  // namespace

int32_t watch_value(const Banks& banks, std::string_view name) {
  // A name is a bank letter and three digits: "V012" builds n as 0, 1, 12 and reads vars at kVBase
  // + 12. Characters after the fourth are ignored, and a name of another form reads as 0.
  if (name.size() < 4) return 0;
  int n = 0;
  for (size_t i = 1; i < 4; ++i) {
    if (name[i] < '0' || name[i] > '9') return 0;
    n = n * 10 + (name[i] - '0');
  }
  switch (name[0]) {
    case 'E': return banks.E.test(n) ? 1 : 0;
    case 'F': return banks.F.test(n) ? 1 : 0;
    case 'S': return banks.vars[static_cast<size_t>(Banks::kSBase + n)];
    case 'V': return banks.vars[static_cast<size_t>(Banks::kVBase + n)];
    default: return 0;
  }
}

std::optional<bool> control(TForm1& e, std::string_view name, std::string_view value) {
  // An open selector takes every event, whether or not developer mode is on.
  if (e.devtools.selector.open) return script_selector::control(e, name, value);
  // The dot is part of the prefix so that a longer name such as TForm40 does not match.
  if (name == "TForm4" || name.starts_with("TForm4."))
    return variable_editor::control(e, name, value);
  if (!e.options.developer) return std::nullopt;
  return panel_control(e, name, value);
}

bool input(TForm1& e, const platform::InputEvent& ev) { return script_selector::input(e, ev); }

void publish(const TForm1& e, platform::UiState& ui) {
  if (e.options.developer) ui.developer = panel(e);
  ui.tool = variable_editor::ui(e);
  if (e.devtools.selector.open) ui.dialog = script_selector::ui(e);
}

const char* modal_dialog(const TForm1& e) { return e.devtools.selector.open ? "TForm5" : ""; }

// Called by the engine's timer.
void refresh(TForm1& e) {
  DeveloperControls& d = e.devtools.controls;
  if (!e.options.developer) return;
  // panel takes a const engine and cannot load, so the stored watches are read and published here
  // on the first timer call.
  if (!d.loaded) {
    load(e);
    e.publish_ui();
  }
  // ticks advances only while watching is on, because the test stops at its first half otherwise.
  if (!d.watching || ++d.ticks % kRefreshTicks != 0) return;
  if (refresh_values(e)) e.publish_ui();
}

}  // namespace vestra::developer_controls
