#pragma once
// The developer's folder of script sources: every ".S" file under it, found by
// a recursive walk, and the folder-selection dialog that asks for the folder
// when it holds no "_CONFIG".
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace vestra {

class TForm1;

struct ScriptFolder {
  std::vector<std::filesystem::path> paths;  // full paths of the sources
  std::vector<std::string> names;            // their file names without ".S", Shift-JIS
  std::vector<std::string> extra;            // the editor's third list
};

// The folder-selection dialog: a folder field over a listing of its subfolders.
struct FolderDialog {
  bool open = false;
  bool accepted = false;
  std::string folder;                // Edit1, UTF-8 as the file system has it
  std::vector<std::string> entries;  // ListBox1: ".." then the subfolders
};

namespace script_folder {

// Appends every ".S" file (extension compared in upper case) below `folder`,
// entering subfolders, in name order.
void collect(const std::filesystem::path& folder, ScriptFolder& out);
bool has_config(const ScriptFolder& folder);
// The index of the source named `name` (letter case ignored), or -1.
int find(const ScriptFolder& folder, std::string_view name);

// Fills the lists from DBG_SCRIPT_PATH, asking for a folder until one holds
// "_CONFIG" or the developer cancels.
void scan(TForm1& e);

// The folder dialog, run modally; true with `folder` set when OK was pressed.
bool choose_folder(TForm1& e, std::string& folder);
bool folder_control(TForm1& e, std::string_view name, std::string_view value);
platform::UiDialog folder_ui(const TForm1& e);

}  // namespace script_folder
}  // namespace vestra
