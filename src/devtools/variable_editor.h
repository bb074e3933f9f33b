#pragma once
// The variable editor (TForm4): the flag banks as grids of marks and the V and S
// banks as tables of numbers, changed with the mouse while the game runs.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "common/surface.h"
#include "platform/platform.h"
#include "script/banks.h"

namespace vestra::font {
class TextFont;
}

namespace vestra {

class TForm1;

namespace variable_editor {

// RadioGroup1 "View", in its order.
enum View { kF, kV, kS, kE, kT, kG, kR, kG2, kG3, kViewCount };
inline constexpr const char* kViewNames[kViewCount] = {"F", "V", "S", "E", "T", "G", "R", "G2", "G3"};
inline constexpr int kPictureWidth = 832, kPictureHeight = 440;
inline constexpr uint32_t kBlue = 0xFF0000, kWhite = 0xFFFFFF;  // red in the low byte

bool grid_view(int view);
// The bank of a grid view and the number its first mark stands for.
BitBank* grid_bank(Banks& banks, int view);
int grid_base(int view);
// The mark under (x, y) of a grid view, 0-999; nothing off the marks.
std::optional<int> grid_cell(int x, int y);
// The variable under (x, y) of a number view: page start + column + 20 x row.
std::optional<int> number_cell(int page_start, int x, int y);

// FixedSys-like text: half-width characters 8 pixels apart, others 16, each
// cell white on blue; the cells are made once per character.
class FixedText {
 public:
  FixedText();
  ~FixedText();
  void draw(Surface& target, int x, int y, std::string_view sjis);

 private:
  const Surface& cell(std::string_view character);
  std::unique_ptr<font::TextFont> font_;
  std::map<std::string, Surface, std::less<>> cells_;
};

// The whole picture of a view.
void draw_view(Surface& target, FixedText& text, Banks& banks, int view, int page_start);

// What the label shows for the place under the mouse; `gallery_name` and
// `scene_name` give the name of a CG flag or scene flag, or "" past their lists.
using NameOf = std::function<std::string(int)>;
std::string name_at(int view, int page_start, int x, int y, const NameOf& gallery_name,
                    const NameOf& scene_name);

}  // namespace variable_editor

struct VariableEditor {
  bool open = false;
  int view = variable_editor::kF;
  int page = 0;                  // RadioGroup2: 0 "+0", 1 "+500"
  int held_button = -1;          // 0 left, 1 right: the button down on the grid
  int edited = -1;               // the number Edit1 shows and stores into
  int edited_view = variable_editor::kV;
  std::string edit_text;         // Edit1, UTF-8 as typed
  std::string label;             // Label1, Shift-JIS
  std::unique_ptr<variable_editor::FixedText> text;
  Surface picture;
};

namespace variable_editor {

void show(TForm1& e);
void redraw(TForm1& e);
// The window's controls, named "TForm4.…"; false when not showing.
bool control(TForm1& e, std::string_view name, std::string_view value);
platform::UiDialog ui(const TForm1& e);

}  // namespace variable_editor
}  // namespace vestra
