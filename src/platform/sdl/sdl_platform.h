#pragma once
// The desktop: an SDL2 window with the tool strip above the 800x600 picture.
#include <array>
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"

struct SDL_Cursor;
struct SDL_Rect;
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
  void set_ui(const platform::UiState& ui) override;
  bool set_screen_mode(int mode) override;
  bool has_sound_device() override;
  bool open_audio(uint32_t rate, AudioFill fill) override;
  void close_audio() override;
  void lock_audio() override;
  void unlock_audio() override;
  bool open_url(std::string_view url) override;
  void warp_mouse(int x, int y) override;
  void set_cursor(int cursor) override;

 private:
  SdlPlatform() = default;
  bool init_imgui();
  void draw();
  void draw_ui();
  void draw_dialog();
  void draw_tool_windows();
  // A dialog's controls at their client positions in the current ImGui window.
  void draw_controls(const platform::UiDialog& d);
  void draw_image(const platform::UiDialog& d, const platform::UiDialogControl& c);
  // Window pixels to client pixels (the 800x624 canvas), through the letterbox.
  bool to_client(int wx, int wy, int& cx, int& cy);
  void letterbox(SDL_Rect& out);
  // Full screen shows the picture alone at the canvas top; the window shows the
  // tool strip above it.
  int picture_top() const { return screen_mode_ ? 0 : 24; }
  int client_height() const { return screen_mode_ ? 600 : 624 + developer_height_; }
  void apply_cursor();

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;  // the picture
  SDL_Texture* canvas_ = nullptr;   // the client area: tool strip and picture
  bool imgui_ = false;
  platform::UiState ui_;
  std::vector<platform::InputEvent> pending_;  // controls clicked while drawing
  bool redraw_ = false;
  int developer_height_ = 0;  // the developer controls below the picture
  int canvas_height_ = 0;
  // Image controls by dialog and control name; refilled after every set_ui.
  std::map<std::string, SDL_Texture*> images_;
  bool images_stale_ = false;
  std::string image_held_;  // the Image a mouse button went down on
  int image_held_button_ = 0;
  int image_last_x_ = -1, image_last_y_ = -1;
  int screen_mode_ = 0;
  int saved_x_ = 0, saved_y_ = 0, saved_w_ = 0, saved_h_ = 0;  // the window before full screen
  uint32_t mode_changed_at_ = 0;  // resizes that follow a mode change are ours
  Surface screen_{800, 600};
  int cursor_ = 0;
  bool menus_own_cursor_ = true;  // the menus set the pointer while the mouse is over them
  std::array<SDL_Cursor*, 12> cursors_{};  // by SDL_SystemCursor, made on first use
  uint32_t audio_device_ = 0;  // SDL_AudioDeviceID; 0 none
  AudioFill audio_fill_;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace vestra::sdl
