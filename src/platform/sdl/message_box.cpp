// System message boxes, drawn in the window with the menus' Japanese face: the
// engine waits in message_box() while the window goes on drawing and the box
// takes the mouse and keys.
#include "platform/sdl/sdl_platform.h"

#include <SDL.h>
#include <imgui.h>

#include <string>

#include "common/log.h"
#include "platform/sdl/sdl_shared.h"

namespace vestra::sdl {

using platform::BoxAnswer;
using platform::BoxKind;
using platform::InputEvent;

platform::BoxAnswer SdlPlatform::message_box(std::string_view title, std::string_view text, BoxKind kind) {
  log("message: ", title, ": ", text);
  if (!imgui_) return BoxAnswer::Ok;
  if (!shown_) show_window();
  box_ = Box{true, std::string(title), std::string(text), kind, -1};
  want_imgui_frames(3);
  // What arrives meanwhile is the box's; the window's own news waits for the game.
  std::vector<InputEvent> later;
  while (box_.answer < 0) {
    for (InputEvent& e : pump())
      if (!platform::is_player_input(e.kind) && e.kind != InputEvent::Kind::Close &&
          e.kind != InputEvent::Kind::Item)
        later.push_back(std::move(e));
    // A signal to end the game answers as the safe choice; the game then ends.
    if (terminate_requested() && box_.answer < 0)
      box_.answer = static_cast<int>(kind == BoxKind::OkCancel ? BoxAnswer::Cancel : BoxAnswer::Ok);
    if (box_.answer < 0) sleep_ms(15);
  }
  const auto answer = static_cast<BoxAnswer>(box_.answer);
  box_ = Box{};
  window_changed();
  refresh();
  pending_.insert(pending_.begin(), later.begin(), later.end());
  return answer;
}

// Return is OK, Esc is Cancel (OK when the box has only OK).
bool SdlPlatform::box_key(const SDL_Event& e) {
  if (e.type != SDL_KEYDOWN) return e.type == SDL_KEYUP || e.type == SDL_TEXTINPUT;
  switch (e.key.keysym.sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER: box_.answer = static_cast<int>(BoxAnswer::Ok); break;
    case SDLK_ESCAPE:
      box_.answer = static_cast<int>(box_.kind == BoxKind::OkCancel ? BoxAnswer::Cancel : BoxAnswer::Ok);
      break;
    default: break;
  }
  return true;
}

// Centred over the client, the text wrapped to the box, OK and Cancel at its foot.
void SdlPlatform::draw_box() {
  constexpr float kWidth = 360;
  ImGui::SetNextWindowPos(ImVec2(kClientWidth / 2.0f, client_height() / 2.0f), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
  ImGui::SetNextWindowSize(ImVec2(kWidth, 0));
  ImGui::OpenPopup("###MessageBox");
  const std::string caption = box_.title + "###MessageBox";
  if (!ImGui::BeginPopupModal(caption.c_str(), nullptr,
                              ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings))
    return;
  ImGui::Dummy(ImVec2(0, 6));
  ImGui::PushTextWrapPos(kWidth - ImGui::GetStyle().WindowPadding.x);
  ImGui::TextUnformatted(box_.text.c_str());
  ImGui::PopTextWrapPos();
  ImGui::Dummy(ImVec2(0, 10));
  const bool two = box_.kind == BoxKind::OkCancel;
  const float button = 96, gap = ImGui::GetStyle().ItemSpacing.x;
  const float row = two ? 2 * button + gap : button;
  ImGui::SetCursorPosX((kWidth - row) / 2);
  if (ImGui::Button("OK", ImVec2(button, 0))) box_.answer = static_cast<int>(BoxAnswer::Ok);
  if (two) {
    ImGui::SameLine();
    if (ImGui::Button("キャンセル", ImVec2(button, 0))) box_.answer = static_cast<int>(BoxAnswer::Cancel);
  }
  ImGui::EndPopup();
}

}  // namespace vestra::sdl
