/*
 * Runs a modal dialog in which two names are edited as Shift-JIS text and accepted only when they
 * pass the check. `show` fills the boxes from the string registers and waits on the `open` flag,
 * while `control` and `input` change the boxes and `ui` turns the current state into a UTF-8
 * description for the platform. Accepting copies the boxes into the registers and settings and
 * clears the flag, which lets `show` return. Text is cut by whole characters on its way into a
 * box, so a box never ends in half a character through typing.
 */
#include "screens/name_entry.h"

#include <cstdint>
#include <optional>

#include "common/sjis.h"
#include "shell/engine.h"

namespace vestra::name_entry {

namespace {

using Kind = platform::InputEvent::Kind;

// Code page 932's double-byte ranges; half-width katakana (0xA1-0xDF) are single bytes.
bool cp932_lead(uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
// Trail bytes overlap ASCII and the lead range, so a byte can be classed only by walking from the
// start of the text.
bool cp932_trail(uint8_t b) { return b >= 0x40 && b <= 0xFC && b != 0x7F; }

// Typed text as the box would hold it; nothing when some character has no
// Shift-JIS form, and the box then keeps what it had.
std::optional<std::string> box_text(std::string_view utf8) {
  auto sjis = sjis::from_utf8(utf8);
  if (!sjis) return std::nullopt;
  return cut_whole(*sjis, kBoxLimit);
}

void accept(TForm1& e) {
  NameEntry& d = e.name_entry;
  auto& regs = e.banks.registers;
  // The boxes are checked in turn. A bad one gets its register's value back and the dialog stays
  // open; the first name is already in the register and settings when the second is checked, but
  // both are written to the store only after both pass.
  if (!valid_name(d.boxes[0])) {
    d.boxes[0] = regs[0];
    return;
  }
  e.settings.PlayerName = d.boxes[0];
  regs[0] = d.boxes[0];
  if (!valid_name(d.boxes[1])) {
    d.boxes[1] = regs[1];
    return;
  }
  e.settings.PlayerName2 = d.boxes[1];
  regs[1] = d.boxes[1];
  e.store.write_setting("PlayerName", e.settings.PlayerName);
  e.store.write_setting("PlayerName2", e.settings.PlayerName2);
  d.open = false;
}

}  // namespace

bool valid_name(std::string_view name) {
  // Sizes are in bytes: 8 bytes are four characters, and an odd size cannot be all double-byte.
  // The even size also keeps name[i + 1] in range below.
  if (name.empty() || name.size() > 8 || name.size() % 2 != 0) return false;
  for (size_t i = 0; i < name.size(); i += 2)
    if (!cp932_lead(static_cast<uint8_t>(name[i])) || !cp932_trail(static_cast<uint8_t>(name[i + 1])))
      return false;
  return true;
}

std::string cut_whole(std::string_view text, size_t limit) {
  size_t end = 0;
  while (end < text.size()) {
    const size_t step = cp932_lead(static_cast<uint8_t>(text[end])) ? 2 : 1;
    // A character that would cross the limit is left out whole: 32 double-byte characters take 64
    // bytes, so a limit of 63 keeps 31 of them, or 62 bytes. A lone lead byte at the end is
    // dropped too.
    if (end + step > limit || end + step > text.size()) break;
    end += step;
  }
  return std::string(text.substr(0, end));
}

void show(TForm1& e) {
  NameEntry& d = e.name_entry;
  // A second call while the dialog is up returns at once and leaves the typed text alone.
  if (d.open) return;
  d.open = true;
  d.boxes = {e.banks.registers[0], e.banks.registers[1]};
  d.focused = 0;
  e.run_modal(d.open);
}

bool control(TForm1& e, std::string_view name, std::string_view value) {
  NameEntry& d = e.name_entry;
  if (name == "Edit1" || name == "Edit2") {
    d.focused = name == "Edit1" ? 0 : 1;
    // The value replaces the whole box, unlike typed text in `input`, which is added at its end.
    if (auto text = box_text(value)) d.boxes[static_cast<size_t>(d.focused)] = std::move(*text);
  } else if (name == "Button1") {
    accept(e);
  } else if (name == "Button2") {
    // Only the boxes change; the defaults take effect when they are accepted.
    d.boxes = {e.definition.DEFAULT_NAME, e.definition.DEFAULT_NAME2};
  } else {
    return false;  // the menus and buttons of the game wait behind the dialog
  }
  e.publish_ui();
  return true;
}

bool input(TForm1& e, const platform::InputEvent& ev) {
  NameEntry& d = e.name_entry;
  if (!d.open) return false;
  if (!platform::is_player_input(ev.kind)) return false;
  if (ev.kind == Kind::Text) {
    std::string& box = d.boxes[static_cast<size_t>(d.focused)];
    // The cut is made again after joining, since two pieces that each fit can exceed the limit
    // together.
    if (auto text = box_text(ev.text)) box = cut_whole(box + *text, kBoxLimit);
  }
  e.publish_ui();
  // Other player input is reported as handled too, though it changes nothing, so it does not reach
  // the game behind.
  return true;
}

platform::UiDialog ui(const TForm1& e) {
  const NameEntry& d = e.name_entry;
  platform::UiDialog out;
  if (!d.open) return out;
  using C = platform::UiDialogControl;
  auto u = [](std::string_view s) { return sjis::to_utf8(s); };
  auto l = [&](const char* utf8) { return u(sjis::lit(utf8)); };
  out.name = "TForm2";
  out.caption = l("名前の変更");
  out.width = 250;
  out.height = 150;
  out.closable = false;
  out.controls = {
      {C::Kind::Label, "Label1", l("主人公の名前を入力してください。"), 16, 12, 220, 14},
      {C::Kind::Label, "Label2", l("（全角４文字以内）"), 16, 30, 220, 14},
      {C::Kind::Label, "Label3", l("苗字"), 16, 56, 100, 14},
      {C::Kind::Edit, "Edit1", u(d.boxes[0]), 16, 74, 100, 20},
      {C::Kind::Label, "Label4", l("名前"), 132, 56, 100, 14},
      {C::Kind::Edit, "Edit2", u(d.boxes[1]), 132, 74, 100, 20},
      {C::Kind::Button, "Button2", l("デフォルト"), 16, 110, 100, 25},
      {C::Kind::Button, "Button1", l("ＯＫ"), 132, 110, 100, 25},
  };
  return out;
}

}  // namespace vestra::name_entry
