#pragma once
// The engine's own glyph renderer: every character becomes a 32x36 coverage
// mask, drawn with a soft black shadow one pixel right and down and then in the
// drawing colour. Masks are cached per character code.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/surface.h"
#include "text/font_faces.h"

namespace vestra::font {

constexpr int kCellWidth = 32;
constexpr int kCellHeight = 36;
constexpr int kCacheLimit = 1000;
constexpr uint16_t kGaijiCode = 0x9B95;
constexpr int kGaijiSize = 24;

// 8-bit coverage to the 65 levels (0-64) of the system's grey outlines.
constexpr int reduce_coverage(int c) { return (c * 64 + 127) / 255; }
// A 65-level value to the mask byte the renderer draws with.
constexpr uint8_t mask_level(int g) {
  return g <= 0 ? 0 : static_cast<uint8_t>(g * 3 + 90 > 255 ? 255 : g * 3 + 90);
}

// A mask in a glyph cell, kept with each byte repeated for blue, green and red so
// that a row is blended as it stands (96 bytes, 12 groups of 8).
class Glyph {
 public:
  static constexpr int kRowBytes = kCellWidth * 3;
  uint8_t at(int row, int col) const {
    return rows_[static_cast<size_t>(row) * kRowBytes + col * 3];
  }
  void set(int row, int col, uint8_t v) {
    uint8_t* p = &rows_[static_cast<size_t>(row) * kRowBytes + col * 3];
    p[0] = p[1] = p[2] = v;
  }
  const uint8_t* row(int r) const { return rows_.data() + static_cast<size_t>(r) * kRowBytes; }
  uint8_t* row(int r) { return rows_.data() + static_cast<size_t>(r) * kRowBytes; }
  void clear() {
    rows_.fill(0);
    top_ = kCellHeight;
    bottom_ = -1;
  }
  bool blank() const { return bottom_ < top_; }
  // Rows with ink, top_ to bottom_; found once when the mask is made.
  void measure();
  // Marks rows that may hold ink, when they are known without a look.
  void set_rows(int top, int bottom) {
    top_ = top;
    bottom_ = bottom;
  }
  int top() const { return top_; }
  int bottom() const { return bottom_; }

 private:
  std::array<uint8_t, kRowBytes * kCellHeight> rows_{};
  int top_ = kCellHeight, bottom_ = -1;
};

struct GlyphSettings {
  std::string font_name;  // `FontName`, Shift-JIS
  int font_size = 19;     // `FONTSIZE`, points
  bool bold = false;      // `FONTBold`
  int antialias = 0;      // `FONTAA`: kept for the settings; masks are always smooth
  int pitch_x = 24;       // `TX_PITCH_X`
};

// RGB of a colour given with red in the low byte.
struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};
Rgb rgb_of(uint32_t colour);
// The `text palette` entry of a colour number; 0 is `current` (S037).
Rgb palette_colour(int number, uint32_t current);

// Where `PutGlyphOnScreen` draws: the frame, the frames of a running screen
// animation, and the screen it copies the cell to.
struct GlyphScreen {
  Surface* frame = nullptr;
  std::span<Surface* const> animation_frames;
  int shown_animation_frame = -1;  // index into animation_frames; -1 when none runs
  Surface* screen = nullptr;
};

class GlyphRenderer {
 public:
  // `InitGlyphRenderer`: the font, the cache with its preloaded set, and the
  // colour of number 0. `gaiji` is the picture "sys_gaiji" (may be empty);
  // `current_text_colour` reads S037. The faces are found, and the preloaded
  // set drawn, when the first glyph is asked for: a run that shows no text
  // never starts the font libraries.
  GlyphRenderer(const GlyphSettings& settings, const Surface& gaiji,
                std::function<uint32_t()> current_text_colour);

  // Settings dialog: a new face or weight; `RebuildGlyphCache` follows.
  void set_font(std::string_view sjis_name, bool bold);
  // Takes effect on the next glyph that is not in the cache.
  void set_font_size(int points) { settings_.font_size = points; }
  void set_antialias(int value) { settings_.antialias = value; }
  void set_pitch_x(int pitch) { settings_.pitch_x = pitch; }
  const GlyphSettings& settings() const { return settings_; }
  FaceChain& faces();

  void RebuildGlyphCache();

  // The mask of a code: from the cache, else rendered (and cached while there
  // is room). The reference is valid until the next call that renders.
  const Glyph& glyph(uint16_t code);
  bool cached(uint16_t code) {
    fill_cache();
    return slot_[code] != 0;
  }
  int cache_size() {
    fill_cache();
    return static_cast<int>(codes_.size());
  }
  const std::vector<uint16_t>& cache_codes() {
    fill_cache();
    return codes_;
  }
  // Font ascent and pixels per em at the current size.
  int ascent();
  int pixels_per_em() const;

  void PrepareGlyph(std::string_view bytes);
  const Glyph& coverage_mask() const { return coverage_; }
  const Glyph& shadow_mask() const { return shadow_; }
  void DrawGlyph(Surface& target, int x, int y) const;
  void PutGlyphOnScreen(const GlyphScreen& screen, int x, int y) const;

  void SelectTextColour(int number);
  Rgb drawing_colour() const { return colour_; }

  void DrawString(std::string_view text, int x0, Surface& target, int colour, int y);
  void DrawStringCentred(std::string_view text, int x0, Surface& target, int colour, int y);
  void DrawStringCentredPitch(std::string_view text, int x0, int pitch, Surface& target, int colour,
                              int y);

 private:
  bool render(uint16_t code, Glyph& out);
  // Draws the preloaded set the last build of the cache left to draw, at the
  // size the cache was built at.
  void fill_cache();
  void build_shadow();
  void draw_run(std::string_view text, int x0, int pitch, bool centred, Surface& target, int colour,
                int y);

  GlyphSettings settings_;
  std::unique_ptr<FaceChain> faces_;  // made on first use
  std::array<uint8_t, kGaijiSize * kGaijiSize> gaiji_{};
  std::function<uint32_t()> current_text_colour_;

  std::optional<int> unfilled_size_;  // the font size of a build not yet drawn
  std::vector<uint16_t> codes_;  // insertion order
  std::vector<std::unique_ptr<Glyph>> masks_;
  std::vector<uint16_t> slot_ = std::vector<uint16_t>(65536, 0);  // 1 + index, 0 = not cached

  Glyph work_;  // a glyph rendered outside the cache
  Glyph coverage_, shadow_;
  int ascent_ppem_ = -1, ascent_ = 0;
  Rgb colour_;
  std::array<uint8_t, Glyph::kRowBytes> colour_row_{};
};

}  // namespace vestra::font
