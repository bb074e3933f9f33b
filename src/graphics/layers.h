#pragma once
// The layers of the game picture: background, overlay, up to four standing
// sprites and the scene filter; the sprite and background set definitions; and
// the two composition steps of a screen update.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vestra {

class TForm1;

// One line of a set definition: a picture, placed at (x, y) when `placed`.
struct SetPart {
  std::string name;
  bool placed = false;
  int32_t x = 0, y = 0;
};

struct SetDefinition {
  std::string name;  // upper case, without the ":"
  std::vector<SetPart> parts;  // at most kSetParts
};

inline constexpr size_t kSetParts = 8;

struct SetDefinitions {
  std::vector<SetDefinition> sets;
  bool debug_out = false;  // "$DEBUG_OUT": export every background set as a bitmap
  const SetDefinition* find(std::string_view name) const;
};

// Reads a block of NUL-terminated lines ("_sprset", "_bgset").
SetDefinitions parse_set_definitions(std::span<const uint8_t> block);

// What the script editor shows of the last scene change.
struct SceneRecord {
  std::string background;
  int32_t background_line = 0;
  std::string sprite_line;
  int32_t sprite_count = 0;
  int32_t sprite_line_start = 0;
};

inline constexpr int kSpriteCacheSize = 5;
inline constexpr int kPictureNameSize = 63;

struct Layers {
  std::string background_name;  // as written in the command, at most 63 bytes
  bool background_changed = false;
  bool buffered = false;  // set by grb: a later bg only prepares

  std::array<std::string, 5> positions;  // position names; "#..." is a sprite set
  int32_t count = 0;                     // positions in use, 0-4
  std::string sprite_line;               // the first `count` names joined by ","

  std::array<std::string, kSpriteCacheSize> cache_names{"0", "0", "0", "0", "0"};
  int32_t replace_index = 0;
  std::array<int32_t, 5> position_entry{};

  std::string overlay_name;

  SetDefinitions sprite_sets, background_sets;
  SceneRecord record;
};

// "gra", "grb" and "bg": the name, the transition number (-1 when none) and the
// side letter ('L', 'R' or 0).
struct PictureCommand {
  std::string name;
  int32_t transition = -1;
  char side = 0;
};
PictureCommand parse_picture_command(std::string_view arg, bool sides);

// "S" + three letters: a hexadecimal digit d is 16 d, G is 255, anything else 0.
// Red in the low byte.
uint32_t solid_colour(std::string_view name);

// The layer operations on the engine.
void set_background(TForm1& engine, std::string_view name);
int32_t set_sprites(TForm1& engine, std::string_view text);  // the transition to show with
void clear_sprites(Layers& layers);
void compose_scene(TForm1& engine);
void compose_frame(TForm1& engine);
// The sprite of position k drawn into the scene with its centre x and top y.
void draw_sprite_position(TForm1& engine, int k, int32_t x, int32_t y);
// Centre-x and top-y variable numbers of position k in the layout of n sprites.
int sprite_x_variable(int n, int k);
int sprite_y_variable(int n, int k);
void load_sprite_defaults(TForm1& engine);
void apply_scene_filter(TForm1& engine);
void export_background_sets(TForm1& engine);

}  // namespace vestra
