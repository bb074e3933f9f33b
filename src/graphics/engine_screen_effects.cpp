// The `special` screen effects of TForm1.
#include <string>

#include "graphics/graphics.h"
#include "graphics/mmx.h"
#include "graphics/screen_effects.h"
#include "shell/engine.h"

namespace vestra {

namespace {

// The effects pump messages while they wait; meanwhile the engine is busy, as
// the sepia fade is by its caller, so input does not reach the story.
class EffectRunning {
 public:
  explicit EffectRunning(TForm1& e) : e_(e) { ++e_.modes.modal_busy; }
  ~EffectRunning() { --e_.modes.modal_busy; }
  EffectRunning(const EffectRunning&) = delete;
  EffectRunning& operator=(const EffectRunning&) = delete;

 private:
  TForm1& e_;
};

}  // namespace

void TForm1::special_flash() {
  EffectRunning running(*this);
  Surface& screen = platform.screen();
  const Surface kept = screen;
  for (int i = 0; i < special::kFlashCount && !closed(); ++i) {
    screen.fill(0xFFFFFF);
    platform.present();
    sleep_pumping(special::kFlashMs);
    screen.copy_from(kept);
    platform.present();
    sleep_pumping(special::kFlashMs);
  }
}

void TForm1::special_jolt() {
  EffectRunning running(*this);
  for (int d = special::kJoltStart; d >= 2 && !closed(); d -= 2) {
    platform.place_window(settings.Left, settings.Top + special::jolt_offset(d));
    platform.present();
    sleep_pumping(special::kJoltMs);
  }
  platform.place_window(settings.Left, settings.Top);
}

void TForm1::special_darken_bands(int32_t top, int32_t bottom, int32_t level) {
  special::darken_bands(graphics.surfaces.frame, top, bottom, level);
  present_frame(*this);
}

void TForm1::special_sepia() {
  SurfaceSet& s = graphics.surfaces;
  // The fade starts from what the screen shows, not from the frame before the
  // last update.
  s.previous.copy_from(s.frame);
  special::sepia(s.scene);
  s.frame.copy_from(s.scene);
  paint_text_window_into_frame();
  Surface& screen = platform.screen();
  start_frame_clock(*this);
  for (int a = special::kSepiaStartLevel; a < 256 && !closed();) {
    mmx::frame_crossfade(s.frame, s.previous, a, screen);
    platform.present();
    a += special::kSepiaLevelStep * static_cast<int>(wait_frame(*this, special::kSepiaFrameMs));
  }
  present_frame(*this);
}

void TForm1::draw_completion_count(int32_t percent) {
  font::TextFont& f = text_window.fonts.get(special::kCountHeight);
  const std::string digits = std::to_string(percent);
  f.draw(platform.screen(), special::kCountRight - f.width(digits), special::kCountTop, digits, 0xFFFFFF);
  platform.present();
}

}  // namespace vestra
