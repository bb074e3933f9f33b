#pragma once
// The "view" member of the gallery. Lines are read upper-cased; empty lines and
// "{" are skipped, "}" closes a block, ":NAME" opens one. ":VIEW_0" holds the
// view-switch buttons; a view block holds its settings up to the first "}", then
// one block per page, each closed by "}".
//
//   :VIEW_1
//   TYPE:0
//   SET:2
//   1:40,60
//   }
//   1:CG01,CG01B
//   }
//   GRA:PAGE2,PAGE2L
//   1:CG02
//   }
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vestra {

inline constexpr int kViewThumbnails = 50, kViewPageButtons = 18, kViewSwitchButtons = 10;
inline constexpr int kViewMaxPages = 100;
inline constexpr int kViewLinePictures = 50;

struct ViewRect {
  int32_t x1 = -1, y1 = -1, x2 = -1, y2 = -1;
  bool defined() const { return x1 >= 0; }
  bool contains(int x, int y) const { return defined() && x >= x1 && x < x2 && y >= y1 && y < y2; }
};

struct ViewButton {
  ViewRect rect;
  int32_t first = 0, last = 99;
  int32_t target = 0;  // page buttons: the page they go to
  bool active_on(int page) const { return rect.defined() && page >= first && page <= last; }
};

// One numbered line of a page block.
struct ViewLine {
  int number = 0;                     // thumbnail 1-50
  std::vector<std::string> pictures;  // picture gallery: at most 50 names
  int32_t e_flag = 0;                 // scene gallery
  std::string script, label, caption;
};

struct ViewPage {
  std::string normal, lit;      // its own GRA, empty when it has none
  std::vector<ViewLine> lines;  // in file order
};

struct ViewPoint {
  int32_t x = -999, y = -999;
};

struct ViewDefinition {
  std::string name;
  int32_t type = 0;  // 0 pictures, 1 scenes, 2 numbered selection, 3 music room
  std::string normal, lit;
  std::string plate, plate2;
  bool unlock_all = true;  // cleared by PLATE2
  int32_t pages = 0;       // SET
  int32_t music = 0;
  int32_t thumb_width = 0, thumb_height = 0;
  ViewRect next, prev, exit, caption;
  std::string per_num;
  int32_t per_x = 0, per_y = 0;
  std::array<ViewPoint, kViewThumbnails + 1> thumbs{};  // [0] unused
  std::array<ViewButton, kViewPageButtons> page_buttons{};
  std::array<ViewButton, kViewSwitchButtons> view_buttons{};
  std::vector<ViewPage> page_blocks;  // at most `pages`, fewer when the member ends

  // The page pictures of page p: its own GRA, else the view's.
  const std::string& normal_of(int p) const;
  const std::string& lit_of(int p) const;
};

// The member's lines as the reader sees them: upper-cased, without the skipped ones.
std::vector<std::string> view_lines(std::span<const uint8_t> member);
// The view `name` (compared upper-cased) with ":VIEW_0"'s buttons under its own;
// nothing when the member has no such block.
std::optional<ViewDefinition> parse_view(const std::vector<std::string>& lines, std::string_view name);
// The names of every view block in the member, in file order (":VIEW_0" left out).
std::vector<std::string> view_names(const std::vector<std::string>& lines);

}  // namespace vestra
