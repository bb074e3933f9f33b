// The ending roll of `special` 5.
#include "screens/ending_roll.h"

#include <algorithm>

#include "common/sjis.h"
#include "graphics/graphics.h"
#include "screens/scroll_roll.h"
#include "script/expressions.h"
#include "script/script_store.h"
#include "shell/engine.h"

namespace vestra::ending_roll {

// Plays the ending credits: parse_block splits the "endroll" block into a step time, picture lines
// and credit lines, and play renders the credits once into a tall bitmap. Each frame then cuts a
// window two pixels lower out of that bitmap, fades it row by row with strip_level and puts it on
// the screen, with background_shown deciding about the left part. The loop blocks its caller until
// the roll is through or is broken off.
Block parse_block(std::span<const uint8_t> bytes) {
  Block b;
  int32_t position = 0;
  const auto size = static_cast<int32_t>(std::min<size_t>(bytes.size(), INT32_MAX));
  if (position >= size) return b;
  b.period = static_cast<uint32_t>(parse_number(read_block_line(bytes, position)));
  while (position < size) {
    const std::string line = read_block_line(bytes, position);
    if (!line.empty() && line[0] == '*') break;
    Picture p;
    const size_t comma = line.find(',');
    p.name = line.substr(0, comma);
    if (comma != std::string::npos) p.row = parse_number(std::string_view(line).substr(comma + 1));
    b.pictures.push_back(std::move(p));
  }
  while (position < size) {
    std::string line = read_block_line(bytes, position);
    if (!line.empty() && line[0] == '*') break;
    b.credits.push_back(std::move(line));
  }
  return b;
}

int strip_level(int r) {
  // Row 0 gives 0 and row 127 gives 254; at the foot row 472 gives 254 again and row 599 gives 0.
  if (r < kRamp) return 2 * r;
  // The ramp at the foot mirrors the one at the head, so a line fades in as it
  // enters the strip and out as it leaves.
  if (r >= kScreenHeight - kRamp) return 2 * (kScreenHeight - 1 - r);
  // The ramps stop at 254, so 255 marks just the middle rows, which play leaves as they are.
  return 255;
}

bool background_shown(int64_t frame, std::optional<int32_t> second_row) {
  if (frame < kPhaseFrames) return true;
  if (!second_row) return false;
  // The position 2 x frame reaches 32 x row at frame 16 x row.
  const int64_t start = int64_t{16} * *second_row;
  // A second row of 10 shows the background in frames 160 to 224.
  return frame >= start && frame < start + kPhaseFrames;
}

void play(TForm1& e) {
  const auto bytes = load_roll_block(e, "endroll");
  if (!bytes) return;
  Block block = parse_block(*bytes);
  const std::optional<int32_t> second_row =
      block.pictures.size() >= 2 ? std::optional<int32_t>(block.pictures[1].row) : std::nullopt;
  // Worked out before the credits are moved into the bitmap. Ten credits give 920, so 460 frames.
  const int64_t end = int64_t{kPitch} * static_cast<int64_t>(block.credits.size()) + kTop;
  RollBands bitmap(std::move(block.credits), kBitmapWidth, kPitch, kTop, sjis::lit("ＭＳ 明朝"),
                   kFontHeight, true);

  Surface strip(kStripWidth, kScreenHeight);
  Surface& screen = e.platform.screen();
  const Surface& background = e.graphics.surfaces.background;
  int64_t frame = 0;
  // A game loaded meanwhile (the list opens from the tool strip) ends the roll.
  const uint32_t loads = e.save.loads;
  for (int64_t y = 0; y < end; y += 2, ++frame) {
    const uint32_t start = e.platform.now_ms();
    bitmap.copy(strip, 0, 0, kStripSource, static_cast<int>(y), kStripWidth, kScreenHeight);
    for (int r = 0; r < kScreenHeight; ++r) {
      const int level = strip_level(r);
      if (level == 255) continue;
      uint8_t* p = strip.row(r);
      // Zero bytes stay black. The strip is copied anew each frame, so the levels do not build up.
      for (int i = 0; i < kStripWidth * 3; ++i)
        if (p[i]) p[i] = static_cast<uint8_t>(level);
    }
    screen.copy_from(strip, kStripX, 0);
    if (background_shown(frame, second_row))
      screen.copy_rect(background, 0, 0, kStripX, kScreenHeight, 0, 0);
    e.platform.present();
    wait_until(e, start + block.period);
    if (e.modes.close_request || e.closed() || e.save.loads != loads) break;
  }
}

}  // namespace vestra::ending_roll
