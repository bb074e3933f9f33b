#pragma once
// The desktop: an SDL2 window with the tool strip above the 800x600 picture.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/changed_pixels.h"
#include "platform/display_prefs.h"
#include "platform/platform.h"
#include "platform/registry.h"

struct SDL_Cursor;
struct SDL_Surface;
union SDL_Event;
struct SDL_Rect;
struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
struct _SDL_GameController;

namespace vestra::sdl {

class SdlPlatform final : public platform::Platform {
 public:
  // Nothing when no window can be had (no display).
  static std::unique_ptr<SdlPlatform> create();
  ~SdlPlatform() override;
  // The player's display choices, kept in vestra/display.ini of the settings
  // folder: the window is sized by them, or `scale` (1-4) times when given,
  // and they are kept again when they change and when the window goes.
  void configure_display(const std::filesystem::path& settings, int scale);

  uint32_t now_ms() override;
  void sleep_ms(uint32_t ms) override;
  std::vector<platform::InputEvent> pump() override;
  Surface& screen() override { return screen_; }
  void present() override;
  void present_area(int x, int y, int w, int h) override;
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
  // A signal asked the game to end.
  static bool terminate_requested();
  // Presenting (window.cpp): only what changed reaches the display.
  void refresh();
  void present_direct(SDL_Surface* surface, bool imgui_frame);
  void present_rendered(bool imgui_frame);
  void present_scaled_area(const platform::PixelRect& r);
  bool canvas_for(int height);
  void draw_strip();
  bool at_own_size();
  bool imgui_over(const platform::PixelRect& r) const;
  // The window was exposed, resized or changed mode: everything is drawn again.
  void window_changed();
  void want_imgui_frames(int n) { imgui_frames_ = std::max(imgui_frames_, n); }
  void draw_ui();
  void draw_popup();
  void draw_box();
  // Input (input.cpp): the mouse's share and the message box's keys.
  bool take_mouse(const SDL_Event& e, std::vector<platform::InputEvent>& out);
  bool box_key(const SDL_Event& e);
  bool over_imgui_window(float x, float y) const;
  bool mouse_over_imgui();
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
  // Game controllers (gamepad.cpp): a controller event as the engine's pad
  // buttons (false when the event is none of theirs).
  void start_gamepads();
  void stop_gamepads();
  bool gamepad_event(const SDL_Event& e, std::vector<platform::InputEvent>& out);
  void update_pad_navigation();
  // The window's size, filter and place (display.cpp).
  platform::Size client_size() const;
  platform::Rect usable_area() const;
  platform::Size window_size(int scale) const;
  void resize_window();
  void note_resize();
  void save_display();
  void draw_display_button();
  void draw_display_menu();
  void hide_resting_pointer(bool moved);
  // PrintScreen (screenshot.cpp).
  void take_screenshot();
  void draw_notice();

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  // SDL's software renderer, chosen where OpenGL would be drawn by the processor
  // anyway: it draws into the window's own pixels, which keep what was drawn.
  bool software_ = false;
  SDL_Texture* texture_ = nullptr;  // the picture, for the renderer's passes
  std::vector<uint32_t> uploaded_;  // the picture as texture_ holds it
  SDL_Texture* canvas_ = nullptr;   // the client area, while the window is scaled
  int canvas_height_ = 0;
  platform::PixelRect presented_;   // where the engine presented changes since the last frame
  bool window_stale_ = true;        // everything must be drawn again
  int imgui_frames_ = 0;            // ImGui frames still wanted after a change
  bool imgui_ = false;
  platform::UiState ui_;
  std::vector<platform::InputEvent> pending_;  // controls clicked while drawing
  int developer_height_ = 0;  // the developer controls below the picture
  // The popup menu's place in client pixels as last drawn: a click outside it
  // is the game's, which closes the menu.
  float popup_left_ = 0, popup_top_ = 0, popup_right_ = 0, popup_bottom_ = 0;
  std::string popup_opened_;  // the menu ImGui was told to open
  std::vector<std::array<float, 4>> imgui_windows_;  // left, top, right, bottom as last drawn
  std::array<bool, 3> game_pressed_{};  // mouse buttons whose press went to the game
  // A system message box up in the window; answer -1 until it is answered.
  struct Box {
    bool open = false;
    std::string title, text;
    platform::BoxKind kind = platform::BoxKind::Information;
    int answer = -1;  // a platform::BoxAnswer
  } box_;
  bool shown_ = false;
  bool terminate_sent_ = false;
  // Image controls by dialog and control name; refilled after every set_ui.
  std::map<std::string, SDL_Texture*> images_;
  bool images_stale_ = false;
  std::string image_held_;  // the Image a mouse button went down on
  int image_held_button_ = 0;
  int image_last_x_ = -1, image_last_y_ = -1;
  int screen_mode_ = 0;
  int saved_x_ = 0, saved_y_ = 0, saved_w_ = 0, saved_h_ = 0;  // the window before full screen
  int saved_frame_left_ = 0, saved_frame_top_ = 0;              // and its frame's borders then
  uint32_t mode_changed_at_ = 0;  // resizes that follow a mode change are ours
  Surface screen_{800, 600};
  int cursor_ = 0;
  bool menus_own_cursor_ = true;  // the menus set the pointer while the mouse is over them
  std::array<SDL_Cursor*, 12> cursors_{};  // by SDL_SystemCursor, made on first use
  struct PadDevice {
    _SDL_GameController* controller = nullptr;
    std::array<bool, platform::kPadButtons> buttons{};
    std::array<bool, 4> stick{};  // up, down, left, right
  };
  std::map<int32_t, PadDevice> pads_;  // by joystick instance
  std::array<bool, platform::kPadButtons> held_pad_{};  // as the engine was told
  std::unique_ptr<platform::IniRegistry> display_store_;
  platform::DisplayPrefs prefs_;
  bool display_menu_asked_ = false, display_menu_open_ = false;
  float display_menu_x_ = 0;
  // The engine's first place for the window, and where the window stood when a
  // shake moved it from there.
  bool placed_ = false, shaking_ = false;
  int rest_left_ = 0, rest_top_ = 0, rest_x_ = 0, rest_y_ = 0;
  uint32_t pointer_moved_at_ = 0;
  bool pointer_hidden_ = false;
  std::string title_;
  std::string notice_;  // shown over the picture until notice_until_
  uint32_t notice_until_ = 0;
  uint32_t audio_device_ = 0;  // SDL_AudioDeviceID; 0 none
  AudioFill audio_fill_;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace vestra::sdl
