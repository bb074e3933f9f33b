// Modal dialogs and the windows beside the game, drawn with Dear ImGui from the
// engine's description of their controls.
#include "platform/sdl/sdl_platform.h"

#include <SDL.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>
#include <backends/imgui_impl_sdl.h>
#include <backends/imgui_impl_sdlrenderer.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>

#include "platform/sdl/sdl_shared.h"

namespace vestra::sdl {

namespace {

using platform::InputEvent;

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

}  // namespace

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

}  // namespace vestra::sdl
