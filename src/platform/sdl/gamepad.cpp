// Game controllers: plugged in and out while the game runs, their buttons, the
// D-pad and the left stick as the engine's pad buttons, and Dear ImGui's own
// moving through menus and dialogs with them.
#include "platform/sdl/sdl_platform.h"

#include <SDL.h>
#include <imgui.h>

#include "common/log.h"

namespace vestra::sdl {

namespace {

using platform::PadButton;

constexpr size_t kUp = static_cast<size_t>(PadButton::Up);

// SDL names the buttons by their place on the common layout, as the engine does.
std::optional<PadButton> pad_button(uint8_t b) {
  switch (b) {
    case SDL_CONTROLLER_BUTTON_A: return PadButton::A;
    case SDL_CONTROLLER_BUTTON_B: return PadButton::B;
    case SDL_CONTROLLER_BUTTON_X: return PadButton::X;
    case SDL_CONTROLLER_BUTTON_Y: return PadButton::Y;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return PadButton::LB;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return PadButton::RB;
    case SDL_CONTROLLER_BUTTON_BACK: return PadButton::Back;
    case SDL_CONTROLLER_BUTTON_START: return PadButton::Start;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return PadButton::Up;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return PadButton::Down;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return PadButton::Left;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return PadButton::Right;
    default: return std::nullopt;
  }
}

// The stick counts as a direction held past half its travel, and as let go
// again below a third, so that a thumb resting near the line does not flicker.
constexpr int kStickPress = 16384, kStickRelease = 10923;

void stick_axis(int value, bool& negative, bool& positive) {
  positive = value > kStickPress || (positive && value > kStickRelease);
  negative = value < -kStickPress || (negative && value < -kStickRelease);
}

}  // namespace

void SdlPlatform::start_gamepads() {
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
    log("SDL: no game controllers: ", SDL_GetError());
    return;
  }
  // Controllers already plugged in arrive as SDL_CONTROLLERDEVICEADDED events.
  SDL_GameControllerEventState(SDL_ENABLE);
}

void SdlPlatform::stop_gamepads() {
  for (auto& [id, pad] : pads_) SDL_GameControllerClose(pad.controller);
  pads_.clear();
}

bool SdlPlatform::gamepad_event(const SDL_Event& e, std::vector<platform::InputEvent>& out) {
  switch (e.type) {
    case SDL_CONTROLLERDEVICEADDED: {
      SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which);
      if (!c) {
        log("SDL: a game controller cannot be opened: ", SDL_GetError());
        return true;
      }
      const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
      if (pads_.count(id)) SDL_GameControllerClose(c);  // told twice
      else pads_[id].controller = c;
      return true;
    }
    case SDL_CONTROLLERDEVICEREMOVED: {
      auto it = pads_.find(e.cdevice.which);
      if (it == pads_.end()) return true;
      SDL_GameControllerClose(it->second.controller);
      pads_.erase(it);
      break;  // what it held is let go
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      auto it = pads_.find(e.cbutton.which);
      const auto b = pad_button(e.cbutton.button);
      if (it == pads_.end() || !b) return true;
      it->second.buttons[static_cast<size_t>(*b)] = e.type == SDL_CONTROLLERBUTTONDOWN;
      break;
    }
    case SDL_CONTROLLERAXISMOTION: {
      auto it = pads_.find(e.caxis.which);
      if (it == pads_.end()) return true;
      auto& s = it->second.stick;  // up, down, left, right
      if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) stick_axis(e.caxis.value, s[2], s[3]);
      else if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) stick_axis(e.caxis.value, s[0], s[1]);
      else return true;
      break;
    }
    default: return false;
  }
  // The engine hears one controller: a button is down while any holds it.
  for (size_t b = 0; b < held_pad_.size(); ++b) {
    bool down = false;
    for (const auto& [id, pad] : pads_)
      down = down || pad.buttons[b] || (b >= kUp && pad.stick[b - kUp]);
    if (down == held_pad_[b]) continue;
    held_pad_[b] = down;
    platform::InputEvent ev;
    ev.kind = platform::InputEvent::Kind::Pad;
    ev.pad = static_cast<PadButton>(b);
    ev.pressed = down;
    out.push_back(ev);
  }
  want_imgui_frames(2);  // the menus may move with it
  return true;
}

// ImGui moves through a popup menu or a dialog with the pad; the game and the
// save list, whose rows the engine steps through, keep it for themselves.
void SdlPlatform::update_pad_navigation() {
  ImGuiIO& io = ImGui::GetIO();
  const bool menus = !ui_.popup.empty() || ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId);
  const bool dialog = !ui_.dialog.name.empty() && !ui_.dialog.pad_rows;
  if (!pads_.empty() && (menus || dialog)) io.ConfigFlags |= ImGuiConfigFlags_NavEnableGamepad;
  else io.ConfigFlags &= ~ImGuiConfigFlags_NavEnableGamepad;
}

}  // namespace vestra::sdl
