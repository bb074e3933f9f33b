/*
 * Reads click-map definitions out of a decoded block and tests image pixels against colour
 * regions. read_map_section finds the section header, takes the count line after it and passes
 * each entry line to parse_map_entry, which gives either a colour region or a rectangle with a
 * picture. colour_key_hit later compares a pixel with the key digits stored there. Nothing is kept
 * between calls.
 */
#include "script/choices.h"

#include <algorithm>

#include "common/sjis.h"
#include "script/expressions.h"
#include "script/script_store.h"
#include "script/script_text.h"

namespace vestra {

namespace {

uint8_t hex_digit(char c) {
  if (c >= '0' && c <= '9') return static_cast<uint8_t>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<uint8_t>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<uint8_t>(c - 'A' + 10);
  return 0;
}

// The number after the comma at `comma`, 0 when there is none.
int32_t field_after(std::string_view line, size_t comma) {
  return comma == std::string_view::npos ? 0 : parse_number(script_text::from(line, comma + 1));
}

ChoiceRect ordered(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  return {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}

}  // namespace

MapRegion parse_map_entry(std::string_view line) {
  MapRegion r;
  const size_t first_comma = line.find(',');
  r.name = script_text::cut(line.substr(0, std::min(first_comma, line.size())), kRegionNameMax);
  if (script_text::at(line, 0) == '$') {
    r.colour = true;
    r.key_r = hex_digit(script_text::at(line, 1));
    r.key_g = hex_digit(script_text::at(line, 2));
    r.key_b = hex_digit(script_text::at(line, 3));
    r.cursor = field_after(line, first_comma);
    return r;
  }
  // Commas not found stay npos and their fields read as 0. The loop must stop at the first missing
  // one, because npos + 1 wraps to 0 and would search again from the front of the line.
  std::array<size_t, 9> commas;
  commas.fill(std::string_view::npos);
  commas[0] = first_comma;
  for (size_t k = 1; k < commas.size() && commas[k - 1] != std::string_view::npos; ++k)
    commas[k] = line.find(',', commas[k - 1] + 1);
  auto field = [&](size_t k) { return field_after(line, commas[k]); };
  // Corners may come in either order: "A,10,20,5,8" gives left 5, top 8, right 10, bottom 20.
  r.rect = ordered(field(0), field(1), field(2), field(3));
  r.picture = {field(4), field(5), field(6), field(7)};
  r.place_x = r.picture.left;
  r.place_y = r.picture.top;
  // E and F only count when they follow D closely.
  const size_t d = commas[7];
  if (d != std::string_view::npos && commas[8] != std::string_view::npos &&
      commas[8] - d <= kPlaceSearch) {
    r.place_x = field(8);
    const size_t f = line.find(',', commas[8] + 1);
    if (f != std::string_view::npos && f - commas[8] <= kPlaceSearch)
      r.place_y = field_after(line, f);
  }
  return r;
}

std::optional<std::vector<MapRegion>> read_map_section(std::span<const uint8_t> block,
                                                       std::string_view name) {
  const auto size = static_cast<int32_t>(std::min<size_t>(block.size(), INT32_MAX));
  int32_t pos = 0;
  while (pos < size) {
    const std::string line = read_block_line(block, pos);
    if (line.size() < 2 || line[0] != ':') continue;
    const std::string_view section = std::string_view(line).substr(1);
    // The header only has to match the beginning of `name`, so ":MAP" also answers for "map1" and
    // the first such header in the block wins.
    if (name.size() < section.size() ||
        !sjis::equal_nocase(name.substr(0, section.size()), section))
      continue;
    std::vector<MapRegion> regions;
    const int32_t n = pos < size ? parse_number(read_block_line(block, pos)) : 0;
    for (int32_t i = 0; i < n && pos < size; ++i) {
      const std::string entry = read_block_line(block, pos);
      if (regions.size() < kMaxChoices) regions.push_back(parse_map_entry(entry));
    }
    return regions;
  }
  return std::nullopt;
}

// Pixels are three bytes with blue first. Only the high four bits count, so key "$f80" accepts red
// 240-255, green 128-143 and blue 0-15.
bool colour_key_hit(const Surface& parts, const MapRegion& region, int x, int y) {
  if (x < 0 || y < 0 || x >= parts.width() || y >= parts.height()) return false;
  const uint8_t* p = parts.row(y) + static_cast<size_t>(x) * 3;
  return (p[2] >> 4) == region.key_r && (p[1] >> 4) == region.key_g && (p[0] >> 4) == region.key_b;
}

}  // namespace vestra
