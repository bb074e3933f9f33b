// The definition blocks and command fields read from archive members and
// script lines, over arbitrary bytes: effect definitions, background
// animations and their frame sequences, sprite moves, the schedule map's
// blocks, picture commands and solid colours. The first byte picks the
// reader; a NUL in the rest splits a name from the block it is looked up in.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>

#include "graphics/effects.h"
#include "graphics/layers.h"
#include "screens/schedule_map.h"

using namespace vestra;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::span<const uint8_t> rest(data + 1, size - 1);
  const std::string_view text(reinterpret_cast<const char*>(rest.data()), rest.size());
  const size_t nul = text.find('\0');
  const std::string_view name = text.substr(0, nul);
  const std::span<const uint8_t> block = nul == std::string_view::npos ? rest : rest.subspan(nul + 1);
  switch (data[0] % 7) {
    case 0:
      if (auto steps = parse_effect_definition(block, name); steps && steps->size() > kEffectSteps)
        std::abort();
      break;
    case 1: {
      const BackgroundAnimationCommand c = parse_background_animation(text);
      if (c.sequence.size() > kAnimationSequence) std::abort();
      break;
    }
    case 2:
      if (parse_frame_sequence(text, data[0] & 0x80).size() > kAnimationSequence) std::abort();
      break;
    case 3:
      if (parse_sprite_move(text).moves.size() > 4) std::abort();
      break;
    case 4:
      schedule_map::read_block(block, name);
      break;
    case 5: {
      const PictureCommand c = parse_picture_command(text, data[0] & 0x80);
      if (c.side != 0 && c.side != 'L' && c.side != 'R') std::abort();
      break;
    }
    default:
      if (solid_colour(text) > 0xFFFFFF) std::abort();
      break;
  }
  return 0;
}
