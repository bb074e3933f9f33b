#pragma once
// The player's screenshots: PNG files of the picture as shown, in a "Vestra"
// folder among the user's pictures, named after the game and the time.
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "common/surface.h"

namespace vestra::platform {

// The user's pictures folder from what the system says: $XDG_PICTURES_DIR,
// else the answer of `xdg-user-dir PICTURES` (which gives the home folder
// itself when none is set), else ~/Pictures; only absolute paths count.
// Nothing when not even a home folder is known.
std::optional<std::filesystem::path> pictures_folder(std::optional<std::string> pictures_env,
                                                     std::optional<std::string> xdg_user_dir,
                                                     std::optional<std::string> home);
// The same from this process's environment, asking xdg-user-dir when it is
// installed; then "Vestra" inside.
std::optional<std::filesystem::path> screenshot_folder();

// "<title> YYYY-MM-DD HH-MM-SS.png": the title (UTF-8) with anything that
// cannot stand in a file name replaced, "Vestra" when nothing is left of it.
std::string screenshot_name(std::string_view title, const std::tm& when);

// Writes the picture as a new file in the folder (made when missing): the name
// above, or with " (2)", " (3)", ... before ".png" when taken. The path written,
// or nothing with the reason in `error`.
std::optional<std::filesystem::path> save_screenshot(const Surface& picture,
                                                     const std::filesystem::path& folder,
                                                     std::string_view title, const std::tm& when,
                                                     std::string& error);

}  // namespace vestra::platform
