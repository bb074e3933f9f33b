/*
 * Works out member names, mute flags, slot volumes and movie paths from the arguments alone,
 * keeping nothing between calls. The effect functions share one reading of the category digit, and
 * a movie path is rebuilt piece by piece from the script's name.
 */
#include "sound/sound_rules.h"

#include <cstdio>

#include "common/sjis.h"

namespace vestra::sound {

std::string music_member_name(int32_t track) {
  char b[16];
  std::snprintf(b, sizeof b, "M%02d", static_cast<int>(track));
  return b;
}

int effect_category(std::string_view n) {
  if (n.size() < 4 || !n.starts_with("SEH")) return -1;
  const char d = n[3];
  return d >= '0' && d <= '4' ? d - '0' : -1;
}

bool effect_category_muted(std::string_view upper_name, const std::array<int32_t, 5>& se) {
  const int d = effect_category(upper_name);
  // Testing d first keeps -1 from becoming an index.
  return d >= 0 && se[static_cast<size_t>(d)] == 0;
}

std::string looping_effect_variant(std::string n, const std::array<int32_t, 5>& levels) {
  // Eleven characters cover both indexes used below. With "SEH4xxxx2x0" and levels[1] at 3, k is 1
  // and the last character becomes '3'.
  if (effect_category(n) != 4 || n.size() < 11) return n;
  const int k = n[8] - '1';
  if (k < 0 || k > 4) return n;
  n[10] = static_cast<char>(static_cast<uint8_t>(n[10]) + levels[static_cast<size_t>(k)]);
  return n;
}

int32_t slot_volume(int slot, const std::array<int32_t, 4>& vol, int32_t music_level) {
  switch (slot) {
    case 0: return vol[0];
    case 1:
    case 2: return vol[1];
    case 3: return music_level;
    case 4:
    case 5: return vol[2];
    default: return vol[3];
  }
}

std::optional<std::filesystem::path> movie_file(std::string_view name) {
  std::string parts;
  for (size_t i = 0; i < name.size(); ++i) {
    const auto b = static_cast<uint8_t>(name[i]);
    if (b < 0x20 || b == 0x7F) return std::nullopt;
    // The second byte of a Shift-JIS pair can be 0x5C, the code of a backslash, so a pair is
    // copied whole and not taken for a separator.
    if (sjis::is_lead(b) && i + 1 < name.size()) {
      parts += name.substr(i, 2);
      ++i;
    } else {
      parts += b == '\\' ? '/' : static_cast<char>(b);
    }
  }
  if (parts.empty() || parts.front() == '/') return std::nullopt;
  // A drive letter ("C:") is as absolute as a leading separator.
  if (parts.size() >= 2 && parts[1] == ':') return std::nullopt;
  std::filesystem::path p;
  size_t start = 0;
  // The bound includes the size, so the loop ends only after the last piece. Empty pieces and "."
  // add nothing: "a//./b" gives a/b.
  while (start <= parts.size()) {
    size_t end = parts.find('/', start);
    if (end == std::string::npos) end = parts.size();
    const std::string part = parts.substr(start, end - start);
    if (part == "..") return std::nullopt;
    if (!part.empty() && part != ".") p /= sjis::to_utf8(part);
    start = end + 1;
  }
  if (p.empty()) return std::nullopt;
  return p;
}

}  // namespace vestra::sound
