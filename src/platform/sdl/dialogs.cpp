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
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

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

// The font scale at which `text` fits `width` (1 when it fits as it is, never
// below 0.75).
float fitting_scale(const std::string& text, float width) {
  const float w = ImGui::CalcTextSize(text.c_str()).x;
  if (w <= width || w <= 0) return 1;
  return std::max(0.75f, width / w);
}

// The longest line of a text of several lines.
std::string widest_line(const std::string& text) {
  std::string widest;
  float most = -1;
  size_t start = 0;
  while (start <= text.size()) {
    const size_t end = std::min(text.find('\n', start), text.size());
    const std::string line = text.substr(start, end - start);
    if (const float w = ImGui::CalcTextSize(line.c_str()).x; w > most) most = w, widest = line;
    start = end + 1;
  }
  return widest;
}

// A list's columns: each wide enough for its header (with the sort mark) and
// its widest cell; at the width the form gives it where the list has room,
// narrower down to that need where it has not.
std::vector<float> column_widths(const platform::UiDialogControl& c, float room) {
  const float arrow = ImGui::GetFontSize() + ImGui::GetStyle().ItemInnerSpacing.x;
  const float gaps = 2 * ImGui::GetStyle().CellPadding.x + 1;
  std::vector<float> out, need;
  float total = 0, slack = 0;
  for (size_t i = 0; i < c.columns.size(); ++i) {
    float n = ImGui::CalcTextSize(c.columns[i].c_str()).x + arrow;
    for (const auto& r : c.rows)
      if (i < r.size()) n = std::max(n, ImGui::CalcTextSize(r[i].c_str()).x);
    const float given = i < c.column_widths.size() ? static_cast<float>(c.column_widths[i]) : 60.0f;
    need.push_back(std::ceil(n));
    out.push_back(std::max(given, need.back()));
    total += out.back() + gaps;
    slack += out.back() - need.back();
  }
  const float excess = total - room;
  if (excess > 0 && slack > 0)
    for (size_t i = 0; i < out.size(); ++i)
      out[i] -= std::floor(std::min(excess, slack) * (out[i] - need[i]) / slack);
  return out;
}

// A row that the keys or a controller selected beyond the list's edge is
// scrolled into sight; a row chosen with the mouse is in sight already.
void follow_selection(const std::string& list, int selected) {
  static std::map<std::string, int> followed;  // the selection last seen, by list
  int& last = followed[list];
  if (last == selected + 1) return;
  last = selected + 1;
  const ImRect clip = ImGui::GetCurrentWindow()->ClipRect;
  if (ImGui::GetItemRectMin().y < clip.Min.y || ImGui::GetItemRectMax().y > clip.Max.y) ImGui::SetScrollHereY(0.5f);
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
      case C::Kind::Label:
      {
        // A label fits its width, or the dialog's right edge: a little smaller
        // when its longest line is a little too long, wrapped beyond that.
        const float right = c.width > 0 ? ImGui::GetCursorPosX() + size.x
                                        : origin.x + static_cast<float>(std::max(d.width - 8, c.x + 40));
        const float fit = fitting_scale(widest_line(c.caption), right - ImGui::GetCursorPosX());
        if (fit < 1) ImGui::SetWindowFontScale(fit);
        ImGui::PushTextWrapPos(right);
        ImGui::TextUnformatted(c.caption.c_str());
        ImGui::PopTextWrapPos();
        if (fit < 1) ImGui::SetWindowFontScale(1);
        break;
      }
      case C::Kind::Button: {
        // A caption wider than its button is drawn smaller, whole.
        const float fit = fitting_scale(c.caption, size.x - 2 * ImGui::GetStyle().FramePadding.x);
        if (fit < 1) ImGui::SetWindowFontScale(fit);
        if (ImGui::Button((c.caption + "##" + c.name).c_str(), size)) item(c.name, "");
        if (fit < 1) ImGui::SetWindowFontScale(1);
        break;
      }
      case C::Kind::Edit: {
        // As long as it needs to be: a game folder's path can be long.
        std::string text = c.caption;
        ImGui::SetNextItemWidth(size.x);
        if (ImGui::InputText(("##" + c.name).c_str(), &text)) item(c.name, text);
        // Entering a field tells the engine where typed text goes.
        else if (ImGui::IsItemActivated()) item(c.name, text);
        break;
      }
      case C::Kind::List: {
        const int n = static_cast<int>(c.columns.size());
        const float room = size.x - ImGui::GetStyle().ScrollbarSize - 2;
        const std::vector<float> widths = column_widths(c, room);
        float total = 0;
        for (float w : widths) total += w + 2 * ImGui::GetStyle().CellPadding.x + 1;
        // Columns wider than the list together scroll sideways rather than cut.
        const ImGuiTableFlags sideways = total > room ? ImGuiTableFlags_ScrollX : 0;
        if (n == 0 || !ImGui::BeginTable(c.name.c_str(), n,
                                         ImGuiTableFlags_Borders | ImGuiTableFlags_ScrollY | sideways |
                                             ImGuiTableFlags_Sortable | ImGuiTableFlags_SortTristate,
                                         size))
          break;
        ImGui::TableSetupScrollFreeze(0, 1);
        for (int i = 0; i < n; ++i)
          ImGui::TableSetupColumn(c.columns[static_cast<size_t>(i)].c_str(), ImGuiTableColumnFlags_WidthFixed,
                                  widths[static_cast<size_t>(i)]);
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
            if (chosen) follow_selection(d.name + "/" + c.name, c.selected);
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
      case C::Kind::RadioGroup: {
        // The choices in as many columns as the group's height needs, so that
        // they stay inside it.
        const ImVec2 at = ImGui::GetCursorScreenPos();
        // A group with a caption is framed; one without is a radio button alone.
        if (c.height > 0 && !c.caption.empty())
          ImGui::GetWindowDrawList()->AddRect(ImVec2(at.x, at.y + 7), ImVec2(at.x + size.x, at.y + size.y),
                                              ImGui::GetColorU32(ImGuiCol_Border));
        ImGui::SetCursorPosX(origin.x + static_cast<float>(c.x) + 6);
        ImGui::TextUnformatted(c.caption.c_str());
        const float top = origin.y + static_cast<float>(c.y) + ImGui::GetTextLineHeightWithSpacing();
        const float room = origin.y + static_cast<float>(c.y) + size.y - top - 2;
        const int n = static_cast<int>(c.items.size());
        // Rows closer together first, down to the text's own height; then columns.
        const float tightest = ImGui::GetFontSize() + 2;
        float row = ImGui::GetFrameHeight();
        if (c.height > 0 && n > 0) row = std::max(tightest, std::min(row, room / static_cast<float>(n)));
        int per_column = c.height > 0 ? std::max(1, static_cast<int>(room / row)) : std::max(n, 1);
        int columns = std::max(1, (n + per_column - 1) / per_column);
        // Columns only where every choice fits its column; else one column.
        float widest = 0;
        for (const auto& choice : c.items) widest = std::max(widest, ImGui::CalcTextSize(choice.c_str()).x);
        widest += ImGui::GetFrameHeight() + ImGui::GetStyle().ItemInnerSpacing.x;
        if (columns > 1 && (size.x - 8) / static_cast<float>(columns) < widest) columns = 1, per_column = std::max(n, 1);
        const float column_width = (size.x - 8) / static_cast<float>(columns);
        ImGui::PushStyleVar(ImGuiStyleVar_FramePadding,
                            ImVec2(ImGui::GetStyle().FramePadding.x, std::max(0.0f, (row - ImGui::GetFontSize()) / 2)));
        for (int i = 0; i < n; ++i) {
          ImGui::SetCursorPos(ImVec2(origin.x + static_cast<float>(c.x) + 8 + column_width * static_cast<float>(i / per_column),
                                     top + row * static_cast<float>(i % per_column)));
          const std::string& choice = c.items[static_cast<size_t>(i)];
          if (ImGui::RadioButton((choice + "##" + c.name + std::to_string(i)).c_str(), i == c.selected))
            item(c.name, std::to_string(i));
        }
        ImGui::PopStyleVar();
        break;
      }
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
        // With nothing of the list chosen, the caption says what is in use.
        if (ImGui::BeginCombo(("##" + c.name).c_str(),
                              chosen ? c.items[static_cast<size_t>(c.selected)].c_str() : c.caption.c_str())) {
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
