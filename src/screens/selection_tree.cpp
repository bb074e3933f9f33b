// The selection tree: two layers are drawn when it opens, the scene surface with
// the normal looks and the background surface with the lit ones, so hovering only
// copies rectangles; the right column and the confirmation keep their lit looks
// in the work surface.
#include "screens/selection_tree.h"

#include <algorithm>
#include <string_view>

#include "common/sjis.h"
#include "graphics/graphics.h"
#include "graphics/image_loader.h"
#include "graphics/mmx.h"
#include "script/expressions.h"
#include "script/script_store.h"
#include "shell/engine.h"
#include "shell/settings.h"

namespace vestra::selection_tree {

namespace {

// The tree's two results are S values 115 and 116. Both get 0 when the player leaves without a
// choice.
constexpr int kFirstValue = 115, kSecondValue = 116;
constexpr int kTitleX = 50, kTitleY = 54;
constexpr int kReturnX = 616, kReturnY = 552, kReturnW = 144, kReturnH = 28;
constexpr int kRowTop = 131, kRowPitch = 38, kPlateW = 280, kPlateH = 32;
constexpr int kLeftX = 84, kLeftCentre = 214, kRightX = 440, kRightCentre = 570;
constexpr int kTextPitch = 12;
// The panel frame in its lit look, with the normal inner area over it.
constexpr int kFrameX = 40, kFrameY = 90, kFrameW = 360, kFrameH = 440;
// The inner area spans 56 to 388 across and 108 to 520 down, inside a frame of 40 to 400 and 90 to
// 530. Copying it back leaves a lit border 16 pixels wide on the left, 12 on the right, 18 at the
// top and 10 at the bottom.
constexpr int kInnerX = 56, kInnerY = 108, kInnerW = 332, kInnerH = 412;
// The confirmation.
constexpr int kConfirmX = 196, kConfirmY = 157;
constexpr int kChosenX = 260, kChosenLeftY = 202, kChosenRightY = 268, kChosenCentre = 390;
// The buttons are drawn at row 361, but hovering copies rows 362 to 401. Those are exactly the
// rows that confirmation_button_at accepts, so keep the two in step.
constexpr int kYesX = 239, kNoX = 422, kButtonY = 361, kButtonLitY = 362, kButtonW = 144,
              kButtonH = 40;

struct Rect {
  int x, y, w, h;
};

int row_y(int k) { return kRowTop + kRowPitch * k; }

// A row takes 38 pixels but its plate only 32, so the 6 pixels between plates hit nothing. y = 165
// gives k = 0, and 165 is not below 131 + 32, so the result is -1; y = 169 gives row 1. The first
// test is needed because division truncates toward zero: y = 130 would otherwise count as row 0.
int row_at(int y, int rows) {
  if (y < kRowTop) return -1;
  const int k = (y - kRowTop) / kRowPitch;
  return k < rows && y < row_y(k) + kPlateH ? k : -1;
}

// An empty picture draws nothing. open does not look at the results of loading the plates and
// buttons, so this test covers a picture that is still empty.
void draw(Surface& onto, const Surface& picture, int x, int y) {
  if (!picture.empty()) mmx::side_by_side_draw(onto, x, picture, y);
}

void draw_named(TForm1& e, std::string_view name, Surface& onto, int x, int y) {
  Surface picture;
  if (load_image(e.archives, name, picture)) draw(onto, picture, x, y);
}

// A plate with its text centred on `centre`.
void draw_plate(TForm1& e, Surface& onto, const Surface& plate, int x, int y, int centre,
                std::string_view text) {
  // The text is drawn even when the plate is empty, and without a glyph renderer the plate appears
  // alone.
  draw(onto, plate, x, y);
  if (e.text_window.glyphs) e.text_window.glyphs->DrawStringCentredPitch(text, centre, kTextPitch, onto, 0, y);
}

// A tree number outside 0 to 11 yields the shared empty list, so open then shows no rows. The list
// is static because a reference to it is returned.
const std::vector<TreeEntry>& entries(const TForm1& e) {
  static const std::vector<TreeEntry> none;
  const SelectionTree& t = e.selection_tree;
  return t.tree >= 0 && t.tree < kTreeCount ? t.trees[static_cast<size_t>(t.tree)] : none;
}

// The rows the player chooses from now, mirrored into the choice state that the
// state dump shows.
void mirror_choices(TForm1& e) {
  // Call this after the stage and the columns are set, since the stage picks the column. In stage
  // 2 the right column is still the one mirrored.
  const SelectionTree& t = e.selection_tree;
  ChoiceState& c = e.choices;
  const std::vector<int>& rows = t.stage == 0 ? t.left : t.right;
  c.count = std::min<int32_t>(static_cast<int32_t>(rows.size()), kMaxChoices);
  for (int i = 0; i < c.count; ++i)
    c.texts[static_cast<size_t>(i)] = entries(e)[static_cast<size_t>(rows[static_cast<size_t>(i)])].text;
  c.hovered = t.hovered;
}

// The frame as it opened: the normal layer, the lit panel frame, the normal inner area.
void compose_start(TForm1& e) {
  SurfaceSet& s = e.graphics.surfaces;
  // The order matters, as each copy covers part of the one before. The first copy replaces the
  // whole frame, which also wipes the right column, a lit left row and the confirmation.
  s.frame.copy_from(s.scene);
  s.frame.copy_rect(s.background, kFrameX, kFrameY, kFrameW, kFrameH, kFrameX, kFrameY);
  s.frame.copy_rect(s.scene, kInnerX, kInnerY, kInnerW, kInnerH, kInnerX, kInnerY);
}

// Serves both the right column and the confirmation, so a "no" returns to the left column and not
// to the right one. S115 and S116 keep the values of the abandoned choice until a new choice or
// leaving the tree overwrites them.
void back_to_start(TForm1& e) {
  SelectionTree& t = e.selection_tree;
  compose_start(e);
  present_frame(e);
  t.stage = 0;
  t.right.clear();
  t.hovered = 0;
  mirror_choices(e);
}

Rect item_rect(const SelectionTree& t, int item) {
  // The return button is tested first because it can be hovered in each stage. For the columns
  // item is 1 + row, so item 0 must not be passed in.
  if (item == kReturnHover) return {kReturnX, kReturnY, kReturnW, kReturnH};
  if (t.stage == 2) return {item == 1 ? kYesX : kNoX, kButtonLitY, kButtonW, kButtonH};
  return {t.stage == 0 ? kLeftX : kRightX, row_y(item - 1), kPlateW, kPlateH};
}

const Surface& lit_layer(TForm1& e, int item) {
  // The work surface is filled by choose_left and confirm, so it serves only from stage 1 on. The
  // lit return button and the lit left plates are in the background layer.
  SurfaceSet& s = e.graphics.surfaces;
  return item == kReturnHover || e.selection_tree.stage == 0 ? s.background : s.work;
}

void show_rect(TForm1& e, const Surface& from, const Rect& r) {
  // This writes to the screen and leaves the frame surface alone, which is why hover can later
  // restore the resting look from the frame. The caller has to present the screen afterwards.
  e.platform.screen().copy_rect(from, r.x, r.y, r.w, r.h, r.x, r.y);
}

void choose_left(TForm1& e, int row) {
  SelectionTree& t = e.selection_tree;
  SurfaceSet& s = e.graphics.surfaces;
  const std::vector<TreeEntry>& list = entries(e);
  const size_t chosen = static_cast<size_t>(t.left[static_cast<size_t>(row)]);
  compose_start(e);
  // The lit plate goes into the frame itself, so the chosen row stays lit while the right column
  // is in use.
  s.frame.copy_rect(s.background, kLeftX, row_y(row), kPlateW, kPlateH, kLeftX, row_y(row));
  // The copy is taken before the right plates are drawn. The frame then receives the normal plates
  // and the work surface the lit ones at the same places.
  s.work.copy_from(s.frame);
  e.banks.S(kFirstValue) = list[chosen].value;
  t.chosen = row;
  t.right.clear();
  // When the chosen entry is the last line there is nothing to list, so the stage stays 0 and
  // another left row can be chosen.
  if (chosen + 1 < list.size()) {
    const int depth = list[chosen + 1].depth;
    for (size_t i = chosen + 1; i < list.size() && list[i].depth >= depth; ++i) {
      if (list[i].depth != depth || t.right.size() >= static_cast<size_t>(kTreeRowsMax)) continue;
      // The size before the push is the new row's number, so the first sub-entry is drawn at 131
      // and the second at 169.
      const int y = row_y(static_cast<int>(t.right.size()));
      draw_plate(e, s.frame, t.plate, kRightX, y, kRightCentre, list[i].text);
      draw_plate(e, s.work, t.plate_lit, kRightX, y, kRightCentre, list[i].text);
      t.right.push_back(static_cast<int>(i));
    }
    t.stage = 1;
  }
  // The hovered number would mean a different item in the new stage, so it is cleared and the next
  // pointer movement finds the item afresh.
  t.hovered = 0;
  present_frame(e);
  mirror_choices(e);
}

void confirm(TForm1& e, int row) {
  SelectionTree& t = e.selection_tree;
  SurfaceSet& s = e.graphics.surfaces;
  const std::vector<TreeEntry>& list = entries(e);
  // t.chosen is a row of the left column, and the row must go through t.left to reach the entry,
  // because rows and entry indices differ as soon as sub-entries lie between.
  const TreeEntry& left = list[static_cast<size_t>(t.left[static_cast<size_t>(t.chosen)])];
  const TreeEntry& right = list[static_cast<size_t>(t.right[static_cast<size_t>(row)])];
  e.banks.S(kSecondValue) = right.value;
  draw(s.frame, t.confirm_base, kConfirmX, kConfirmY);
  draw_plate(e, s.frame, t.plate_lit, kChosenX, kChosenLeftY, kChosenCentre, left.text);
  draw_plate(e, s.frame, t.plate_lit, kChosenX, kChosenRightY, kChosenCentre, right.text);
  // Both surfaces share everything up to here. Only the buttons differ, normal in the frame and
  // lit in the work surface.
  s.work.copy_from(s.frame);
  draw(s.frame, t.yes, kYesX, kButtonY);
  draw(s.frame, t.no, kNoX, kButtonY);
  draw(s.work, t.yes_lit, kYesX, kButtonY);
  draw(s.work, t.no_lit, kNoX, kButtonY);
  t.stage = 2;
  t.hovered = 0;
  present_frame(e);
  mirror_choices(e);
}

// An entry line without its leading spaces: text, number, value.
TreeEntry parse_entry(std::string_view body, int depth) {
  // "Name,3,7" gives text "Name", number 3 and value 7. A colon can end the text or the number but
  // is not counted for the value: "Name:3,7" has one comma, so its value stays 0, while
  // "Name:3,5,9" gives number 3 and value 9.
  TreeEntry entry;
  entry.depth = depth;
  const size_t end0 = body.find_first_of(",:");
  entry.text = std::string(body.substr(0, end0));
  if (end0 != std::string_view::npos) {
    const std::string_view rest = body.substr(end0 + 1);
    entry.number = parse_number(rest.substr(0, rest.find_first_of(",:")));
  }
  // The value is counted by commas alone.
  const size_t comma1 = body.find(',');
  const size_t comma2 = comma1 == std::string_view::npos ? comma1 : body.find(',', comma1 + 1);
  if (comma2 != std::string_view::npos) entry.value = parse_number(body.substr(comma2 + 1));
  return entry;
}

}  // namespace

// Lines go into the current tree until END moves on to the next; ALLEND, the end of the member or
// the twelfth END stops the reading. An END with no entries before it leaves that tree empty but
// still uses up its number. The loop relies on read_block_line to move pos forward.
TreeTable parse(std::span<const uint8_t> member) {
  TreeTable trees;
  const auto size = static_cast<int32_t>(std::min<size_t>(member.size(), INT32_MAX));
  size_t tree = 0;
  for (int32_t pos = 0; pos < size && tree < trees.size();) {
    const std::string line = read_block_line(member, pos);
    // A line of nothing but spaces finds no position, and the minimum turns that into the line's
    // length. The body is then empty and the line is skipped.
    const size_t spaces = std::min(line.find_first_not_of(' '), line.size());
    const std::string_view body = std::string_view(line).substr(spaces);
    if (body.empty()) continue;
    const std::string word = sjis::upper(body);
    if (word == "ALLEND") break;
    if (word == "END") {
      ++tree;
      continue;
    }
    std::vector<TreeEntry>& list = trees[tree];
    // Lines beyond 500 are dropped one by one while reading goes on, so the following END is still
    // seen. Twelve leading spaces count as depth 9.
    if (list.size() < static_cast<size_t>(kTreeLinesMax))
      list.push_back(parse_entry(body, static_cast<int>(std::min<size_t>(spaces, kTreeDepthMax))));
  }
  return trees;
}

// The limits are the plate's own columns: 84 to 363 is kLeftX and the 280 pixels from it, as 440
// to 719 is for the right column.
int left_row_at(int x, int y, int rows) { return x > 83 && x < 364 ? row_at(y, rows) : -1; }
int right_row_at(int x, int y, int rows) { return x > 439 && x < 720 ? row_at(y, rows) : -1; }

int confirmation_button_at(int x, int y) {
  if (y < 362 || y > 401) return 0;
  // 239 to 382 and 422 to 565 are the 144 columns from kYesX and kNoX. The 39 columns between them
  // belong to neither button.
  if (x >= 239 && x <= 382) return 1;
  if (x >= 422 && x <= 565) return 2;
  return 0;
}

bool on_return_button(int x, int y) { return x >= 616 && x <= 759 && y >= 552 && y <= 579; }

void read(TForm1& e) {
  if (!e.load_script("seltree", kDefinitionBlock)) return;
  // The size is limited to the buffer because taking more than a span holds is undefined. If the
  // block does not load, the trees stay as they were.
  const auto size = std::clamp<int32_t>(e.script.definition_size, 0,
                                        static_cast<int32_t>(e.script.definition.size()));
  e.selection_tree.trees =
      parse(std::span<const uint8_t>(e.script.definition).first(static_cast<size_t>(size)));
}

void open(TForm1& e, int32_t number) {
  SelectionTree& t = e.selection_tree;
  SurfaceSet& s = e.graphics.surfaces;
  const Archives& a = e.archives;
  ++e.modes.modal_busy;
  // A tree opened over another (a load while one showed) keeps the first story layers.
  if (!t.open) {
    t.kept_background = s.background;
    t.kept_scene = s.scene;
  }
  t.tree = number;
  // Both layers start from the same story picture, so they differ only where the tree's own
  // pictures differ.
  s.background.copy_from(s.scene);
  draw_named(e, "tree_base1", s.scene, 0, 0);
  draw_named(e, "tree_base2", s.background, 0, 0);
  {
    Surface title;
    if (load_image(a, numbered_name("trlvl", number), title)) {
      draw(s.scene, title, kTitleX, kTitleY);
      draw(s.background, title, kTitleX, kTitleY);
    }
  }
  draw_named(e, "tr_ret1", s.scene, kReturnX, kReturnY);
  draw_named(e, "tr_ret2", s.background, kReturnX, kReturnY);
  load_image(a, "tr_plate1", t.plate);
  load_image(a, "tr_plate2", t.plate_lit);
  load_image(a, "tr_cf_base", t.confirm_base);
  load_image(a, "tr_cf_y1", t.yes);
  load_image(a, "tr_cf_y2", t.yes_lit);
  load_image(a, "tr_cf_n1", t.no);
  load_image(a, "tr_cf_n2", t.no_lit);
  t.stage = 0;
  t.chosen = 0;
  t.left.clear();
  t.right.clear();
  const std::vector<TreeEntry>& list = entries(e);
  // Only lines of depth 0 get a row, and t.left remembers where each came from. Depths 0, 1, 1, 0
  // give t.left = {0, 3}.
  for (size_t i = 0; i < list.size() && t.left.size() < static_cast<size_t>(kTreeRowsMax); ++i) {
    if (list[i].depth != 0) continue;
    const int y = row_y(static_cast<int>(t.left.size()));
    draw_plate(e, s.scene, t.plate, kLeftX, y, kLeftCentre, list[i].text);
    draw_plate(e, s.background, t.plate_lit, kLeftX, y, kLeftCentre, list[i].text);
    t.left.push_back(static_cast<int>(i));
  }
  // The frame is composed from the two layers, so this must wait until the plates are on them.
  compose_start(e);
  present_frame(e);
  t.open = true;
  e.modes.input_mode = 6;
  t.hovered = 0;
  mirror_choices(e);
  --e.modes.modal_busy;
}

void hover(TForm1& e, int x, int y) {
  SelectionTree& t = e.selection_tree;
  if (!t.open) return;
  int item = 0;
  if (on_return_button(x, y)) {
    item = kReturnHover;
  } else if (t.stage == 0) {
    // Adding 1 turns "no row" (-1) into item 0 and row 0 into item 1.
    item = left_row_at(x, y, static_cast<int>(t.left.size())) + 1;
  } else if (t.stage == 1) {
    item = right_row_at(x, y, static_cast<int>(t.right.size())) + 1;
  } else {
    item = confirmation_button_at(x, y);
  }
  if (item == t.hovered) return;
  // What the frame holds is each item's resting look.
  if (t.hovered) show_rect(e, e.graphics.surfaces.frame, item_rect(t, t.hovered));
  // Lighting comes after the old item is restored. That restoring uses the present stage to find
  // the old rectangle, so every change of stage has to clear t.hovered.
  if (item) show_rect(e, lit_layer(e, item), item_rect(t, item));
  e.platform.present();
  t.hovered = item;
  e.choices.hovered = item;
}

// The click acts on the item that hover last recorded and takes no position of its own. The right
// button steps back: from the left column it leaves the tree, from later stages it returns to the
// left column.
void click(TForm1& e, bool right_button) {
  SelectionTree& t = e.selection_tree;
  if (!t.open) return;
  if ((t.hovered == kReturnHover && !right_button) || (right_button && t.stage == 0)) {
    e.banks.S(kFirstValue) = 0;
    e.banks.S(kSecondValue) = 0;
    close(e);
    return;
  }
  switch (t.stage) {
    case 0:
      if (t.hovered >= 1 && t.hovered <= static_cast<int>(t.left.size())) choose_left(e, t.hovered - 1);
      break;
    case 1:
      if (right_button) back_to_start(e);
      else if (t.hovered >= 1 && t.hovered <= static_cast<int>(t.right.size())) confirm(e, t.hovered - 1);
      break;
    default:
      if (right_button || t.hovered == 2) back_to_start(e);
      else if (t.hovered == 1) close(e);
      break;
  }
}

// A second call does nothing, because the reset also clears open.
void close(TForm1& e) {
  SelectionTree& t = e.selection_tree;
  if (!t.open) return;
  // The borrowed layers go back so that the next composition builds on the story;
  // the frame keeps the tree until the next update, which starts from it.
  SurfaceSet& s = e.graphics.surfaces;
  s.background = std::move(t.kept_background);
  s.scene = std::move(t.kept_scene);
  // The trees must be taken out before the reset and put back after it, or the next opening would
  // have no entries.
  TreeTable trees = std::move(t.trees);
  t = SelectionTree();
  t.trees = std::move(trees);
  e.choices.count = 0;
  e.choices.hovered = 0;
  e.modes.input_mode = 0;
}

}  // namespace vestra::selection_tree
