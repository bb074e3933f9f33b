// The window and what it shows: the picture and the tool strip presented
// through the letterbox, and the display modes.
#include "platform/sdl/sdl_platform.h"

#include <SDL.h>

#include <algorithm>

#include "common/log.h"
#include "platform/sdl/sdl_shared.h"

namespace vestra::sdl {

void SdlPlatform::letterbox(SDL_Rect& out) {
  int w = kClientWidth, h = client_height();
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  // The largest rectangle of the client's aspect that fits, centred.
  int dw = w, dh = w * client_height() / kClientWidth;
  if (dh > h) {
    dh = h;
    dw = h * kClientWidth / client_height();
  }
  out = {(w - dw) / 2, (h - dh) / 2, dw, dh};
}

bool SdlPlatform::to_client(int wx, int wy, int& cx, int& cy) {
  SDL_Rect r;
  letterbox(r);
  if (r.w <= 0 || r.h <= 0) return false;
  cx = (wx - r.x) * kClientWidth / r.w;
  cy = (wy - r.y) * client_height() / r.h;
  return cx >= 0 && cy >= 0 && cx < kClientWidth && cy < client_height();
}

// The inverse of to_client, for a point of the picture.
void SdlPlatform::present() {
  SDL_UpdateTexture(texture_, nullptr, screen_.data(), screen_.stride());
  draw();
}

void SdlPlatform::set_ui(const platform::UiState& ui) {
  ui_ = ui;
  redraw_ = true;
  images_stale_ = true;
  // The developer controls make the client taller, below the picture.
  const int below = ui_.developer.name.empty() ? 0 : ui_.developer.height;
  if (below != developer_height_) {
    developer_height_ = below;
    if (kClientHeight + below > canvas_height_) {
      SDL_Texture* taller = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET,
                                              kClientWidth, kClientHeight + below);
      if (taller) {
        SDL_DestroyTexture(canvas_);
        canvas_ = taller;
        canvas_height_ = kClientHeight + below;
      } else {
        developer_height_ = 0;
      }
    }
    if (screen_mode_ == 0) SDL_SetWindowSize(window_, kClientWidth, client_height());
  }
}

void SdlPlatform::draw() {
  redraw_ = false;
  SDL_SetRenderTarget(renderer_, canvas_);
  SDL_Rect picture{0, picture_top(), 800, 600};
  SDL_RenderCopy(renderer_, texture_, nullptr, &picture);
  if (picture_top() > 0 || ui_.strip_shown) {
    SDL_Rect strip{0, 0, kClientWidth, kPictureTop};
    SDL_SetRenderDrawColor(renderer_, 212, 208, 200, 255);
    SDL_RenderFillRect(renderer_, &strip);
  }
  if (imgui_) draw_ui();
  SDL_SetRenderTarget(renderer_, nullptr);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_Rect box;
  letterbox(box);
  SDL_Rect shown{0, 0, kClientWidth, client_height()};
  SDL_RenderCopy(renderer_, canvas_, &shown, &box);
  SDL_RenderPresent(renderer_);
}

// The tool strip and the popup menu, drawn on the canvas at client scale.
}  // namespace vestra::sdl

// The display modes: the window, exclusive full screen at 800x600 (desktop full
// screen when the display offers no such mode), and a borderless window over
// the desktop.
namespace vestra::sdl {

bool SdlPlatform::set_screen_mode(int mode) {
  if (mode == screen_mode_) return true;
  const int display = std::max(0, SDL_GetWindowDisplayIndex(window_));
  if (screen_mode_ == 0) {
    SDL_GetWindowPosition(window_, &saved_x_, &saved_y_);
    SDL_GetWindowSize(window_, &saved_w_, &saved_h_);
  }
  mode_changed_at_ = SDL_GetTicks();
  bool ok = true;
  if (mode == 0) {
    SDL_SetWindowFullscreen(window_, 0);
    SDL_SetWindowBordered(window_, SDL_TRUE);
    SDL_SetWindowResizable(window_, SDL_TRUE);
    SDL_SetWindowSize(window_, saved_w_, saved_h_);
    SDL_SetWindowPosition(window_, saved_x_, saved_y_);
  } else if (mode == 1) {
    SDL_DisplayMode want{0, 800, 600, 0, nullptr}, got{};
    if (SDL_GetClosestDisplayMode(display, &want, &got) && got.w == 800 && got.h == 600) {
      ok = SDL_SetWindowDisplayMode(window_, &got) == 0 &&
           SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN) == 0;
    } else {
      ok = false;
    }
    if (!ok) ok = SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP) == 0;
  } else {
    SDL_Rect bounds{0, 0, 800, 600};
    SDL_GetDisplayBounds(display, &bounds);
    SDL_SetWindowFullscreen(window_, 0);
    SDL_SetWindowResizable(window_, SDL_FALSE);
    SDL_SetWindowBordered(window_, SDL_FALSE);
    SDL_SetWindowPosition(window_, bounds.x, bounds.y);
    SDL_SetWindowSize(window_, bounds.w, bounds.h);
  }
  if (!ok) {
    log("SDL: full screen: ", SDL_GetError());
    return false;
  }
  screen_mode_ = mode;
  mode_changed_at_ = SDL_GetTicks();
  draw();
  return true;
}

}  // namespace vestra::sdl
