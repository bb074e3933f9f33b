// Choices, click maps and switch blocks.
#include <algorithm>
#include <nlohmann/json.hpp>

#include "common/sjis.h"
#include "graphics/graphics.h"
#include "graphics/image_loader.h"
#include "graphics/mmx.h"
#include "script/choices.h"
#include "script/script_store.h"
#include "script/script_text.h"
#include "shell/engine.h"

namespace vestra {

using script_text::at;
using script_text::from;

namespace {

// Values of modes.input_mode while a choice waits; 0 stands for none. close_waiting_choice tests
// the same numbers as plain literals, so a change here has to be made there too.
constexpr int kWindowChoices = 1, kNovelChoices = 2, kClickMap = 4, kSelectionTree = 6;

// Clamps the script's stated size to the bytes really held, so a negative or oversized size cannot
// make the view run past the buffer. The view borrows script.image and dies with that storage.
std::string_view script_image(const ScriptState& s) {
  const auto size = std::clamp<int32_t>(s.size, 0, static_cast<int32_t>(s.image.size()));
  return {reinterpret_cast<const char*>(s.image.data()), static_cast<size_t>(size)};
}

// Takes off one trailing NUL at most; a last line that ends without one is returned whole.
std::string_view line_at(std::string_view image, size_t offset) {
  const size_t end = script_text::next_line(image, offset);
  std::string_view line = image.substr(offset, end - offset);
  if (!line.empty() && line.back() == '\0') line.remove_suffix(1);
  return line;
}

// One "{" line as handed to a visitor. The line member is a view into the script image, so a
// visitor that wants to keep the text has to copy it.
struct ChoiceLine {
  size_t offset = 0;      // of the "{" line
  std::string_view line;  // without its NUL
  bool condition = true;
  size_t body = 1;  // where the text starts, past any condition
};

// Walks the "{" lines before the next "}" line from the read offset; gives the
// "}" line's offset (the script's end when there is none).
template <typename Visit>
int32_t walk_choice_lines(TForm1& f, Visit visit) {
  // The closing line is found once, before any visit, and bounds the walk: a "{" at or past it
  // belongs to something later and ends the loop. The read offset itself is left alone; moving it
  // is up to the caller or to end_choice.
  const std::string_view image = script_image(f.script);
  size_t from_offset = static_cast<size_t>(std::max(f.script.read_offset, 0));
  const int32_t close_found = script_text::find_line_starting(image, from_offset, '}');
  const size_t close = close_found >= 0 ? static_cast<size_t>(close_found) : image.size();
  for (;;) {
    const int32_t open = script_text::find_line_starting(image, from_offset, '{');
    if (open < 0 || static_cast<size_t>(open) >= close) break;
    ChoiceLine c;
    c.offset = static_cast<size_t>(open);
    c.line = line_at(image, c.offset);
    if (at(c.line, 1) == '(') {
      c.condition = evaluate_condition(f.script_context(), from(c.line, 1));
      const size_t shut = c.line.find(')', 1);
      // For "{(a)Yes" the first ')' is at index 3, so the text starts at 4. Without a ')' the body
      // is the line's length, which gives an empty text.
      c.body = shut == std::string_view::npos ? c.line.size() : shut + 1;
    }
    // The visitor also gets the offset of the line after the "{" line, which is where the script
    // goes on when that choice is taken.
    visit(c, static_cast<int32_t>(script_text::next_line(image, c.offset)));
    from_offset = script_text::next_line(image, c.offset);
  }
  return static_cast<int32_t>(close);
}

const Surface& row_picture(TForm1& f, bool wide, bool lit) {
  ChoiceState& c = f.choices;
  // The pictures are loaded on first use, the normal and lit ones of a width together. The flag is
  // set before loading, so the load is tried once, whatever comes of it.
  bool& read = wide ? c.wide_read : c.narrow_read;
  if (!read) {
    read = true;
    load_image(f.archives, wide ? "sys_sww" : "sys_sw", wide ? c.wide : c.narrow);
    load_image(f.archives, wide ? "sys_sww2" : "sys_sw2", wide ? c.wide_lit : c.narrow_lit);
  }
  if (wide) return lit ? c.wide_lit : c.wide;
  return lit ? c.narrow_lit : c.narrow;
}

void draw_centred(TForm1& f, std::string_view text, Surface& target, int colour, int y) {
  if (font::GlyphRenderer* g = f.text_window.glyphs.get())
    g->DrawStringCentred(text, kScreenWidth / 2, target, colour, y);
}

// Copies a rectangle to the same place on the screen. Nothing is presented here; callers do that
// once their copies are done.
void copy_to_screen(TForm1& f, const Surface& from_surface, const ChoiceRect& r) {
  f.platform.screen().copy_rect(from_surface, r.left, r.top, r.width(), r.height(), r.left, r.top);
}

// A row picture holds the row in its top half and the row's mask in its bottom
// half, as the text's place (a quarter of the height down) and the rows' half-height
// rectangles assume: the row is blended over the scene by its mask, and the mask
// itself is never shown. A row that does not fit the screen is cut, unblended.
void draw_row(Surface& target, const Surface& picture, int x, int y) {
  if (!mmx::stacked_draw(target, x, picture, y))
    target.copy_rect(picture, 0, 0, picture.width(), picture.height() / 2, x, y);
}

// Builds two full scenes: s.frame with all rows normal and s.choice with all rows lit. Hovering
// and blinking then only copy a row's rectangle from one or the other. s.choice has to be copied
// before the first row is drawn, or normal rows would lie under the lit ones.
void draw_select_rows(TForm1& f, bool novel) {
  ChoiceState& c = f.choices;
  const GameDefinition& d = f.definition;
  SurfaceSet& s = f.graphics.surfaces;
  // The lit rows lie over the same scene as the normal ones.
  s.choice.copy_from(s.frame);
  if (novel) {
    const Surface& normal = row_picture(f, true, false);
    const Surface& lit = row_picture(f, true, true);
    const int x = (kScreenWidth - normal.width()) / 2;
    for (int i = 0; i < c.count; ++i) {
      const int y = (f.text.line + i) * d.TX2_PITCH_Y + d.TX2_OFS_Y;
      c.rects[static_cast<size_t>(i)] = {x, y, x + normal.width(), y + normal.height() / 2};
      draw_row(s.frame, normal, x, y);
      draw_centred(f, c.texts[static_cast<size_t>(i)], s.frame, 7, y + 5);
      draw_row(s.choice, lit, x, y);
      draw_centred(f, c.texts[static_cast<size_t>(i)], s.choice, 4, y + 5);
    }
    return;
  }
  size_t longest = 0;
  for (int i = 0; i < c.count; ++i)
    longest = std::max(longest, c.texts[static_cast<size_t>(i)].size());
  // Lengths are in bytes, and a double-byte Shift-JIS character takes two: a SELECT_EXPAND of 12
  // picks the wide picture from 24 bytes up. Zero turns it off. A negative value is raised to 0
  // before the cast, as it would otherwise become a huge size; the wide picture is then used for
  // any length.
  const bool wide =
      d.SELECT_EXPAND != 0 && longest >= 2 * static_cast<size_t>(std::max(d.SELECT_EXPAND, 0));
  const Surface& normal = row_picture(f, wide, false);
  const Surface& lit = row_picture(f, wide, true);
  // The text's place comes from the narrow picture even when the wide one is drawn. With a height
  // of 80 and a font size of 24 it is 20 - 12 - 3 = 5 below the row's top.
  const int text_dy = row_picture(f, false, false).height() / 4 - d.FONT_SIZE / 2 - 3;
  // Centres the list on SELECT_Y_POS: position 200, pitch 50 and three rows give 200 - 25 * 3 =
  // 125. choice_hover and move_cursor_to_choice work from these list fields, so they must match
  // what is drawn.
  c.list_top = d.SELECT_Y_POS - (d.SELECT_Y_PITCH / 2) * c.count;
  c.list_width = normal.width();
  c.list_left = (kScreenWidth - c.list_width) / 2;
  c.row_height = normal.height() / 2;
  for (int i = 0; i < c.count; ++i) {
    const int y = c.list_top + i * d.SELECT_Y_PITCH;
    c.rects[static_cast<size_t>(i)] = {c.list_left, y, c.list_left + c.list_width,
                                       y + c.row_height};
    draw_row(s.frame, normal, c.list_left, y);
    draw_centred(f, c.texts[static_cast<size_t>(i)], s.frame, 0, y + text_dy);
    draw_row(s.choice, lit, c.list_left, y);
    draw_centred(f, c.texts[static_cast<size_t>(i)], s.choice, 2, y + text_dy);
  }
}

// Remembers the pointer last set, so that repeated mouse moves don't set the same cursor again.
void show_pointer(TForm1& f, int32_t pointer) {
  if (f.choices.pointer == pointer) return;
  f.choices.pointer = pointer;
  f.platform.set_cursor(pointer);
}

// A colour region under the mouse shows its cursor; anywhere else the default.
void point_at(TForm1& f, const MapRegion* colour_region) {
  ChoiceState& c = f.choices;
  if (!colour_region) {
    c.cursor = 0;
    show_pointer(f, 0);
  } else if (colour_region->cursor != c.cursor) {
    // c.cursor holds the region's own number, while the pointer is that number with kCursorBase
    // added. The default pointer is plain 0, without the base.
    c.cursor = colour_region->cursor;
    show_pointer(f, c.cursor + kCursorBase);
  }
}

// Items count from 1, since targets[0] holds the offset of the block's closing line. Sends the
// script to the item's target and asks for a new line, then drops the choice state.
void end_choice(TForm1& f, int item) {
  ChoiceState& c = f.choices;
  f.script.read_offset = c.targets[static_cast<size_t>(item)];
  f.banks.S(10) = 0;
  f.script.need_line = true;
  f.modes.input_mode = 0;
  f.close_choices();
}

// Blinks the chosen window-mode row between its two looks.
void blink_row(TForm1& f, const ChoiceRect& r, int times) {
  // modal_busy is raised for as long as the frames are waited for and must be lowered again on the
  // way out. Even steps show the normal row and odd ones the lit row, so an even count ends lit.
  // Closing the game ends the blinking early.
  ++f.modes.modal_busy;
  start_frame_clock(f);
  for (int k = 0; k < times && !f.closed(); ++k) {
    copy_to_screen(f, k % 2 == 0 ? f.graphics.surfaces.frame : f.graphics.surfaces.choice, r);
    f.platform.present();
    wait_frame(f, 100);
  }
  --f.modes.modal_busy;
}

// Replaying a recorded scene: the choice recorded next is made at once.
void replay_choice(TForm1& f) {
  Banks& b = f.banks;
  ChoiceState& c = f.choices;
  // S(153) is the next position to replay and S(152) the number of choices recorded. S(151) is 2
  // while replaying and 1 while recording.
  const int32_t position = b.S(153);
  const int32_t recorded = std::min<int32_t>(b.S(152), static_cast<int32_t>(kChoiceRecordSize));
  // With nothing left to replay, recording takes over and the count is set to the position, so new
  // choices are added right behind the replayed ones.
  if (position < 0 || position >= recorded) {
    b.S(151) = 1;
    b.S(152) = std::clamp<int32_t>(position, 0, static_cast<int32_t>(kChoiceRecordSize));
    return;
  }
  const int item = c.record[static_cast<size_t>(position)];
  b.S(153) = position + 1;
  // An item that doesn't fit the present list is passed over, though its position is used up.
  // choice_click takes its item from hovered, not from the mouse position, so hovered has to be
  // set first. S(151) is still 2 during the click, which keeps the choice from being recorded
  // again.
  if (item >= 1 && item <= c.count) {
    c.hovered = item;
    f.choice_click(platform::MouseButton::Left, f.last_mouse_x, f.last_mouse_y);
  }
  // Only after the click: recording resumes behind the replayed choices.
  if (b.S(153) >= b.S(152)) {
    b.S(151) = 1;
    b.S(152) = b.S(153);
  }
}

}  // namespace

// Collects the choices, draws them over the scene and leaves the input mode waiting for
// choice_hover and choice_click.
void TForm1::cmd_select() {
  if (!modes.skip_mode) PlayVoice("SSE02");
  ++modes.modal_busy;
  const bool novel = banks.S(150) != 0;
  modes.input_mode = novel ? kNovelChoices : kWindowChoices;
  ChoiceState& c = choices;
  close_choices();
  c.targets[0] = walk_choice_lines(*this, [&](const ChoiceLine& l, int32_t next) {
    // Lines with a false condition are left out without a gap, so item numbers count only the rows
    // shown. Lines beyond kMaxChoices are dropped.
    if (!l.condition || c.count >= kMaxChoices) return;
    const auto i = static_cast<size_t>(c.count);
    // "$3" shows the text of register 3; anything but a digit after the "$" reads register 0. The
    // choice then goes on right behind the digit on the same line: at offset 100 with body 1, the
    // target is 103.
    if (at(l.line, l.body) == '$') {
      const char digit = at(l.line, l.body + 1);
      const int n = digit >= '0' && digit <= '9' ? digit - '0' : 0;
      c.texts[i] = script_text::cut(banks.registers[static_cast<size_t>(n)], kChoiceTextMax);
      c.targets[i + 1] = static_cast<int32_t>(l.offset + l.body + 2);
    } else {
      const std::string_view text = from(l.line, l.body);
      // A literal text that is too long drops the whole choice, whereas a register's text is cut
      // to fit.
      if (text.size() > kChoiceTextMax) return;
      c.texts[i] = text;
      c.targets[i + 1] = next;
    }
    c.enabled[i] = true;
    ++c.count;
  });
  // Keeps the scene without rows; choice_click puts it back after a window-mode choice.
  graphics.surfaces.previous.copy_from(graphics.surfaces.frame);
  draw_select_rows(*this, novel);
  present_frame(*this);
  // No item is -1, so the hover test that follows can't take the state as unchanged and always
  // presents the rows.
  c.hovered = -1;
  choice_hover(last_mouse_x, last_mouse_y);
  --modes.modal_busy;
  // Comes last because the replayed click needs the finished list, its rectangles and its targets.
  if (banks.S(151) == 2) replay_choice(*this);
}

void TForm1::cmd_clickmap(std::string_view name) {
  ChoiceState& c = choices;
  close_choices();
  // If the map can't be loaded or has no such section, the region list stays empty from
  // close_choices and the count is 0.
  if (load_script("map", kDefinitionBlock)) {
    const auto size = std::clamp<int32_t>(script.definition_size, 0,
                                          static_cast<int32_t>(script.definition.size()));
    auto regions = read_map_section(
        std::span<const uint8_t>(script.definition).first(static_cast<size_t>(size)), name);
    if (regions) c.regions = std::move(*regions);
  }
  c.count = static_cast<int32_t>(c.regions.size());
  for (size_t i = 0; i < c.regions.size(); ++i) {
    c.texts[i] = c.regions[i].name;
    c.rects[i] = c.regions[i].rect;
    c.enabled[i] = true;
  }
  c.hovered = 0;
  modes.input_mode = kClickMap;
  point_at(*this, nullptr);
  // Counts every "{" line, even one whose condition is false, because lines and regions are paired
  // by position: the third line always belongs to the third region.
  size_t item = 0;
  c.targets[0] = walk_choice_lines(*this, [&](const ChoiceLine& l, int32_t next) {
    const size_t i = item++;
    if (i >= c.regions.size()) return;
    c.targets[i + 1] = next;
    if (!l.condition) {
      c.enabled[i] = false;
      return;
    }
    // An "@" line makes its region the one chosen by itself when time runs out, and the mouse
    // can't pick it. "@5" gives 5 * 20 = 100 calls of choice_tick.
    if (at(l.line, l.body) == '@') {
      c.auto_item = static_cast<int32_t>(i + 1);
      c.auto_countdown = parse_number(from(l.line, l.body + 1)) * 20;
      c.enabled[i] = false;
      return;
    }
    // Text on the line replaces the region's name, whose first character also decides how
    // choice_hover highlights it. An empty line keeps the map's own name.
    if (l.body < l.line.size()) {
      c.regions[i].name = script_text::cut(from(l.line, l.body), kRegionNameMax);
      c.texts[i] = c.regions[i].name;
    }
  });
  // A region without a line of its own goes on after the block.
  for (size_t i = item; i < c.regions.size(); ++i) c.targets[i + 1] = c.targets[0];
  choice_hover(last_mouse_x, last_mouse_y);
}

// Jumps behind the first case that holds; conditions of later cases are not evaluated. With a
// name, only "{:name" lines up to "}:name" count, so cases of differently named blocks in between
// are passed over.
void TForm1::cmd_switch(std::string_view block) {
  const std::string_view image = script_image(script);
  const size_t start = static_cast<size_t>(std::max(script.read_offset, 0));
  const bool named = !block.empty();
  const int32_t found = named ? script_text::find_named_line(image, start, "}:", block)
                              : script_text::find_line_starting(image, start, '}');
  const size_t end = found >= 0 ? static_cast<size_t>(found) : image.size();
  for (size_t p = start; p < end; p = script_text::next_line(image, p)) {
    if (image[p] != '{') continue;
    const std::string_view line = line_at(image, p);
    size_t rest = 1;
    if (named) {
      if (at(line, 1) != ':' || line.size() < 2 + block.size() ||
          !sjis::equal_nocase(line.substr(2, block.size()), block))
        continue;
      rest = 2 + block.size();
    }
    // A case with nothing after the brace or name is taken unconditionally. This also rejects
    // longer names: for block "a", the line "{:ab" leaves 'b' here, which is neither an end nor a
    // condition.
    const char next = at(line, rest);
    const bool chosen =
        next == '\0' || (next == '(' && evaluate_condition(script_context(), from(line, rest)));
    if (chosen) {
      script.read_offset = static_cast<int32_t>(script_text::next_line(image, p));
      script.need_line = true;
      return;
    }
  }
  // No case held: the script goes on at the closing line, or at kNowhere when the block has none.
  script.read_offset = found >= 0 ? found : script_text::kNowhere;
  script.need_line = true;
}

void TForm1::choice_hover(int x, int y) {
  ChoiceState& c = choices;
  const int mode = modes.input_mode;
  if (mode != kWindowChoices && mode != kNovelChoices && mode != kClickMap) return;
  int item = 0;
  if (mode == kWindowChoices) {
    // Rows are found by arithmetic, so the gap below a row counts as that row: with list_top 100
    // and pitch 40, y = 150 gives 50 / 40 + 1 = 2. An empty list or a zero pitch fails the bounds
    // test, so the division is never reached with zero.
    const int half = c.list_width / 2, pitch = definition.SELECT_Y_PITCH;
    if (kScreenWidth / 2 - half < x && x < kScreenWidth / 2 + half && c.list_top < y &&
        y < c.list_top + pitch * c.count)
      item = (y - c.list_top) / pitch + 1;
  } else {
    for (int i = 0; i < c.count; ++i) {
      const auto n = static_cast<size_t>(i);
      // The first enabled item under the mouse wins where regions overlap. Colour regions are
      // tested against the parts picture instead of their rectangle.
      if (!c.enabled[n]) continue;
      const bool colour = mode == kClickMap && c.regions[n].colour;
      if (colour ? colour_key_hit(graphics.surfaces.parts, c.regions[n], x, y)
                 : c.rects[n].contains(x, y)) {
        item = i + 1;
        break;
      }
    }
  }
  if (mode == kClickMap) {
    const MapRegion* r = item > 0 ? &c.regions[static_cast<size_t>(item - 1)] : nullptr;
    point_at(*this, r && r->colour ? r : nullptr);
  }
  if (item == c.hovered) return;
  const int previous = c.hovered;
  c.hovered = item;
  SurfaceSet& s = graphics.surfaces;
  if (mode != kClickMap) {
    // The old row is restored before the new one is lit, so the lit row stays on top if the two
    // overlap.
    if (previous > 0) copy_to_screen(*this, s.frame, c.rects[static_cast<size_t>(previous - 1)]);
    if (item > 0) copy_to_screen(*this, s.choice, c.rects[static_cast<size_t>(item - 1)]);
    platform.present();
    return;
  }
  // Starting again from the clean frame removes the previous region's highlight. Register 6's
  // sound also plays when the mouse leaves a region for empty ground.
  s.choice.copy_from(s.frame);
  if (!banks.registers[6].empty()) PlayVoice(banks.registers[6]);
  if (item > 0) {
    const MapRegion& r = c.regions[static_cast<size_t>(item - 1)];
    const char look = at(r.name, 0);
    // With '*' the region's own rectangle is taken from the parts picture; '#' does that too and
    // adds a second piece at the region's place_x and place_y.
    if (look == '*' || look == '#')
      s.choice.copy_rect(s.parts, r.rect.left, r.rect.top, r.rect.width(), r.rect.height(),
                         r.rect.left, r.rect.top);
    if (look == '#')
      s.choice.copy_rect(s.parts, r.picture.left, r.picture.top, r.picture.width(),
                         r.picture.height(), r.place_x, r.place_y);
  }
  present_surface(*this, s.choice);
}

void TForm1::choice_click(platform::MouseButton button, int, int) {
  ChoiceState& c = choices;
  const int mode = modes.input_mode;
  const int item = c.hovered;
  const bool tree = mode == kSelectionTree;
  if (!tree && (item < 1 || item > c.count)) return;
  PlayVoice(banks.registers[7].empty() ? std::string("SSE01") : banks.registers[8]);
  // The tree keeps its own hover and ends the wait itself; its clicks are not
  // choices to replay.
  if (tree) {
    c.auto_item = 0;
    c.auto_countdown = 0;
    selection_tree_click(button == platform::MouseButton::Right);
    return;
  }
  // Click-map choices stay out of the record: replay makes only `select` choices,
  // and a click-map entry would shift every choice after it.
  if (banks.S(151) == 1 && mode != kClickMap) {
    const int32_t at_position = banks.S(152);
    // Once the record is full, further choices are made but no longer recorded.
    if (at_position >= 0 && at_position < static_cast<int32_t>(kChoiceRecordSize)) {
      c.record[static_cast<size_t>(at_position)] = static_cast<uint8_t>(item);
      banks.S(152) = at_position + 1;
    }
  }
  c.auto_item = 0;
  c.auto_countdown = 0;
  SurfaceSet& s = graphics.surfaces;
  const ChoiceRect r = c.rects[static_cast<size_t>(item - 1)];
  switch (mode) {
    case kWindowChoices:
      blink_row(*this, r, banks.S(151) == 2 ? 14 : 4);
      banks.S(15) = 0;
      // Order matters: the mode is cleared and the scene without rows put back before it is
      // presented, or the rows would stay on the screen.
      modes.input_mode = 0;
      s.frame.copy_from(s.previous);
      present_frame(*this);
      if (text_window_shown()) NewPage();
      break;
    case kNovelChoices:
      banks.S(15) = 0;
      NewPage();
      break;
    case kClickMap:
      // With S(15) set, only the region's rectangle is replaced, from s.work. Otherwise the whole
      // frame is presented, which takes the highlight away.
      if (banks.S(15)) {
        s.frame.copy_rect(s.work, r.left, r.top, r.width(), r.height(), r.left, r.top);
        copy_to_screen(*this, s.work, r);
        platform.present();
      } else {
        present_frame(*this);
      }
      banks.S(15) = 0;
      break;
    default:
      break;
  }
  end_choice(*this, item);
}

void TForm1::choice_tick() {
  ChoiceState& c = choices;
  if (c.auto_item < 1 || c.auto_item > c.count) return;
  // Counts down once per call, so a countdown of 100 fires on the 100th call. The choice ends
  // without choice_click, hence with no sound and no record.
  if (--c.auto_countdown > 0) return;
  const int item = c.auto_item;
  banks.S(15) = 0;
  present_frame(*this);
  end_choice(*this, item);
}

void TForm1::move_cursor_to_choice(bool up) {
  const ChoiceState& c = choices;
  if (modes.input_mode != kWindowChoices || c.count < 1) return;
  // hovered counts from 1 and row from 0: with item 2 of 3 hovered, up gives row 0 and down gives
  // row 2. The ends don't wrap, and with nothing hovered up goes to the first row and down to the
  // last.
  const int h = c.hovered;
  int row;
  if (up)
    row = h < 2 || h > c.count ? 0 : h - 2;
  else
    row = h < 1 || h >= c.count ? c.count - 1 : h;
  platform.warp_mouse(c.list_left + c.list_width - 57,
                      c.list_top + row * definition.SELECT_Y_PITCH + 31);
}

// Texts, rectangles and targets keep their old values; a count of 0 is what puts them out of use.
// The input mode is not touched, so callers set it themselves.
void TForm1::close_choices() {
  ChoiceState& c = choices;
  c.count = 0;
  c.hovered = 0;
  c.regions.clear();
  c.auto_item = 0;
  c.auto_countdown = 0;
  // The map's cursor does not outlive the map.
  point_at(*this, nullptr);
}

void TForm1::close_waiting_choice() {
  const int32_t mode = modes.input_mode;
  if (mode == 1 || mode == 2 || mode == 4) close_choices();
  else if (mode == 6) close_selection_tree();
  modes.input_mode = 0;
}

void TForm1::dump_choices(nlohmann::json& out) {
  nlohmann::json items = nlohmann::json::array();
  // Choice texts are held in Shift-JIS, while JSON strings have to be UTF-8.
  for (int i = 0; i < choices.count; ++i)
    items.push_back(sjis::to_utf8(choices.texts[static_cast<size_t>(i)]));
  out["choices"] = {{"items", items}, {"hovered", choices.hovered}};
}

}  // namespace vestra
