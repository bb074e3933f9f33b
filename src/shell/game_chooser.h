#pragma once
// The game chooser: what `vestra` shows when it is started without a game folder
// and the current folder holds no game. It starts on the last game played (or on
// the demo game) and lists folders to pick another from. The last game is kept
// in Vestra's own settings, never in a game's key.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "platform/registry.h"

namespace vestra::game_chooser {

inline constexpr std::string_view kLauncherKey = "vestra\\launcher";

// A folder a game can be played from: it holds the script archive.
bool is_game_folder(const std::filesystem::path& folder);

// The last game played, while its folder still holds a game.
std::optional<std::filesystem::path> last_game(platform::Registry& store);
void remember(platform::Registry& store, const std::filesystem::path& game);

// The demo game beside an installed or built `vestra` (the program's own path
// given): <prefix>/share/vestra/demo, or the build tree's demo-game.
std::optional<std::filesystem::path> demo_game(const std::filesystem::path& program);

// The chooser's state, as its dialog shows it.
struct Chooser {
  std::filesystem::path folder;
  std::vector<std::string> entries;  // ".." then the subfolders
  std::vector<bool> games;           // which entries hold a game
  int selected = -1;                 // the row last clicked, -1 none
  std::optional<std::filesystem::path> demo;
  bool done = false;
  std::optional<std::filesystem::path> chosen;

  void open(const std::filesystem::path& at);
  // The folder the play button would start: the selected row's, else the one shown.
  std::filesystem::path target() const;
  // A control used: false when there is no such control or it is not enabled.
  bool use(std::string_view name, std::string_view value);
  platform::UiDialog dialog() const;
};

// Shows the chooser in the window until the player picks a game (its folder) or
// gives up (nothing).
std::optional<std::filesystem::path> choose(platform::Platform& machine,
                                            const std::filesystem::path& start,
                                            const std::optional<std::filesystem::path>& demo);

}  // namespace vestra::game_chooser
