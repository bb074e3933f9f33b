/*
 * Shows banks of flags and numbers as a text picture and changes them in place through the mouse
 * or an edit field. Window events enter through control, which handles the choices and the edit
 * field itself and passes mouse text on to the cell functions. Changes to the banks are followed
 * by redraw, which paints from the live banks and publishes the window. Drawing and hit testing
 * share one set of cell constants and must keep the same layout.
 */
#include "devtools/variable_editor.h"

#include <charconv>
#include <cstdio>
#include <filesystem>

#include "common/log.h"
#include "common/sjis.h"
#include "shell/engine.h"
#include "text/font_text.h"

namespace vestra::variable_editor {

namespace {

// The 32 pixels on the left hold a four-character row label at 8 pixels a character, and a
// full-width mark fills one 16-pixel cell. Marks therefore cover x 32 to 831 and y 40 to 359.
constexpr int kCellX = 32, kGridTop = 40, kGridRows = 20, kGridColumns = 50, kMark = 16;
// A number cell is 40 pixels, the width of the five characters " %4d" gives. Twenty columns by 25
// rows make the 500 numbers of a page.
constexpr int kNumberTop = 20, kNumberRows = 25, kNumberColumns = 20, kNumberWidth = 40, kRow = 16;

constexpr const char* kGridHeader =
    "    +00                  +10                 +20                 +30                 +40";
// Five leading spaces put the first digit at x 40, the right half of the first mark.
constexpr const char* kGridRuler =
    "     0 1 2 3 4 5 6 7 8 9 0 1 2 3 4 5 6 7 8 9 0 1 2 3 4 5 6 7 8 9 0 1 2 3 4 5 6 7 8 9 0 1 2 3 "
    "4 5 6 7 8 9";

// The format must take exactly one int. The longest cell, a space and "-2147483648", needs 13
// bytes with its NUL and fits the buffer.
std::string printed(const char* format, int n) {
  char buf[16];
  std::snprintf(buf, sizeof buf, format, n);
  return buf;
}

int page_start(int page) { return page == 1 ? 500 : 0; }

}  // namespace

bool grid_view(int view) { return view != kV && view != kS && view != kT; }

// The three G views share one bank and differ only by grid_base; a null result tells callers that
// the view has no grid.
BitBank* grid_bank(Banks& banks, int view) {
  switch (view) {
    case kF: return &banks.F;
    case kE: return &banks.E;
    case kG:
    case kG2:
    case kG3: return &banks.CG;
    case kR: return &banks.scene;
    default: return nullptr;
  }
}

// A grid shows 20 x 50 = 1000 flags, so cell 5 of kG3 is flag 2005.
int grid_base(int view) { return view == kG2 ? 1000 : view == kG3 ? 2000 : 0; }

// Only the 20 rows of marks drawn: a press below them would reach flags the
// grid does not show (and past the end of the smaller banks).
std::optional<int> grid_cell(int x, int y) {
  // The lower bounds are needed because integer division rounds toward zero: x 20 would give (20 -
  // 32) / 16 = 0 and hit the first column.
  if (x < kCellX || x >= kCellX + kGridColumns * kMark || y < kGridTop ||
      y >= kGridTop + kGridRows * kMark)
    return std::nullopt;
  // For example x 70, y 60 is row 1, column 2, and so cell 52.
  return (y - kGridTop) / kMark * kGridColumns + (x - kCellX) / kMark;
}

std::optional<int> number_cell(int start, int x, int y) {
  if (x < kCellX || x >= kCellX + kNumberColumns * kNumberWidth || y < kNumberTop ||
      y >= kNumberTop + kNumberRows * kRow)
    return std::nullopt;
  // With start 500, x 120 and y 40 give column 2 of row 1: 500 + 2 + 20 = 522.
  return start + (x - kCellX) / kNumberWidth + (y - kNumberTop) / kRow * kNumberColumns;
}

FixedText::FixedText() : font_(std::make_unique<font::TextFont>("FixedSys", kRow)) {}
FixedText::~FixedText() = default;

// Each character is rendered once and then reused, which matters as a grid draws 1000 marks per
// repaint. The cell carries its own blue background, matching the fill of the picture.
const Surface& FixedText::cell(std::string_view character) {
  auto it = cells_.find(character);
  if (it != cells_.end()) return it->second;
  Surface s(character.size() == 1 ? 8 : 16, kRow);
  s.fill(kBlue);
  font_->draw(s, 0, 0, character, kWhite);
  return cells_.emplace(std::string(character), std::move(s)).first->second;
}

void FixedText::draw(Surface& target, int x, int y, std::string_view sjis) {
  for (size_t i = 0; i < sjis.size();) {
    // A lead byte with nothing after it counts as a single character, so the index never passes
    // the end.
    const size_t n = sjis::is_lead(static_cast<uint8_t>(sjis[i])) && i + 1 < sjis.size() ? 2 : 1;
    const Surface& c = cell(sjis.substr(i, n));
    target.copy_from(c, x, y);
    x += c.width();
    i += n;
  }
}

void draw_view(Surface& target, FixedText& text, Banks& banks, int view, int start) {
  if (target.width() != kPictureWidth || target.height() != kPictureHeight)
    target.resize(kPictureWidth, kPictureHeight);
  target.fill(kBlue);
  if (BitBank* bank = grid_bank(banks, view)) {
    text.draw(target, 0, 0, kGridHeader);
    text.draw(target, 0, 20, kGridRuler);
    static const std::string set = sjis::lit("■"), clear = sjis::lit("□");
    const int base = grid_base(view);
    for (int r = 0; r < kGridRows; ++r) {
      const int y = kGridTop + kRow * r;
      text.draw(target, 0, y, printed("%3d:", r * kGridColumns));
      // The flag number is built as in mark: base plus 50 per row plus the column.
      for (int c = 0; c < kGridColumns; ++c)
        text.draw(target, kCellX + kMark * c, y, bank->test(base + r * kGridColumns + c) ? set : clear);
    }
    return;
  }
  std::string header = view == kV ? "VAL " : view == kS ? "SYS " : "    ";
  for (int i = 0; i < kNumberColumns; ++i) {
    const std::string column = printed("+%d", i);
    // Right-aligned to five characters, "+0" becomes "   +0" and "+19" becomes "  +19", in line
    // with the number cells below.
    header += std::string(5 - column.size(), ' ') + column;
  }
  text.draw(target, 0, 0, header);
  if (view == kT) return;
  for (int r = 0; r < kNumberRows; ++r) {
    // The last row of page "+500" starts at 500 + 24 * 20 = 980 and ends at 999.
    const int first = start + r * kNumberColumns;
    std::string line = printed("%03d ", first);
    for (int c = 0; c < kNumberColumns; ++c)
      line += printed(" %4d", view == kV ? banks.V(first + c) : banks.S(first + c));
    text.draw(target, 0, kNumberTop + kRow * r, line);
  }
}

// Returns Shift-JIS text, or an empty string when the point is on no cell. A gallery or scene flag
// without a name gets a fixed text instead, so an empty result always means a miss.
std::string name_at(int view, int start, int x, int y, const NameOf& gallery_name,
                    const NameOf& scene_name) {
  if (grid_view(view)) {
    const auto cell = grid_cell(x, y);
    if (!cell) return {};
    if (view == kF) return printed("F%03d", *cell);
    if (view == kE) return printed("E%03d", *cell);
    std::string name = view == kR ? scene_name(*cell) : gallery_name(grid_base(view) + *cell);
    return name.empty() ? sjis::lit("未登録") : name;
  }
  const auto index = number_cell(start, x, y);
  if (!index) return {};
  return printed(view == kV ? "V%03d" : view == kS ? "S%03d" : "T%03d", *index);
}

}  // namespace vestra::variable_editor

// --- the window ---

namespace vestra::variable_editor {

namespace {

// Put before each control name by ui and removed again by control.
constexpr std::string_view kPrefix = "TForm4.";

std::optional<int32_t> integer(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  // from_chars accepts a minus sign but no plus, so a leading plus is dropped. Empty text,
  // trailing characters and values beyond 32 bits all give nothing.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  int32_t v = 0;
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || p != text.data() + text.size()) return std::nullopt;
  return v;
}

std::vector<std::string_view> words(std::string_view s) {
  // The words are views into the argument and last only as long as its text.
  std::vector<std::string_view> out;
  while (!s.empty()) {
    const size_t start = s.find_first_not_of(' ');
    if (start == std::string_view::npos) break;
    s.remove_prefix(start);
    const size_t end = std::min(s.find(' '), s.size());
    out.push_back(s.substr(0, end));
    s.remove_prefix(end);
  }
  return out;
}

// CG flag n is the gallery's picture n; scene flag n the recollection list's entry n.
std::string entry(const std::vector<std::string>& names, int n) {
  return n >= 0 && n < static_cast<int>(names.size()) ? names[static_cast<size_t>(n)] : std::string();
}

// The view is remembered with the index, so switching the display does not redirect the edit field
// to another bank. The pointer leads into the live bank.
int32_t* edited_variable(TForm1& e) {
  VariableEditor& v = e.devtools.variables;
  if (v.edited < 0 || v.edited >= 1000) return nullptr;
  if (v.edited_view == kV) return &e.banks.V(v.edited);
  if (v.edited_view == kS) return &e.banks.S(v.edited);
  return nullptr;
}

void store_typed(TForm1& e) {
  int32_t* target = edited_variable(e);
  const auto typed = integer(e.devtools.variables.edit_text);
  // Half-typed text such as "-" is no number yet and leaves the variable alone.
  if (!target || !typed) return;
  *target = *typed;
  redraw(e);
}

void mark(TForm1& e, int x, int y) {
  VariableEditor& v = e.devtools.variables;
  BitBank* bank = grid_bank(e.banks, v.view);
  const auto cell = grid_cell(x, y);
  if (!bank || !cell) return;
  const int n = grid_base(v.view) + *cell;
  // The left button (0) sets flags and the right one (1) clears them, for a press and for the drag
  // that follows.
  const bool on = v.held_button == 0;
  // Moving within a cell already in the wanted state causes no repaint.
  if (bank->test(n) == on) return;
  bank->set(n, on);
  redraw(e);
}

void mouse(TForm1& e, std::string_view value) {
  VariableEditor& v = e.devtools.variables;
  const auto w = words(value);
  if (w.empty()) return;
  const bool down = w[0] == "down", up = w[0] == "up", move = w[0] == "move";
  // A press reads "down L 40 60", with the button before the coordinates; a move reads "move 40
  // 60".
  const size_t at = down ? 2 : 1;
  std::optional<int32_t> x, y;
  if (w.size() >= at + 2) x = integer(w[at]), y = integer(w[at + 1]);
  // A release is handled before the coordinates are checked, so it ends the drag even without
  // them.
  if (up) {
    v.held_button = -1;
    return;
  }
  if (!x || !y || (!down && !move)) return;
  const int start = page_start(v.page);
  if (move) {
    std::string name = name_at(
        v.view, start, *x, *y, [&](int n) { return entry(e.gallery.pictures, n); },
        [&](int n) { return entry(e.recollection.list.display, n); });
    // Off the cells the last label stays, and the window is published only when the text changes.
    if (!name.empty() && name != v.label) {
      v.label = std::move(name);
      e.publish_ui();
    }
    if (v.held_button >= 0 && grid_view(v.view)) mark(e, *x, *y);
    return;
  }
  const int button = w.size() > 1 && w[1] == "L" ? 0 : w.size() > 1 && w[1] == "R" ? 1 : -1;
  if (button < 0) return;
  if (grid_view(v.view)) {
    // Set before the call because mark reads it to choose between setting and clearing.
    v.held_button = button;
    mark(e, *x, *y);
    return;
  }
  const auto index = number_cell(start, *x, *y);
  if (!index || v.view == kT) return;
  v.edited = *index;
  v.edited_view = v.view;
  // The dereference relies on the checks above: the index is 0 to 999 and the view is kV or kS, so
  // edited_variable cannot return null.
  int32_t& target = *edited_variable(e);
  target += button == 0 ? 1 : -1;
  v.edit_text = std::to_string(target);
  redraw(e);
}

}  // namespace

// Not modal: it returns once the first picture is drawn. A file that cannot be deleted is logged
// and the window opens anyway.
void show(TForm1& e) {
  VariableEditor& v = e.devtools.variables;
  std::error_code ec;
  // The system data is written again from the banks at the next sync.
  const std::filesystem::path system = e.save_file("save0.dat");
  if (std::filesystem::exists(system, ec) && !std::filesystem::remove(system, ec))
    log("variable editor: cannot delete ", system.string());
  e.files.forget(system.parent_path());
  // Must come before redraw, which does nothing while the window is closed.
  v.open = true;
  redraw(e);
}

void redraw(TForm1& e) {
  VariableEditor& v = e.devtools.variables;
  if (!v.open) return;
  // The font and its cached characters are created at the first drawing and kept for later ones.
  if (!v.text) v.text = std::make_unique<FixedText>();
  draw_view(v.picture, *v.text, e.banks, v.view, page_start(v.page));
  e.publish_ui();
}

bool control(TForm1& e, std::string_view name, std::string_view value) {
  VariableEditor& v = e.devtools.variables;
  if (!v.open) return false;
  // The bare window name closes the window; a drag in progress is dropped so that it does not
  // continue at the next opening.
  if (name == "TForm4") {
    v.open = false;
    v.held_button = -1;
    e.publish_ui();
    return true;
  }
  if (!name.starts_with(kPrefix)) return false;
  name.remove_prefix(kPrefix.size());
  if (name == "RadioGroup1" || name == "RadioGroup2") {
    const auto n = integer(value);
    const int count = name == "RadioGroup1" ? kViewCount : 2;
    if (!n || *n < 0 || *n >= count) return false;
    (name == "RadioGroup1" ? v.view : v.page) = *n;
    // Otherwise a drag begun in the old view would go on marking flags in the new one.
    v.held_button = -1;
    redraw(e);
  } else if (name == "Button1") {
    redraw(e);
  } else if (name == "Edit1" || name == "Button2") {
    // Until a number has been clicked there is no variable to write to.
    if (v.edited < 0) return false;
    if (name == "Edit1") v.edit_text = std::string(value);
    // Edit1 stores at each change of the text; Button2 stores the text already held.
    store_typed(e);
    // Published here as well, since text that is not a number stores nothing and triggers no
    // redraw.
    e.publish_ui();
  } else if (name == "PaintBox1") {
    mouse(e, value);
  } else {
    return false;
  }
  return true;
}

platform::UiDialog ui(const TForm1& e) {
  using C = platform::UiDialogControl;
  const VariableEditor& v = e.devtools.variables;
  platform::UiDialog d;
  if (!v.open) return d;
  d.name = "TForm4";
  d.caption = "変数エディタ";
  d.width = 92 + kPictureWidth;
  d.height = 8 + kPictureHeight;
  // The returned reference points into the controls vector, and the next add may move its
  // elements, so each one must be finished before another control is added.
  auto add = [&](C::Kind kind, const char* n, std::string caption, int x, int y, int w, int h) -> C& {
    C c;
    c.kind = kind;
    c.name = std::string(kPrefix) + n;
    c.caption = std::move(caption);
    c.x = x, c.y = y, c.width = w, c.height = h;
    d.controls.push_back(std::move(c));
    return d.controls.back();
  };
  C& view = add(C::Kind::RadioGroup, "RadioGroup1", "View", 4, 4, 80, 236);
  view.items.assign(std::begin(kViewNames), std::end(kViewNames));
  view.selected = v.view;
  C& page = add(C::Kind::RadioGroup, "RadioGroup2", "Page", 4, 246, 80, 70);
  page.items = {"+0", "+500"};
  page.selected = v.page;
  add(C::Kind::Button, "Button1", "refresh", 4, 322, 80, 22);
  // Enabled only after a number has been clicked, matching the refusal in control.
  add(C::Kind::Edit, "Edit1", v.edit_text, 4, 350, 80, 22).enabled = v.edited >= 0;
  add(C::Kind::Button, "Button2", "Enter", 4, 378, 80, 22).enabled = v.edited >= 0;
  add(C::Kind::Label, "Label1", sjis::to_utf8(v.label), 4, 408, 80, 20);
  C& picture = add(C::Kind::Image, "PaintBox1", "", 88, 4, kPictureWidth, kPictureHeight);
  picture.picture = v.picture;
  return d;
}

}  // namespace vestra::variable_editor
