/*
 * Runs a modal box that edits one name as Shift-JIS text and hands the result back to its caller.
 * show() opens the box and stays in run_modal until control() clears the open flag. Meanwhile
 * control() and input() change the shared text, and ui() describes the box from that same state.
 */
#include "screens/recollection_slot_dialog.h"

#include <optional>

#include "common/sjis.h"
#include "screens/name_entry.h"
#include "shell/engine.h"

namespace vestra::recollection_slot_dialog {

namespace {

using Kind = platform::InputEvent::Kind;

// Typed text as the box holds it; nothing when a character has no Shift-JIS form.
std::optional<std::string> box_text(std::string_view utf8) {
  auto sjis = sjis::from_utf8(utf8);
  if (!sjis) return std::nullopt;
  return name_entry::cut_whole(*sjis, kEditLimit);
}

}  // namespace

std::string show(TForm1& e, std::string_view name) {
  RecollectionSlotDialog& d = e.recollection.dialog;
  // A call made while the box is already open gets its own name back, and the edit in progress is
  // left alone.
  if (d.open) return std::string(name);
  d.open = true;
  d.text = d.remembered = std::string(name);
  e.run_modal(d.open);
  return d.text;
}

bool control(TForm1& e, std::string_view name, std::string_view value) {
  RecollectionSlotDialog& d = e.recollection.dialog;
  if (name == "Edit1") {
    // The whole text is replaced; a value with a character outside Shift-JIS leaves the old text
    // standing.
    if (auto text = box_text(value)) d.text = std::move(*text);
  } else if (name == "Button1") {
    // Cut at a character boundary: half of a two-byte character would be a foreign byte.
    d.text = name_entry::cut_whole(d.text, kNameLimit);
    d.open = false;
  } else if (name == "Button2") {
    d.text = d.remembered;
    d.open = false;
  } else {
    return false;
  }
  e.publish_ui();
  return true;
}

bool input(TForm1& e, const platform::InputEvent& ev) {
  RecollectionSlotDialog& d = e.recollection.dialog;
  if (!d.open || !platform::is_player_input(ev.kind)) return false;
  if (ev.kind == Kind::Text) {
    // Typed text is appended and the sum cut again, so the box stays within 36 bytes, room for 18
    // two-byte characters, until Button1 cuts it to 24.
    if (auto text = box_text(ev.text)) d.text = name_entry::cut_whole(d.text + *text, kEditLimit);
  }
  e.publish_ui();
  return true;
}

platform::UiDialog ui(const TForm1& e) {
  const RecollectionSlotDialog& d = e.recollection.dialog;
  platform::UiDialog out;
  if (!d.open) return out;
  using C = platform::UiDialogControl;
  auto l = [](const char* utf8) { return sjis::to_utf8(sjis::lit(utf8)); };
  out.name = "TForm6";
  out.caption = l("回想スロット");
  out.width = 340;
  out.height = 110;
  out.closable = false;
  out.controls = {
      {C::Kind::Label, "Label1", l("回想スロットに名前を付けます（全角12文字まで）"), 12, 12, 316, 14},
      {C::Kind::Edit, "Edit1", sjis::to_utf8(d.text), 12, 34, 316, 20},
      {C::Kind::Button, "Button1", "OK", 140, 72, 90, 25},
      {C::Kind::Button, "Button2", l("キャンセル"), 238, 72, 90, 25},
  };
  return out;
}

}  // namespace vestra::recollection_slot_dialog
