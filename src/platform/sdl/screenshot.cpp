// PrintScreen: the picture as shown, saved as a PNG among the user's pictures,
// and a notice over the picture for a second saying where it went.
#include "platform/sdl/sdl_platform.h"

#include <SDL.h>
#include <imgui.h>

#include <ctime>

#include "common/log.h"
#include "platform/screenshots.h"
#include "platform/sdl/sdl_shared.h"

namespace vestra::sdl {

namespace {

constexpr uint32_t kNoticeShown = 1000;

}  // namespace

void SdlPlatform::take_screenshot() {
  const std::time_t now = std::time(nullptr);
  std::tm when{};
  localtime_r(&now, &when);
  std::string error;
  std::optional<std::filesystem::path> written;
  if (const auto folder = platform::screenshot_folder()) {
    written = platform::save_screenshot(screen_, *folder, title_, when, error);
  } else {
    error = "no pictures folder (HOME is not set)";
  }
  if (written) {
    notice_ = "スクリーンショットを保存しました: " + written->filename().string();
  } else {
    log("screenshot: ", error);
    notice_ = "スクリーンショットを保存できません";
  }
  notice_until_ = SDL_GetTicks() + kNoticeShown;
  want_imgui_frames(2);
}

// A dark band along the picture's foot with the notice in it.
void SdlPlatform::draw_notice() {
  if (notice_.empty()) return;
  if (static_cast<int32_t>(SDL_GetTicks() - notice_until_) >= 0) {
    notice_.clear();
    return;
  }
  ImDrawList* d = ImGui::GetForegroundDrawList();
  const ImVec2 text = ImGui::CalcTextSize(notice_.c_str());
  const float bottom = static_cast<float>(picture_top() + 600 - 12), left = 12;
  d->AddRectFilled(ImVec2(left, bottom - text.y - 12), ImVec2(left + text.x + 20, bottom), IM_COL32(0, 0, 0, 190), 4);
  d->AddText(ImVec2(left + 10, bottom - text.y - 6), IM_COL32(255, 255, 255, 255), notice_.c_str());
}

}  // namespace vestra::sdl
