// The save and load list shown modally: filled from the slot files, driven by
// its controls, and the input it keeps from the game while it is up.
#include <charconv>

#include "common/files.h"
#include "common/sjis.h"
#include "save/slot_file.h"
#include "shell/engine.h"

namespace vestra {

namespace fs = std::filesystem;
using Kind = platform::InputEvent::Kind;

// The slot picture stands to the right of the list's 490-pixel form.
constexpr int kPictureLeft = 482;

// The script is stopped before the list goes up and run_modal is handed the open flag, which
// Escape, Button4 and list_accept clear. A second call while the list is up returns without
// touching the script.
void TForm1::open_list_dialog(int mode) {
  if (save.list.open) return;
  script.running = false;
  list_dialog_show(mode != kListLoad);
  run_modal(save.list.open);
  script.running = true;
}

// Builds one row per slot, in slot order. A later sort reorders the rows, so a row's slot must be
// taken from row.slot and never from its index. The quick slot is offered for loading only, so the
// save list is one row shorter.
void TForm1::list_dialog_show(bool save_mode) {
  ListDialog& d = save.list;
  d.open = true;
  d.save_mode = save_mode;
  d.rows.clear();
  const int last = save_mode ? kQuickSlot - 1 : kQuickSlot;
  for (int slot = 1; slot <= last; ++slot) {
    std::optional<Bytes> head;
    std::error_code ec;
    if (fs::exists(slot_path(slot), ec)) {
      head = read_file(slot_path(slot));
      if (!head) head = Bytes{};  // there but unreadable: shown with empty cells
      // A row needs only the description at the head of the file; a shorter file keeps the length
      // it has.
      head->resize(std::min(head->size(), slot_layout::kDescriptionSize));
    }
    d.rows.push_back(make_list_row(slot, head ? &*head : nullptr));
  }
  // The row is remembered across both modes. Row kQuickSlot - 1, the last of the load list, does
  // not exist in the save list and becomes kQuickSlot - 2 there.
  if (d.remembered_row >= static_cast<int>(d.rows.size())) d.remembered_row = static_cast<int>(d.rows.size()) - 1;
  d.selected = d.remembered_row;
  list_refresh_comment();
  publish_ui();
}

// Brings the comment box, the register button and the picture in line with the selected row,
// reading the slot file afresh. Text typed but not registered is replaced. With no valid selection
// everything stays as it was.
void TForm1::list_refresh_comment() {
  ListDialog& d = save.list;
  if (d.selected < 0 || d.selected >= static_cast<int>(d.rows.size())) return;
  d.remembered_row = d.selected;
  const ListRow& row = d.rows[static_cast<size_t>(d.selected)];
  if (!row_registered(row)) {
    save.comment_box.clear();
    d.register_enabled = false;
    d.picture = Surface{};
    return;
  }
  d.register_enabled = true;
  const auto bytes = read_file(slot_path(row.slot));
  save.comment_box = bytes ? slot_comment(std::span(*bytes).first(std::min(bytes->size(), slot_layout::kDescriptionSize))) : "";
  d.picture = bytes ? slot_thumbnail(*bytes) : Surface{};
}

// The picture follows the selection at once; the comment waits for the key's
// release, as the list has always done.
void TForm1::list_show_picture() {
  ListDialog& d = save.list;
  // Cleared first, so that a row without a save or with an unreadable file does not keep the
  // previous row's picture.
  d.picture = Surface{};
  if (d.selected < 0 || d.selected >= static_cast<int>(d.rows.size())) return;
  const ListRow& row = d.rows[static_cast<size_t>(d.selected)];
  if (!row_registered(row)) return;
  if (const auto bytes = read_file(slot_path(row.slot))) d.picture = slot_thumbnail(*bytes);
}

// Saves into or loads from the selected slot, then closes the list whether or not that succeeded.
// An empty slot can be saved to but not loaded. The slot number is copied out first and
// accept_enabled stays false during the work, so Button1 is refused meanwhile.
void TForm1::list_accept() {
  ListDialog& d = save.list;
  if (d.selected < 0 || d.selected >= static_cast<int>(d.rows.size())) return;
  const ListRow& row = d.rows[static_cast<size_t>(d.selected)];
  const int slot = row.slot;
  if (!d.save_mode && !row_registered(row)) return;
  if (d.accept_enabled) {
    d.accept_enabled = false;
    d.open = false;  // hidden while the slot is written or read
    publish_ui();
    if (d.save_mode) {
      // save_slot builds the whole file anew from the running game, so the comment must be written
      // after it; written before, it would be lost.
      save_slot(slot, true);
      write_slot_comment(slot);
    } else {
      load_slot(slot, true);
    }
    d.accept_enabled = true;
  }
  d.open = false;
}

// Returns true when the dialog took the event, after publishing its new state. Values out of
// range, disabled buttons and unknown names return false and publish nothing.
bool TForm1::list_dialog_control(std::string_view name, std::string_view value) {
  ListDialog& d = save.list;
  const bool has_row = d.selected >= 0 && d.selected < static_cast<int>(d.rows.size());
  if (name == "ListView1") {
    if (value == "accept") {
      list_accept();
    } else if (value.starts_with("sort ")) {
      // Text after "sort " that is not a number leaves column 0.
      int column = 0;
      std::from_chars(value.data() + 5, value.data() + value.size(), column);
      if (column < 0 || column > 3) return false;
      // The selection is carried across the sort by slot number, since its index changes. Slots
      // begin at 1, so 0 matches no row and the selection stays as it is.
      const int slot = has_row ? d.rows[static_cast<size_t>(d.selected)].slot : 0;
      d.sort_column = column;
      // Choosing the marked column again clears the marker: from -1, column 2 gives 2 and sorts
      // with true, a second time gives -1 and sorts with false.
      d.sort_marker = column == d.sort_marker ? -1 : column;
      sort_list_rows(d.rows, column, d.sort_marker >= 0);
      for (size_t i = 0; i < d.rows.size(); ++i)
        if (d.rows[i].slot == slot) d.selected = static_cast<int>(i);
    } else {
      // Any other value is a row index; -1 stands until a number has been read, and nothing is
      // selected unless it lies inside the list.
      int row = -1;
      const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), row);
      if (ec != std::errc() || row < 0 || row >= static_cast<int>(d.rows.size())) return false;
      d.selected = row;
      list_refresh_comment();
    }
  } else if (name == "Button1") {
    if (!d.accept_enabled) return false;
    list_accept();
  } else if (name == "Button2") {
    if (has_row) {
      ListRow& row = d.rows[static_cast<size_t>(d.selected)];
      std::error_code ec;
      const fs::path path = slot_path(row.slot);
      fs::remove(path, ec);
      files.forget(path.parent_path());
      // The row is emptied in place rather than the list rebuilt, which keeps the sort order and
      // the selection.
      row.cells[1] = " " + sjis::lit("未登録");
      row.cells[2].clear();
      row.cells[3].clear();
      d.picture = Surface{};
    }
  } else if (name == "Button3") {
    if (!d.register_enabled) return false;
    if (has_row && row_registered(d.rows[static_cast<size_t>(d.selected)])) {
      ListRow& row = d.rows[static_cast<size_t>(d.selected)];
      // This goes before the cell is set: write_slot_comment cuts comment_box to the permitted
      // length, and the cell then shows the text as cut.
      write_slot_comment(row.slot);
      row.cells[3] = save.comment_box;
    }
  } else if (name == "Button4") {
    d.open = false;
  } else if (name == "Image1") {
    // The slot picture only shows the row; the mouse on it does nothing.
  } else if (name == "Edit1") {
    // Text that has no Shift-JIS form would be stored as foreign bytes: the
    // field keeps what it had.
    if (auto text = sjis::from_utf8(value)) save.comment_box = std::move(*text);
  } else {
    return false;  // the menus and buttons of the game wait behind the dialog
  }
  publish_ui();
  return true;
}

// While the list is open every player input counts as taken, even a key that does nothing here, so
// the game behind never sees it. Other events are passed on with false.
bool TForm1::list_dialog_input(const platform::InputEvent& e) {
  ListDialog& d = save.list;
  if (!d.open || !platform::is_player_input(e.kind)) return false;
  switch (e.kind) {
    case Kind::KeyDown:
      if (e.key == platform::vk::Escape) {
        d.open = false;
      } else if (e.key == platform::vk::Up && d.selected > 0) {
        --d.selected;
        list_show_picture();
      } else if (e.key == platform::vk::Down && d.selected + 1 < static_cast<int>(d.rows.size())) {
        ++d.selected;
        list_show_picture();
      }
      break;
    case Kind::KeyUp:
      if (e.key == platform::vk::Return) list_accept();
      else if (e.key == platform::vk::Up || e.key == platform::vk::Down) list_refresh_comment();
      break;
    case Kind::Text:
      // Input without a Shift-JIS form adds nothing. The length is not limited here but when
      // write_slot_comment stores the text.
      save.comment_box += sjis::from_utf8(e.text).value_or("");
      break;
    default:
      break;
  }
  publish_ui();
  return true;
}

// Describes the dialog from the current state and changes nothing; a closed list gives an empty
// description. Rows and comment are held in Shift-JIS and converted to UTF-8 here. The control
// names are the ones list_dialog_control compares with, so both must change together.
platform::UiDialog TForm1::list_dialog_ui() {
  const ListDialog& d = save.list;
  platform::UiDialog ui;
  if (!d.open) return ui;
  using C = platform::UiDialogControl;
  auto u = [](std::string_view s) { return sjis::to_utf8(s); };
  const std::string mode = u(sjis::lit(d.save_mode ? "セーブ" : "ロード"));
  ui.name = "TForm9";
  ui.caption = mode;
  ui.width = 490;
  ui.height = 410;
  C label{C::Kind::Label, "Label1", mode, 8, 8, 70, 12};
  C list{C::Kind::List, "ListView1", "", 8, 24, 465, 313};
  for (const char* h : {"スロット", "更新日時", "詳細", "ユーザーコメント"}) list.columns.push_back(u(sjis::lit(h)));
  list.column_widths = {60, 120, 150, 120};
  for (const ListRow& row : d.rows) {
    std::vector<std::string> cells;
    for (const std::string& c : row.cells) cells.push_back(u(c));
    list.rows.push_back(std::move(cells));
  }
  list.selected = d.selected;
  C register_button{C::Kind::Button, "Button3", u(sjis::lit("コメント登録(最大全角15文字)")), 8, 344, 177, 25,
                    d.register_enabled};
  C edit{C::Kind::Edit, "Edit1", u(save.comment_box), 8, 376, 177, 20};
  C remove{C::Kind::Button, "Button2", u(sjis::lit("削除")), 192, 368, 65, 25};
  C close_button{C::Kind::Button, "Button4", u(sjis::lit("閉じる")), 288, 352, 75, 41};
  C accept{C::Kind::Button, "Button1", mode, 384, 352, 91, 41, d.accept_enabled};
  // Beside the list, half as large again as the file holds it.
  C picture{C::Kind::Image, "Image1", "", kPictureLeft, 24, slot_layout::kThumbWidth * 3 / 2,
            slot_layout::kThumbHeight * 3 / 2};
  picture.picture = d.picture;
  ui.controls = {label, list, register_button, edit, remove, close_button, accept, picture};
  // Replaces the form's own 490 with a width that takes in the picture: 482, the picture's width
  // and a margin of 8.
  ui.width = kPictureLeft + picture.width + 8;
  ui.pad_rows = true;
  return ui;
}

}  // namespace vestra
