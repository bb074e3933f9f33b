#pragma once
// The edit note (TForm7) that saving in the script editor shows: the kind of
// change and a comment become a dated note line, kept newest first in a
// history block at the end of the source and in the folder's "_EDITLOG.TXT";
// the source file keeps five backups.
#include <array>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "common/file_lookup.h"
#include "platform/platform.h"

namespace vestra {

class TForm1;

struct EditNote {
  bool open = false;
  std::array<bool, 6> kinds{};     // CheckBox1-CheckBox6: picture ... other
  std::string comment;             // Edit1, Shift-JIS
  std::vector<std::string> notes;  // Memo1: the new note line, then the history
  std::tm when{};
  std::string user;
  int32_t line = 0;  // the editor's last edited line
  bool saved = false, failed = false;  // "保存" wrote the source, or could not
};

namespace edit_note {

inline constexpr size_t kNoteLines = 10;

// The marker lines of the history block and the comment's placeholder, Shift-JIS.
std::string history_start();
std::string history_end();
std::string placeholder();

// ";YYYY/MM/DD hh:mm:ss USER [行:N]" with the marks of the ticked kinds and,
// unless it is the placeholder, a blank and the comment.
std::string note_line(const std::tm& when, std::string_view user, int32_t line,
                      const std::array<bool, 6>& kinds, std::string_view comment);
// The lines between the two markers (none without a whole block).
std::vector<std::string> history(const std::vector<std::string>& lines);
// The lines without their history block, the new block appended at the end.
std::vector<std::string> with_history(std::vector<std::string> lines,
                                      const std::vector<std::string>& notes);
// "X.BK1" ... for the source "X.S".
std::filesystem::path backup_path(const std::filesystem::path& source, int n);
// BK4 to BK5 ... BK1 to BK2 (BK5 dropped), then a copy of the source as BK1.
// Backups are found in any letter case and keep the spelling they have. False
// when the copy could not be made; the source is then left alone.
bool rotate_backups(const std::filesystem::path& source, FileLookup& files);
// The edit log's lines with the new entry first: the name padded to 12
// characters, ": " and the note line. Line ends as the file had them.
std::string log_with_entry(std::string_view log, std::string_view name, std::string_view note);
// The operating system's name of the user.
std::string user_name();

// Shows the dialog over the editor; the editor's text is saved when "保存"
// closes it. `saved` or `failed` tell how that went; neither after "キャンセル".
void show(TForm1& e);
bool control(TForm1& e, std::string_view name, std::string_view value);
platform::UiDialog ui(const TForm1& e);

}  // namespace edit_note
}  // namespace vestra
