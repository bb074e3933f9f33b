#pragma once
// The choice state shared by `select`, `clickmap` and their input handlers, and
// the reader of the click-map definitions in the "map" block.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/surface.h"

namespace vestra {

inline constexpr int kMaxChoices = 32;
inline constexpr size_t kChoiceTextMax = 63;  // a longer `select` item is dropped
inline constexpr size_t kRegionNameMax = 64;
inline constexpr size_t kChoiceRecordSize = 4096;
// A line that names a picture place searches this far past the picture's corners.
inline constexpr size_t kPlaceSearch = 255;
// A colour region's cursor number is shown as the game's cursor of this number more.
inline constexpr int32_t kCursorBase = 29;

struct ChoiceRect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  // Strictly inside, as the hit test of novel-mode rows and map regions wants.
  bool contains(int x, int y) const { return left < x && x < right && top < y && y < bottom; }
  int32_t width() const { return right - left; }
  int32_t height() const { return bottom - top; }
};

// One entry of a click-map section.
struct MapRegion {
  std::string name;     // Shift-JIS, at most 64 bytes; "*" and "#" decide the lit look
  ChoiceRect rect;      // corners in order
  bool colour = false;  // "$rgb": hit where the parts image has the key colour
  uint8_t key_r = 0, key_g = 0, key_b = 0;  // the high four bits of each component
  int32_t cursor = 0;
  ChoiceRect picture;                // "#": the parts image's (A,B)-(C,D)...
  int32_t place_x = 0, place_y = 0;  // ...shown at (E,F)
};

// The entry line "NAME,..." of a map section.
MapRegion parse_map_entry(std::string_view line);

// The section ":NAME" of a decoded block of NUL-terminated lines: its count line
// and that many entries (at most 32 kept; fewer when the block ends first).
// Nothing when no section line matches.
std::optional<std::vector<MapRegion>> read_map_section(std::span<const uint8_t> block,
                                                       std::string_view name);

// Whether the parts image's pixel at (x, y) has the region's key colour.
bool colour_key_hit(const Surface& parts, const MapRegion& region, int x, int y);

struct ChoiceState {
  int32_t count = 0;
  int32_t hovered = 0;  // 1-based; 0 none; -1 right after a list is shown
  std::array<std::string, kMaxChoices> texts;
  std::array<int32_t, kMaxChoices + 1> targets{};  // 0: the closing "}" line
  std::array<ChoiceRect, kMaxChoices> rects{};
  std::array<bool, kMaxChoices> enabled{};
  std::vector<MapRegion> regions;  // the click map showing
  int32_t auto_item = 0, auto_countdown = 0;
  // The window-mode list.
  int32_t list_left = 0, list_top = 0, list_width = 0, row_height = 0;
  int32_t cursor = 0;   // set by a colour region; 0 the default
  int32_t pointer = 0;  // what the platform shows: 0 the default, else a cursor + 29
  std::array<uint8_t, kChoiceRecordSize> record{};
  // The row pictures, read on first use.
  Surface narrow, narrow_lit, wide, wide_lit;
  bool narrow_read = false, wide_read = false;
};

}  // namespace vestra
