#pragma once
// The schedule map of the `map` command: three steps of three options over a
// full-screen picture, each choice stored in V110-V112; and the day indicator
// drawn over the story picture.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "common/surface.h"
#include "platform/platform.h"

namespace vestra {

class TForm1;

struct MapBlock {
  std::string bg, sel;
  std::array<std::string, 9> options;
};

struct ScheduleMap {
  MapBlock block;
  bool loaded = false;
  std::string loaded_bg, loaded_sel, loaded_day;  // what the loaded pictures were made from
  Surface map;     // the map picture with the meter base and the day picture on it
  Surface strip;   // three strips of 70 rows, picture then mask side by side
  Surface bar;     // "hs_sel": option bar picture then mask
  std::array<Surface, 3> bars;  // the bar with each option's text
  int step = 0;     // 0-2
  int hovered = 0;  // 0 none, 1-3
  bool busy = false;
  Surface day_indicator;  // the day picture of the story screen, kept between frames
};

namespace schedule_map {

// The block ":label" of the "mapctrl" member's lines; nothing when it is absent.
// Lines are compared upper-cased, the label as written.
std::optional<MapBlock> read_block(std::span<const uint8_t> member, std::string_view label);
// The picture the map shows for the day in V100.
std::string day_picture_name(int32_t v100);
// The option under the pointer, 0 none.
int option_at(int x, int y);

void open(TForm1& e, std::string_view label);
void step(TForm1& e);
void hover(TForm1& e, int x, int y);
void click(TForm1& e, platform::MouseButton button);
void release(TForm1& e);

void preload_day_indicator(TForm1& e);
void draw_day_indicator(TForm1& e, bool show);

}  // namespace schedule_map
}  // namespace vestra
