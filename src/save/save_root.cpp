/*
 * Picks the folder that holds the saves and names the slot files below it. The first candidate
 * that fits wins, and its flag tells the caller that the game folder was not found writable.
 */
#include "save/save_root.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "common/files.h"

namespace vestra {

namespace fs = std::filesystem;

namespace {

// The game's identifier names a folder: only letters, digits and "-_." stay, so
// that no identifier can reach outside the data folder.
std::string folder_name(std::string_view id) {
  std::string out;
  for (char c : id) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '_' || c == '.';
    out += plain ? c : '_';
  }
  // Dots alone would name the data folder itself or its parent, so ".." becomes "game_..", and an
  // empty identifier becomes "game_".
  if (out.empty() || out.find_first_not_of('.') == std::string::npos) out = "game_" + out;
  return out;
}

std::optional<fs::path> data_home() {
  // A relative value is passed over, so the result does not depend on the working directory.
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x == '/') return fs::path(x);
  if (const char* h = std::getenv("HOME"); h && *h == '/') return fs::path(h) / ".local" / "share";
  return std::nullopt;
}

}  // namespace

std::string slot_file_name(int slot) {
  char digits[16];
  // At least two digits: 100 gives "save/save100.dat".
  std::snprintf(digits, sizeof digits, "%02d", slot);
  return std::string("save/save") + digits + ".dat";
}

SaveRoot choose_save_root(const fs::path& save_dir, const fs::path& game, std::string_view game_id) {
  if (!save_dir.empty()) return {save_dir, false};
  if (!game.empty() && folder_writable(game)) return {game, false};
  if (auto home = data_home()) return {*home / "vestra" / folder_name(game_id), true};
  return {game, true};
}

}  // namespace vestra
