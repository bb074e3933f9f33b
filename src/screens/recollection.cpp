/*
 * Runs the screen on which seen scenes are replayed, previewed and gathered into play lists. The
 * parsed scene list gives each scene its number, which the grid cells, the saved slots and the
 * play queue all share. Drawing builds a resting picture in the frame surface, while hover, drag
 * and button feedback go to the platform screen alone and are wiped by copying the frame back. A
 * press starts a drag or a replay, release edits the slot, and finish_scene steps through the
 * queue until return_to_screen restores the script position that open saved. The screen stays open
 * during a replay.
 */
#include "screens/recollection.h"

#include <algorithm>

#include "common/sjis.h"
#include "graphics/image_loader.h"
#include "graphics/layers.h"
#include "graphics/mmx.h"
#include "script/command_table.h"
#include "script/script_store.h"
#include "shell/engine.h"

namespace vestra::recollection {

namespace {

using platform::MouseButton;

struct Rect {
  int x, y, w, h;
  // The left and top edges are inside and the right and bottom ones outside, so neighbouring
  // rectangles never both claim a pixel.
  bool contains(int px, int py) const { return px >= x && px < x + w && py >= y && py < y + h; }
};

constexpr int kTabY = 63, kTabWidth = 80, kTabHeight = 50;
constexpr int kPageX = 519, kPageY = 159, kPageWidth = 25, kPageHeight = 58;
constexpr int kGridX = 25, kGridY = 155, kCellWidth = 166, kCellHeight = 15, kGridLines = 150;
// 348 pixels at a pitch of 14 make rows 0 to 24, the last only 12 pixels high, which matches the
// 25 rows a slot manages.
constexpr Rect kPanel{568, 155, 208, 348};
constexpr int kRowPitch = 14;
// The width is exactly ten tabs of 44 pixels, so a hit inside the bar always divides to a tab from
// 0 to 9.
constexpr Rect kSlotBar{72, 514, 440, 43};
constexpr int kSlotTabWidth = 44;
constexpr Rect kNameArea{84, 562, 316, 21};
constexpr int kNameY = 564;
constexpr int kLabelWidth = 160, kLabelHeight = 16;
constexpr int kDoubleClickTicks = 5;
constexpr int kPreviewAlpha = 80;
constexpr uint32_t kWhite = 0xFFFFFF, kBlack = 0, kLime = 0x00FF00, kBlue = 0xFF0000,
                   kGrey = 0x808080;

struct Button {
  int number;
  Rect rect;
};
// The numbers are those press_button switches on, and item_at reports them as 300 + number. They
// have gaps, so look a button up by number and not by its place here.
constexpr std::array<Button, 4> kButtons{{{1, {561, 547, 110, 42}},
                                          {2, {674, 547, 110, 42}},
                                          {3, {674, 504, 103, 30}},
                                          {7, {410, 559, 101, 28}}}};

// Tabs are 80 wide but 82 apart, which leaves two pixels between them that belong to no tab.
Rect tab_rect(int k) { return {18 + 82 * k, kTabY, kTabWidth, kTabHeight}; }
Rect page_rect(int i) { return {kPageX, kPageY + kPageHeight * i, kPageWidth, kPageHeight}; }
Rect slot_tab_rect(int k) { return {kSlotBar.x + kSlotTabWidth * k, kSlotBar.y, kSlotTabWidth, kSlotBar.h}; }
// Cells run left to right, three to a row: cell 4 is column 1 of row 1, at x 25 + 166 = 191 and y
// 155 + 15 = 170. cell_at is the inverse and must change with it.
Rect cell_rect(int k) {
  return {kGridX + (k % 3) * kCellWidth, kGridY + (k / 3) * kCellHeight, kCellWidth, kCellHeight};
}
Rect button_rect(int number) {
  for (const Button& b : kButtons)
    if (b.number == number) return b.rect;
  return {0, 0, 0, 0};
}

font::TextFont& font(TForm1& e, int height, bool bold = false) {
  return e.text_window.fonts.get(sjis::lit("ＭＳ Ｐゴシック"), height, bold);
}

void shadowed(font::TextFont& f, Surface& onto, int x, int y, std::string_view text) {
  // The black copy goes first, one pixel down and right. Drawn second, it would cover parts of the
  // white text.
  f.draw(onto, x + 1, y + 1, text, kBlack);
  f.draw(onto, x, y, text, kWhite);
}

// Source and target use the same coordinates, so this suits only surfaces laid out like the whole
// screen, not the separate panel or label surfaces.
void copy_area(Surface& to, const Surface& from, Rect r) { to.copy_rect(from, r.x, r.y, r.w, r.h, r.x, r.y); }

// The span looks straight into the save data: writing through it changes the stored play list.
std::span<int32_t> slot_entries(TForm1& e, int slot) {
  return e.save.recollection.entries[static_cast<size_t>(slot)];
}

// 0 means "no scene" in cells, slots and queue. That costs nothing, since parse_scene_list always
// puts a ':' line at place 0. The lists have equal length, so a number that passes here also
// indexes the scripts.
bool valid_scene(const SceneList& l, int32_t n) {
  return n > 0 && static_cast<size_t>(n) < l.display.size();
}

std::string_view display_name(const SceneList& l, int32_t n) {
  return valid_scene(l, n) ? std::string_view(l.display[static_cast<size_t>(n)]) : std::string_view();
}

// Gives 0 when the current tab is not in the list, as when no list was read. Callers rely on this
// before they index the tabs.
int page_count(const Recollection& r) {
  if (static_cast<size_t>(r.tab) >= r.list.tabs.size()) return 0;
  return static_cast<int>(r.list.tabs[static_cast<size_t>(r.tab)].size());
}

// --- drawing into the frame ---

void draw_tabs(TForm1& e) {
  Recollection& r = e.recollection;
  Surface& frame = e.graphics.surfaces.frame;
  // This overwrites the whole frame, so the tabs have to be drawn before the grid and the panel.
  frame.copy_from(r.base);
  copy_area(frame, r.lit, tab_rect(r.tab));
  const int pages = page_count(r);
  if (pages > 1)
    for (int i = 0; i < pages; ++i) {
      const Rect p = page_rect(i);
      // The page strip holds two columns, and the current page is taken from the right one.
      const int column = i == r.page[static_cast<size_t>(r.tab)] ? kPageWidth : 0;
      frame.copy_rect(r.pages, column, kPageHeight * i, kPageWidth, kPageHeight, p.x, p.y);
    }
  e.banks.S(26) = 0;
  e.banks.S(60) = 0;
  e.modes.skip_mode = 0;
}

// Looks for the display line made of ':' and the page's name, then lays out the lines after it up
// to the next ':' line. Both sides were upper-cased by the parser, so a plain comparison finds it.
void draw_grid(TForm1& e) {
  Recollection& r = e.recollection;
  const SceneList& l = r.list;
  Surface& frame = e.graphics.surfaces.frame;
  // Cleared before the early returns, so a page that cannot be drawn leaves no cells of the former
  // page to click.
  r.cells.clear();
  const int pages = page_count(r);
  const int page = r.page[static_cast<size_t>(r.tab)];
  if (page >= pages) return;
  const std::string label = ":" + l.tabs[static_cast<size_t>(r.tab)][static_cast<size_t>(page)];
  const auto start = std::find(l.display.begin(), l.display.end(), label);
  if (start == l.display.end()) return;
  font::TextFont& plain = font(e, 11);
  font::TextFont& bold = font(e, 11, true);
  size_t cell = 0;
  auto n = static_cast<size_t>(start - l.display.begin()) + 1;
  for (int scanned = 0; scanned < kGridLines && n < l.display.size(); ++scanned, ++n) {
    const std::string& line = l.display[n];
    if (!line.empty() && line[0] == ':') break;
    // The seen flags are indexed by display line, so headings have flags of their own, which
    // mark_seen sets.
    const bool seen = e.banks.scene.test(static_cast<int>(n));
    if (!line.empty() && line[0] == '*') {
      // A heading begins on a fresh row: with 4 cells used this gives 6, while 3 stays 3. A bare
      // "*" only ends the row and takes no space itself.
      cell = (cell + 2) / 3 * 3;
      if (line.size() == 1) continue;
      if (seen) {
        const Rect c = cell_rect(static_cast<int>(cell));
        shadowed(bold, frame, c.x, c.y, std::string_view(line).substr(1));
      }
      // The heading uses up its whole row whether or not it is shown, and its three cells stay 0
      // so that they cannot be picked.
      cell += 3;
      r.cells.resize(cell, 0);
      continue;
    }
    // An unseen scene still takes a cell, holding 0. The other scenes therefore keep their places
    // as more are unlocked.
    r.cells.resize(cell + 1, 0);
    if (seen) {
      const Rect c = cell_rect(static_cast<int>(cell));
      shadowed(plain, frame, c.x, c.y, line);
      r.cells[cell] = static_cast<int32_t>(n);
    }
    ++cell;
  }
}

void draw_panel(TForm1& e) {
  Recollection& r = e.recollection;
  Surface& frame = e.graphics.surfaces.frame;
  copy_area(frame, r.base, kSlotBar);
  copy_area(frame, r.lit, slot_tab_rect(r.slot));
  std::string& name = e.save.recollection.names[static_cast<size_t>(r.slot)];
  // The name is a reference into the save data, so the default is stored there too. Slot 0 becomes
  // "Record Slot 1".
  if (name.empty()) name = "Record Slot " + std::to_string(r.slot + 1);
  copy_area(frame, r.base, kNameArea);
  font(e, 17).draw(frame, kNameArea.x, kNameY, name, kWhite);

  // The background is laid down afresh because the panel surface still holds the rows of the last
  // drawing, and a shortened list would leave old names below.
  r.panel.copy_rect(r.base, kPanel.x, kPanel.y, kPanel.w, kPanel.h, 0, 0);
  font::TextFont& f = font(e, 12);
  const auto entries = slot_entries(e, r.slot);
  const int count = entry_count(entries);
  for (int i = 0; i < count; ++i)
    f.draw(r.panel, 4, kRowPitch * i, display_name(r.list, entries[static_cast<size_t>(i)]), kWhite);
  frame.copy_from(r.panel, kPanel.x, kPanel.y);
}

void draw_all(TForm1& e) {
  draw_tabs(e);
  draw_grid(e);
  draw_panel(e);
  present_frame(e);
}

// --- what is under the pointer ---

int cell_at(const Recollection& r, int x, int y) {
  // Points left of or above the grid are refused before the division, which would round small
  // negative offsets to cell 0. The lower end is set by the number of cells instead.
  if (x < kGridX || x >= kGridX + 3 * kCellWidth || y < kGridY) return -1;
  // At x 200, y 171 the row is 16 / 15 = 1 and the column 175 / 166 = 1, so k is 3 + 1 = 4.
  const size_t k = static_cast<size_t>((y - kGridY) / kCellHeight * 3 + (x - kGridX) / kCellWidth);
  return k < r.cells.size() && r.cells[k] != 0 ? static_cast<int>(k) : -1;
}

int row_at(TForm1& e, int x, int y) {
  if (!kPanel.contains(x, y)) return -1;
  const int row = (y - kPanel.y) / kRowPitch;
  // Rows below the last entry count as no row, so an empty part of the panel cannot be dragged or
  // previewed.
  return row < entry_count(slot_entries(e, e.recollection.slot)) ? row : -1;
}

int button_at(int x, int y) {
  for (const Button& b : kButtons)
    if (b.rect.contains(x, y)) return b.number;
  return 0;
}

int slot_tab_at(int x, int y) {
  if (!kSlotBar.contains(x, y)) return -1;
  return (x - kSlotBar.x) / kSlotTabWidth;
}

// Packs the kind and index of the hit into one number, which show_hover and scene_of unpack by the
// same ranges. The selected slot tab gives 0 because the frame already shows it lit.
int item_at(TForm1& e, int x, int y) {
  const Recollection& r = e.recollection;
  if (const int cell = cell_at(r, x, y); cell >= 0) return 1 + cell;
  if (const int row = row_at(e, x, y); row >= 0) return 200 + row;
  if (const int b = button_at(x, y)) return 300 + b;
  if (const int k = slot_tab_at(x, y); k >= 0 && k != r.slot) return 400 + k;
  return 0;
}

int32_t scene_of(TForm1& e, int item) {
  const Recollection& r = e.recollection;
  if (item >= 1 && static_cast<size_t>(item - 1) < r.cells.size())
    return r.cells[static_cast<size_t>(item - 1)];
  if (item >= 200 && item < 200 + kRecollectionRows)
    return slot_entries(e, r.slot)[static_cast<size_t>(item - 200)];
  return 0;
}

// --- the screen ---

void show_lit(TForm1& e, Rect area) {
  // Only the screen is touched; the frame keeps the unlit picture, so the next present of the
  // frame removes the effect.
  Surface& screen = e.platform.screen();
  copy_area(screen, e.recollection.lit, area);
  e.platform.present();
}

void show_hover(TForm1& e, int item) {
  Recollection& r = e.recollection;
  Surface& screen = e.platform.screen();
  // Starting from the frame erases the previous highlight, and item 0 needs nothing more. The
  // offsets below must equal those of draw_grid and draw_panel, or the coloured text would sit
  // beside the white.
  screen.copy_from(e.graphics.surfaces.frame);
  if (item >= 1 && item < 200) {
    const Rect c = cell_rect(item - 1);
    font(e, 11).draw(screen, c.x, c.y, display_name(r.list, scene_of(e, item)), kLime);
  } else if (item >= 200 && item < 300) {
    font(e, 12).draw(screen, kPanel.x + 4, kPanel.y + kRowPitch * (item - 200),
                     display_name(r.list, scene_of(e, item)), kBlue);
  } else if (item >= 300 && item < 400) {
    copy_area(screen, r.lit, button_rect(item - 300));
  } else if (item >= 400) {
    copy_area(screen, r.lit, slot_tab_rect(item - 400));
  }
  e.platform.present();
}

void move_label(TForm1& e, int x, int y) {
  Recollection& r = e.recollection;
  Surface& screen = e.platform.screen();
  // The old place is restored from the frame before the position changes; otherwise the label
  // would leave a trail.
  screen.copy_rect(e.graphics.surfaces.frame, r.label_x, r.label_y, kLabelWidth, kLabelHeight,
                   r.label_x, r.label_y);
  r.label_x = x - r.grab_x;
  r.label_y = y - r.grab_y;
  screen.copy_from(r.label, r.label_x, r.label_y);
  e.platform.present();
}

// Remembers the scene at the press, since the drop removes the row it came from. The grab offset
// keeps the same point of the label under the pointer, so the label first appears exactly over the
// item.
void start_drag(TForm1& e, int item, int x, int y, Rect from) {
  Recollection& r = e.recollection;
  r.drag = item;
  r.drag_scene = scene_of(e, item);
  r.grab_x = x - from.x;
  r.grab_y = y - from.y;
  r.label_x = from.x;
  r.label_y = from.y;
  r.label = Surface(kLabelWidth, kLabelHeight);
  r.label.fill(kGrey);
  shadowed(font(e, 12), r.label, 2, 2, display_name(r.list, r.drag_scene));
  // Opens the double-click window: a second left press before tick has counted these 5 down to 0
  // plays the hovered scene.
  r.countdown = kDoubleClickTicks;
  move_label(e, x, y);
}

void hide_replay_items(TForm1& e) {
  for (const char* name : {"N1", "N2"})
    if (Control* c = e.menus.find(name)) c->visible = false;
}

void show_item(TForm1& e, const char* name, bool visible) {
  if (Control* c = e.menus.find(name)) c->visible = visible;
}

void drop_text_window(TForm1& e) {
  e.text.shown = false;
  e.text.empty = true;
  e.text.column = e.text.line = 0;
}

// An invalid number or an empty script name is refused before anything changes. When the replay
// script fails to load, the running state has already been reset, so the caller must start another
// scene or go back to the screen.
bool start_scene(TForm1& e, int32_t scene) {
  Recollection& r = e.recollection;
  if (!valid_scene(r.list, scene)) return false;
  const std::string& story = r.list.scripts[static_cast<size_t>(scene)];
  if (story.empty()) return false;
  const std::string name = "k_" + story;
  // A scene left from the menu may be showing a choice; it must not outlive the scene.
  e.close_waiting_choice();
  e.modes.screen_type = kStory;
  // Mode 2 marks a replay started from this screen; finish_scene and let_go act on the replay only
  // while it is set.
  e.script.replay_mode = 2;
  e.script.call_stack.clear();
  e.script.name = name.substr(0, kNameSize - 1);
  e.reset_script_runtime();
  drop_text_window(e);
  if (!e.load_script(name, kRunningScript)) return false;
  show_item(e, "N2", true);
  e.menus.set_enabled({"N5", "N8", "N9", "N10"}, false);
  e.publish_ui();
  return true;
}

// Plays the queue from `position`. A scene whose replay script cannot be loaded
// is passed over: the script it would replace must not go on as if replayed.
void play_from(TForm1& e, int position) {
  Recollection& r = e.recollection;
  for (; position < kRecollectionEntries && r.queue[static_cast<size_t>(position)] != 0; ++position) {
    if (!start_scene(e, r.queue[static_cast<size_t>(position)])) continue;
    r.queue_position = position;
    // "N1" is offered only when another entry follows. With a queue of 7, 9, 0 it shows during
    // scene 7 and hides during 9.
    const bool more = position + 1 < kRecollectionEntries && r.queue[static_cast<size_t>(position + 1)] != 0;
    show_item(e, "N1", more);
    e.publish_ui();
    return;
  }
  // Reached when the queue has run out or none of the remaining scenes could be started.
  return_to_screen(e);
}

void play_one(TForm1& e, int32_t scene) {
  Recollection& r = e.recollection;
  // The zeros behind the single scene end the queue, so finish_scene goes back to the screen after
  // it.
  r.queue.fill(0);
  r.queue[0] = scene;
  r.drag = 0;
  play_from(e, 0);
}

void leave(TForm1& e) {
  Recollection& r = e.recollection;
  r.open = false;
  // Empty surfaces release the pictures; open builds them anew. The scene list is kept, since open
  // does not read it.
  r.base = r.lit = r.pages = r.panel = r.label = Surface();
  r.cells.clear();
  r.drag = 0;
  hide_replay_items(e);
  e.modes.screen_type = kStory;
  e.publish_ui();
}

// The picture lines of a story script, shown one by one over the screen.
void preview(TForm1& e, int32_t scene) {
  Recollection& r = e.recollection;
  if (!valid_scene(r.list, scene)) return;
  const std::string story = r.list.scripts[static_cast<size_t>(scene)];
  if (story.empty() || !e.load_script(story, kDefinitionBlock)) return;
  // The wanted lines are copied out of the definition block first, so nothing that runs during the
  // waits below can alter the lines being shown.
  std::vector<std::string> lines;
  for (int32_t pos = 0; pos < e.script.definition_size;) {
    std::string line = read_definition_line(e.script, pos);
    if (line.empty() || (line[0] != '*' && line[0] != '@')) continue;
    const int c = find_command(std::string_view(line).substr(1));
    if (c == kGra || c == kGrb || c == kSpr || c == kBg) lines.push_back(std::move(line));
  }
  // While this is 1, hover does nothing and a press only asks for a stop by setting 2. Both can
  // happen inside this call, because the waits pump messages.
  r.preview = 1;
  SurfaceSet& s = e.graphics.surfaces;
  for (const std::string& line : lines) {
    if (r.preview != 1 || e.closed()) break;
    const int c = find_command(std::string_view(line).substr(1));
    // The argument starts after the one-character marker and the keyword, so a three-letter
    // keyword is cut at 4.
    const std::string_view arg = std::string_view(line).substr(1 + kCommands[static_cast<size_t>(c)].keyword.size());
    uint32_t hold = 500;
    if (c == kSpr) {
      set_sprites(e, arg);
      hold = 100;
    } else {
      const PictureCommand p = parse_picture_command(arg, c != kBg);
      const char first = p.name.empty() ? 0 : p.name[0];
      // Clearing bit 0x20 folds ASCII lower case to upper: 'b' (0x62) becomes 'B' (0x42).
      const char kind = static_cast<char>(first & ~0x20);
      // Outside kBg, a name starting with B is taken as sprites. Of the other names, kGra shows
      // only those starting with '#' or A and passes over the rest without a wait.
      if (c != kBg && kind == 'B') {
        set_sprites(e, p.name);
        hold = 100;
      } else if (c == kGra && first != '#' && kind != 'A') {
        continue;
      } else {
        set_background(e, p.name);
        // kGrb changes the background but leaves the sprites standing.
        if (c != kGrb) clear_sprites(e.layers);
      }
    }
    compose_scene(e);
    mmx::frame_crossfade(s.scene, s.frame, kPreviewAlpha, e.platform.screen());
    e.platform.present();
    // The hold is slept in slices of 100, so a stop request or a closing window is noticed after
    // at most one slice: five slices for a background, one for sprites.
    for (uint32_t t = 0; t < hold && r.preview == 1 && !e.closed(); t += 100) e.sleep_pumping(100);
  }
  present_frame(e);
  r.preview = 0;
}

void rename_slot(TForm1& e) {
  Recollection& r = e.recollection;
  std::string& name = e.save.recollection.names[static_cast<size_t>(r.slot)];
  // Writes the answer straight into the save data. If it is empty, draw_panel puts the default
  // name back.
  name = recollection_slot_dialog::show(e, name);
  draw_panel(e);
  present_frame(e);
}

void press_button(TForm1& e, int number) {
  Recollection& r = e.recollection;
  show_lit(e, button_rect(number));
  switch (number) {
    case 1: leave(e); break;
    case 2: {
      const auto entries = slot_entries(e, r.slot);
      // The queue is a copy, so playback does not depend on the slot afterwards. An empty slot
      // starts nothing.
      std::copy(entries.begin(), entries.end(), r.queue.begin());
      r.drag = 0;
      if (r.queue[0] != 0) play_from(e, 0);
      break;
    }
    case 3:
      // Empties the entries only; the slot keeps its name.
      std::fill(slot_entries(e, r.slot).begin(), slot_entries(e, r.slot).end(), 0);
      draw_panel(e);
      present_frame(e);
      break;
    case 7: rename_slot(e); break;
    default: break;
  }
}

}  // namespace

// Reads two sections: the lines after ":SETTING" name the pages of one tab each, and the first
// other ':' line opens the listing. Every listing line adds one element to both display and
// scripts, which keeps a scene's number valid in either.
SceneList parse_scene_list(std::span<const uint8_t> member) {
  SceneList l;
  // Positions are 32-bit, so the size is capped to what they can reach.
  const auto size = static_cast<int32_t>(std::min<size_t>(member.size(), INT32_MAX));
  bool settings = false, listing = false;
  for (int32_t pos = 0; pos < size;) {
    const std::string line = sjis::upper(read_block_line(member, pos));
    if (line.empty()) continue;
    if (line == ":END") break;
    if (!listing && line.starts_with(":SETTING")) {
      settings = true;
      continue;
    }
    // No continue here: the line that opens the listing is itself a page label and has to be
    // stored below.
    if (!listing && line[0] == ':') listing = true;
    if (!listing) {
      if (!settings || l.tabs.size() >= kRecollectionTabs) continue;
      std::vector<std::string> pages;
      // "A,B" gives pages A and B. Because at may equal the length, "A," gives A and an empty
      // page. Pages past the eighth are dropped.
      for (size_t at = 0; at <= line.size() && pages.size() < kRecollectionPages;) {
        const size_t comma = std::min(line.find(',', at), line.size());
        pages.push_back(line.substr(at, comma - at));
        at = comma + 1;
      }
      l.tabs.push_back(std::move(pages));
      continue;
    }
    if (line[0] == ':' || line[0] == '*') {
      l.display.push_back(line);
      l.scripts.emplace_back();
      continue;
    }
    // "NAME,STORY:X" gives display NAME and script STORY; what follows the second separator is
    // ignored. In Shift-JIS neither separator can be the second byte of a character, so a byte
    // search cannot cut one in half.
    const size_t split = line.find_first_of(",:");
    if (split == std::string::npos) {
      l.display.push_back(line);
      l.scripts.emplace_back();
      continue;
    }
    const std::string rest = line.substr(split + 1);
    l.display.push_back(line.substr(0, split));
    l.scripts.push_back(rest.substr(0, rest.find_first_of(",:")));
  }
  // Added even when the data has no end line, so the last page also ends at a ':' line.
  l.display.emplace_back(":END");
  l.scripts.emplace_back();
  return l;
}

int entry_count(std::span<const int32_t> entries) {
  const size_t limit = std::min<size_t>(entries.size(), kRecollectionRows);
  size_t n = 0;
  while (n < limit && entries[n] != 0) ++n;
  return static_cast<int>(n);
}

// Takes the row out first, then inserts. With 5, 6, 7, moving row 0 to target 2 leaves 6, 7 and
// lowers the target to 1, which gives 6, 5, 7. Without a target a row is simply removed, and a
// grid scene changes nothing.
void drop(std::span<int32_t> entries, int from_row, int32_t scene, std::optional<int> target) {
  if (entries.size() < static_cast<size_t>(kRecollectionRows)) return;
  // Entries after the first empty one are no part of the list (a damaged file).
  std::fill(std::find(entries.begin(), entries.end(), 0), entries.end(), 0);
  int count = entry_count(entries);
  auto at = [&](int i) -> int32_t& { return entries[static_cast<size_t>(i)]; };
  if (from_row >= 0 && from_row < count) {
    for (int i = from_row; i + 1 < count; ++i) at(i) = at(i + 1);
    at(--count) = 0;
    // Taking the row out moved the entries after it up by one, so a target beyond it has to
    // follow.
    if (target && *target > from_row) --*target;
  }
  if (target && *target >= 0) {
    if (*target < count) {
      // Shifts from the end so that no entry is overwritten before it is copied. In a full list
      // the last entry falls out to make room.
      for (int i = std::min(count, kRecollectionRows - 1); i > *target; --i) at(i) = at(i - 1);
      at(*target) = scene;
    } else if (count < kRecollectionRows) {
      // A target below the last entry appends directly after it, so the list never gets a gap,
      // which would end it early.
      at(count) = scene;
    }
  }
}

void mark_seen(TForm1& e, std::string_view name) {
  const SceneList& l = e.recollection.list;
  const auto found = std::find(l.scripts.begin(), l.scripts.end(), name);
  // An empty name has to be refused, because labels and headings have empty scripts and would
  // match it.
  if (name.empty() || found == l.scripts.end()) return;
  const auto n = static_cast<int>(found - l.scripts.begin());
  e.banks.scene.set(n);
  // Walks back to the nearest heading with text and marks it as well, since draw_grid shows only
  // headings whose flag is set. Bare "*" lines are stepped over.
  for (int k = n - 1; k >= 1; --k) {
    const std::string& line = l.display[static_cast<size_t>(k)];
    if (!line.empty() && line[0] == '*' && line != "*") {
      e.banks.scene.set(k);
      return;
    }
  }
}

void read_scene_list(TForm1& e) {
  // When the load fails, the list read earlier stays in use.
  if (!e.load_script("sys_flashbak", kDefinitionBlock)) return;
  const auto size = std::clamp<int32_t>(e.script.definition_size, 0,
                                        static_cast<int32_t>(e.script.definition.size()));
  e.recollection.list =
      parse_scene_list(std::span<const uint8_t>(e.script.definition).first(static_cast<size_t>(size)));
}

void open(TForm1& e) {
  Recollection& r = e.recollection;
  r.base = Surface(kScreenWidth, kScreenHeight);
  if (Surface p; load_image(e.archives, "ss_kaiso", p)) r.base.copy_from(p);
  // The lit picture starts as a copy of the plain one, so if its image cannot be loaded,
  // highlights just show the normal look.
  r.lit = r.base;
  if (Surface p; load_image(e.archives, "ss_kaiso2", p)) r.lit.copy_from(p);
  r.pages = Surface();
  load_image(e.archives, "ss_kaiso_p", r.pages);
  r.panel = Surface(kPanel.w, kPanel.h);
  r.tab = 0;
  r.page.fill(0);
  r.slot = 0;
  r.hovered = 0;
  r.drag = 0;
  r.countdown = 0;
  r.preview = 0;
  r.open = true;
  // The place in the calling script is saved before a replay can replace it; return_to_screen puts
  // it back.
  r.return_name = e.script.name;
  r.return_offset = e.script.read_offset;
  r.return_stack = e.script.call_stack;
  e.modes.screen_type = kRecollection;
  draw_all(e);
}

void hover(TForm1& e, int x, int y) {
  Recollection& r = e.recollection;
  if (!r.open || r.preview) return;
  // During a drag only the label moves; highlighting would redraw the screen and wipe it.
  if (r.drag) {
    move_label(e, x, y);
    return;
  }
  const int item = item_at(e, x, y);
  // Redraws only when the pointer reaches another item, not on each movement.
  if (item == r.hovered) return;
  r.hovered = item;
  show_hover(e, item);
}

void press(TForm1& e, MouseButton button, int x, int y) {
  Recollection& r = e.recollection;
  if (!r.open) return;
  // Tested before everything else, so a press during a preview stops it and can never start a drag
  // or a second preview.
  if (r.preview) {
    r.preview = 2;
    return;
  }
  for (int k = 0; k < static_cast<int>(r.list.tabs.size()); ++k)
    if (k != r.tab && tab_rect(k).contains(x, y)) {
      r.tab = k;
      draw_all(e);
      return;
    }
  if (const int pages = page_count(r); pages > 1)
    for (int i = 0; i < pages; ++i)
      if (page_rect(i).contains(x, y)) {
        r.page[static_cast<size_t>(r.tab)] = i;
        draw_all(e);
        return;
      }
  const bool left = button == MouseButton::Left;
  if (left && r.countdown > 0) {
    // The second press goes by the hovered item, not by its own coordinates. Codes from 300 up are
    // buttons and slot tabs, which carry no scene.
    if (const int32_t scene = r.hovered < 300 ? scene_of(e, r.hovered) : 0) {
      r.countdown = 0;
      play_one(e, scene);
      return;
    }
  }
  const int cell = cell_at(r, x, y);
  const int row = row_at(e, x, y);
  if (button == MouseButton::Right) {
    if (cell >= 0) preview(e, r.cells[static_cast<size_t>(cell)]);
    else if (row >= 0) preview(e, slot_entries(e, r.slot)[static_cast<size_t>(row)]);
    return;
  }
  if (!left) return;
  if (cell >= 0) {
    start_drag(e, 1 + cell, x, y, cell_rect(cell));
    return;
  }
  if (row >= 0) {
    start_drag(e, 200 + row, x, y, {kPanel.x, kPanel.y + kRowPitch * row, kPanel.w, kRowPitch});
    return;
  }
  if (const int b = button_at(x, y)) {
    press_button(e, b);
    return;
  }
  if (const int k = slot_tab_at(x, y); k >= 0 && k < kRecollectionSlots) {
    r.slot = k;
    // Presenting the frame removes the highlight, so the hovered item is forgotten and the next
    // movement can draw it again.
    r.hovered = 0;
    draw_panel(e);
    present_frame(e);
  }
}

void release(TForm1& e, int x, int y) {
  Recollection& r = e.recollection;
  if (!r.open || !r.drag) return;
  // The drop is judged by the label's corner, not by the pointer.
  const int lx = x - r.grab_x, ly = y - r.grab_y;
  std::optional<int> target;
  // ly runs from 145 to 494, so the target is 0 to 24. A row clicked without moving has ly 155 +
  // 14 * row, which divides back to the same row, so a plain click leaves the list as it was.
  if (lx > 517 && lx < 718 && ly > 144 && ly < 495) target = (ly - 145) / kRowPitch;
  const int from_row = r.drag >= 200 ? r.drag - 200 : -1;
  if (from_row >= 0 || target) drop(slot_entries(e, r.slot), from_row, r.drag_scene, target);
  r.drag = 0;
  r.label = Surface();
  draw_panel(e);
  present_frame(e);
}

void tick(TForm1& e) {
  if (e.recollection.countdown > 0) --e.recollection.countdown;
}

void finish_scene(TForm1& e) {
  // Does nothing for a script that was not started from this screen's queue.
  if (e.script.replay_mode != 2) return;
  e.stop_looping_sound();
  play_from(e, e.recollection.queue_position + 1);
}

void let_go(TForm1& e) {
  Recollection& r = e.recollection;
  // Only asks: the preview loop sees the 2 and ends once control returns to it.
  if (r.preview == 1) r.preview = 2;
  if (e.script.replay_mode == 2) e.script.replay_mode = 0;
  if (r.open) leave(e);
}

void return_to_screen(TForm1& e) {
  Recollection& r = e.recollection;
  e.close_waiting_choice();
  e.script.replay_mode = 0;
  e.reset_script_runtime();
  e.load_script(r.return_name, kRunningScript);
  e.script.name = r.return_name;
  // Name, offset and call stack are set after the reset and the load, so whatever those two leave
  // in them is replaced by the saved place.
  e.script.read_offset = r.return_offset;
  e.script.call_stack = r.return_stack;
  e.script.need_line = true;
  e.layers.overlay_name.clear();
  e.banks.S(35) = 0;
  drop_text_window(e);
  e.modes.screen_type = kRecollection;
  r.hovered = 0;
  r.drag = 0;
  // The pictures are still in memory, because a replay does not go through leave, so a redraw is
  // enough to bring the screen back.
  draw_all(e);
  hide_replay_items(e);
  e.cmd_music(11);
  e.refresh_menu_enabling();
}

}  // namespace vestra::recollection
