/*
 * Holds the tool strip buttons and the two popup menus, decides which of their entries can be
 * used, and carries out the chosen one. A change to a menu reaches the screen only through
 * publish_ui, which copies the whole state and the open dialog to the platform. A choice comes
 * back by name to activate_control, which gives open dialogs first claim, then checks
 * Menus::available, closes the popup and runs the action. The enabled flags depend on the script
 * banks and the screen, so refresh_menu_enabling has to run again after those change.
 */
#include "shell/menus.h"

#include <algorithm>

#include "common/sjis.h"
#include "shell/engine.h"

namespace vestra {

namespace {

// Captions pass through sjis::lit when stored, and to_ui turns them back into UTF-8 for the
// platform. New entries start enabled.
Control control(const char* name, const char* caption_utf8, bool visible = true) {
  return {name, sjis::lit(caption_utf8), visible, true};
}

// The empty name marks a separator. find skips it, so it can be neither enabled by name nor
// chosen.
Control separator() { return {"", "", true, true}; }

bool has(const std::vector<Control>& list, std::string_view name) {
  return std::any_of(list.begin(), list.end(), [&](const Control& c) { return c.name == name; });
}

platform::UiControl to_ui(const Control& c) {
  return {c.name, sjis::to_utf8(c.caption), c.visible, c.enabled};
}

}  // namespace

// ui_state passes the entries on in the order given here. Those marked false start hidden, and
// available refuses them while they stay so, even if they are enabled.
Menus::Menus()
    : buttons{control("SpeedButton1", "終了"), control("SpeedButton4", "読込"),
              control("SpeedButton3", "記録"), control("SpeedButton2", "設定"),
              control("SpeedButton5", "セーブ編集", false)},
      popup1{control("N6", "タイトルへ戻る"), control("N7", "ゲーム終了"),
             control("N1", "シーンスキップ", false), control("N2", "シーン選択に戻る", false)},
      popup3{control("SM01", "自動送り"),      control("SM02", "スキップ"),
             control("N4", "ログ"),            control("SM04", "ウィンドウ消去"),
             control("SM05", "直前の音声を再生"), separator(),
             control("N5", "クイックロード"),  control("N8", "クイックセーブ"),
             control("N9", "ロード"),          control("N10", "セーブ"),
             separator(),                      control("N13", "設定"),
             separator(),                      control("N17", "タイトルへ戻る"),
             control("N18", "終了")} {}

// The pointer leads into one of the lists, so it must not be kept across a change in that list's
// size.
Control* Menus::find(std::string_view name) {
  for (auto* list : {&buttons, &popup1, &popup3})
    for (auto& c : *list)
      if (!c.name.empty() && c.name == name) return &c;
  return nullptr;
}

// Names that match no entry are passed over silently, so a misspelt one simply has no effect.
void Menus::set_enabled(std::initializer_list<std::string_view> names, bool on) {
  for (auto n : names)
    if (Control* c = find(n)) c->enabled = on;
}

// An entry must be visible and enabled, and its container must be up as well: the strip shown and
// enabled for a button, the right menu open for an item. "N6" is thus refused while PopupMenu3 is
// open.
bool Menus::available(std::string_view name) {
  Control* c = find(name);
  if (!c || !c->visible || !c->enabled) return false;
  if (has(buttons, name)) return strip_shown && strip_enabled;
  if (has(popup1, name)) return popup == "PopupMenu1";
  return popup == "PopupMenu3";
}

platform::UiState Menus::ui_state() const {
  platform::UiState ui;
  ui.strip_shown = strip_shown;
  ui.strip_enabled = strip_enabled;
  for (const auto& b : buttons) ui.buttons.push_back(to_ui(b));
  ui.popup = popup;
  ui.popup_x = popup_x;
  ui.popup_y = popup_y;
  // Both menus are sent each time with all their entries, hidden ones included; ui.popup names the
  // open one and is empty when none is.
  platform::UiMenu m1{"PopupMenu1", {}}, m3{"PopupMenu3", {}};
  for (const auto& c : popup1) m1.items.push_back(to_ui(c));
  for (const auto& c : popup3) m3.items.push_back(to_ui(c));
  ui.menus = {m1, m3};
  return ui;
}

// --- TForm1 ---

void TForm1::refresh_menu_enabling() {
  Menus& m = menus;
  // The lock covers the strip, saving, loading and settings. Items such as N4, N17 and N18 keep
  // the state they had.
  if (modes.menu_lock) {
    m.set_enabled({"SpeedButton1", "SpeedButton2", "SpeedButton3", "SpeedButton4",
                   "SpeedButton5", "N5", "N8", "N9", "N10", "N13"},
                  false);
    m.strip_enabled = false;
  } else {
    m.strip_enabled = true;
    m.set_enabled({"SpeedButton1", "SpeedButton2", "N13", "N4"}, true);
    const int32_t s0 = banks.S(0);
    // With S(0) at 0 both saving and loading are on, at 1 only loading, and at other values
    // neither.
    const bool save = s0 == 0, load = s0 == 0 || s0 == 1;
    m.set_enabled({"SpeedButton3", "N8", "N10"}, save);
    m.set_enabled({"SpeedButton4", "SpeedButton5", "N5", "N9"}, load);
    // From here on the steps only switch entries off, so they must follow the general enabling
    // above, which would otherwise undo them.
    if (banks.S(28) == 0) m.set_enabled({"SpeedButton3", "N8", "N10"}, false);
    if (screen_animation_active())
      m.set_enabled({"SpeedButton2", "SpeedButton3", "SpeedButton4", "SpeedButton5", "N4", "N5",
                     "N8", "N9", "N10", "N13"},
                    false);
    if (modes.screen_type == kNoSaving) m.set_enabled({"SpeedButton3"}, false);
  }
  publish_ui();
}

void TForm1::publish_ui() {
  platform::UiState ui = menus.ui_state();
  // Only one dialog can be sent, and later assignments replace earlier ones, so the order of these
  // lines is the order of precedence, with the recollection slot dialog last and strongest.
  ui.dialog = name_entry.open ? name_entry::ui(*this) : list_dialog_ui();
  if (settings_dialog.open) ui.dialog = settings_dialog::ui(*this);
  if (!script_editor::showing(*this).empty()) ui.dialog = script_editor::ui(*this);
  developer_controls::publish(*this, ui);
  if (recollection.dialog.open) ui.dialog = recollection_slot_dialog::ui(*this);
  platform.set_ui(ui);
}

std::string TForm1::modal_dialog_name() {
  if (auto editor = script_editor::showing(*this); !editor.empty()) return std::string(editor);
  if (save.list.open) return "TForm9";
  if (name_entry.open) return "TForm2";
  if (settings_dialog.open) return "TForm11";
  if (recollection.dialog.open) return "TForm6";
  return developer_controls::modal_dialog(*this);
}

// This does not set modes.popup_shown. right_click_action does so itself, while press_quit_button
// leaves the flag alone.
void TForm1::show_popup(std::string_view name, int x, int y) {
  menus.popup = std::string(name);
  menus.popup_x = x;
  menus.popup_y = y;
  publish_ui();
}

void TForm1::close_popup() {
  menus.popup.clear();
  publish_ui();
}

}  // namespace vestra

namespace vestra {

namespace {

// The tool buttons and menu items that save or load a game.
bool saves_or_loads(std::string_view name) {
  for (std::string_view n : {"SpeedButton3", "SpeedButton4", "SpeedButton5", "N5", "N8", "N9", "N10"})
    if (name == n) return true;
  return false;
}

}  // namespace

bool TForm1::activate_control(std::string_view name, std::string_view value) {
  // An open dialog takes the name whatever it is, so strip buttons and menu items do not act
  // behind it.
  if (save.list.open) return list_dialog_control(name, value);
  if (name_entry.open) return name_entry::control(*this, name, value);
  if (settings_dialog.open) return settings_dialog::control(*this, name, value);
  if (!script_editor::showing(*this).empty()) return script_editor::control(*this, name, value);
  if (recollection.dialog.open) return recollection_slot_dialog::control(*this, name, value);
  if (auto taken = developer_controls::control(*this, name, value)) return *taken;
  // This has to come before the popup is closed, because an item counts as available only while
  // its menu is open.
  if (!menus.available(name)) return false;
  const bool popup_item = !name.starts_with("SpeedButton");
  if (popup_item) {
    modes.popup_shown = false;
    close_popup();
  }
  if (name == "SpeedButton1") {
    press_quit_button();
  } else if (name == "N6" || name == "N17") {
    ask_confirmation(sjis::lit("タイトルへ戻りますか？"), 3);
  } else if (name == "N7" || name == "N18") {
    close();
  } else if (name == "N1" || name == "N2") {
    stop_voice();
    stop_looping_sound();
    // The replay mode decides where N2 leads: 1 returns to the gallery, 2 to the recollection
    // screen.
    if (name == "N1") end_recollection_scene();
    else if (script.replay_mode == 1) return_to_gallery();
    else if (script.replay_mode == 2) recollection::return_to_screen(*this);
  } else if (name == "SpeedButton2") {
    press_settings_button();
  } else if (name == "N13") {
    open_configuration();
  } else if (modes.transition_running && saves_or_loads(name)) {
    // A menu left up while the story went on into a transition or an effect:
    // as the tool buttons, it neither saves nor loads until that is over.
    return true;
  } else if (name == "SpeedButton3" || name == "N10") {
    PlayVoice("SSE05");
    open_list_dialog(kListSave);
  } else if (name == "SpeedButton4" || name == "N9") {
    PlayVoice("SSE06");
    open_list_dialog(kListLoad);
  } else if (name == "SpeedButton5") {
    PlayVoice("SSE11");
    open_list_dialog(kListEdit);
  } else if (name == "SM01") {
    // With no remembered speed, auto mode starts at 4, as with the Shift key.
    if (banks.S(27) == 0) banks.S(27) = 4;
    banks.S(26) = banks.S(27);
    refresh_quick_buttons();
  } else if (name == "SM02") {
    stop_voice();
    banks.S(60) = 2;
    refresh_quick_buttons();
    modes.skip_mode = 1;
  } else if (name == "N4") {
    open_backlog();
  } else if (name == "SM04") {
    hide_text_window();
  } else if (name == "SM05") {
    replay_last_voice();
  } else if (name == "N5") {
    // Loading replaces the running game, so it asks first, whereas N8 saves at once.
    ask_confirmation(sjis::lit("クイックロードしますか？"), 1);
  } else if (name == "N8") {
    quick_save();
  }
  return true;
}

void TForm1::press_quit_button() {
  if (modes.modal_busy) return;
  // Skipping and auto mode are stopped first, so the story does not run on under the menu.
  stop_skip_and_auto(true);
  show_popup("PopupMenu1", 4, graphics.full_screen || graphics.borderless ? -3 : 16);
}

// Also the C key, which works while the strip is hidden.
void TForm1::press_settings_button() {
  if (modes.modal_busy) return;
  stop_skip_and_auto(true);
  open_configuration();
}

}  // namespace vestra
