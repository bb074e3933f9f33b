// The help screen: it slides down over the story, lights the region under the
// pointer with its explanation line, and slides the story back at close.
#include "screens/help_screen.h"

#include <array>

#include "graphics/image_loader.h"
#include "shell/engine.h"

namespace vestra::help_screen {

namespace {

// The tops of the eleven rows, shared by both columns; the close region stands outside this table.
constexpr std::array<int, 11> kRows{26, 71, 116, 161, 206, 258, 303, 348, 393, 438, 490};
constexpr int kRegionHeight = 40;
constexpr int kLineX = 9, kLineY = 552, kLineWidth = 616, kLineHeight = 28;
constexpr int kFirstStateVariable = 118;

void copy(Surface& to, const Surface& from, const config_screen::Rect& r) {
  to.copy_rect(from, r.x1, r.y1, r.x2 - r.x1, r.y2 - r.y1, r.x1, r.y1);
}

// A script can switch a region off by clearing its variable; region 1 reads S(119), region 23
// reads S(141).
bool enabled(TForm1& e, int n) { return e.banks.S(kFirstStateVariable + n) != 0; }

void close(TForm1& e) {
  HelpScreen& h = e.help_screen;
  SurfaceSet& s = e.graphics.surfaces;
  // `previous` holds the story picture that open saved. It must reach `frame` before the next line
  // overwrites `previous` with the help picture for the slide.
  s.frame.copy_from(s.previous);
  s.previous.copy_from(h.base);
  config_screen::slide(e, true);
  e.modes.screen_type = kStory;
  // Drops the pictures and the hovered region together, so they are loaded again at the next open.
  h = HelpScreen();
  present_frame(e);
}

}  // namespace

config_screen::Rect region(int n) {
  if (n >= 1 && n <= 11) {
    // Region 13 is the second row of the right column: index 13 - 12 = 1 gives y 71, so the
    // rectangle is 402, 71 to 764, 111.
    const int y = kRows[static_cast<size_t>(n - 1)];
    return {35, y, 397, y + kRegionHeight};
  }
  if (n >= 12 && n <= 22) {
    const int y = kRows[static_cast<size_t>(n - 12)];
    return {402, y, 764, y + kRegionHeight};
  }
  if (n == kCloseRegion) return {653, 552, 790, 580};
  return {};
}

void open(TForm1& e) {
  HelpScreen& h = e.help_screen;
  // Held above zero through the loading and the slide, and lowered again before the screen type
  // changes.
  ++e.modes.modal_busy;
  Surface loaded, normal;
  h.base = Surface(kScreenWidth, kScreenHeight);
  if (load_image(e.archives, "plug_0", loaded)) h.base.copy_from(loaded);
  load_image(e.archives, "plug_1", normal);
  h.explain = Surface();
  load_image(e.archives, "plug_exp", h.explain);
  for (int n = 1; n <= kRegions; ++n) {
    // Each opening turns all regions on again, whatever their variables held before.
    e.banks.S(kFirstStateVariable + n) = 1;
    copy(h.base, normal, region(n));
  }
  h.hover = Surface();
  load_image(e.archives, "plug_2", h.hover);

  SurfaceSet& s = e.graphics.surfaces;
  // The story frame must be saved before the help picture replaces it, for close restores it from
  // `previous`.
  s.previous.copy_from(s.frame);
  s.frame.copy_from(h.base);
  config_screen::slide(e, true);
  present_frame(e);
  --e.modes.modal_busy;
  e.modes.screen_type = kHelpScreen;
  h.hovered = 0;
}

void hover(TForm1& e, int x, int y) {
  HelpScreen& h = e.help_screen;
  int n = 0;
  for (int i = 1; i <= kRegions && n == 0; ++i)
    if (enabled(e, i) && region(i).contains(x, y)) n = i;
  if (n == h.hovered) return;
  Surface& screen = e.platform.screen();
  const config_screen::Rect line{kLineX, kLineY, kLineX + kLineWidth, kLineY + kLineHeight};
  if (h.hovered) {
    copy(screen, h.base, region(h.hovered));
    // With a new region the old line needs no clearing, because the strip drawn below covers the
    // same 616 x 28 area.
    if (n == 0) copy(screen, h.base, line);
  }
  if (n) {
    copy(screen, h.hover, region(n));
    // Strips are stacked in region order, so region 3 starts at row 56.
    screen.copy_rect(h.explain, 0, (n - 1) * kLineHeight, kLineWidth, kLineHeight, kLineX, kLineY);
  }
  e.platform.present();
  h.hovered = n;
}

void click(TForm1& e, platform::MouseButton button) {
  const bool right = button == platform::MouseButton::Right;
  // A right click closes from anywhere, a left click only over region 23.
  if (right || (button == platform::MouseButton::Left && e.help_screen.hovered == kCloseRegion)) close(e);
}

}  // namespace vestra::help_screen
