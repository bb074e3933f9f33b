// The scrolling staff roll of `sroll`, and the banded picture both rolls scroll.
#include "screens/scroll_roll.h"

#include <algorithm>

#include "common/sjis.h"
#include "graphics/graphics.h"
#include "script/script_store.h"
#include "shell/engine.h"
#include "text/font_text.h"

namespace vestra {

// The span points into the script's definition buffer, so it must be used or copied before another
// definition is loaded. The size is clamped to the buffer, and a negative one gives an empty
// block.
std::optional<std::span<const uint8_t>> load_roll_block(TForm1& e, std::string_view name) {
  if (!e.load_script(name, kDefinitionBlock)) return std::nullopt;
  const auto& buffer = e.script.definition;
  const auto size = std::clamp<int32_t>(e.script.definition_size, 0, static_cast<int32_t>(buffer.size()));
  return std::span<const uint8_t>(buffer.data(), static_cast<size_t>(size));
}

RollBands::RollBands(std::vector<std::string> lines, int width, int pitch, int top,
                     std::string_view sjis_face, int font_height, bool monochrome)
    : lines_(std::move(lines)),
      width_(width),
      pitch_(pitch),
      top_(top),
      font_(sjis_face, font_height),
      monochrome_(monochrome) {}

// Draws a line the first time it is needed and keeps it until copy() scrolls past it. The index is
// not checked here; copy() passes only existing lines.
const Surface& RollBands::band(int i) {
  auto found = bands_.find(i);
  if (found != bands_.end()) return found->second;
  Surface& s = bands_[i];
  s.resize(width_, pitch_);
  font_.draw(s, 0, 0, lines_[static_cast<size_t>(i)], 0xFFFFFF);
  if (monochrome_) {
    // A one-bit picture: a pixel is lit or not.
    for (int y = 0; y < s.height(); ++y) {
      uint8_t* p = s.row(y);
      for (int x = 0; x < s.width() * 3; x += 3) {
        // The first byte of a pixel decides for all three.
        const uint8_t v = p[x] >= 128 ? 255 : 0;
        p[x] = p[x + 1] = p[x + 2] = v;
      }
    }
  }
  return s;
}

void RollBands::copy(Surface& out, int dx, int dy, int sx, int sy, int w, int h) {
  // A cut on one side shifts the other by the same amount: sx = -10, dx = 0, w = 100 becomes sx =
  // 0, dx = 10, w = 90. A negative sy is left alone, as rows above the text are drawn black below.
  if (sx < 0) w += sx, dx -= sx, sx = 0;
  if (dx < 0) w += dx, sx -= dx, dx = 0;
  if (dy < 0) h += dy, sy -= dy, dy = 0;
  w = std::min({w, width_ - sx, out.width() - dx});
  h = std::min(h, out.height() - dy);
  if (w <= 0 || h <= 0) return;
  const int64_t first = sy < top_ ? 0 : (int64_t{sy} - top_) / pitch_;
  const int64_t last = std::min<int64_t>((int64_t{sy} + h - 1 - top_) / pitch_, lines() - 1);
  for (auto it = bands_.begin(); it != bands_.end();)
    it = it->first < first || it->first > last ? bands_.erase(it) : std::next(it);
  const size_t n = static_cast<size_t>(w) * 3;
  for (int r = 0; r < h; ++r) {
    uint8_t* d = out.row(dy + r) + dx * 3;
    const int64_t y = int64_t{sy} + r - top_;
    const int64_t i = y >= 0 ? y / pitch_ : -1;
    if (i < 0 || i >= lines()) {
      std::fill_n(d, n, uint8_t{0});
      continue;
    }
    const Surface& b = band(static_cast<int>(i));
    std::copy_n(b.row(static_cast<int>(y - i * pitch_)) + sx * 3, n, d);
  }
}

namespace scroll_roll {

std::vector<std::string> read_lines(std::span<const uint8_t> block) {
  std::vector<std::string> lines;
  int32_t position = 0;
  const auto size = static_cast<int32_t>(std::min<size_t>(block.size(), INT32_MAX));
  while (position < size) {
    std::string line = read_block_line(block, position);
    // A line that is just "}" ends the roll, and whatever follows it is not read.
    if (line == "}") break;
    lines.push_back(std::move(line));
  }
  return lines;
}

void play(TForm1& e) {
  const auto block = load_roll_block(e, "sroll");
  if (!block) return;
  ScrollRoll& s = e.scroll_roll;
  e.modes.menu_lock = true;
  s.end = false;
  s.running = true;
  e.modes.screen_type = kScrollRoll;
  RollBands bands(read_lines(*block), kWidth,
                  kPitch, 0, sjis::lit("ＭＳ ゴシック"), 20, false);

  e.graphics.surfaces.frame.fill(0);
  present_frame(e);
  Surface& screen = e.platform.screen();
  auto show = [&](int y) {
    bands.copy(screen, kViewX, kViewY, 0, y, kWidth, kViewHeight);
    e.platform.present();
  };
  // For a short roll this can be zero or less; the loop is then skipped and only the final
  // position is shown.
  const int final_y = kPitch * bands.lines() - kFinalLead;
  start_frame_clock(e);
  for (int y = 0; y < final_y;) {
    show(y);
    e.process_messages();
    if (s.end || e.closed()) break;
    y += static_cast<int>(wait_frame(e, 30));
  }
  // Shown after a break as well, so ending the roll early jumps to its last picture. It also
  // corrects a last step that went past final_y.
  show(final_y);
  e.cmd_music(0);

  s.running = false;
  e.modes.screen_type = kStory;
  e.modes.menu_lock = false;
}

void click(TForm1& e) {
  // A click ends the roll only when flag 999 of E is set; otherwise it has no effect.
  if (e.banks.E.test(999)) e.scroll_roll.end = true;
}

}  // namespace scroll_roll
}  // namespace vestra
