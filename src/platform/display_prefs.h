#pragma once
// How big the window is and how the picture is scaled into it: the player's
// choice, kept by Vestra for itself in "vestra/display.ini" of the settings
// folder (never in a game's own key), and the sizes and places that follow
// from it.
#include <optional>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "platform/registry.h"

namespace vestra::platform {

inline constexpr std::string_view kDisplayKey = "vestra\\display", kDisplaySection = "window";
inline constexpr int kMaxScale = 4;
// The scale choices besides a whole multiple.
inline constexpr int kScaleFit = 0;    // as large as the screen allows
inline constexpr int kScaleFree = -1;  // the size the player dragged the window to

struct Rect {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const Rect&) const = default;
};

struct DisplayPrefs {
  int scale = 1;              // 1-4 times the window's own size, kScaleFit or kScaleFree
  bool integer_only = false;  // the picture grows by whole multiples only
  bool sharp = false;         // nearest pixels instead of a smooth filter
  // The window last windowed: its frame's top left corner and its client's size.
  std::optional<Rect> window;
  bool operator==(const DisplayPrefs&) const = default;
};

// Missing or unreadable values take their defaults.
DisplayPrefs read_display_prefs(Registry& registry);
void write_display_prefs(Registry& registry, const DisplayPrefs& prefs);

// The client `scale` times the canvas.
Size scaled_size(Size canvas, int scale);
// The largest size of the canvas's shape inside `area`; with integer_only a
// whole multiple of it when at least one fits.
Size fit_size(Size canvas, Size area, bool integer_only);
// Where the canvas is drawn in an output: that size, centred.
Rect canvas_rect(Size canvas, Size output, bool integer_only);
// A window place at least partly (a quarter of its width and the height of its
// caption) on one of the displays.
bool on_some_display(const Rect& window, const std::vector<Rect>& displays);

}  // namespace vestra::platform
