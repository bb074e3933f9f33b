#pragma once
// Where the save slots and the system data live.
#include <filesystem>
#include <string>
#include <string_view>

namespace vestra {

struct SaveRoot {
  std::filesystem::path folder;
  bool game_folder_read_only = false;  // found so when it was tried
};

// `save_dir` when it is given; else the game folder when it can be written (a
// file is made there and removed again to find out); else
// $XDG_DATA_HOME/vestra/<game id> (~/.local/share when the variable is unset);
// else the game folder all the same.
// "save/save07.dat": slot `slot`'s file under the save root, as the engine names it.
std::string slot_file_name(int slot);

SaveRoot choose_save_root(const std::filesystem::path& save_dir, const std::filesystem::path& game,
                          std::string_view game_id);

}  // namespace vestra
