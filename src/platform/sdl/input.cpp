// The player's mouse and keys: SDL events as the engine's input, mouse
// positions in picture pixels, and the pointer's shape.
#include "platform/sdl/sdl_platform.h"

#include <SDL.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>
#include <backends/imgui_impl_sdl.h>
#include <backends/imgui_impl_sdlrenderer.h>

#include <algorithm>

#include "platform/sdl/sdl_shared.h"

namespace vestra::sdl {

namespace {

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
  if (terminate_requested() && !terminate_sent_) {
    terminate_sent_ = true;
    InputEvent ev;
    ev.kind = Kind::Terminate;
    out.push_back(ev);
  }
  SDL_Event e;
  bool moved = false;
  while (SDL_PollEvent(&e)) {
    if (e.type == SDL_MOUSEMOTION) moved = true;
    if (take_mouse(e, out)) continue;
    if (box_.open && box_key(e)) continue;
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
            note_resize();
            window_changed();
            break;
          case SDL_WINDOWEVENT_SIZE_CHANGED:
          case SDL_WINDOWEVENT_EXPOSED: window_changed(); break;
          case SDL_WINDOWEVENT_FOCUS_GAINED:
          case SDL_WINDOWEVENT_FOCUS_LOST:
            ev.kind = Kind::Focus;
            ev.focused = e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED;
            out.push_back(ev);
            break;
          case SDL_WINDOWEVENT_LEAVE: want_imgui_frames(1); break;
          default: break;
        }
        break;
      case SDL_MOUSEWHEEL:
        want_imgui_frames(2);
        ev.kind = Kind::Wheel;
        ev.notches = e.wheel.y;
        if (ev.notches && !(imgui_ && mouse_over_imgui())) out.push_back(ev);
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        want_imgui_frames(2);
        if ((e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER) &&
            (e.key.keysym.mod & KMOD_ALT)) {
          ev.kind = Kind::ToggleFullScreen;
          if (e.type == SDL_KEYDOWN && !e.key.repeat) out.push_back(ev);
          break;
        }
        if (e.key.keysym.sym == SDLK_PRINTSCREEN) {
          if (e.type == SDL_KEYDOWN && !e.key.repeat) take_screenshot();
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
        want_imgui_frames(2);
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
      default: gamepad_event(e, out); break;
    }
  }
  hide_resting_pointer(moved);
  refresh();
  out.insert(out.end(), pending_.begin(), pending_.end());
  pending_.clear();
  return out;
}

bool SdlPlatform::over_imgui_window(float x, float y) const {
  for (const auto& r : imgui_windows_)
    if (x >= r[0] && y >= r[1] && x < r[2] && y < r[3]) return true;
  return false;
}

bool SdlPlatform::mouse_over_imgui() {
  int mx = 0, my = 0, cx = -1, cy = -1;
  SDL_GetMouseState(&mx, &my);
  return to_client(mx, my, cx, cy) && over_imgui_window(static_cast<float>(cx), static_cast<float>(cy));
}

// The mouse: over the picture it is the game's, unless an ImGui window there
// has it; while a popup menu is up, a press anywhere outside the menu goes to
// the game, which closes the menu and keeps the press. True when the event was
// handled here (it then never reaches ImGui).
bool SdlPlatform::take_mouse(const SDL_Event& e, std::vector<InputEvent>& out) {
  int wx = 0, wy = 0;
  uint8_t b = 0;
  Kind kind = Kind::MouseMove;
  switch (e.type) {
    case SDL_MOUSEMOTION: wx = e.motion.x, wy = e.motion.y; break;
    case SDL_MOUSEBUTTONDOWN: kind = Kind::MouseDown, wx = e.button.x, wy = e.button.y, b = e.button.button; break;
    case SDL_MOUSEBUTTONUP: kind = Kind::MouseUp, wx = e.button.x, wy = e.button.y, b = e.button.button; break;
    default: return false;
  }
  InputEvent ev;
  ev.kind = kind;
  int cx = 0, cy = 0;
  const bool inside = to_client(wx, wy, cx, cy);
  ev.x = std::clamp(cx, 0, 799);
  ev.y = std::clamp(cy - picture_top(), 0, 599);
  ev.button = button_of(b);
  const size_t held = static_cast<size_t>(ev.button);
  const bool on_picture = inside && cy >= picture_top() && cy < picture_top() + 600;
  // ImGui's own view of the mouse is as old as its last frame, which may be many
  // events ago: where its windows were drawn is what counts.
  const bool imgui_has_it = imgui_ && over_imgui_window(static_cast<float>(cx), static_cast<float>(cy));
  if (kind == Kind::MouseMove) {
    // ImGui draws a frame for the mouse where it has something under it, and
    // once more when the mouse leaves what it last had under it.
    if (!on_picture || imgui_has_it || (imgui_ && ImGui::GetIO().WantCaptureMouse)) want_imgui_frames(2);
    if (!imgui_has_it && !box_.open) out.push_back(ev);
    return false;
  }
  want_imgui_frames(2);
  if (box_.open) return false;
  const bool popup = !ui_.popup.empty(), on_popup = popup && cx >= popup_left_ && cx < popup_right_ &&
                                                     cy >= popup_top_ && cy < popup_bottom_;
  if (kind == Kind::MouseDown) {
    if (popup && !on_popup) {
      game_pressed_[held] = true;
      out.push_back(ev);
      return true;
    }
    // A click beside the "表示" menu only closes it, as one beside a popup menu would.
    if (on_picture && !imgui_has_it && !popup && !display_menu_open_) {
      game_pressed_[held] = true;
      out.push_back(ev);
    }
    return false;
  }
  if (game_pressed_[held]) {
    game_pressed_[held] = false;
    out.push_back(ev);
  }
  return false;
}

}  // namespace vestra::sdl
