#pragma once
// The scrolling staff roll of `sroll`: the "sroll" block's lines in white on
// black, moving up through a window in the middle of the screen.
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/surface.h"
#include "text/font_text.h"

namespace vestra {

class TForm1;

// The definition block `name` as loaded into the definition buffer; nullopt when
// no archive holds it.
std::optional<std::span<const uint8_t>> load_roll_block(TForm1& e, std::string_view name);

struct ScrollRoll {
  bool running = false;
  bool end = false;  // set to stop the scrolling
};

// The picture of a roll's text lines, line i drawn at (0, top + pitch * i), made
// band by band while the bands are in view: a roll of thousands of lines never
// exists as one picture.
class RollBands {
 public:
  RollBands(std::vector<std::string> lines, int width, int pitch, int top,
            std::string_view sjis_face, int font_height, bool monochrome);

  int lines() const { return static_cast<int>(lines_.size()); }
  // Columns [sx, sx + w) of rows [sy, sy + h) of the roll's picture onto `out`
  // at (dx, dy); rows outside every band are black. Bands not in this area are
  // let go.
  void copy(Surface& out, int dx, int dy, int sx, int sy, int w, int h);

 private:
  const Surface& band(int i);

  std::vector<std::string> lines_;
  int width_, pitch_, top_;
  font::TextFont font_;
  bool monochrome_;
  std::map<int, Surface> bands_;
};

namespace scroll_roll {

inline constexpr int kWidth = 420, kPitch = 24, kViewX = 270, kViewY = 20, kViewHeight = 560;
inline constexpr int kFinalLead = 240;  // the text's end stands this far below the window's top

// The lines of the block up to the first line that is exactly "}".
std::vector<std::string> read_lines(std::span<const uint8_t> block);

void play(TForm1& e);
// A click: ends the roll once the game has been cleared (E999).
void click(TForm1& e);

}  // namespace scroll_roll
}  // namespace vestra
