// Surfaces, presentation, the frame clock and the display modes.
#include <cstring>

#include "graphics/graphics.h"
#include "shell/engine.h"

namespace vestra {

void create_surfaces(SurfaceSet& s) {
  for (Surface* full : {&s.background, &s.scene, &s.frame, &s.previous, &s.work, &s.choice,
                        &s.wipe_mask, &s.overlay, &s.novel, &s.scratch})
    full->resize(kScreenWidth, kScreenHeight);
  for (Surface& p : s.sprite_pictures) p.resize(200, kScreenHeight);
  for (Surface& m : s.sprite_masks) m.resize(200, kScreenHeight);
  s.parts = Surface();
}

void TForm1::create_surfaces() {
  vestra::create_surfaces(graphics.surfaces);
  // Gives the first wait_frame a starting point to measure from.
  graphics.frame_mark = platform.now_ms();
}

void TForm1::clear_frame_black() {
  graphics.surfaces.frame.fill(0);
  present_frame(*this);
}

void present_surface(TForm1& engine, const Surface& picture) {
  Surface& screen = engine.platform.screen();
  screen.copy_from(picture, 0, 0);
  engine.platform.present();
}

void present_frame(TForm1& engine) { present_surface(engine, engine.graphics.surfaces.frame); }

// Repaints from the surface that belongs to the current screen type, so the window can be restored
// without running any script.
void TForm1::PBPaint() {
  if (modes.screen_type == kWindowHidden) {
    present_surface(*this, graphics.surfaces.scene);
  } else if (modes.screen_type == kTitleMap) {
    platform.present();  // the title and map screen keeps the screen it drew
  } else {
    present_frame(*this);
  }
}

void start_frame_clock(TForm1& engine) { engine.graphics.frame_mark = engine.platform.now_ms(); }

// Sleeps to the next period boundary after the mark and returns how many periods the mark moved.
// With period 50, 30 ms elapsed sleeps 20 and returns 1; 120 ms elapsed gives n = 3, sleeps 30 and
// returns 3. The mark moves by whole periods, not to the current time, so oversleeping does not
// add up over frames.
uint32_t wait_frame(TForm1& engine, uint32_t period) {
  engine.process_messages();
  uint32_t& mark = engine.graphics.frame_mark;
  // Unsigned subtraction stays right when the millisecond clock wraps past zero.
  const uint32_t elapsed = engine.platform.now_ms() - mark;
  if (period == 0) {
    // No period to wait for: a zero would divide below.
    mark += elapsed;
    return 1;
  }
  if (elapsed < period) {
    engine.platform.sleep_ms(period - elapsed);
    mark += period;
    return 1;
  }
  const uint32_t n = elapsed / period + 1;
  // Widened first because n * period can pass 32 bits even when the remaining sleep fits.
  const uint64_t span = uint64_t{n} * period;
  engine.platform.sleep_ms(static_cast<uint32_t>(span - elapsed));
  mark += static_cast<uint32_t>(span);
  return n;
}

void wait_until(TForm1& engine, uint32_t deadline) {
  // The signed difference makes a passed deadline negative and survives a clock wrap: now
  // 0xFFFFFFF0 and deadline 0x10 give 32.
  const int32_t d = static_cast<int32_t>(deadline - engine.platform.now_ms());
  if (d > 0) engine.platform.sleep_ms(static_cast<uint32_t>(d));
  engine.process_messages();
}

void TForm1::enter_full_screen() {
  if (settings.screen_mode == 0 || graphics.full_screen) return;
  // 2 asks for borderless; any other nonzero setting counts as 1.
  const int mode = settings.screen_mode == 2 ? 2 : 1;
  if (platform.set_screen_mode(mode)) {
    graphics.full_screen = mode == 1;
    graphics.borderless = mode == 2;
    // The tool strip shows itself again when the mouse comes near it.
    menus.strip_shown = false;
    publish_ui();
    return;
  }
  // Refused: the window keeps its former size and place.
  platform.set_screen_mode(0);
  graphics.full_screen = graphics.borderless = false;
}

void TForm1::leave_full_screen() {
  if (!graphics.full_screen && !graphics.borderless) return;
  platform.set_screen_mode(0);
  graphics.full_screen = graphics.borderless = false;
  menus.strip_shown = true;
  publish_ui();
}

namespace {

// Keeps both settings fields and the stored value equal, so they change together.
void store_screen_mode(TForm1& engine, int32_t mode) {
  engine.settings.SMode = engine.settings.screen_mode = mode;
  engine.store.write_setting("SMode", mode);
}

}  // namespace

void leave_full_screen_on_resize(TForm1& engine) {
  // Tested before leaving, which clears the flag. A borderless window is left too, but its stored
  // mode stays.
  if (engine.graphics.full_screen) store_screen_mode(engine, 0);
  engine.leave_full_screen();
}

void toggle_full_screen(TForm1& engine) {
  Graphics& g = engine.graphics;
  if (g.full_screen || g.borderless) {
    engine.leave_full_screen();
    store_screen_mode(engine, 0);
    return;
  }
  const int32_t mode = engine.settings.SMode != 0 ? engine.settings.SMode : 1;
  // enter_full_screen reads this field and returns at once on 0, so it is set first.
  engine.settings.screen_mode = mode;
  engine.enter_full_screen();
  // The flags now tell whether the switch worked; a refused one is stored as 0, windowed.
  store_screen_mode(engine, g.full_screen || g.borderless ? mode : 0);
}

}  // namespace vestra
