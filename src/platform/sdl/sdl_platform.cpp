// The desktop: creating and closing the window, its clock, caption and place,
// and the browser for web addresses.
#include "platform/sdl/sdl_platform.h"

#include <SDL.h>
#include <imgui.h>
#include <backends/imgui_impl_sdl.h>
#include <backends/imgui_impl_sdlrenderer.h>
#include <spawn.h>
#include <sys/wait.h>

#include <thread>

#include "common/log.h"
#include "platform/sdl/sdl_shared.h"

extern char** environ;

namespace vestra::sdl {

std::unique_ptr<SdlPlatform> SdlPlatform::create() {
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER) != 0) {
    log("SDL: ", SDL_GetError());
    return nullptr;
  }
  std::unique_ptr<SdlPlatform> p(new SdlPlatform());
  p->window_ = SDL_CreateWindow("起動中", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                kClientWidth, kClientHeight, SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
  if (!p->window_) {
    log("SDL: ", SDL_GetError());
    return nullptr;
  }
  p->renderer_ = SDL_CreateRenderer(p->window_, -1, 0);
  if (!p->renderer_) {
    log("SDL: ", SDL_GetError());
    return nullptr;
  }
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  p->texture_ = SDL_CreateTexture(p->renderer_, SDL_PIXELFORMAT_BGR24,
                                  SDL_TEXTUREACCESS_STREAMING, 800, 600);
  p->canvas_ = SDL_CreateTexture(p->renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET,
                                 kClientWidth, kClientHeight);
  if (!p->texture_ || !p->canvas_) {
    log("SDL: ", SDL_GetError());
    return nullptr;
  }
  p->canvas_height_ = kClientHeight;
  p->imgui_ = p->init_imgui();
  return p;
}

SdlPlatform::~SdlPlatform() {
  close_audio();
  if (imgui_) {
    ImGui_ImplSDLRenderer_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
  }
  for (SDL_Cursor* c : cursors_)
    if (c) SDL_FreeCursor(c);
  for (auto& [name, t] : images_) SDL_DestroyTexture(t);
  if (canvas_) SDL_DestroyTexture(canvas_);
  if (texture_) SDL_DestroyTexture(texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  SDL_Quit();
}

uint32_t SdlPlatform::now_ms() {
  return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::steady_clock::now() - start_)
                                   .count());
}

void SdlPlatform::sleep_ms(uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

platform::Size SdlPlatform::desktop() {
  SDL_Rect r{0, 0, 1920, 1080};
  SDL_GetDisplayBounds(0, &r);
  return {r.w, r.h};
}

void SdlPlatform::set_title(std::string_view utf8) {
  SDL_SetWindowTitle(window_, std::string(utf8).c_str());
}

void SdlPlatform::place_window(int left, int top) { SDL_SetWindowPosition(window_, left, top); }

void SdlPlatform::show_window() {
  SDL_ShowWindow(window_);
  present();
}

bool SdlPlatform::open_url(std::string_view url) {
  if (!platform::is_web_address(url)) return false;
  // An argument vector, never a shell: the address cannot become a command.
  std::string u(url);
  char prog[] = "xdg-open";
  char* argv[] = {prog, u.data(), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) {
    log("web: cannot start xdg-open");
    return false;
  }
  // xdg-open hands the address to the browser and exits; reap it in the background.
  std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
  return true;
}

}  // namespace vestra::sdl
