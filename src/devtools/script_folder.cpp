/*
 * Gathers script sources below a folder and keeps asking the developer for another folder until
 * one contains "_CONFIG". The scan clears the shared lists, walks the folder, tests the result
 * and, when it fails, opens a modal dialog whose answer starts the next round. While that dialog
 * runs, its control handler edits the shared dialog state and its UI function describes that state
 * for display. Paths and names are appended in step, so one index serves both lists.
 */
#include "devtools/script_folder.h"

#include <algorithm>
#include <system_error>

#include "common/files.h"
#include "common/log.h"
#include "common/sjis.h"
#include "shell/engine.h"

namespace vestra::script_folder {

namespace fs = std::filesystem;

namespace {

// A file name in the engine's Shift-JIS; one without a Shift-JIS form keeps its bytes.
std::string engine_name(const std::string& utf8) {
  auto s = sjis::from_utf8(utf8);
  return s ? *s : utf8;
}

// A folder that cannot be opened adds nothing, and a listing that fails midway keeps the entries
// read so far.
void walk(const fs::path& folder, ScriptFolder& out, int depth) {
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) return;
  std::vector<fs::directory_entry> entries;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    entries.push_back(*it);
  }
  // Directory iteration has no defined order; sorting makes the order of the lists, and so the
  // first match of find, repeatable.
  std::sort(entries.begin(), entries.end(),
            [](const auto& a, const auto& b) { return a.path().filename() < b.path().filename(); });
  for (const auto& entry : entries) {
    // Links to folders are not followed: a loop of them would never end.
    if (entry.is_directory(ec) && !entry.is_symlink(ec)) {
      // The starting folder is depth 0, so folders down to depth 64 are read and deeper ones are
      // passed over silently.
      if (depth < 64) walk(entry.path(), out, depth + 1);
      continue;
    }
    if (!entry.is_regular_file(ec)) continue;
    const std::string file = entry.path().filename().string();
    // The last two bytes decide: "start.s" is taken and listed as "start", with its letter case
    // kept.
    if (file.size() < 2 || sjis::upper(file.substr(file.size() - 2)) != ".S") continue;
    out.paths.push_back(entry.path());
    out.names.push_back(engine_name(file.substr(0, file.size() - 2)));
  }
}

std::vector<std::string> subfolders(const std::string& folder) {
  // The parent entry must stay first, because folder_control treats row 0 as the way up.
  std::vector<std::string> out{".."};
  std::vector<std::string> names = subfolder_names(folder.empty() ? fs::path(".") : fs::path(folder));
  out.insert(out.end(), names.begin(), names.end());
  return out;
}

}  // namespace

void collect(const fs::path& folder, ScriptFolder& out) {
  if (!folder.empty()) walk(folder, out, 0);
}

bool has_config(const ScriptFolder& folder) { return find(folder, "_CONFIG") >= 0; }

// With the same name in several subfolders, the one walked first wins.
int find(const ScriptFolder& folder, std::string_view name) {
  for (size_t i = 0; i < folder.names.size(); ++i)
    if (sjis::equal_nocase(folder.names[i], name)) return static_cast<int>(i);
  return -1;
}

void scan(TForm1& e) {
  ScriptFolder& lists = e.script_editor.folder;
  std::string remembered = sjis::to_utf8(e.store.read_developer_string("DBG", "DBG_SCRIPT_PATH", ""));
  for (;;) {
    // Only the folder now chosen counts: a source of a folder given up on would
    // be found first under the same name.
    lists = {};
    collect(e.files.resolve(remembered), lists);
    if (has_config(lists)) return;
    std::string chosen = remembered;
    // Cancelling leaves the lists as the last walk filled them, without a "_CONFIG".
    if (!choose_folder(e, chosen)) return;
    if (auto stored = sjis::from_utf8(chosen))
      e.store.write_developer("DBG", "DBG_SCRIPT_PATH", *stored);
    else
      log("script folder ", chosen, ": the name has no Shift-JIS form and is not remembered");
    // The next round uses the chosen folder even when it could not be stored.
    remembered = chosen;
  }
}

bool choose_folder(TForm1& e, std::string& folder) {
  FolderDialog& d = e.script_editor.folder_dialog;
  if (d.open) return false;
  // The reset also clears accepted from an earlier showing, so only Button1 can make this one
  // succeed.
  d = {};
  d.folder = folder;
  d.entries = subfolders(folder);
  d.open = true;
  e.run_modal(d.open);
  if (d.accepted) folder = d.folder;
  return d.accepted;
}

bool folder_control(TForm1& e, std::string_view name, std::string_view value) {
  FolderDialog& d = e.script_editor.folder_dialog;
  if (name == "Edit1") {
    d.folder = std::string(value);
    d.entries = subfolders(d.folder);
  } else if (name == "ListBox1") {
    size_t row = 0;
    for (char c : value) {
      if (c < '0' || c > '9') return false;
      row = row * 10 + static_cast<size_t>(c - '0');
    }
    // An empty value would leave row at 0 and move to the parent, so it is refused here along with
    // rows past the end.
    if (value.empty() || row >= d.entries.size()) return false;
    fs::path at = d.folder.empty() ? fs::current_path() : fs::path(d.folder);
    // Normalizing first resolves "." and ".." parts, so "/a/b/../c" goes up to "/a".
    at = row == 0 ? at.lexically_normal().parent_path() : at / d.entries[row];
    d.folder = at.string();
    d.entries = subfolders(d.folder);
  } else if (name == "Button1") {
    // The dialog may name a folder that does not exist yet: it is made, unless
    // it is there in another letter case.
    std::error_code ec;
    if (!d.folder.empty() && !fs::is_directory(e.files.resolve(d.folder), ec)) {
      fs::create_directories(d.folder, ec);
      // On failure the dialog stays open, and another folder can be picked.
      if (ec) {
        log("script folder ", d.folder, ": ", ec.message());
        return true;
      }
    }
    d.accepted = true;
    d.open = false;
  } else if (name == "Button2") {
    d.open = false;
  } else {
    return false;
  }
  e.publish_ui();
  return true;
}

platform::UiDialog folder_ui(const TForm1& e) {
  const FolderDialog& d = e.script_editor.folder_dialog;
  platform::UiDialog out;
  if (!d.open) return out;
  using C = platform::UiDialogControl;
  out.name = "SelectDirectory";
  out.caption = sjis::to_utf8(sjis::lit("フォルダの参照"));
  out.width = 420;
  out.height = 300;
  out.closable = false;
  C list{C::Kind::List, "ListBox1", "", 8, 36, 404, 220};
  list.columns = {sjis::to_utf8(sjis::lit("フォルダ"))};
  list.column_widths = {380};
  // Rows follow the order of entries, since the row number sent back is used as an index into it.
  for (const auto& entry : d.entries) list.rows.push_back({entry});
  out.controls = {
      {C::Kind::Edit, "Edit1", d.folder, 8, 8, 404, 20},
      list,
      {C::Kind::Button, "Button1", "OK", 240, 266, 80, 24},
      {C::Kind::Button, "Button2", sjis::to_utf8(sjis::lit("キャンセル")), 332, 266, 80, 24},
  };
  return out;
}

}  // namespace vestra::script_folder
