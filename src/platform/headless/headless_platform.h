#pragma once
// The automation runner's machine: a virtual clock that sleeping moves forward at
// once, input taken from a timed file, no window and no sound card.
#include <deque>
#include <filesystem>
#include <functional>

#include "platform/headless/input_script.h"
#include "platform/platform.h"

namespace vestra::headless {

struct Options {
  std::vector<ScriptedEvent> events;  // file paths already resolved
  uint32_t max_ms = 600000;
  platform::Size desktop{1920, 1080};
  // What reaching max_ms does; none: the run ends with exit code 3, as the
  // runner's contract says. A program that drives an engine itself may stop
  // it another way (it must not return into the engine).
  std::function<void()> on_time_limit;
};

class HeadlessPlatform final : public platform::Platform {
 public:
  explicit HeadlessPlatform(Options options);

  uint32_t now_ms() override { return now_; }
  // Moves the time limit (for programs that run one engine through many inputs).
  void set_time_limit(uint32_t max_ms) { options_.max_ms = max_ms; }
  void sleep_ms(uint32_t ms) override;
  std::vector<platform::InputEvent> pump() override;
  Surface& screen() override { return screen_; }
  void present() override {}
  platform::Size desktop() override { return options_.desktop; }
  void set_title(std::string_view utf8) override { title_ = utf8; }
  void place_window(int left, int top) override {
    left_ = left;
    top_ = top;
  }
  void show_window() override {}
  bool set_screen_mode(int mode) override {
    if (mode != 0 && refuse_full_screen_) return false;
    screen_mode_ = mode;
    return true;
  }
  int screen_mode() const { return screen_mode_; }
  // Stands in for a display that offers no full-screen mode.
  void refuse_full_screen(bool refuse) { refuse_full_screen_ = refuse; }
  void set_ui(const platform::UiState& ui) override { ui_ = ui; }
  // What the window would show now.
  const platform::UiState& ui() const { return ui_; }
  platform::BoxAnswer message_box(std::string_view title, std::string_view text,
                                  platform::BoxKind kind) override;
  bool has_sound_device() override { return true; }
  // A null sink: sound is consumed at the device rate as the clock moves.
  bool open_audio(uint32_t rate, AudioFill fill) override;
  void close_audio() override { fill_ = nullptr; }
  bool open_url(std::string_view url) override;
  // Recorded, and delivered at the next pump as the mouse move a window system sends.
  void warp_mouse(int x, int y) override;
  // Recorded only: there is no pointer to show.
  void set_cursor(int cursor) override { cursor_ = cursor; }
  int cursor() const { return cursor_; }

  const std::string& title() const { return title_; }

 private:
  void deliver(const ScriptedEvent& e, std::vector<platform::InputEvent>& out);
  void take_due_answers();

  Options options_;
  std::vector<bool> taken_;
  size_t next_ = 0;
  bool quit_pending_ = false;
  uint32_t now_ = 0;
  Surface screen_{800, 600};
  std::deque<bool> answers_;
  std::string title_;
  int left_ = 0, top_ = 0;
  int screen_mode_ = 0;
  bool refuse_full_screen_ = false;
  AudioFill fill_;
  uint32_t audio_rate_ = 0;
  uint64_t audio_frames_ = 0;  // consumed since the output opened
  uint32_t audio_opened_ = 0;
  std::vector<platform::InputEvent> warps_;
  int cursor_ = 0;
  platform::UiState ui_;
};

}  // namespace vestra::headless
