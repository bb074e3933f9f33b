#pragma once
// Effects outside the screen update: flash and tint sequences, comic symbols,
// sprite moves, shakes, scrolling pictures and background animations. The
// parsers here take the command texts apart; engine_effects.cpp runs them.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/surface.h"

namespace vestra {

class TForm1;

// The command texts' pieces: fields at any of `separators`, without the blanks
// around them; numbers with an optional minus sign (0 when there are no digits).
std::string_view trim_blanks(std::string_view s);
std::vector<std::string_view> split_fields(std::string_view s, std::string_view separators = ",");
int32_t signed_field(std::string_view s);

// --- effect: a named sequence from the script member "effect" ---

struct EffectStep {
  enum Kind : int32_t { Offset = 1, Frame = 2, Colour = 3, Tint = 4, Negative = 5 };
  int32_t kind = Frame;
  uint32_t ms = 0;
  int32_t a = 0, b = 0;  // offset x and y, or colour (red low) and tint level
};

inline constexpr size_t kEffectSteps = 200;
inline constexpr size_t kEffectPairs = 100;

// The steps of the definition ":NAME" in a block of NUL-terminated lines, at
// most kEffectSteps; nothing when the block has no such definition.
std::optional<std::vector<EffectStep>> parse_effect_definition(std::span<const uint8_t> block,
                                                               std::string_view name);

// --- manpu: a comic symbol over the screen ---

struct ComicSymbol {
  Surface picture;  // picture left half, mask right half
  Surface saved;    // the scene under the symbol
  Surface with_symbol, plain;
  int32_t mode = 0;
  bool active = false;
  int32_t x = 0, y = 0;  // where the regions were taken
};

// --- sprmv ---

struct SpriteMove {
  std::string name;
  int32_t x = 0, y = 0, frames = 0;
};
// "INIT" gives init; a field count that is a multiple of 4 (at most 16) gives
// the moves; anything else gives neither.
struct SpriteMoveCommand {
  bool init = false;
  std::vector<SpriteMove> moves;
};
SpriteMoveCommand parse_sprite_move(std::string_view text);

// --- bg_anim ---

inline constexpr size_t kAnimationFrames = 32;
inline constexpr size_t kAnimationSequence = 128;

struct BackgroundFrame {
  Surface picture;  // 800x600
  Surface clean;    // the picture's region under the text window
  Surface window;   // the same region with the text window drawn on it
  std::string name;
};

struct BackgroundAnimation {
  std::vector<BackgroundFrame> frames;  // allocated, at most kAnimationFrames
  std::array<uint8_t, kAnimationSequence> sequence{};
  int32_t length = 0;
  int32_t position = 0;
  int32_t period = 1;  // idle calls
  int32_t active = 0;  // frames in play; 0 = off
  bool from_scene = false;
  // The pictures of the frames in play and the one on the screen, for what the
  // text window draws into every frame.
  std::vector<Surface*> pictures;
  int32_t shown = -1;
};

struct SceneFrame {
  int32_t weight = 0, dx = 0, dy = 0;
};

struct BackgroundAnimationCommand {
  enum Kind { End, Release, Period, Start } kind = Period;
  int32_t period = 0;
  bool from_scene = false;
  bool play_once = false;
  std::vector<std::string> pictures;  // picture form
  std::vector<SceneFrame> scene;      // scene form
  std::vector<uint8_t> sequence;      // empty: every frame in order
};
// The text is upper-cased first. "Period" is a period with no frames after it.
BackgroundAnimationCommand parse_background_animation(std::string_view text);

// Frame numbers 0-9 then A-Z; the first other character ends the list; at most
// kAnimationSequence entries are kept.
std::vector<uint8_t> parse_frame_sequence(std::string_view digits, bool letters);

struct Effects {
  ComicSymbol symbol;
  BackgroundAnimation background;
};

// The two hooks of compose frame: before it, the comic symbol leaves the screen;
// after the text window went into the frame, every background-animation frame
// gets its clean region back and, when the window is shown, the window.
void remove_comic_symbol(TForm1& engine);
void compose_animation_frames(TForm1& engine);

}  // namespace vestra
