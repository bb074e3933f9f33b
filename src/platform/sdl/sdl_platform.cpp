#include "platform/sdl/sdl_platform.h"

#include <SDL.h>
#include <fontconfig/fontconfig.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>
#include <backends/imgui_impl_sdl.h>
#include <backends/imgui_impl_sdlrenderer.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cfloat>
#include <string>
#include <thread>

#include "common/log.h"

extern char** environ;

namespace vestra::sdl {

namespace {

// The form's client area: the tool strip, then the picture at y = 24.
constexpr int kClientWidth = 800, kClientHeight = 624, kPictureTop = 24;

using platform::InputEvent;
using Kind = InputEvent::Kind;
namespace vk = platform::vk;

int virtual_key(SDL_Keycode k) {
  switch (k) {
    case SDLK_BACKSPACE: return vk::Back;
    case SDLK_TAB: return vk::Tab;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return vk::Return;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return vk::Shift;
    case SDLK_LCTRL:
    case SDLK_RCTRL: return vk::Control;
    case SDLK_ESCAPE: return vk::Escape;
    case SDLK_SPACE: return vk::Space;
    case SDLK_LEFT: return vk::Left;
    case SDLK_UP: return vk::Up;
    case SDLK_RIGHT: return vk::Right;
    case SDLK_DOWN: return vk::Down;
    default: break;
  }
  if (k >= SDLK_F1 && k <= SDLK_F12) return vk::F1 + (k - SDLK_F1);
  if (k >= SDLK_a && k <= SDLK_z) return 'A' + (k - SDLK_a);
  if (k >= SDLK_0 && k <= SDLK_9) return static_cast<int>(k);
  return 0;
}

// Keys whose press also types a control character, as on a Windows keyboard.
int control_character(SDL_Keycode k) {
  switch (k) {
    case SDLK_BACKSPACE: return 8;
    case SDLK_TAB: return '\t';
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return '\r';
    case SDLK_ESCAPE: return 27;
    default: return 0;
  }
}

platform::MouseButton button_of(uint8_t b) {
  if (b == SDL_BUTTON_RIGHT) return platform::MouseButton::Right;
  if (b == SDL_BUTTON_MIDDLE) return platform::MouseButton::Middle;
  return platform::MouseButton::Left;
}

}  // namespace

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

namespace {

// What using a control sends the engine.
InputEvent item_event(std::string name, std::string value = {}) {
  InputEvent ev;
  ev.kind = InputEvent::Kind::Item;
  ev.text = std::move(name);
  ev.value = std::move(value);
  return ev;
}

// A multi-line text: the caret's line goes out before the text it changed, and
// the text scrolls to the engine's first line whenever that line is new.
void draw_memo(const platform::UiDialogControl& c, std::vector<InputEvent>& pending) {
  static std::map<std::string, int> scrolled;  // the first line last applied, by control
  auto send = [&](std::string name, std::string value) {
    pending.push_back(item_event(std::move(name), std::move(value)));
  };
  std::string text = c.caption;
  int caret = c.caret_line;
  auto count_lines = [](ImGuiInputTextCallbackData* data) {
    int line = 0;
    for (int i = 0; i < data->CursorPos && i < data->BufTextLen; ++i) line += data->Buf[i] == '\n';
    *static_cast<int*>(data->UserData) = line;
    return 0;
  };
  const std::string label = "##" + c.name;
  const ImGuiID id = ImGui::GetID(label.c_str());
  const std::string child = std::string(ImGui::GetCurrentWindow()->Name) + "/" + label + "_" +
                            [&] { char hex[16]; std::snprintf(hex, sizeof hex, "%08X", id); return std::string(hex); }();
  const float unscaled = ImGui::GetFontSize() / ImGui::GetCurrentWindow()->FontWindowScale;
  if (c.font_size > 0) ImGui::SetWindowFontScale(static_cast<float>(c.font_size) / unscaled);
  const bool changed = ImGui::InputTextMultiline(label.c_str(), &text,
                                                 ImVec2(static_cast<float>(c.width), static_cast<float>(c.height)),
                                                 ImGuiInputTextFlags_CallbackAlways, count_lines, &caret);
  if (ImGuiWindow* w = ImGui::FindWindowByName(child.c_str()); w && scrolled[child] != c.top_line + 1) {
    ImGui::SetScrollY(w, static_cast<float>(c.top_line) * ImGui::GetTextLineHeight());
    scrolled[child] = c.top_line + 1;
  }
  if (c.font_size > 0) ImGui::SetWindowFontScale(1.0f);
  if (caret != c.caret_line) send(c.name + ".Caret", std::to_string(caret));
  if (changed) send(c.name, text);
}

// A Japanese face for the menus and dialogs, found as any other program would.
std::string japanese_font_file() {
  std::string file;
  // A configuration of our own, freed at once: the glyph renderer keeps its own.
  FcConfig* config = FcInitLoadConfigAndFonts();
  if (!config) return file;
  FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>("sans:lang=ja"));
  FcConfigSubstitute(config, pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  FcResult result;
  if (FcPattern* match = FcFontMatch(config, pat, &result)) {
    FcChar8* f = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &f) == FcResultMatch) file = reinterpret_cast<char*>(f);
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pat);
  FcConfigDestroy(config);
  return file;
}

}  // namespace

bool SdlPlatform::init_imgui() {
  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  ImGui::StyleColorsLight();
  ImGui::GetStyle().WindowRounding = 0;
  std::string font = japanese_font_file();
  if (!font.empty())
    io.Fonts->AddFontFromFileTTF(font.c_str(), 14.0f, nullptr, io.Fonts->GetGlyphRangesJapanese());
  if (!ImGui_ImplSDL2_InitForSDLRenderer(window_) || !ImGui_ImplSDLRenderer_Init(renderer_)) {
    log("SDL: the menus cannot be drawn");
    return false;
  }
  return true;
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
void SdlPlatform::warp_mouse(int x, int y) {
  if (!window_) return;
  SDL_Rect r;
  letterbox(r);
  SDL_WarpMouseInWindow(window_, r.x + x * r.w / kClientWidth,
                        r.y + (y + picture_top()) * r.h / client_height());
}

void SdlPlatform::set_cursor(int cursor) {
  cursor_ = cursor;
  apply_cursor();
}

// The game's own cursor pictures are not part of its archives: each game cursor
// number gets a system cursor of its own.
void SdlPlatform::apply_cursor() {
  static constexpr SDL_SystemCursor kGameCursors[] = {
      SDL_SYSTEM_CURSOR_HAND,     SDL_SYSTEM_CURSOR_SIZEWE,   SDL_SYSTEM_CURSOR_SIZENS,
      SDL_SYSTEM_CURSOR_SIZEALL,  SDL_SYSTEM_CURSOR_CROSSHAIR, SDL_SYSTEM_CURSOR_SIZENWSE,
      SDL_SYSTEM_CURSOR_SIZENESW, SDL_SYSTEM_CURSOR_NO,        SDL_SYSTEM_CURSOR_WAITARROW,
      SDL_SYSTEM_CURSOR_IBEAM};
  constexpr int kFirstGameCursor = 30, kCount = static_cast<int>(std::size(kGameCursors));
  SDL_SystemCursor id = SDL_SYSTEM_CURSOR_ARROW;
  if (cursor_ >= kFirstGameCursor) id = kGameCursors[(cursor_ - kFirstGameCursor) % kCount];
  else if (cursor_ != 0) id = SDL_SYSTEM_CURSOR_HAND;
  SDL_Cursor*& c = cursors_[static_cast<size_t>(id)];
  if (!c) c = SDL_CreateSystemCursor(id);
  if (c) SDL_SetCursor(c);
}

std::vector<InputEvent> SdlPlatform::pump() {
  std::vector<InputEvent> out = std::move(pending_);
  pending_.clear();
  SDL_Event e;
  auto mouse = [&](Kind kind, int wx, int wy, uint8_t b) {
    InputEvent ev;
    ev.kind = kind;
    int cx = 0, cy = 0;
    bool inside = to_client(wx, wy, cx, cy);
    ev.x = std::clamp(cx, 0, 799);
    ev.y = std::clamp(cy - picture_top(), 0, 599);
    ev.button = button_of(b);
    redraw_ = true;
    // The tool strip and an open popup take the mouse for themselves.
    if (imgui_ && (ImGui::GetIO().WantCaptureMouse || !ui_.popup.empty())) return;
    if (kind != Kind::MouseMove && (!inside || cy < picture_top() || cy >= picture_top() + 600)) return;
    out.push_back(ev);
  };
  while (SDL_PollEvent(&e)) {
    if (imgui_) ImGui_ImplSDL2_ProcessEvent(&e);
    InputEvent ev;
    switch (e.type) {
      case SDL_QUIT:
        ev.kind = Kind::Close;
        out.push_back(ev);
        break;
      case SDL_WINDOWEVENT:
        switch (e.window.event) {
          case SDL_WINDOWEVENT_CLOSE:
            ev.kind = Kind::Close;
            out.push_back(ev);
            break;
          case SDL_WINDOWEVENT_RESIZED:
            ev.kind = Kind::Resize;
            if (SDL_GetTicks() - mode_changed_at_ > 500) out.push_back(ev);
            draw();
            break;
          case SDL_WINDOWEVENT_EXPOSED: draw(); break;
          case SDL_WINDOWEVENT_FOCUS_GAINED:
          case SDL_WINDOWEVENT_FOCUS_LOST:
            ev.kind = Kind::Focus;
            ev.focused = e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED;
            out.push_back(ev);
            break;
          default: break;
        }
        break;
      case SDL_MOUSEMOTION: mouse(Kind::MouseMove, e.motion.x, e.motion.y, 0); break;
      case SDL_MOUSEBUTTONDOWN: mouse(Kind::MouseDown, e.button.x, e.button.y, e.button.button); break;
      case SDL_MOUSEBUTTONUP: mouse(Kind::MouseUp, e.button.x, e.button.y, e.button.button); break;
      case SDL_MOUSEWHEEL:
        ev.kind = Kind::Wheel;
        ev.notches = e.wheel.y;
        if (ev.notches) out.push_back(ev);
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        if ((e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER) &&
            (e.key.keysym.mod & KMOD_ALT)) {
          ev.kind = Kind::ToggleFullScreen;
          if (e.type == SDL_KEYDOWN && !e.key.repeat) out.push_back(ev);
          break;
        }
        int key = virtual_key(e.key.keysym.sym);
        if (!key) break;
        // Keys typed into a dialog's field are the field's.
        if (imgui_ && ImGui::GetIO().WantTextInput && key != vk::Escape) break;
        ev.kind = e.type == SDL_KEYDOWN ? Kind::KeyDown : Kind::KeyUp;
        ev.key = key;
        ev.shift = (e.key.keysym.mod & KMOD_SHIFT) != 0;
        ev.control = (e.key.keysym.mod & KMOD_CTRL) != 0;
        out.push_back(ev);
        if (int c = control_character(e.key.keysym.sym); c && e.type == SDL_KEYDOWN) {
          InputEvent ch;
          ch.kind = Kind::Char;
          ch.key = c;
          out.push_back(ch);
        }
        break;
      }
      case SDL_TEXTINPUT:
        // Single-byte characters reach the key-press handler; other text goes to
        // whatever dialog field has the focus.
        for (const char* p = e.text.text; *p; ++p) {
          InputEvent ch;
          ch.kind = static_cast<unsigned char>(*p) < 0x80 ? Kind::Char : Kind::Text;
          if (ch.kind == Kind::Text) {
            ch.text = e.text.text;
            out.push_back(ch);
            break;
          }
          // A field of a window beside the game keeps its letters from the game's keys.
          if (imgui_ && ImGui::GetIO().WantTextInput) continue;
          ch.key = *p;
          out.push_back(ch);
        }
        break;
      default: break;
    }
  }
  if (redraw_ || !ui_.dialog.name.empty() || !ui_.tool.name.empty() || developer_height_ > 0) draw();
  out.insert(out.end(), pending_.begin(), pending_.end());
  pending_.clear();
  return out;
}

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
void SdlPlatform::draw_ui() {
  ImGuiIO& io = ImGui::GetIO();
  // The menus keep the pointer they want only while the mouse is over them.
  const bool menus_own = cursor_ == 0 || io.WantCaptureMouse;
  if (menus_own) io.ConfigFlags &= ~ImGuiConfigFlags_NoMouseCursorChange;
  else io.ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;
  if (!menus_own && menus_own_cursor_) apply_cursor();
  menus_own_cursor_ = menus_own;
  ImGui_ImplSDLRenderer_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  io.DisplaySize = ImVec2(kClientWidth, client_height());
  io.DisplayFramebufferScale = ImVec2(1, 1);
  int mx = 0, my = 0, cx = -1, cy = -1;
  SDL_GetMouseState(&mx, &my);
  io.MousePos = to_client(mx, my, cx, cy) ? ImVec2(cx, cy) : ImVec2(-FLT_MAX, -FLT_MAX);
  ImGui::NewFrame();
  auto item = [&](const std::string& name) { pending_.push_back(item_event(name)); };
  if (ui_.strip_shown) {
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(kClientWidth, kPictureTop - 3));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(2, 1));
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(8, 1));
    ImGui::Begin("Panel1", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                     ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBackground);
    for (const auto& b : ui_.buttons) {
      if (!b.visible) continue;
      ImGui::BeginDisabled(!b.enabled || !ui_.strip_enabled);
      if (ImGui::Button((b.caption + "##" + b.name).c_str())) item(b.name);
      ImGui::EndDisabled();
      ImGui::SameLine();
    }
    ImGui::End();
    ImGui::PopStyleVar(2);
  }
  if (!ui_.popup.empty()) {
    ImGui::OpenPopup(ui_.popup.c_str());
    ImGui::SetNextWindowPos(ImVec2(ui_.popup_x, ui_.popup_y + picture_top()));
  }
  for (const auto& m : ui_.menus) {
    if (m.name != ui_.popup) continue;
    if (ImGui::BeginPopup(m.name.c_str())) {
      for (const auto& it : m.items) {
        if (it.name.empty()) {
          ImGui::Separator();
        } else if (it.visible && ImGui::MenuItem(it.caption.c_str(), nullptr, false, it.enabled)) {
          item(it.name);
          ui_.popup.clear();
        }
      }
      ImGui::EndPopup();
    } else if (!ui_.popup.empty()) {
      InputEvent ev;
      ev.kind = Kind::PopupClosed;
      pending_.push_back(ev);
      ui_.popup.clear();
    }
  }
  draw_tool_windows();
  if (!ui_.dialog.name.empty()) draw_dialog();
  images_stale_ = false;
  ImGui::Render();
  ImGui_ImplSDLRenderer_RenderDrawData(ImGui::GetDrawData());
}

// A modal dialog centred over the window, its controls at their client positions.
void SdlPlatform::draw_dialog() {
  const platform::UiDialog& d = ui_.dialog;
  auto item = [&](const std::string& name, std::string value) {
    pending_.push_back(item_event(name, std::move(value)));
  };
  ImGui::SetNextWindowPos(ImVec2(kClientWidth / 2.0f, client_height() / 2.0f), ImGuiCond_Always,
                          ImVec2(0.5f, 0.5f));
  ImGui::SetNextWindowContentSize(ImVec2(static_cast<float>(d.width), static_cast<float>(d.height)));
  bool open = true;
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  ImGui::Begin((d.caption + "###" + d.name).c_str(), d.closable ? &open : nullptr,
               ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings |
                   ImGuiWindowFlags_AlwaysAutoResize);
  draw_controls(d);
  ImGui::End();
  ImGui::PopStyleVar();
  if (!open) item("Button4", "");
}

// The tool window floats over the picture where the developer drags it; the
// developer controls fill the band below the picture.
void SdlPlatform::draw_tool_windows() {
  if (!ui_.tool.name.empty()) {
    const platform::UiDialog& d = ui_.tool;
    ImGui::SetNextWindowPos(ImVec2(0, 0), ImGuiCond_Appearing);
    ImGui::SetNextWindowSize(ImVec2(std::min(d.width + 16.0f, static_cast<float>(kClientWidth)),
                                    std::min(d.height + 40.0f, static_cast<float>(client_height()))),
                             ImGuiCond_Appearing);
    ImGui::SetNextWindowContentSize(ImVec2(static_cast<float>(d.width), static_cast<float>(d.height)));
    bool open = true;
    ImGui::Begin((d.caption + "###" + d.name).c_str(), &open,
                 ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings |
                     ImGuiWindowFlags_HorizontalScrollbar);
    draw_controls(d);
    ImGui::End();
    if (!open) pending_.push_back(item_event(d.name));
  }
  if (developer_height_ > 0 && screen_mode_ == 0) {
    ImGui::SetNextWindowPos(ImVec2(0, static_cast<float>(kClientHeight)));
    ImGui::SetNextWindowSize(ImVec2(kClientWidth, static_cast<float>(developer_height_)));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::Begin(("###" + ui_.developer.name).c_str(), nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                     ImGuiWindowFlags_NoBringToFrontOnFocus);
    draw_controls(ui_.developer);
    ImGui::End();
    ImGui::PopStyleVar();
  }
}

void SdlPlatform::draw_controls(const platform::UiDialog& d) {
  using C = platform::UiDialogControl;
  auto item = [&](const std::string& name, std::string value) {
    pending_.push_back(item_event(name, std::move(value)));
  };
  const ImVec2 origin = ImGui::GetCursorPos();
  for (const C& c : d.controls) {
    ImGui::SetCursorPos(ImVec2(origin.x + c.x, origin.y + c.y));
    ImGui::BeginDisabled(!c.enabled);
    const ImVec2 size(static_cast<float>(c.width), static_cast<float>(c.height));
    switch (c.kind) {
      case C::Kind::Label: ImGui::TextUnformatted(c.caption.c_str()); break;
      case C::Kind::Button:
        if (ImGui::Button((c.caption + "##" + c.name).c_str(), size)) item(c.name, "");
        break;
      case C::Kind::Edit: {
        char text[256] = {};
        std::snprintf(text, sizeof text, "%s", c.caption.c_str());
        ImGui::SetNextItemWidth(size.x);
        if (ImGui::InputText(("##" + c.name).c_str(), text, sizeof text)) item(c.name, text);
        // Entering a field tells the engine where typed text goes.
        else if (ImGui::IsItemActivated()) item(c.name, text);
        break;
      }
      case C::Kind::List: {
        const int n = static_cast<int>(c.columns.size());
        if (n == 0 || !ImGui::BeginTable(c.name.c_str(), n,
                                         ImGuiTableFlags_Borders | ImGuiTableFlags_ScrollY |
                                             ImGuiTableFlags_Sortable | ImGuiTableFlags_SortTristate,
                                         size))
          break;
        ImGui::TableSetupScrollFreeze(0, 1);
        for (int i = 0; i < n; ++i) {
          const float w = i < static_cast<int>(c.column_widths.size()) ? static_cast<float>(c.column_widths[static_cast<size_t>(i)]) : 60.0f;
          ImGui::TableSetupColumn(c.columns[static_cast<size_t>(i)].c_str(), ImGuiTableColumnFlags_WidthFixed, w);
        }
        ImGui::TableHeadersRow();
        if (ImGuiTableSortSpecs* sort = ImGui::TableGetSortSpecs(); sort && sort->SpecsDirty) {
          // The engine keeps its own order; the header click is all it needs.
          if (sort->SpecsCount > 0 && ImGui::GetFrameCount() > 1)
            item(c.name, "sort " + std::to_string(sort->Specs[0].ColumnIndex));
          sort->SpecsDirty = false;
        }
        for (size_t r = 0; r < c.rows.size(); ++r) {
          ImGui::TableNextRow();
          for (int i = 0; i < n && i < static_cast<int>(c.rows[r].size()); ++i) {
            ImGui::TableSetColumnIndex(i);
            const std::string& cell = c.rows[r][static_cast<size_t>(i)];
            if (i > 0) {
              ImGui::TextUnformatted(cell.c_str());
              continue;
            }
            const bool chosen = static_cast<int>(r) == c.selected;
            if (ImGui::Selectable((cell + "##" + std::to_string(r)).c_str(), chosen,
                                  ImGuiSelectableFlags_SpanAllColumns | ImGuiSelectableFlags_AllowDoubleClick)) {
              item(c.name, std::to_string(r));
              if (ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) item(c.name, "accept");
            }
          }
        }
        ImGui::EndTable();
        break;
      }
      case C::Kind::CheckBox: {
        bool checked = c.checked;
        if (ImGui::Checkbox((c.caption + "##" + c.name).c_str(), &checked)) item(c.name, "");
        break;
      }
      case C::Kind::GroupBox: {
        const ImVec2 at = ImGui::GetCursorScreenPos();
        ImGui::GetWindowDrawList()->AddRect(at, ImVec2(at.x + size.x, at.y + size.y),
                                            ImGui::GetColorU32(ImGuiCol_Border));
        ImGui::TextUnformatted(c.caption.c_str());
        break;
      }
      case C::Kind::RadioGroup:
        ImGui::TextUnformatted(c.caption.c_str());
        for (size_t i = 0; i < c.items.size(); ++i) {
          ImGui::SetCursorPosX(origin.x + static_cast<float>(c.x) + 8);
          if (ImGui::RadioButton((c.items[i] + "##" + c.name + std::to_string(i)).c_str(),
                                 static_cast<int>(i) == c.selected))
            item(c.name, std::to_string(i));
        }
        break;
      case C::Kind::TrackBar: {
        int value = c.value;
        bool changed = false;
        if (c.height > c.width) {
          changed = ImGui::VSliderInt(("##" + c.name).c_str(), size, &value, c.minimum, c.maximum, "");
        } else {
          ImGui::SetNextItemWidth(size.x);
          changed = ImGui::SliderInt(("##" + c.name).c_str(), &value, c.minimum, c.maximum, "");
        }
        if (changed) item(c.name, std::to_string(value));
        break;
      }
      case C::Kind::ComboBox: {
        ImGui::SetNextItemWidth(size.x);
        const bool chosen = c.selected >= 0 && c.selected < static_cast<int>(c.items.size());
        if (ImGui::BeginCombo(("##" + c.name).c_str(), chosen ? c.items[static_cast<size_t>(c.selected)].c_str() : "")) {
          for (size_t i = 0; i < c.items.size(); ++i)
            if (ImGui::Selectable((c.items[i] + "##" + std::to_string(i)).c_str(), static_cast<int>(i) == c.selected))
              item(c.name, std::to_string(i));
          ImGui::EndCombo();
        }
        break;
      }
      case C::Kind::Tabs:
        for (size_t i = 0; i < c.items.size(); ++i) {
          if (i > 0) ImGui::SameLine();
          const ImVec2 tab(ImGui::CalcTextSize(c.items[i].c_str()).x + 8, 0);
          if (ImGui::Selectable((c.items[i] + "##" + c.name + std::to_string(i)).c_str(),
                                static_cast<int>(i) == c.selected, 0, tab))
            item(c.name, std::to_string(i));
        }
        break;
      case C::Kind::ColourBox: {
        const ImVec2 at = ImGui::GetCursorScreenPos();
        const ImU32 rgb = IM_COL32(c.colour & 0xFF, (c.colour >> 8) & 0xFF, (c.colour >> 16) & 0xFF, 255);
        ImGui::GetWindowDrawList()->AddRectFilled(at, ImVec2(at.x + size.x, at.y + size.y), rgb);
        break;
      }
      case C::Kind::Image: draw_image(d, c); break;
      case C::Kind::Memo: draw_memo(c, pending_); break;
    }
    ImGui::EndDisabled();
  }
}

// The engine's picture, and the mouse on it in picture pixels: a press, every
// move while over it or held, and the release of the button pressed on it.
void SdlPlatform::draw_image(const platform::UiDialog& d, const platform::UiDialogControl& c) {
  const std::string key = d.name + "/" + c.name;
  SDL_Texture*& t = images_[key];
  int tw = 0, th = 0;
  if (t) SDL_QueryTexture(t, nullptr, nullptr, &tw, &th);
  if (t && (tw != c.picture.width() || th != c.picture.height())) {
    SDL_DestroyTexture(t);
    t = nullptr;
  }
  if (!t && !c.picture.empty()) {
    t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_BGR24, SDL_TEXTUREACCESS_STREAMING, c.picture.width(),
                          c.picture.height());
    images_stale_ = true;
  }
  if (t && images_stale_) SDL_UpdateTexture(t, nullptr, c.picture.data(), c.picture.stride());
  const ImVec2 size(static_cast<float>(c.width), static_cast<float>(c.height));
  const ImVec2 at = ImGui::GetCursorScreenPos();
  if (t) ImGui::Image(reinterpret_cast<ImTextureID>(t), size);
  else ImGui::Dummy(size);
  if (c.width <= 0 || c.height <= 0 || !c.enabled) return;
  const ImGuiIO& io = ImGui::GetIO();
  const int x = std::clamp(static_cast<int>((io.MousePos.x - at.x) * c.picture.width() / size.x), 0,
                           std::max(0, c.picture.width() - 1));
  const int y = std::clamp(static_cast<int>((io.MousePos.y - at.y) * c.picture.height() / size.y), 0,
                           std::max(0, c.picture.height() - 1));
  const bool hovered = ImGui::IsItemHovered(), held = image_held_ == key;
  auto send = [&](const std::string& value) { pending_.push_back(item_event(c.name, value)); };
  static constexpr const char* kButtons[] = {"L", "R", "M"};
  if ((hovered || held) && (x != image_last_x_ || y != image_last_y_)) {
    image_last_x_ = x;
    image_last_y_ = y;
    send("move " + std::to_string(x) + " " + std::to_string(y));
  }
  for (int b = 0; b < 3; ++b) {
    if (!held && hovered && ImGui::IsMouseClicked(b)) {
      image_held_ = key;
      image_held_button_ = b;
      send(std::string("down ") + kButtons[b] + " " + std::to_string(x) + " " + std::to_string(y));
    } else if (held && b == image_held_button_ && ImGui::IsMouseReleased(b)) {
      image_held_.clear();
      send(std::string("up ") + kButtons[b]);
    }
  }
}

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

platform::BoxAnswer SdlPlatform::message_box(std::string_view title, std::string_view text,
                                             platform::BoxKind kind) {
  std::string t(title), m(text);
  SDL_MessageBoxButtonData ok{SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "OK"};
  SDL_MessageBoxButtonData cancel{SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "キャンセル"};
  SDL_MessageBoxButtonData buttons[2] = {ok, cancel};
  SDL_MessageBoxData box{};
  box.flags = kind == platform::BoxKind::Error ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION;
  box.window = window_;
  box.title = t.c_str();
  box.message = m.c_str();
  box.numbuttons = kind == platform::BoxKind::OkCancel ? 2 : 1;
  box.buttons = buttons;
  int pressed = 1;
  if (SDL_ShowMessageBox(&box, &pressed) != 0) {
    log("message: ", title, ": ", text);
    return platform::BoxAnswer::Ok;
  }
  return pressed == 1 ? platform::BoxAnswer::Ok : platform::BoxAnswer::Cancel;
}

bool SdlPlatform::has_sound_device() {
  if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  return SDL_GetNumAudioDevices(0) > 0;
}

bool SdlPlatform::open_audio(uint32_t rate, AudioFill fill) {
  close_audio();
  if (!fill || (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)) return false;
  audio_fill_ = std::move(fill);
  SDL_AudioSpec want{}, have{};
  want.freq = static_cast<int>(rate);
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = 1024;
  want.userdata = this;
  want.callback = [](void* self, Uint8* stream, int len) {
    static_cast<SdlPlatform*>(self)->audio_fill_(reinterpret_cast<int16_t*>(stream),
                                                 static_cast<size_t>(len) / 4);
  };
  // No changes allowed: SDL converts to whatever the device takes.
  audio_device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (audio_device_ == 0) {
    log("sound: ", SDL_GetError());
    audio_fill_ = nullptr;
    return false;
  }
  SDL_PauseAudioDevice(audio_device_, 0);
  return true;
}

void SdlPlatform::close_audio() {
  if (audio_device_) SDL_CloseAudioDevice(audio_device_);
  audio_device_ = 0;
  audio_fill_ = nullptr;
}

void SdlPlatform::lock_audio() {
  if (audio_device_) SDL_LockAudioDevice(audio_device_);
}

void SdlPlatform::unlock_audio() {
  if (audio_device_) SDL_UnlockAudioDevice(audio_device_);
}

}  // namespace vestra::sdl

namespace vestra::sdl {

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
