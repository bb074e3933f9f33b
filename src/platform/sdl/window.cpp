// The window and what it shows: the picture and the tool strip presented
// through the letterbox, and the display modes.
#include "platform/sdl/sdl_platform.h"

#include <SDL.h>

#include <algorithm>

#include <imgui.h>
#include <backends/imgui_impl_sdlrenderer.h>

#include "common/log.h"
#include "platform/changed_pixels.h"
#include "platform/sdl/sdl_shared.h"

namespace vestra::sdl {

void SdlPlatform::letterbox(SDL_Rect& out) {
  // The window's pixels, not the renderer's output: while the canvas is the
  // render target (the menus are drawn then) the output is the canvas itself.
  int w = kClientWidth, h = client_height();
  SDL_GetWindowSizeInPixels(window_, &w, &h);
  // The largest rectangle of the client's aspect that fits, centred; a whole
  // multiple of the client when the player wants only those.
  const platform::Rect r = platform::canvas_rect({kClientWidth, client_height()}, {w, h}, prefs_.integer_only);
  out = {r.x, r.y, r.width, r.height};
}

bool SdlPlatform::to_client(int wx, int wy, int& cx, int& cy) {
  SDL_Rect r;
  letterbox(r);
  if (r.w <= 0 || r.h <= 0) return false;
  cx = (wx - r.x) * kClientWidth / r.w;
  cy = (wy - r.y) * client_height() / r.h;
  return cx >= 0 && cy >= 0 && cx < kClientWidth && cy < client_height();
}

void SdlPlatform::present() {
  presented_ = {0, 0, 800, 600};
  refresh();
}

void SdlPlatform::present_area(int x, int y, int w, int h) {
  presented_ = platform::bounding(presented_, {x, y, w, h});
  refresh();
}

void SdlPlatform::set_ui(const platform::UiState& ui) {
  ui_ = ui;
  // A change shows at once; ImGui lays out new windows over two frames.
  want_imgui_frames(3);
  images_stale_ = true;
  // The developer controls make the client taller, below the picture.
  const int below = ui_.developer.name.empty() ? 0 : ui_.developer.height;
  if (below != developer_height_) {
    developer_height_ = below;
    resize_window();
    window_changed();
  }
}

void SdlPlatform::window_changed() {
  window_stale_ = true;
  want_imgui_frames(3);
}

bool SdlPlatform::at_own_size() {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  return w == kClientWidth && h == client_height();
}

// Whether ImGui's last frame drew anything over this rectangle of the picture,
// which a change of the picture there then draws over.
bool SdlPlatform::imgui_over(const platform::PixelRect& r) const {
  if (r.empty()) return false;
  const float x0 = static_cast<float>(r.x), y0 = static_cast<float>(r.y + picture_top());
  const float x1 = x0 + static_cast<float>(r.width), y1 = y0 + static_cast<float>(r.height);
  for (const auto& w : imgui_windows_)
    if (x0 < w[2] && w[0] < x1 && y0 < w[3] && w[1] < y1) return true;
  return false;
}

// Draws what changed since the last frame: nothing at all when neither the
// picture nor the controls around it did.
void SdlPlatform::refresh() {
  // ImGui draws after a change of the menus or input for it, while a message
  // box waits, a caret blinks or a notice is up, and where the picture changed
  // under it.
  const bool imgui_frame = imgui_ && (imgui_frames_ > 0 || window_stale_ || box_.open || !notice_.empty() ||
                                      ImGui::GetIO().WantTextInput || imgui_over(presented_));
  SDL_Surface* surface = software_ && at_own_size() ? SDL_GetWindowSurface(window_) : nullptr;
  if (surface && surface->format->BytesPerPixel == 4 && surface->format->Rmask == 0xFF0000 &&
      surface->format->Bmask == 0xFF) {
    present_direct(surface, imgui_frame);
  } else {
    present_rendered(imgui_frame);
  }
  presented_ = {};
  window_stale_ = false;
  if (imgui_frame && imgui_frames_ > 0) --imgui_frames_;
}

// The software renderer draws into the window's own pixels, which keep what was
// drawn: the picture's changed pixels go straight there, and only their
// rectangle is sent to the display. ImGui, when it draws, draws over them.
void SdlPlatform::present_direct(SDL_Surface* surface, bool imgui_frame) {
  // Over ImGui's last frame, the whole picture is looked at again.
  const platform::PixelRect area = imgui_frame || window_stale_ ? platform::PixelRect{0, 0, 800, 600} : presented_;
  if (area.empty()) return;
  if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
  uint8_t* picture = static_cast<uint8_t*>(surface->pixels) + static_cast<ptrdiff_t>(picture_top()) * surface->pitch;
  const platform::PixelRect r = platform::copy_changed_pixels(screen_, area, picture, surface->pitch);
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  if (imgui_frame) {
    draw_strip();
    draw_ui();
    SDL_RenderPresent(renderer_);
    return;
  }
  if (window_stale_) {
    SDL_UpdateWindowSurface(window_);
    return;
  }
  if (r.empty()) return;
  SDL_Rect shown{r.x, r.y + picture_top(), r.width, r.height};
  SDL_UpdateWindowSurfaceRects(window_, &shown, 1);
}

// Through the renderer's passes: the changed rectangle of the picture is
// uploaded; at its own size the client is drawn straight to the window, scaled
// through a canvas of the client's size.
void SdlPlatform::present_rendered(bool imgui_frame) {
  // After the direct path the texture is behind the picture everywhere.
  const platform::PixelRect area = window_stale_ ? platform::PixelRect{0, 0, 800, 600} : presented_;
  platform::PixelRect changed;
  if (!area.empty()) {
    const platform::PixelRect r = platform::copy_changed_pixels(
        screen_, area, reinterpret_cast<uint8_t*>(uploaded_.data()), kClientWidth * 4);
    changed = r;
    if (!r.empty()) {
      SDL_Rect rect{r.x, r.y, r.width, r.height};
      SDL_UpdateTexture(texture_, &rect, &uploaded_[static_cast<size_t>(r.y) * kClientWidth + r.x], kClientWidth * 4);
    } else if (!imgui_frame && !window_stale_) {
      return;
    }
  } else if (!imgui_frame && !window_stale_) {
    return;
  }
  const bool scaled = !at_own_size();
  if (scaled && !canvas_for(client_height())) return;
  if (scaled && software_ && !imgui_frame && !window_stale_ && !changed.empty()) {
    present_scaled_area(changed);
    return;
  }
  SDL_SetRenderTarget(renderer_, scaled ? canvas_ : nullptr);
  SDL_Rect picture{0, picture_top(), 800, 600};
  SDL_RenderCopy(renderer_, texture_, nullptr, &picture);
  draw_strip();
  // Without a new ImGui frame, its last one is drawn again.
  if (imgui_frame) draw_ui();
  else if (imgui_ && ImGui::GetDrawData()) ImGui_ImplSDLRenderer_RenderDrawData(ImGui::GetDrawData());
  if (scaled) {
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_Rect box;
    letterbox(box);
    SDL_Rect shown{0, 0, kClientWidth, client_height()};
    SDL_SetTextureScaleMode(canvas_, prefs_.sharp ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
    SDL_RenderCopy(renderer_, canvas_, &shown, &box);
  }
  SDL_RenderPresent(renderer_);
}

// The software renderer keeps the scaled window's pixels too: a change of the
// picture alone is drawn into the canvas and scaled to its own place (a pixel
// wider all round, for the filter), and only that place is sent to the display.
void SdlPlatform::present_scaled_area(const platform::PixelRect& r) {
  SDL_SetRenderTarget(renderer_, canvas_);
  const SDL_Rect from{r.x, r.y, r.width, r.height}, in_canvas{r.x, r.y + picture_top(), r.width, r.height};
  SDL_RenderCopy(renderer_, texture_, &from, &in_canvas);
  SDL_SetRenderTarget(renderer_, nullptr);
  SDL_Rect box;
  letterbox(box);
  const int x0 = std::max(in_canvas.x - 1, 0), y0 = std::max(in_canvas.y - 1, 0);
  const int x1 = std::min(in_canvas.x + in_canvas.w + 1, kClientWidth);
  const int y1 = std::min(in_canvas.y + in_canvas.h + 1, client_height());
  const SDL_Rect src{x0, y0, x1 - x0, y1 - y0};
  const int dx0 = box.x + x0 * box.w / kClientWidth, dy0 = box.y + y0 * box.h / client_height();
  const int dx1 = box.x + x1 * box.w / kClientWidth, dy1 = box.y + y1 * box.h / client_height();
  const SDL_Rect dst{dx0, dy0, dx1 - dx0, dy1 - dy0};
  SDL_RenderCopy(renderer_, canvas_, &src, &dst);
  SDL_RenderFlush(renderer_);
  SDL_UpdateWindowSurfaceRects(window_, &dst, 1);
}

// The client area drawn at its own size before it is scaled to the window, made
// when the window is first scaled.
bool SdlPlatform::canvas_for(int height) {
  if (canvas_ && canvas_height_ >= height) return true;
  SDL_Texture* taller =
      SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET, kClientWidth, height);
  if (!taller) {
    log("SDL: ", SDL_GetError());
    return false;
  }
  if (canvas_) SDL_DestroyTexture(canvas_);
  canvas_ = taller;
  canvas_height_ = height;
  return true;
}

void SdlPlatform::draw_strip() {
  if (picture_top() == 0 && !ui_.strip_shown) return;
  SDL_Rect strip{0, 0, kClientWidth, kPictureTop};
  SDL_SetRenderDrawColor(renderer_, 212, 208, 200, 255);
  SDL_RenderFillRect(renderer_, &strip);
}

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
    int bottom = 0, right = 0;
    if (SDL_GetWindowBordersSize(window_, &saved_frame_top_, &saved_frame_left_, &bottom, &right) != 0)
      saved_frame_top_ = saved_frame_left_ = 0;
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
  window_changed();
  refresh();
  return true;
}

}  // namespace vestra::sdl
