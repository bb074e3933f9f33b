#pragma once
// The rules of the sound commands that need no device: member names, the effect
// categories and levels, the volume of each slot, and where a movie file is.
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vestra::sound {

// "M" and the track in two or more digits: 3 -> "M03", 120 -> "M120".
std::string music_member_name(int32_t track);

// The category digit d of a name "SEH<d>..." (upper-cased), or -1.
int effect_category(std::string_view upper_name);

// True when the name's category is switched off in SE0-SE4.
bool effect_category_muted(std::string_view upper_name, const std::array<int32_t, 5>& se);

// `seloop`'s variant: in category 4 the 11th character is raised by SE_LVLk, k
// being the 9th character less '1'. Names too short for either character, or a k
// outside 0-4, are left as they are.
std::string looping_effect_variant(std::string upper_name, const std::array<int32_t, 5>& levels);

// The attenuation of a slot from the player's volumes Vol1-Vol4 and the music
// level; slot 5 takes the music volume, as every refresh gives it.
int32_t slot_volume(int slot, const std::array<int32_t, 4>& vol, int32_t music_level);

// The file a `movie` name stands for, relative to the game folder: "\" (a single
// byte in Shift-JIS) separates folders. Nothing for an empty or absolute name, a
// ".." anywhere, or a name with control bytes: a script cannot leave the folder.
std::optional<std::filesystem::path> movie_file(std::string_view sjis_name);

}  // namespace vestra::sound
