// The window's size and look as the player chose them: a whole multiple of the
// client or as large as the screen, whole multiples only, a smooth or sharp
// filter, the "表示" menu that offers them, and where the window stands; kept
// in Vestra's own display.ini. In full screen the pointer hides when it rests.
#include "platform/sdl/sdl_platform.h"

#include <SDL.h>
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/sdl/sdl_shared.h"

namespace vestra::sdl {

namespace {

using platform::kScaleFit;
using platform::kScaleFree;
using platform::Rect;
using platform::Size;

// The pointer hides after resting this long in full screen.
constexpr uint32_t kPointerRest = 2000;
// Before the window manager has framed the window its caption's height is not
// known; this much is kept free for it.
constexpr int kCaptionGuess = 32;
// The engine's place is that of a form as wide as the client and its borders.
constexpr int kFormWidth = kClientWidth + 8;

Rect rect_of(const SDL_Rect& r) { return {r.x, r.y, r.w, r.h}; }

// The window manager's frame left of and above the client; none when it has
// not framed the window (yet) or there is none.
void frame_offset(SDL_Window* w, int& left, int& top) {
  int bottom = 0, right = 0;
  left = top = 0;
  if (SDL_GetWindowBordersSize(w, &top, &left, &bottom, &right) != 0) left = top = 0;
}

}  // namespace

void SdlPlatform::configure_display(const std::filesystem::path& settings, int scale) {
  display_store_ = std::make_unique<platform::IniRegistry>(settings);
  prefs_ = platform::read_display_prefs(*display_store_);
  if (scale != 0) prefs_.scale = scale;
  const Size s = window_size(prefs_.scale);
  SDL_SetWindowSize(window_, s.width, s.height);
}

Size SdlPlatform::client_size() const { return {kClientWidth, kClientHeight + developer_height_}; }

// Where a window may stand: the display's usable area less the frame the
// window manager puts around it.
Rect SdlPlatform::usable_area() const {
  const int display = std::max(0, SDL_GetWindowDisplayIndex(window_));
  SDL_Rect r{0, 0, 1920, 1080};
  if (SDL_GetDisplayUsableBounds(display, &r) != 0) SDL_GetDisplayBounds(display, &r);
  int top = 0, left = 0, bottom = 0, right = 0;
  if (SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) != 0) top = kCaptionGuess;
  return {r.x + left, r.y + top, std::max(1, r.w - left - right), std::max(1, r.h - top - bottom)};
}

Size SdlPlatform::window_size(int scale) const {
  if (scale == kScaleFit) {
    const Rect a = usable_area();
    return platform::fit_size(client_size(), {a.width, a.height}, prefs_.integer_only);
  }
  if (scale == kScaleFree) {
    if (prefs_.window) return {prefs_.window->width, prefs_.window->height};
    return client_size();
  }
  return platform::scaled_size(client_size(), scale);
}

// A new size keeps the window's middle where it was, inside the usable area.
// A size of the player's own keeps its width when the client grows or
// shrinks (the developer controls below the picture).
void SdlPlatform::resize_window() {
  int x = 0, y = 0, w = 0, h = 0;
  SDL_GetWindowPosition(window_, &x, &y);
  SDL_GetWindowSize(window_, &w, &h);
  if (screen_mode_ != 0) w = saved_w_;
  const Size client = client_size();
  const Size s = prefs_.scale == kScaleFree ? Size{w, w * client.height / client.width} : window_size(prefs_.scale);
  if (screen_mode_ != 0) {
    // Full screen keeps its size; the window comes back at the new one.
    saved_w_ = s.width;
    saved_h_ = s.height;
    return;
  }
  const Rect a = usable_area();
  x = std::clamp(x + (w - s.width) / 2, a.x, std::max(a.x, a.x + a.width - s.width));
  y = std::clamp(y + (h - s.height) / 2, a.y, std::max(a.y, a.y + a.height - s.height));
  SDL_SetWindowSize(window_, s.width, s.height);
  SDL_SetWindowPosition(window_, x, y);
  save_display();
}

// A size the player dragged the window to is the size from then on.
void SdlPlatform::note_resize() {
  if (screen_mode_ != 0 || SDL_GetTicks() - mode_changed_at_ <= 500) return;
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  const Size chosen = window_size(prefs_.scale);
  if (w != chosen.width || h != chosen.height) prefs_.scale = kScaleFree;
}

// The engine places the window once at start-up (centred, or where its settings
// say) and then moves it about that place to shake it. The first place is taken
// for a window of the unscaled size, so the scaled one keeps its middle; a
// place remembered from the last run comes first when it is still on a
// display. Shakes move the window by their offset at the window's scale, from
// wherever the player put it, and back.
void SdlPlatform::place_window(int left, int top) {
  int x = 0, y = 0, w = 0, h = 0;
  SDL_GetWindowPosition(window_, &x, &y);
  SDL_GetWindowSize(window_, &w, &h);
  if (!placed_) {
    placed_ = true;
    rest_left_ = left;
    rest_top_ = top;
    std::vector<Rect> displays;
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
      SDL_Rect r;
      if (SDL_GetDisplayBounds(i, &r) == 0) displays.push_back(rect_of(r));
    }
    if (prefs_.window && platform::on_some_display({prefs_.window->x, prefs_.window->y, w, h}, displays)) {
      // The place kept is the frame's. A window not shown yet is framed
      // where it is put; a shown one is placed by its client.
      int frame_left = 0, frame_top = 0;
      if (shown_) frame_offset(window_, frame_left, frame_top);
      SDL_SetWindowPosition(window_, prefs_.window->x + frame_left, prefs_.window->y + frame_top);
      return;
    }
    const Rect a = usable_area();
    x = std::clamp(left + (kFormWidth - w) / 2, a.x, std::max(a.x, a.x + a.width - w));
    y = std::clamp(top + (kClientHeight - h) / 2, a.y, std::max(a.y, a.y + a.height - h));
    SDL_SetWindowPosition(window_, x, y);
    return;
  }
  if (screen_mode_ != 0) return;
  const bool at_rest = left == rest_left_ && top == rest_top_;
  if (!shaking_) {
    if (at_rest) return;
    shaking_ = true;
    rest_x_ = x;
    rest_y_ = y;
  }
  if (at_rest) {
    shaking_ = false;
    SDL_SetWindowPosition(window_, rest_x_, rest_y_);
    return;
  }
  const double scale = static_cast<double>(w) / kClientWidth;
  SDL_SetWindowPosition(window_, rest_x_ + static_cast<int>(std::lround((left - rest_left_) * scale)),
                        rest_y_ + static_cast<int>(std::lround((top - rest_top_) * scale)));
}

void SdlPlatform::save_display() {
  if (!display_store_) return;
  Rect r{saved_x_, saved_y_, saved_w_, saved_h_};
  int frame_left = saved_frame_left_, frame_top = saved_frame_top_;
  if (screen_mode_ == 0) {
    SDL_GetWindowPosition(window_, &r.x, &r.y);
    SDL_GetWindowSize(window_, &r.width, &r.height);
    // Moved about by a shake: the place it shakes around.
    if (shaking_) r.x = rest_x_, r.y = rest_y_;
    frame_offset(window_, frame_left, frame_top);
  }
  // The frame's place, where the next start puts the window before its frame
  // is known: the client's would move the window down by its caption at every
  // start.
  r.x -= frame_left;
  r.y -= frame_top;
  if (r.width > 0 && r.height > 0) prefs_.window = r;
  platform::write_display_prefs(*display_store_, prefs_);
}

// Inside the tool strip, after the game's buttons: a menu of our own. It is
// drawn apart from the strip, which full screen hides when the mouse leaves it.
void SdlPlatform::draw_display_button() {
  if (ImGui::Button("表示##VestraDisplay")) {
    display_menu_asked_ = true;
    display_menu_x_ = ImGui::GetItemRectMin().x;
  }
}

void SdlPlatform::draw_display_menu() {
  if (std::exchange(display_menu_asked_, false)) {
    ImGui::OpenPopup("VestraDisplay");
    ImGui::SetNextWindowPos(ImVec2(display_menu_x_, kPictureTop - 3));
    // A new popup is only measured in its first frame and drawn in the next:
    // without these frames it would wait for the next move of the mouse.
    want_imgui_frames(3);
  }
  display_menu_open_ = ImGui::BeginPopup("VestraDisplay");
  if (!display_menu_open_) return;
  const bool windowed = screen_mode_ == 0;
  const Rect a = usable_area();
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  static constexpr const char* kScales[] = {"1×", "2×", "3×"};
  for (int s = 1; s <= 3; ++s) {
    const Size size = window_size(s);
    const bool fits = size.width <= a.width && size.height <= a.height;
    if (ImGui::MenuItem(kScales[s - 1], nullptr, windowed && w == size.width && h == size.height,
                        windowed && (fits || s == 1))) {
      prefs_.scale = s;
      resize_window();
    }
  }
  const Size fit = window_size(kScaleFit);
  if (ImGui::MenuItem("画面に合わせる", nullptr,
                      windowed && prefs_.scale == kScaleFit && w == fit.width && h == fit.height, windowed)) {
    prefs_.scale = kScaleFit;
    resize_window();
  }
  ImGui::Separator();
  if (ImGui::MenuItem("整数倍だけで拡大", nullptr, prefs_.integer_only)) {
    prefs_.integer_only = !prefs_.integer_only;
    if (prefs_.scale == kScaleFit) resize_window();
    else save_display();
  }
  ImGui::Separator();
  if (ImGui::MenuItem("なめらか", nullptr, !prefs_.sharp)) {
    prefs_.sharp = false;
    save_display();
  }
  if (ImGui::MenuItem("くっきり", nullptr, prefs_.sharp)) {
    prefs_.sharp = true;
    save_display();
  }
  ImGui::EndPopup();
}

// In full screen the pointer goes when it has rested two seconds, and comes
// back with the next move.
void SdlPlatform::hide_resting_pointer(bool moved) {
  const uint32_t now = SDL_GetTicks();
  if (moved) pointer_moved_at_ = now;
  const bool hide = screen_mode_ != 0 && now - pointer_moved_at_ >= kPointerRest;
  if (hide == pointer_hidden_) return;
  pointer_hidden_ = hide;
  SDL_ShowCursor(hide ? SDL_DISABLE : SDL_ENABLE);
}

}  // namespace vestra::sdl
