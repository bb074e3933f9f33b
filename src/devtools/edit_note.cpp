/*
 * Turns the edits of a script into a dated note line and writes both to disk. show fills the
 * EditNote from the editor's dialog state and runs modally; control changes that state as the
 * fields are used, and ui builds the dialog from it. Button1 leads to save, which puts the history
 * block into a copy of the text, rotates the backups, writes the source and then adds the note to
 * the log. The caller learns the result from saved and failed, so it reads them after show has
 * returned. Strings in the note are Shift-JIS; control and ui convert at the edge.
 */
#include "devtools/edit_note.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <system_error>

#include "common/files.h"
#include "common/log.h"
#include "common/sjis.h"
#include "devtools/script_editor.h"
#include "shell/engine.h"

namespace vestra::edit_note {

namespace fs = std::filesystem;

namespace {

// kMarks, kKindCaptions and EditNote::kinds share one index, which is also the bit number in
// edit_kinds. A new order has to be made in all of them.
constexpr const char* kMarks[6] = {"[絵]", "[コマンド]", "[変数]", "[文章]", "[分岐等]", "[その他]"};
constexpr const char* kKindCaptions[6] = {"絵", "コマンド", "変数", "文章", "分岐等", "その他"};

// A name without a Shift-JIS form is kept as its UTF-8 bytes, so the note still names a user.
std::string engine_text(std::string_view utf8) {
  auto s = sjis::from_utf8(utf8);
  return s ? *s : std::string(utf8);
}

// notes[0] is the generated line; the entries after it stay as they are. The memo can be emptied
// by hand, and the line is then added again instead of replaced.
void rebuild_first_line(EditNote& n) {
  std::string first = note_line(n.when, n.user, n.line, n.kinds, n.comment);
  if (n.notes.empty())
    n.notes.push_back(std::move(first));
  else
    n.notes[0] = std::move(first);
}

bool save(TForm1& e) {
  EditorDialog& d = e.script_editor.dialog;
  const ScriptFolder& lists = e.script_editor.folder;
  EditNote& n = e.script_editor.note;
  // load_source leaves -1 for a file it could not decode; the save then fails before a file is
  // touched.
  if (d.source < 0 || static_cast<size_t>(d.source) >= lists.paths.size()) return false;
  const fs::path& source = lists.paths[static_cast<size_t>(d.source)];
  SourceText out = d.text;
  out.lines = with_history(std::move(out.lines), n.notes);
  // The backup comes before the write, since afterwards the old text would be gone. Without a
  // backup the save ends here.
  if (!rotate_backups(source, e.files)) return false;
  if (!write_file_atomic(source, script_editor::encode_source(out))) return false;

  const fs::path folder =
      e.files.resolve(sjis::to_utf8(e.store.read_developer_string("DBG", "DBG_SCRIPT_PATH", "")));
  const fs::path log_file = e.files.find(folder, "_EDITLOG.TXT");
  std::error_code ec;
  std::string old;
  if (fs::exists(log_file, ec)) {
    auto bytes = read_file(log_file);
    if (!bytes) return true;  // an unreadable log is not overwritten
    old.assign(bytes->begin(), bytes->end());
  }
  const std::string note = n.notes.empty() ? std::string() : n.notes[0];
  // The source is already written at this point, so the outcome of the log does not turn the save
  // into a failure.
  write_file_atomic(log_file, log_with_entry(old, lists.names[static_cast<size_t>(d.source)], note));
  return true;
}

}  // namespace

std::string history_start() { return sjis::lit(";◇◆編集履歴ここから◆◇"); }
std::string history_end() { return sjis::lit(";◇◆編集履歴ここまで◆◇"); }
std::string placeholder() { return sjis::lit("申し送り事項"); }

std::string note_line(const std::tm& when, std::string_view user, int32_t line,
                      const std::array<bool, 6>& kinds, std::string_view comment) {
  char head[64];
  std::snprintf(head, sizeof head, ";%04d/%02d/%02d %02d:%02d:%02d ", when.tm_year + 1900,
                when.tm_mon + 1, when.tm_mday, when.tm_hour, when.tm_min, when.tm_sec);
  std::string out = head;
  out += user;
  out += sjis::lit(" [行:") + std::to_string(line) + "]";
  for (size_t i = 0; i < kinds.size(); ++i)
    if (kinds[i]) out += sjis::lit(kMarks[i]);
  if (comment != placeholder()) {
    out += ' ';
    out += comment;
  }
  return out;
}

std::vector<std::string> history(const std::vector<std::string>& lines) {
  const std::string start = history_start(), end = history_end();
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i] != start) continue;
    for (size_t j = i + 1; j < lines.size(); ++j)
      if (lines[j] == end) return {lines.begin() + static_cast<long>(i) + 1, lines.begin() + static_cast<long>(j)};
    break;
  }
  return {};
}

std::vector<std::string> with_history(std::vector<std::string> lines,
                                      const std::vector<std::string>& notes) {
  const std::string start = history_start(), end = history_end();
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i] != start) continue;
    // A start marker without its end removes nothing: the text after it is the author's.
    for (size_t j = i + 1; j < lines.size(); ++j)
      if (lines[j] == end) {
        // Both markers go with the lines between them. The indexes are stale after the erase, so
        // both loops are left at once.
        lines.erase(lines.begin() + static_cast<long>(i), lines.begin() + static_cast<long>(j) + 1);
        break;
      }
    break;
  }
  lines.push_back(start);
  lines.insert(lines.end(), notes.begin(), notes.end());
  lines.push_back(end);
  return lines;
}

fs::path backup_path(const fs::path& source, int n) {
  fs::path out = source;
  out.replace_extension("BK" + std::to_string(n));
  return out;
}

bool rotate_backups(const fs::path& source, FileLookup& files) {
  const fs::path folder = source.parent_path();
  auto backup = [&](int n) { return files.find(folder, backup_path(source, n).filename().string()); };
  std::error_code ec;
  fs::remove(backup(5), ec);
  files.forget(folder);
  // The numbers are walked downwards so that a target name is free: BK4 becomes BK5 before BK3
  // becomes BK4. Upwards, BK1 would replace BK2 before that one had been moved.
  for (int n = 4; n >= 1; --n) {
    const fs::path from = backup(n);
    if (!fs::exists(from, ec)) continue;
    fs::rename(from, backup(n + 1), ec);
    files.forget(folder);
    if (ec) log("backup ", from.string(), ": ", ec.message());
  }
  // A copy, not a rename: the source stays in place until the new text has been
  // written. Written as every file is, so that a link at the backup's name is replaced.
  if (!fs::exists(source, ec)) return true;
  const auto bytes = read_file(source);
  if (!bytes || !write_file_atomic(backup(1),
                                   {reinterpret_cast<const char*>(bytes->data()), bytes->size()})) {
    log("backup ", source.string(), ": not made; the source is not written");
    return false;
  }
  return true;
}

std::string log_with_entry(std::string_view log, std::string_view name, std::string_view note) {
  // LF is used when the log has line ends and none of them is CRLF; an empty log and one with a
  // mix get CRLF.
  const bool lf_only = log.find('\n') != std::string_view::npos && log.find("\r\n") == std::string_view::npos;
  const std::string_view eol = lf_only ? "\n" : "\r\n";
  std::string entry(name);
  // A name of 3 bytes gets 9 blanks; one of 12 or more is left whole and its colon stands further
  // right.
  if (entry.size() < 12) entry.append(12 - entry.size(), ' ');
  entry += ": ";
  entry += note;
  std::string out = entry;
  out += eol;
  for (const std::string& line : script_editor::split_lines(log)) {
    out += line;
    out += eol;
  }
  return out;
}

// The account entry of the real user id comes first, then USER; a missing or empty name falls
// through to the next source.
std::string user_name() {
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_name && *pw->pw_name) return pw->pw_name;
  if (const char* user = std::getenv("USER"); user && *user) return user;
  return "unknown";
}

void show(TForm1& e) {
  EditNote& n = e.script_editor.note;
  const EditorDialog& d = e.script_editor.dialog;
  if (n.open) return;
  // This also clears saved and failed from the last time, which the editor tests after the call.
  n = {};
  const std::time_t now = std::time(nullptr);
  localtime_r(&now, &n.when);
  n.user = engine_text(user_name());
  n.line = d.last_edited_line;
  // Bit 0 ticks CheckBox1 and bit 5 CheckBox6: a value of 9 ticks the first and the fourth.
  for (size_t i = 0; i < n.kinds.size(); ++i) n.kinds[i] = (d.edit_kinds >> i) & 1;
  n.comment = placeholder();
  rebuild_first_line(n);
  for (const std::string& old : history(d.text.lines)) {
    // notes already holds the new line, so nine older ones fit. What lies beyond them is missing
    // from the block that save writes.
    if (n.notes.size() >= kNoteLines) break;
    n.notes.push_back(old);
  }
  n.open = true;
  e.run_modal(n.open);
}

bool control(TForm1& e, std::string_view name, std::string_view value) {
  EditNote& n = e.script_editor.note;
  if (name.starts_with("CheckBox") && name.size() == 9 && name[8] >= '1' && name[8] <= '6') {
    const size_t k = static_cast<size_t>(name[8] - '1');
    n.kinds[k] = !n.kinds[k];
    rebuild_first_line(n);
  } else if (name == "Edit1") {
    auto text = sjis::from_utf8(value);
    if (!text) return true;  // no Shift-JIS form: the field keeps what it had
    n.comment = *text;
    rebuild_first_line(n);
  } else if (name == "Memo1") {
    auto text = sjis::from_utf8(value);
    if (!text) return true;
    // The memo replaces the whole list, its first line included. A later change of a box or of the
    // comment writes that first line anew.
    n.notes = script_editor::split_lines(*text);
  } else if (name == "Button1") {
    n.saved = save(e);
    // The dialog closes on failure too; failed is what makes the editor stay open then.
    n.failed = !n.saved;
    n.open = false;
  } else if (name == "Button2") {
    n.open = false;
  } else {
    return false;
  }
  e.publish_ui();
  return true;
}

platform::UiDialog ui(const TForm1& e) {
  const EditNote& n = e.script_editor.note;
  platform::UiDialog out;
  if (!n.open) return out;
  using C = platform::UiDialogControl;
  auto u = [](std::string_view s) { return sjis::to_utf8(s); };
  out.name = "TForm7";
  out.caption = u(sjis::lit("保存"));
  out.width = 560;
  out.height = 300;
  out.closable = false;
  for (size_t i = 0; i < n.kinds.size(); ++i) {
    C box{C::Kind::CheckBox, "CheckBox" + std::to_string(i + 1), u(sjis::lit(kKindCaptions[i])),
          8 + 90 * static_cast<int>(i), 8, 86, 20};
    box.checked = n.kinds[i];
    out.controls.push_back(std::move(box));
  }
  out.controls.push_back({C::Kind::Edit, "Edit1", u(n.comment), 8, 36, 544, 20});
  std::string notes;
  // Joined with LF, which split_lines takes apart again when the memo's text comes back.
  for (size_t i = 0; i < n.notes.size(); ++i) notes += (i ? "\n" : "") + u(n.notes[i]);
  out.controls.push_back({C::Kind::Memo, "Memo1", notes, 8, 64, 544, 190});
  out.controls.push_back({C::Kind::Button, "Button1", u(sjis::lit("保存")), 380, 266, 80, 24});
  out.controls.push_back({C::Kind::Button, "Button2", u(sjis::lit("キャンセル")), 472, 266, 80, 24});
  return out;
}

}  // namespace vestra::edit_note
