// The menus: the frame of Dear ImGui over the picture, the tool strip and the
// popup menus.
#include "platform/sdl/sdl_platform.h"

#include <SDL.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>
#include <backends/imgui_impl_sdl.h>
#include <backends/imgui_impl_sdlrenderer.h>

#include <cfloat>
#include <string>

#include "common/log.h"
#include "platform/sdl/sdl_shared.h"

namespace vestra::sdl {

namespace {

using platform::InputEvent;
using Kind = InputEvent::Kind;

}  // namespace

void SdlPlatform::draw_ui() {
  ImGuiIO& io = ImGui::GetIO();
  // The menus keep the pointer they want only while the mouse is over them.
  const bool menus_own = cursor_ == 0 || io.WantCaptureMouse;
  if (menus_own) io.ConfigFlags &= ~ImGuiConfigFlags_NoMouseCursorChange;
  else io.ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;
  if (!menus_own && menus_own_cursor_) apply_cursor();
  menus_own_cursor_ = menus_own;
  // A pointer hidden while it rests in full screen stays hidden under the menus.
  if (pointer_hidden_) io.ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;
  update_pad_navigation();
  ImGui_ImplSDLRenderer_NewFrame();
  // The glyphs live in the renderer's texture from the first frame on.
  if (io.Fonts->TexPixelsAlpha8 || io.Fonts->TexPixelsRGBA32) io.Fonts->ClearTexData();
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
    draw_display_button();
    ImGui::End();
    ImGui::PopStyleVar(2);
  }
  draw_popup();
  draw_display_menu();
  draw_tool_windows();
  if (!ui_.dialog.name.empty()) draw_dialog();
  if (box_.open) draw_box();
  draw_notice();
  images_stale_ = false;
  ImGui::Render();
  imgui_windows_.clear();
  for (const ImGuiWindow* w : ImGui::GetCurrentContext()->Windows)
    if (w->Active && !w->Hidden && !(w->Flags & ImGuiWindowFlags_ChildWindow))
      imgui_windows_.push_back({w->Pos.x, w->Pos.y, w->Pos.x + w->Size.x, w->Pos.y + w->Size.y});
  ImGui_ImplSDLRenderer_RenderDrawData(ImGui::GetDrawData());
}

// The popup menu the engine shows, opened once and closed when the engine closes
// it; its place is kept for the clicks outside it.
void SdlPlatform::draw_popup() {
  if (popup_opened_ != ui_.popup) {
    if (!popup_opened_.empty() && ImGui::GetCurrentContext()->OpenPopupStack.Size > 0)
      ImGui::ClosePopupToLevel(0, false);
    if (!ui_.popup.empty()) ImGui::OpenPopup(ui_.popup.c_str());
    popup_opened_ = ui_.popup;
  }
  popup_left_ = popup_top_ = popup_right_ = popup_bottom_ = 0;
  if (ui_.popup.empty()) return;
  ImGui::SetNextWindowPos(ImVec2(static_cast<float>(ui_.popup_x), static_cast<float>(ui_.popup_y + picture_top())));
  for (const auto& m : ui_.menus) {
    if (m.name != ui_.popup) continue;
    if (!ImGui::BeginPopup(m.name.c_str())) {
      // ImGui closed it on its own.
      InputEvent ev;
      ev.kind = Kind::PopupClosed;
      pending_.push_back(ev);
      ui_.popup.clear();
      popup_opened_.clear();
      return;
    }
    const ImVec2 at = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
    popup_left_ = at.x, popup_top_ = at.y, popup_right_ = at.x + size.x, popup_bottom_ = at.y + size.y;
    for (const auto& it : m.items) {
      if (it.name.empty()) {
        ImGui::Separator();
      } else if (it.visible && ImGui::MenuItem(it.caption.c_str(), nullptr, false, it.enabled)) {
        pending_.push_back(item_event(it.name));
        ui_.popup.clear();
      }
    }
    ImGui::EndPopup();
  }
}

}  // namespace vestra::sdl
