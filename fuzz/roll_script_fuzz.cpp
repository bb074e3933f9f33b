// The staff rolls' readers over arbitrary bytes: the roll player's language, the
// "sroll" lines and the "endroll" block.
#include <cstddef>
#include <cstdint>
#include <span>

#include "screens/ending_roll.h"
#include "screens/roll_player.h"
#include "screens/scroll_roll.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vestra;
  const std::span<const uint8_t> block(data, size);
  size_t seen = 0;
  for (const roll::Step& s : roll::parse_script(block)) {
    seen += s.text.size();
    if (s.op == roll::Op::Center && s.horizontal > 2) return 1;
  }
  for (const auto& line : scroll_roll::read_lines(block)) seen += line.size();
  const ending_roll::Block b = ending_roll::parse_block(block);
  for (const auto& p : b.pictures) seen += p.name.size();
  for (const auto& line : b.credits) seen += line.size();
  // Every line is a part of the block, read at most once by each reader.
  return seen > size * 3 ? 1 : 0;
}
