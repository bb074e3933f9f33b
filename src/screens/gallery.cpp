// The gallery viewer: thumbnail pages over a normal and a lit page picture,
// highlights that fade, full-screen pictures that scroll, scene replays and the
// music room.
#include "screens/gallery.h"

#include <algorithm>

#include "common/sjis.h"
#include "graphics/effects.h"
#include "graphics/graphics.h"
#include "graphics/image_loader.h"
#include "graphics/mmx.h"
#include "script/script_store.h"
#include "shell/engine.h"

namespace vestra::gallery {

namespace {

// Keeps the whole viewer in e.gallery. open_view parses a view, take_states works out its
// thumbnails from the flag banks, and draw_page builds the normal and the lit picture and presents
// the page. From then on hover and step patch item rectangles of the frame from those two
// pictures, while click turns pages, switches views, plays music, shows pictures or starts a
// scene. A scene leaves the gallery open behind the story, so that return_from_scene can draw the
// same page again. The lists from read_lists serve scene_entered and picture_shown, which set the
// flags that take_states reads.
constexpr int kTallPicture = 700, kWidePicture = 900, kScrollStep = 20;
constexpr uint32_t kTallFrame = 30, kWideFrame = 20;

// Goes through the script's definition buffer. The recorded size is limited to what the buffer
// holds, because taking more than that from the span is undefined. Without the member there is no
// value, and read_lists then keeps the lists it has.
std::optional<std::vector<std::string>> member_lines(TForm1& e) {
  if (!e.load_script("view", kDefinitionBlock)) return std::nullopt;
  const auto size = std::clamp<int32_t>(e.script.definition_size, 0,
                                        static_cast<int32_t>(e.script.definition.size()));
  return view_lines(std::span<const uint8_t>(e.script.definition).first(static_cast<size_t>(size)));
}

// An 800 x 600 page picture, black where the named one is missing or smaller.
void load_page_picture(TForm1& e, std::string_view name, Surface& out) {
  out = Surface(kScreenWidth, kScreenHeight);
  Surface loaded;
  // Copied into a surface of full screen size whatever the picture measures: blend_item addresses
  // rows of both page pictures by screen position and checks the size of the frame alone.
  if (!name.empty() && load_image(e.archives, name, loaded)) out.copy_from(loaded);
}

// With no name the surface stays empty, which draw_page and draw_digit take as nothing to draw.
void load_optional(TForm1& e, std::string_view name, Surface& out) {
  out = Surface();
  if (!name.empty()) load_image(e.archives, name, out);
}

// Null for a page out of range and for a thumbnail without a line. The thumbnail number itself has
// to be valid already.
const ViewLine* line_of(const Gallery& g, int page, int thumbnail) {
  if (page < 0 || static_cast<size_t>(page) >= g.thumbnails.size()) return nullptr;
  const int i = g.thumbnails[static_cast<size_t>(page)][static_cast<size_t>(thumbnail)].line;
  if (i < 0 || static_cast<size_t>(page) >= g.view.page_blocks.size()) return nullptr;
  return &g.view.page_blocks[static_cast<size_t>(page)].lines[static_cast<size_t>(i)];
}

int state_of(const Gallery& g, int thumbnail) {
  if (static_cast<size_t>(g.page) >= g.thumbnails.size()) return 0;
  return g.thumbnails[static_cast<size_t>(g.page)][static_cast<size_t>(thumbnail)].state;
}

// At least 1, so that page 0 has its thumbnails and click can take a remainder by the count.
int page_count(const Gallery& g) { return std::max<int32_t>(g.view.pages, 1); }

ViewRect item_rect(const Gallery& g, int item) {
  const ViewDefinition& v = g.view;
  if (item >= 1 && item <= kViewThumbnails) {
    // Thumbnails count from 1. An x of -999 means the view gives this one no position.
    const ViewPoint& p = v.thumbs[static_cast<size_t>(item)];
    if (p.x == -999) return {};
    return {p.x, p.y, p.x + v.thumb_width, p.y + v.thumb_height};
  }
  if (item == kGalleryNext) return v.next;
  if (item == kGalleryPrev) return v.prev;
  if (item == kGalleryExit) return v.exit;
  if (item >= kGalleryPageButton && item < kGalleryPageButton + kViewPageButtons)
    return v.page_buttons[static_cast<size_t>(item - kGalleryPageButton)].rect;
  if (item >= kGallerySwitchButton && item < kGallerySwitchButton + kViewSwitchButtons)
    return v.view_buttons[static_cast<size_t>(item - kGallerySwitchButton)].rect;
  return {};
}

// The digit of the view's own name ("VIEW_3" -> 3), -1 when it has none.
int own_view_digit(const Gallery& g) {
  const std::string& n = g.view.name;
  // "2_VIEW_1" has a W at this place and so gives -1, which rules out no switch button.
  return n.size() > 5 && n[5] >= '0' && n[5] <= '9' ? n[5] - '0' : -1;
}

// The first match wins where rectangles overlap: thumbnails, then next, previous and exit, then
// page buttons, then switch buttons. A thumbnail in state 0 or 1 is passed over, so it can be
// neither lit nor clicked.
int item_at(const Gallery& g, int x, int y) {
  for (int n = 1; n <= kViewThumbnails; ++n)
    if (state_of(g, n) > 1 && item_rect(g, n).contains(x, y)) return n;
  for (int item : {kGalleryNext, kGalleryPrev, kGalleryExit})
    if (item_rect(g, item).contains(x, y)) return item;
  for (int n = 0; n < kViewPageButtons; ++n) {
    const ViewButton& b = g.view.page_buttons[static_cast<size_t>(n)];
    if (b.active_on(g.page) && b.rect.contains(x, y)) return kGalleryPageButton + n;
  }
  for (int n = 0; n < kViewSwitchButtons; ++n) {
    const ViewButton& b = g.view.view_buttons[static_cast<size_t>(n)];
    // The button of the view that is already open does not react.
    if (n != own_view_digit(g) && b.active_on(g.page) && b.rect.contains(x, y))
      return kGallerySwitchButton + n;
  }
  return 0;
}

struct Area {
  int x = 0, y = 0, w = 0, h = 0;
};

// A rectangle from x -10 to 50 becomes x 0 with width 50; one wholly outside the screen gets no
// width or height. blend_item relies on this, as it turns the result into row pointers.
Area clipped(const ViewRect& r) {
  if (!r.defined()) return {};
  const int x = std::clamp(r.x1, 0, kScreenWidth), y = std::clamp(r.y1, 0, kScreenHeight);
  const int x2 = std::clamp(r.x2, 0, kScreenWidth), y2 = std::clamp(r.y2, 0, kScreenHeight);
  return {x, y, std::max(0, x2 - x), std::max(0, y2 - y)};
}

void show_area(TForm1& e, const Area& a) {
  e.platform.screen().copy_rect(e.graphics.surfaces.frame, a.x, a.y, a.w, a.h, a.x, a.y);
}

// The item's rectangle in the frame: the normal look blended towards the lit one.
void blend_item(TForm1& e, int item, int level) {
  Gallery& g = e.gallery;
  Surface& frame = e.graphics.surfaces.frame;
  const Area a = clipped(item_rect(g, item));
  // The kernel below works on bare row pointers, so a frame smaller than the screen has to be
  // turned away here.
  if (a.w == 0 || a.h == 0 || frame.width() < kScreenWidth || frame.height() < kScreenHeight) return;
  const size_t at = static_cast<size_t>(a.x) * 3;
  // Both inputs are the kept page pictures and never the frame, so every step is blended afresh
  // and rounding does not pile up.
  mmx::kernels().weighted_rows(g.normal.row(a.y) + at, static_cast<size_t>(g.normal.stride()),
                               g.lit.row(a.y) + at, static_cast<size_t>(g.lit.stride()),
                               static_cast<size_t>(a.w) * 3, static_cast<size_t>(a.h),
                               std::min(level_weight(level), 256), frame.row(a.y) + at,
                               static_cast<size_t>(frame.stride()));
  show_area(e, a);
}

// Copies the lit look at full strength. The caller still has to present the screen, which lets
// hover draw the caption first and show both at once.
void light_item(TForm1& e, int item) {
  Gallery& g = e.gallery;
  const ViewRect r = item_rect(g, item);
  e.graphics.surfaces.frame.copy_rect(g.lit, r.x1, r.y1, r.x2 - r.x1, r.y2 - r.y1, r.x1, r.y1);
  show_area(e, clipped(r));
}

// The caption area from the normal look, with the hovered thumbnail's caption.
void draw_caption(TForm1& e) {
  Gallery& g = e.gallery;
  const ViewRect& r = g.view.caption;
  if (g.view.type != 1 || !r.defined()) return;
  Surface& frame = e.graphics.surfaces.frame;
  // Wipes the previous caption; with no thumbnail hovered, or one without a caption, the area
  // stays plain.
  frame.copy_rect(g.normal, r.x1, r.y1, r.x2 - r.x1, r.y2 - r.y1, r.x1, r.y1);
  const bool thumbnail = g.hovered >= 1 && g.hovered <= kViewThumbnails;
  if (const ViewLine* l = thumbnail ? line_of(g, g.page, g.hovered) : nullptr;
      l && !l->caption.empty() && e.text_window.glyphs) {
    // Centres the line vertically: an area from 500 to 540 with a font size of 24 puts the text at
    // 508.
    const int y = r.y1 + (r.y2 - r.y1 - e.definition.FONT_SIZE) / 2;
    e.text_window.glyphs->DrawStringCentred(l->caption, (r.x1 + r.x2) / 2, frame, 0, y);
  }
  show_area(e, clipped(r));
}

void draw_digit(Gallery& g, int digit, int x, int y) {
  const Surface& d = g.digits;
  // The digits stand below each other in ten equal bands, 0 at the top. In a picture 240 high each
  // band has 24 rows and the 3 starts at row 72. Fewer than ten rows give a height of 0, and
  // nothing is drawn.
  const int h = d.height() / 10;
  if (h == 0 || d.width() < 2) return;
  Surface band(d.width(), h);
  band.copy_rect(d, 0, digit * h, d.width(), h, 0, 0);
  mmx::side_by_side_draw(g.normal, x, band, y);
}

// Loads both page pictures again on each call, since plates and digits are drawn right into them
// and would otherwise carry over to the next page. That drawing must be done before the normal
// picture is copied to the frame.
void draw_page(TForm1& e) {
  Gallery& g = e.gallery;
  const ViewDefinition& v = g.view;
  load_page_picture(e, v.normal_of(g.page), g.normal);
  load_page_picture(e, v.lit_of(g.page), g.lit);
  if (v.type != 3) {
    for (int n = 1; n <= kViewThumbnails; ++n) {
      const ViewPoint& p = v.thumbs[static_cast<size_t>(n)];
      const int state = state_of(g, n);
      // State 1 needs its plate on the normal picture only, because item_at never lets such a
      // thumbnail light up. State 2 can light up, so its plate goes on both pictures and stays
      // visible during the highlight.
      if (state == 1 && !g.plate.empty()) {
        mmx::side_by_side_draw(g.normal, p.x, g.plate, p.y);
      } else if (state == 2 && !g.plate2.empty()) {
        mmx::side_by_side_draw(g.normal, p.x, g.plate2, p.y);
        mmx::side_by_side_draw(g.lit, p.x, g.plate2, p.y);
      }
    }
  }
  if (v.type == 0) {
    const std::string digits = completion_digits(g.seen, g.total);
    // A digit takes up half the width of its picture. Blanks keep their place, so with a width of
    // 20 the text " 42" has its 4 at per_x + 20 and its 2 at per_x + 40.
    const int w = g.digits.width() / 2;
    for (size_t i = 0; i < digits.size(); ++i)
      if (digits[i] != ' ') draw_digit(g, digits[i] - '0', v.per_x + static_cast<int>(i) * w, v.per_y);
  }
  // hover returns early for an unchanged item, so forgetting the item lets the next pointer move
  // light it on the new page. Clearing the levels keeps step from fading items of the old page.
  g.hovered = 0;
  g.levels.fill(0);
  Surface& frame = e.graphics.surfaces.frame;
  frame = Surface(kScreenWidth, kScreenHeight);
  frame.copy_from(g.normal);
  present_frame(e);
}

// Thumbnail states, and for picture galleries the CG flags of each line, the
// unlock-all rule and the completion counts.
void take_states(TForm1& e, int32_t first_flag) {
  Gallery& g = e.gallery;
  const ViewDefinition& v = g.view;
  BitBank& cg = e.banks.CG;
  g.thumbnails.assign(static_cast<size_t>(page_count(g)), {});
  g.seen = g.total = 0;
  // Runs on across lines and pages. A picture's flag number is its index in the list from
  // build_lists, the same index picture_shown sets, so both must walk the pictures in the same
  // order.
  int32_t next_flag = first_flag;
  for (size_t p = 0; p < g.thumbnails.size(); ++p) {
    auto& thumbs = g.thumbnails[p];
    if (v.type == 3) {
      // Type 3 has no lines behind its thumbnails; state 2 is what makes them clickable.
      for (int n = 1; n <= kViewThumbnails; ++n) thumbs[static_cast<size_t>(n)].state = 2;
      continue;
    }
    if (p >= v.page_blocks.size()) continue;
    const auto& lines = v.page_blocks[p].lines;
    for (size_t i = 0; i < lines.size(); ++i) {
      const ViewLine& l = lines[i];
      GalleryThumbnail& t = thumbs[static_cast<size_t>(l.number)];
      t.line = static_cast<int>(i);
      // When two lines carry the same number the later one takes over the thumbnail, although the
      // pictures of both go into the totals.
      t.flags.clear();
      if (v.type == 1) {
        t.state = e.banks.E.test(l.e_flag) ? 3 : 1;
      } else if (v.type == 2) {
        t.state = 2;
      } else if (v.type == 0) {
        int32_t seen = 0;
        for (size_t k = 0; k < l.pictures.size(); ++k) {
          t.flags.push_back(next_flag);
          seen += cg.test(next_flag++);
        }
        const auto count = static_cast<int32_t>(t.flags.size());
        // One seen picture unlocks the rest of its thumbnail, in the flag bank itself: 1 of 5
        // becomes 5 of 5 and state 3.
        if (g.view.unlock_all && seen > 0) {
          for (int32_t f : t.flags) cg.set(f);
          seen = count;
        }
        // Zero is tested first, so a line without pictures gets state 1 and does not pass for
        // complete.
        t.state = seen == 0 ? 1 : seen == count ? 3 : 2;
        g.total += count;
        g.seen += seen;
      }
    }
  }
}

// The next seen picture of the thumbnail from the cursor on, shown full screen.
void show_full_picture(TForm1& e) {
  Gallery& g = e.gallery;
  const ViewLine* l = line_of(g, g.page, g.full_thumbnail);
  if (!l || l->pictures.empty()) return;
  const auto& flags = g.thumbnails[static_cast<size_t>(g.page)][static_cast<size_t>(g.full_thumbnail)].flags;
  const size_t n = std::min(l->pictures.size(), flags.size());
  size_t i = 0, k = 0;
  for (; k < n; ++k) {
    // Wraps round: with five pictures and the cursor at 3 the order is 3, 4, 0, 1, 2. The cursor
    // may equal the count after the last picture, and the remainder brings it back to 0.
    i = (g.cursor + k) % n;
    if (e.banks.CG.test(flags[i])) break;
  }
  // No picture is seen, or there is none at all; the cursor stays put.
  if (k == n) return;
  g.cursor = i + 1;
  const std::string& name = l->pictures[i];
  // When the search comes back to the picture already up, as with a single seen one, it is kept
  // along with its scroll phase, and the click scrolls it. Another name starts over at phase 0.
  if (name != g.full_name || g.full.empty()) {
    g.full_name = name;
    g.scroll_phase = 0;
    g.full = Surface();
    if (!load_image(e.archives, name, g.full)) g.full = Surface(kScreenWidth, kScreenHeight);
  }
  Surface& frame = e.graphics.surfaces.frame;
  const int W = g.full.width(), H = g.full.height();
  // Height decides before width, so a picture large both ways scrolls vertically only. One 650
  // high does not scroll; its top 600 rows are shown.
  const bool tall = H >= kTallPicture, wide = !tall && W >= kWidePicture;
  auto show_at = [&](int x, int y) {
    if (W < kScreenWidth || H < kScreenHeight) frame.fill(0);
    frame.copy_rect(g.full, x, y, kScreenWidth, kScreenHeight, 0, 0);
    present_frame(e);
  };
  if (!tall && !wide) {
    show_at(0, 0);
    return;
  }
  // The largest offset that still fills the screen: 600 for a picture 1200 high.
  const int far = tall ? H - kScreenHeight : W - kScreenWidth;
  auto place = [&](int pos) { tall ? show_at(0, pos) : show_at(pos, 0); };
  // A new picture first stands still at its far end. The next click moves it to 0, the one after
  // that back again.
  if (g.scroll_phase == 0) {
    place(far);
    g.scroll_phase = 1;
    return;
  }
  const int from = g.scroll_phase == 1 ? far : 0, to = g.scroll_phase == 1 ? 0 : far;
  g.scroll_phase = g.scroll_phase == 1 ? 2 : 1;
  // hover and click return at once while this is set, so neither can change the picture or the
  // cursor under the loop.
  g.scrolling = true;
  start_frame_clock(e);
  for (int pos = from;;) {
    place(pos);
    if (pos == to || e.closed()) break;
    // The step grows with the count wait_frame returns. Limiting the position to the target makes
    // it land there exactly, which the loop's end test needs: from 50 it goes 30, 10, 0.
    const int step = kScrollStep * static_cast<int>(wait_frame(e, tall ? kTallFrame : kWideFrame));
    pos = from < to ? std::min(pos + step, to) : std::max(pos - step, to);
  }
  g.scrolling = false;
}

void enable_story_menus(TForm1& e) { e.menus.set_enabled({"N5", "N8", "N9", "N10"}, true); }

void set_visible(TForm1& e, std::string_view name, bool on) {
  if (Control* c = e.menus.find(name)) c->visible = on;
}

// Leaves the story's banks and the menu refresh to the caller, since the ways out of the gallery
// differ in them.
void close_view(TForm1& e) {
  e.cmd_music(0);
  enable_story_menus(e);
  release(e.gallery);
  e.modes.screen_type = kStory;
}

void start_scene(TForm1& e, int thumbnail) {
  Gallery& g = e.gallery;
  const ViewLine* l = line_of(g, g.page, thumbnail);
  if (!l || l->script.empty()) return;
  // The line belongs to the view; copies keep both names usable through the calls that follow.
  const std::string script = l->script, label = l->label;
  // Must be taken before the script's name is overwritten and the scene is loaded, or there would
  // be no way back to the calling script.
  g.return_point = {e.script.name, e.script.read_offset, e.script.call_stack};
  g.replaying = true;
  e.script.replay_mode = 1;
  e.modes.screen_type = kStory;
  if (const char c = script[0]; c == 'K' || c == 'V' || c == 'F') {
    e.BuildWindowSkin();
    e.invalidate_text_window_cache();
  }
  e.reset_script_runtime();
  e.text.shown = false;
  e.banks.S(60) = 0;
  e.script.name = script.substr(0, kNameSize - 1);
  e.load_script(script, kRunningScript);
  e.banks.S(28) = 1;
  e.refresh_menu_enabling();
  e.menus.set_enabled({"SpeedButton5"}, true);
  set_visible(e, "N2", true);
  e.menus.set_enabled({"N5", "N8", "N9", "N10"}, false);
  e.publish_ui();
  // The label is looked for in the scene's script, so the jump has to wait until that is loaded.
  if (!label.empty()) e.jump_to_label(label);
}

}  // namespace

// The position in `pictures` doubles as the CG flag number, so the order VIEW_1, VIEW_2 and the
// line order within them must not change. Scenes come from every view of type 1.
void build_lists(Gallery& g, const std::vector<std::string>& lines) {
  g.pictures.clear();
  g.scenes.clear();
  g.first_view_pictures = 0;
  for (const char* name : {"VIEW_1", "VIEW_2"}) {
    if (auto v = parse_view(lines, name))
      for (const ViewPage& p : v->page_blocks)
        for (const ViewLine& l : p.lines) g.pictures.insert(g.pictures.end(), l.pictures.begin(), l.pictures.end());
    // With 40 pictures in VIEW_1 this is 40 and stays so in the second pass; the first picture of
    // VIEW_2 then has flag 40.
    if (g.first_view_pictures == 0) g.first_view_pictures = static_cast<int32_t>(g.pictures.size());
  }
  for (const std::string& name : view_names(lines)) {
    auto v = parse_view(lines, name);
    if (!v || v->type != 1) continue;
    for (const ViewPage& p : v->page_blocks)
      for (const ViewLine& l : p.lines)
        if (!l.script.empty()) g.scenes.push_back({l.e_flag, l.script});
  }
}

std::string completion_digits(int32_t seen, int32_t total) {
  // Also catches a total of 0, which would otherwise be divided by below.
  if (seen >= total) return "100";
  // Rounds down, so 199 of 200 gives " 99" and "100" is kept for a complete gallery; 7 of 40 gives
  // " 17". The wider type keeps the product from overflowing.
  const int64_t percent = std::max<int64_t>(int64_t{seen} * 100 / total, 0);
  std::string out = "  0";
  out[2] = static_cast<char>('0' + percent % 10);
  if (percent > 9) out[1] = static_cast<char>('0' + percent / 10);
  return out;
}

void read_lists(TForm1& e) {
  if (auto lines = member_lines(e)) build_lists(e.gallery, *lines);
}

// Goes through the whole list without stopping, so several entries with the same script are all
// marked.
void scene_entered(TForm1& e, std::string_view upper_name) {
  for (const GalleryScene& s : e.gallery.scenes)
    if (sjis::equal_nocase(s.script, upper_name)) e.banks.E.set(s.e_flag);
}

// Compares exactly, unlike scene_entered, so the name has to be spelt as in the list. A picture
// listed more than once gets all its flags.
void picture_shown(TForm1& e, std::string_view upper_name) {
  const auto& list = e.gallery.pictures;
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i] == upper_name) e.banks.CG.set(static_cast<int>(i));
}

bool open_view(TForm1& e, std::string_view args) {
  const auto f = split_fields(args, ",");
  const std::string name = sjis::upper(f.empty() ? std::string_view() : f[0]);
  auto lines = member_lines(e);
  if (!lines) return false;
  auto view = parse_view(*lines, name);
  if (!view) return false;
  Gallery& g = e.gallery;
  // Comes after the parsing, so that a missing view leaves an open gallery as it was.
  release(g);
  g.view = std::move(*view);
  g.open = true;
  e.menus.set_enabled({"N5", "N8", "N9", "N10"}, false);
  // The pictures of "VIEW_2" follow those of "VIEW_1" in the picture list.
  const bool second = g.view.name == "VIEW_2" || g.view.name == "2_VIEW_1";
  // Needs the new view in place and has to run before draw_page, which reads the states and
  // counts.
  take_states(e, second ? g.first_view_pictures : 0);
  load_optional(e, g.view.plate, g.plate);
  load_optional(e, g.view.plate2, g.plate2);
  load_optional(e, g.view.per_num, g.digits);
  e.banks.S(0) = 2;
  e.refresh_menu_enabling();
  if (g.view.type != 3) e.cmd_music(g.view.music);
  g.page = 0;
  e.modes.screen_type = kGallery;
  draw_page(e);
  return true;
}

void open(TForm1& e, std::string_view name) { open_view(e, name); }

void step(TForm1& e) {
  Gallery& g = e.gallery;
  if (!g.open || g.full_screen) return;
  ++g.steps;
  // Makes the current track and the next button pulse: every 32 steps the track is set back to 32,
  // and losing one level a step it reaches 0 just before the next time.
  if (g.view.type == 3 && g.steps % 32 == 0) {
    if (g.music_current >= 1 && g.music_current <= kViewThumbnails) g.levels[static_cast<size_t>(g.music_current)] = 32;
    g.levels[kGalleryNext] = kGalleryLit;
  }
  bool changed = false;
  for (int i = 1; i < kGalleryItems; ++i) {
    int& level = g.levels[static_cast<size_t>(i)];
    // The hovered item keeps its full level and begins to fade once the pointer has left it.
    if (i == g.hovered || level <= 0) continue;
    --level;
    blend_item(e, i, level);
    changed = true;
  }
  if (changed) e.platform.present();
}

void hover(TForm1& e, int x, int y) {
  Gallery& g = e.gallery;
  if (!g.open || g.full_screen || g.scrolling) return;
  const int item = item_at(g, x, y);
  if (item == g.hovered) return;
  g.hovered = item;
  const bool page_turn = item == kGalleryNext || item == kGalleryPrev;
  // With a single page the turning buttons do not light up, though they still count as hovered.
  if (item != 0 && !(page_turn && g.view.pages == 1)) {
    // The item left behind needs no work here: its level is still set, and step fades it from now
    // on.
    g.levels[static_cast<size_t>(item)] = kGalleryLit;
    light_item(e, item);
  }
  draw_caption(e);
  e.platform.present();
}

void click(TForm1& e, platform::MouseButton button, int x, int y) {
  Gallery& g = e.gallery;
  if (!g.open || g.scrolling) return;
  if (button == platform::MouseButton::Right) {
    if (g.full_screen) {
      g.full_screen = false;
      // The frame still holds the full-screen picture, so the page has to be rebuilt.
      draw_page(e);
    }
    return;
  }
  if (button != platform::MouseButton::Left) return;
  if (g.full_screen) {
    show_full_picture(e);
    return;
  }
  // Brings the hovered item up to date with the click's own position, in case no pointer move came
  // before it.
  hover(e, x, y);
  const int item = g.hovered;
  const int type = g.view.type;
  const bool thumbnail = item >= 1 && item <= kViewThumbnails;
  if (item >= kGallerySwitchButton && item < kGallerySwitchButton + kViewSwitchButtons) {
    open_view(e, "VIEW_" + std::to_string(item - kGallerySwitchButton));
  } else if (item >= kGalleryPageButton && item < kGalleryPageButton + kViewPageButtons) {
    const int32_t target = g.view.page_buttons[static_cast<size_t>(item - kGalleryPageButton)].target;
    g.page = std::clamp(target, 0, page_count(g) - 1);
    draw_page(e);
  } else if (type == 2 && thumbnail) {
    light_item(e, item);
    e.platform.present();
    e.cmd_music(item);
  } else if (type == 3) {
    // Type 3 takes all its remaining items in this branch, so next and previous give music
    // commands here and never reach the page turning further down.
    if (thumbnail) {
      e.cmd_music(item);
      g.music_current = g.music_last = item;
    } else if (item == kGalleryNext) {
      if (e.banks.S(5) == 0 && g.music_last != 0) {
        e.cmd_music(g.music_last);
        g.music_current = g.music_last;
      }
    } else if (item == kGalleryPrev) {
      e.cmd_music(0);
      // Only the current track is cleared; music_last stays, and the next button can ask for it
      // again.
      g.music_current = 0;
    } else if (item == kGalleryExit) {
      close_view(e);
      e.refresh_menu_enabling();
    }
  } else if (type == 1 && thumbnail) {
    start_scene(e, item);
  } else if (type == 0 && thumbnail) {
    g.full_screen = true;
    g.full_thumbnail = item;
    g.cursor = 0;
    // Without a kept name the first picture counts as new and starts at scroll phase 0, even if it
    // was the last one shown before.
    g.full_name.clear();
    show_full_picture(e);
  } else if (item == kGalleryNext || item == kGalleryPrev) {
    const int n = page_count(g);
    // Adding n - 1 steps back without going negative: page 0 of 3 becomes page 2.
    g.page = (g.page + (item == kGalleryNext ? 1 : n - 1)) % n;
    draw_page(e);
  } else if (item == kGalleryExit) {
    close_view(e);
    e.script.replay_mode = 0;
    e.banks.S(0) = 1;
    e.refresh_menu_enabling();
  }
}

void return_from_scene(TForm1& e) {
  Gallery& g = e.gallery;
  // All three must hold: the replay mode, an open gallery and a scene started from it. Otherwise
  // nothing is touched.
  if (e.script.replay_mode != 1 || !g.open || !g.replaying) return;
  g.replaying = false;
  e.stop_looping_sound();
  e.script.replay_mode = 0;
  e.reset_script_runtime();
  GalleryReturnPoint point = g.return_point;
  e.load_script(point.name, kRunningScript);
  // Offset and call stack are put back after the load, so that it cannot leave other values in
  // them.
  e.script.read_offset = point.read_offset;
  e.script.call_stack = std::move(point.call_stack);
  e.script.name = point.name;
  e.text.shown = false;
  e.banks.S(150) = 0;
  e.banks.S(4) = 0;
  e.layers.overlay_name.clear();
  e.banks.S(35) = 0;
  e.modes.skip_mode = 0;
  e.menus.set_enabled({"SpeedButton5"}, false);
  e.cmd_music(g.view.music);
  e.banks.S(28) = 0;
  e.modes.screen_type = kGallery;
  g.full_screen = false;
  // Page and view were kept during the scene, so the player returns to the same page, with its
  // states as they were on leaving.
  draw_page(e);
  set_visible(e, "N1", false);
  set_visible(e, "N2", false);
  e.refresh_menu_enabling();
  e.stop_screen_animation();
  e.modes.sleep_counter = 0;
}

void let_go(TForm1& e) {
  Gallery& g = e.gallery;
  // Done before the early return, so the replay mode ends even when no gallery is open.
  if (e.script.replay_mode == 1) e.script.replay_mode = 0;
  if (!g.open) return;
  // release does not touch this flag, so it is cleared here.
  g.replaying = false;
  set_visible(e, "N1", false);
  set_visible(e, "N2", false);
  close_view(e);
}

// Frees the pictures and the state of the open view but keeps the `pictures` and `scenes` lists,
// since flags go on being set from them while the gallery is closed.
void release(Gallery& g) {
  g.open = false;
  g.full_screen = g.scrolling = false;
  g.hovered = 0;
  g.levels.fill(0);
  g.thumbnails.clear();
  g.full_name.clear();
  g.normal = g.lit = g.plate = g.plate2 = g.digits = g.full = Surface();
}

}  // namespace vestra::gallery
