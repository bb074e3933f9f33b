/*
 * Runs the script's object lines: the text is matched against a table of sub-command names, the
 * rest is cut into arguments, and the first of these usually picks an entry. Drawing mixes the
 * entry with a background inside its own work bitmap, then copies the finished rectangle to the
 * screen, the frame or the back buffer. An entry has to be loaded before it can be drawn, and the
 * back buffer takes part only between b_make and b_end.
 */
#include "graphics/objects.h"

#include <string>
#include <vector>

#include "common/sjis.h"
#include "graphics/graphics.h"
#include "graphics/image_loader.h"
#include "graphics/mmx.h"
#include "script/expressions.h"
#include "shell/engine.h"

namespace vestra {

namespace {

// The values double as indexes into kSubCommands, so both lists must keep the same order, with
// kNone after the last real entry.
enum Sub { kLoad, kDel, kSet, kEra, kMake, kEnd, kReset, kBackSet, kShow, kFix, kNone };

// Table order decides: the first sub-command the text starts with wins.
constexpr std::array<std::string_view, 10> kSubCommands{"load ", "del ",   "set ",   "era ",   "b_make",
                                                        "b_end", "b_reset", "b_set ", "b_show", "fix"};

// Runs of separators count as one, so "3,,5" gives two items and no empty one. The views point
// into the caller's text and must not outlive it.
std::vector<std::string_view> arguments(std::string_view s) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < s.size()) {
    auto separator = [&](size_t k) { return s[k] == ',' || s[k] == ' ' || s[k] == '\t'; };
    while (i < s.size() && separator(i)) ++i;
    const size_t start = i;
    while (i < s.size() && !separator(i)) ++i;
    if (i > start) out.push_back(s.substr(start, i - start));
  }
  return out;
}

struct Args {
  TForm1& e;
  std::vector<std::string_view> items;
  // A missing item reads as 0, which is how a line may leave out its position or wait.
  int32_t number(size_t i) const {
    return i < items.size() ? evaluate_expression(e.script_context(), items[i]) : 0;
  }
  ObjectEntry* entry() const {
    const int32_t n = number(0);
    if (n < 0 || n >= kObjectCount) return nullptr;
    return &e.objects.entries[static_cast<size_t>(n)];
  }
};

// The object blended over what lies at (x, y) of `under`, in its work bitmap.
void blend_over(ObjectEntry& o, const Surface& under, int32_t x, int32_t y) {
  // The background goes in first because stacked_draw mixes with what the destination already
  // holds; the picture itself stays unchanged for the next draw.
  o.work.copy_rect(under, x, y, o.work.width(), o.work.height(), 0, 0);
  mmx::stacked_draw(o.work, 0, o.picture, 0);
}

void load(const Args& a) {
  ObjectEntry* o = a.entry();
  if (!o || a.items.size() < 2) return;
  load_image(a.e.archives, a.items[1], o->picture);
  // Half the height, since the lower half is mask: a 100x80 bitmap gets a 100x40 work area.
  o->work.resize(o->picture.width(), o->picture.height() / 2);
  o->loaded = true;
}

// set, fix and era: the drawing, then the wait that paces the script's loop.
void show(const Args& a, Sub sub) {
  TForm1& e = a.e;
  // Started before the drawing, so the time spent drawing counts towards the wait.
  start_frame_clock(e);
  ObjectEntry* o = a.entry();
  const int32_t x = a.number(1), y = a.number(2), wait = a.number(3);
  if (o && o->loaded) {
    Surface& frame = e.graphics.surfaces.frame;
    Surface& screen = e.platform.screen();
    if (sub == kEra) {
      // Takes the object off the screen: the frame's picture under it again.
      screen.copy_rect(frame, x, y, o->work.width(), o->work.height(), x, y);
    } else {
      // The mix starts from the frame, not the screen, so an object set earlier does not show
      // through one set over it.
      blend_over(*o, frame, x, y);
      screen.copy_from(o->work, x, y);
      // With the object in the frame as well, a later era at this place brings it back instead of
      // removing it.
      if (sub == kFix) frame.copy_from(o->work, x, y);
    }
    e.platform.present();
  }
  // A negative wait would hold the game for weeks of the 32-bit clock.
  if (wait > 0) wait_frame(e, static_cast<uint32_t>(wait));
}

void make(const Args& a) {
  TForm1& e = a.e;
  ObjectControl& c = e.objects;
  // A second b_make before b_end does nothing, which keeps the picture being built.
  if (c.back_active) return;
  if (!a.items.empty()) {
    // The frame keeps its size whatever the picture's.
    Surface picture;
    if (load_image(e.archives, a.items[0], picture)) e.graphics.surfaces.frame.copy_from(picture);
  }
  c.back.resize(kScreenWidth, kScreenHeight);
  c.back_active = true;
  start_frame_clock(e);
}

}  // namespace

void run_object_command(TForm1& e, std::string_view rest) {
  Sub sub = kNone;
  for (size_t i = 0; i < kSubCommands.size() && sub == kNone; ++i)
    if (sjis::starts_with_nocase(rest, kSubCommands[i])) sub = static_cast<Sub>(i);
  if (sub == kNone) return;
  // The matched name is cut off by its length; "fix" has no trailing blank, but arguments() skips
  // the one left over.
  const Args a{e, arguments(rest.substr(kSubCommands[static_cast<size_t>(sub)].size()))};
  ObjectControl& c = e.objects;
  Surface& frame = e.graphics.surfaces.frame;
  switch (sub) {
    case kLoad: load(a); return;
    case kDel:
      // A fresh entry replaces both bitmaps and clears the loaded flag.
      if (ObjectEntry* o = a.entry()) *o = ObjectEntry{};
      return;
    case kSet:
    case kFix:
    case kEra: show(a, sub); return;
    case kMake: make(a); return;
    case kReset:
      if (!c.back_active) return;
      start_frame_clock(e);
      c.back.copy_from(frame);
      return;
    case kBackSet: {
      ObjectEntry* o = a.entry();
      if (!c.back_active || !o || !o->loaded) return;
      const int32_t x = a.number(1), y = a.number(2);
      // As set, but over the back buffer; nothing reaches the screen until b_show.
      blend_over(*o, c.back, x, y);
      c.back.copy_from(o->work, x, y);
      return;
    }
    case kShow:
      if (!c.back_active) return;
      e.platform.screen().copy_from(c.back);
      e.platform.present();
      return;
    case kEnd:
      if (!c.back_active) return;
      // The frame has to take the picture before the buffer is dropped; the screen is not redrawn
      // here.
      frame.copy_from(c.back);
      c.back = Surface();
      c.back_active = false;
      return;
    case kNone: return;
  }
}

void fix_screen(TForm1& e) {
  SurfaceSet& s = e.graphics.surfaces;
  s.scene.copy_from(e.platform.screen());
  s.frame.copy_from(s.scene);
}

}  // namespace vestra
