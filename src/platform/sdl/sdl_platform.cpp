// The desktop: creating and closing the window, its clock, caption and place,
// and the browser for web addresses.
#include "platform/sdl/sdl_platform.h"

#include <SDL.h>
#include <imgui.h>
#include <backends/imgui_impl_sdl.h>
#include <backends/imgui_impl_sdlrenderer.h>
#include <SDL_syswm.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string_view>
#include <thread>

#include "common/log.h"
#include "platform/sdl/sdl_shared.h"

extern char** environ;

namespace vestra::sdl {

namespace {

volatile sig_atomic_t terminate_signal = 0;

// SIGTERM, SIGINT and SIGHUP (a logout, `timeout`, a service manager, Ctrl+C)
// end the game as a confirmed close would, without asking.
void install_signal_handlers() {
  struct sigaction sa {};
  sa.sa_handler = [](int) { terminate_signal = 1; };
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) sigaction(sig, &sa, nullptr);
}

// Whether OpenGL on this display would be drawn by the processor (Mesa's
// llvmpipe under Xvfb, or a server without direct rendering): SDL's software
// renderer is then the faster of the two and spares the 70 MB that loading a
// software OpenGL takes.
bool processor_draws_opengl(SDL_Window* window) {
  if (const char* s = std::getenv("LIBGL_ALWAYS_SOFTWARE"); s && *s && std::string_view(s) != "0") return true;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  int opcode = 0, event = 0, error = 0;
  for (const char* direct : {"DRI3", "DRI2", "NV-GLX"})
    if (XQueryExtension(info.info.x11.display, direct, &opcode, &event, &error)) return false;
  return true;
}

SDL_Renderer* make_renderer(SDL_Window* window, bool& software) {
  software = !SDL_GetHint(SDL_HINT_RENDER_DRIVER) && processor_draws_opengl(window);
  if (software) {
    // The window's pixels in shared memory, not a texture of an OpenGL renderer.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Renderer* r = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE)) return r;
    software = false;
  }
  return SDL_CreateRenderer(window, -1, 0);
}

}  // namespace

bool SdlPlatform::terminate_requested() { return terminate_signal != 0; }

std::unique_ptr<SdlPlatform> SdlPlatform::create() {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // The close button arrives as the window's close event alone, not twice.
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER) != 0) {
    log("SDL: ", SDL_GetError());
    return nullptr;
  }
  install_signal_handlers();
  std::unique_ptr<SdlPlatform> p(new SdlPlatform());
  p->window_ = SDL_CreateWindow("起動中", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                kClientWidth, kClientHeight, SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
  if (!p->window_) {
    log("SDL: ", SDL_GetError());
    return nullptr;
  }
  p->renderer_ = make_renderer(p->window_, p->software_);
  if (!p->renderer_) {
    log("SDL: ", SDL_GetError());
    return nullptr;
  }
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  p->texture_ = SDL_CreateTexture(p->renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, 800, 600);
  if (!p->texture_) {
    log("SDL: ", SDL_GetError());
    return nullptr;
  }
  // The texture starts black, as the record of what it holds says.
  p->uploaded_.assign(800 * 600, 0);
  SDL_UpdateTexture(p->texture_, nullptr, p->uploaded_.data(), 800 * 4);
  p->imgui_ = p->init_imgui();
  p->start_gamepads();
  return p;
}

SdlPlatform::~SdlPlatform() {
  save_display();
  stop_gamepads();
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
  title_ = utf8;
  SDL_SetWindowTitle(window_, std::string(utf8).c_str());
}

void SdlPlatform::show_window() {
  shown_ = true;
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
