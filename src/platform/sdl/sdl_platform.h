#pragma once
// The desktop: an SDL2 window with the tool strip above the 800x600 picture.
#include <chrono>
#include <memory>

#include "platform/platform.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace vestra::sdl {

class SdlPlatform final : public platform::Platform {
 public:
  // Nothing when no window can be had (no display).
  static std::unique_ptr<SdlPlatform> create();
  ~SdlPlatform() override;

  uint32_t now_ms() override;
  void sleep_ms(uint32_t ms) override;
  std::vector<platform::InputEvent> pump() override;
  Surface& screen() override { return screen_; }
  void present() override;
  platform::Size desktop() override;
  void set_title(std::string_view utf8) override;
  void place_window(int left, int top) override;
  void show_window() override;
  platform::BoxAnswer message_box(std::string_view title, std::string_view text,
                                  platform::BoxKind kind) override;
  bool has_sound_device() override;
  bool open_url(std::string_view url) override;

 private:
  SdlPlatform() = default;
  void draw();

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  Surface screen_{800, 600};
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace vestra::sdl
