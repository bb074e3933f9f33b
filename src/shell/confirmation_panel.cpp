/*
 * Draws the question into both the frame surface and the screen, after copying what each held
 * under it; hiding puts both copies back. Showing sets the panel's corner, and drawing and
 * hit-testing both work out the buttons from that corner, so they agree on where a button is. The
 * pictures must be loaded before a question is shown.
 */
#include "shell/confirmation_panel.h"

#include "common/log.h"
#include "graphics/image_loader.h"
#include "shell/engine.h"

namespace vestra {

namespace {

constexpr int kMessagePitch = 30, kMessageY = 13, kMessageLeftOfCentre = 10;

// Holds references into the panel's pictures, so it is built for one call and not kept.
struct Button {
  int x, y;
  const Surface& normal;
  const Surface& lit;
  bool contains(int px, int py) const {
    // The right and bottom edges are outside: at x 100 with a width of 80, 179 hits and 180 does
    // not.
    return px >= x && px < x + normal.width() && py >= y && py < y + normal.height();
  }
};

Button yes_button(const TForm1& f) {
  const ConfirmationPanel& p = f.confirmation_panel;
  return {p.x + f.definition.PANEL_YES[0], p.y + f.definition.PANEL_YES[1], p.yes, p.yes_lit};
}

Button no_button(const TForm1& f) {
  const ConfirmationPanel& p = f.confirmation_panel;
  return {p.x + f.definition.PANEL_NO[0], p.y + f.definition.PANEL_NO[1], p.no, p.no_lit};
}

// The button in the frame surface and on the screen.
void draw_button(TForm1& f, const Button& b, bool lit) {
  // Without a lit picture the button keeps its normal look under the mouse.
  const Surface& look = lit && !b.lit.empty() ? b.lit : b.normal;
  Surface& frame = f.graphics.surfaces.frame;
  frame.copy_from(look, b.x, b.y);
  f.platform.screen().copy_rect(frame, b.x, b.y, look.width(), look.height(), b.x, b.y);
}

void show_rect(TForm1& f, const Surface& from, int x, int y, int w, int h) {
  f.platform.screen().copy_rect(from, x, y, w, h, x, y);
}

}  // namespace

void load_confirmation_panel(TForm1& f) {
  ConfirmationPanel& p = f.confirmation_panel;
  p.usable = false;
  if (!f.definition.PANEL_USE) return;
  const Archives& a = f.archives;
  p.usable = load_image(a, "sys_panel", p.base);
  load_image(a, "sys_panel_y1", p.yes);
  load_image(a, "sys_panel_n1", p.no);
  load_image(a, "sys_panel_y2", p.yes_lit);
  load_image(a, "sys_panel_n2", p.no_lit);
  if (!p.usable) log("sys_panel: no picture; questions use the band");
}

void show_confirmation_panel(TForm1& f, std::string_view message) {
  ConfirmationPanel& p = f.confirmation_panel;
  Surface& frame = f.graphics.surfaces.frame;
  Surface& screen = f.platform.screen();
  p.x = f.definition.PANEL_BASE[0];
  p.y = f.definition.PANEL_BASE[1];
  const int w = p.base.width(), h = p.base.height();
  // Both copies must be taken before the panel is drawn, and separately, since the frame and the
  // screen can differ.
  p.screen_saved.resize(w, h);
  p.screen_saved.copy_rect(screen, p.x, p.y, w, h, 0, 0);
  p.frame_saved.resize(w, h);
  p.frame_saved.copy_rect(frame, p.x, p.y, w, h, 0, 0);
  // The message goes on a copy, or the next question would be written over this one.
  Surface drawn = p.base;
  if (font::GlyphRenderer* g = f.text_window.glyphs.get())
    g->DrawStringCentredPitch(message, w / 2 - kMessageLeftOfCentre, kMessagePitch, drawn, 0,
                              kMessageY);
  frame.copy_from(drawn, p.x, p.y);
  show_rect(f, frame, p.x, p.y, w, h);
  p.shown = true;
  draw_button(f, yes_button(f), false);
  draw_button(f, no_button(f), false);
  f.platform.present();
}

int confirmation_panel_button_at(const TForm1& f, int x, int y) {
  if (!f.confirmation_panel.shown) return 0;
  if (yes_button(f).contains(x, y)) return 1;
  if (no_button(f).contains(x, y)) return 2;
  return 0;
}

ChoiceRect confirmation_panel_button_rect(const TForm1& f, int button) {
  const Button b = button == 1 ? yes_button(f) : no_button(f);
  return {b.x, b.y, b.x + b.normal.width(), b.y + b.normal.height()};
}

// Both buttons are redrawn each time, so the one the mouse left goes back to normal; hovered 0
// leaves neither lit.
void highlight_confirmation_panel(TForm1& f, int hovered) {
  if (!f.confirmation_panel.shown) return;
  draw_button(f, yes_button(f), hovered == 1);
  draw_button(f, no_button(f), hovered == 2);
  f.platform.present();
}

void hide_confirmation_panel(TForm1& f) {
  ConfirmationPanel& p = f.confirmation_panel;
  // A second call must not restore again: the saved copies are gone by then.
  if (!p.shown) return;
  const int w = p.frame_saved.width(), h = p.frame_saved.height();
  f.graphics.surfaces.frame.copy_rect(p.frame_saved, 0, 0, w, h, p.x, p.y);
  f.platform.screen().copy_rect(p.screen_saved, 0, 0, w, h, p.x, p.y);
  f.platform.present();
  p.shown = false;
  p.screen_saved = Surface();
  p.frame_saved = Surface();
}

}  // namespace vestra
