// Dear ImGui over the renderer, with a Japanese face that holds every character
// a game's text can hold: the whole of code page 932.
#include "platform/sdl/sdl_platform.h"

#include <SDL.h>
#include <fontconfig/fontconfig.h>
#include <imgui.h>
#include <backends/imgui_impl_sdl.h>
#include <backends/imgui_impl_sdlrenderer.h>

#include <string>
#include <vector>

#include "common/log.h"
#include "common/sjis.h"

namespace vestra::sdl {

namespace {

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

// The code point of a UTF-8 sequence of up to three bytes, or 0.
ImWchar code_point(const std::string& u) {
  const auto* b = reinterpret_cast<const unsigned char*>(u.data());
  if (u.size() == 1 && b[0] < 0x80) return b[0];
  if (u.size() == 2 && (b[0] & 0xE0) == 0xC0) return static_cast<ImWchar>((b[0] & 0x1F) << 6 | (b[1] & 0x3F));
  if (u.size() == 3 && (b[0] & 0xF0) == 0xE0)
    return static_cast<ImWchar>((b[0] & 0x0F) << 12 | (b[1] & 0x3F) << 6 | (b[2] & 0x3F));
  return 0;
}

// Every character of code page 932 (ASCII, half-width katakana, and each lead
// and trail byte pair that decodes), as ImGui's zero-ended list of ranges.
const ImWchar* code_page_932_ranges() {
  static const std::vector<ImWchar> ranges = [] {
    std::vector<bool> used(0x10000, false);
    for (int c = 0x20; c < 0x7F; ++c) used[static_cast<size_t>(c)] = true;
    auto add = [&](std::string_view sjis) {
      if (ImWchar cp = code_point(sjis::to_utf8(sjis)); cp > 0x7F && cp != 0xFFFD) used[cp] = true;
    };
    for (int c = 0xA1; c <= 0xDF; ++c) add(std::string(1, static_cast<char>(c)));
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
      if (lead >= 0xA0 && lead < 0xE0) continue;
      for (int trail = 0x40; trail <= 0xFC; ++trail)
        if (trail != 0x7F) add(std::string{static_cast<char>(lead), static_cast<char>(trail)});
    }
    std::vector<ImWchar> out;
    for (size_t c = 1; c < used.size(); ++c) {
      if (!used[c]) continue;
      const size_t first = c;
      while (c + 1 < used.size() && used[c + 1]) ++c;
      out.push_back(static_cast<ImWchar>(first));
      out.push_back(static_cast<ImWchar>(c));
    }
    out.push_back(0);
    return out;
  }();
  return ranges.data();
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
  if (!font.empty()) {
    // Glyphs packed without oversampling: the dialogs are drawn at their own size.
    ImFontConfig config;
    config.OversampleH = 1;
    config.PixelSnapH = true;
    io.Fonts->AddFontFromFileTTF(font.c_str(), 14.0f, &config, code_page_932_ranges());
  }
  if (!ImGui_ImplSDL2_InitForSDLRenderer(window_) || !ImGui_ImplSDLRenderer_Init(renderer_)) {
    log("SDL: the menus cannot be drawn");
    return false;
  }
  return true;
}

}  // namespace vestra::sdl
