/*
 * Turns character codes into masks, blurs a shadow from each and blends both into a surface.
 * PrepareGlyph must come before DrawGlyph: it takes the mask from glyph(), which reads the cache
 * or renders, and leaves coverage and shadow in members that drawing only reads. The string
 * functions repeat that pair for each character through draw_run. RebuildGlyphCache merely empties
 * the cache and notes the font size; the next lookup draws the preloaded set in fill_cache. The
 * drawing colour is shared state too, and stays as last selected.
 */
#include "text/glyph_renderer.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <utility>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "graphics/mmx.h"
#include "text/font_codes.h"

namespace vestra::font {

namespace {

// Codes entered into the cache when it is built, after the gaiji.
std::vector<uint16_t> preloaded_codes() {
  // 83 + 87 + 10 + 14 = 194 codes, 195 with the gaiji, so the set fits well within kCacheLimit.
  std::vector<uint16_t> codes;
  for (uint16_t c = 0x829F; c <= 0x82F1; ++c) codes.push_back(c);  // hiragana
  for (uint16_t c = 0x8340; c <= 0x8396; ++c) codes.push_back(c);  // katakana
  for (uint16_t c = 0x824F; c <= 0x8258; ++c) codes.push_back(c);  // full-width digits
  for (uint16_t c : {0x8140, 0x8175, 0x8176, 0x8169, 0x816A, 0x8163, 0x8142, 0x8141, 0x8145, 0x8149,
                     0x8148, 0x93FA, 0x8177, 0x8178})
    codes.push_back(c);
  return codes;
}

constexpr std::array<uint8_t, Glyph::kRowBytes> kBlack{};

// Blends one 32-pixel row of a cell into a target row at x. The groups of 8
// bytes stay aligned to the cell, so a row cut at the target's edge blends its
// visible pixels exactly as a whole row would.
void blend_cell_row(uint8_t* row, int width, int x, const uint8_t* mask, const uint8_t* colour,
                    const mmx::RowKernels& k) {
  if (x >= 0 && x + kCellWidth <= width) {
    mmx::row_mask_blend(row + x * 3, colour, mask, Glyph::kRowBytes / 8, row + x * 3, k);
    return;
  }
  // The visible columns of the cell: x = -5 gives 5 to 32, and x = 630 in a width of 640 gives 0
  // to 10.
  const int from = std::max(0, -x), to = std::min(kCellWidth, width - x);
  if (from >= to) return;
  // Blending needs a full 96-byte row, so the visible pixels are copied into a scratch row,
  // blended there and copied back; the rest of the scratch row is dropped.
  std::array<uint8_t, Glyph::kRowBytes> part{};
  const size_t offset = static_cast<size_t>(from) * 3, bytes = static_cast<size_t>(to - from) * 3;
  uint8_t* at = row + static_cast<ptrdiff_t>(x + from) * 3;
  std::memcpy(part.data() + offset, at, bytes);
  mmx::row_mask_blend(part.data(), colour, mask, Glyph::kRowBytes / 8, part.data(), k);
  std::memcpy(at, part.data() + offset, bytes);
}

size_t text_length(std::string_view text) {
  size_t n = text.find('\0');
  return n == std::string_view::npos ? text.size() : n;
}

}  // namespace

void Glyph::measure() {
  // A mask without ink keeps top 36 and bottom -1, an empty range that loops over the rows pass
  // by.
  top_ = kCellHeight;
  bottom_ = -1;
  for (int r = 0; r < kCellHeight; ++r) {
    const uint8_t* p = row(r);
    if (std::all_of(p, p + kRowBytes, [](uint8_t b) { return b == 0; })) continue;
    top_ = std::min(top_, r);
    bottom_ = r;
  }
}

Rgb rgb_of(uint32_t colour) {
  return {static_cast<uint8_t>(colour & 0xFF), static_cast<uint8_t>((colour >> 8) & 0xFF),
          static_cast<uint8_t>((colour >> 16) & 0xFF)};
}

Rgb palette_colour(int number, uint32_t current) {
  static constexpr std::array<Rgb, 8> kPalette{{{0, 0, 0},
                                                {0, 128, 0},
                                                {255, 0, 0},
                                                {128, 0, 128},
                                                {255, 255, 0},
                                                {0, 0, 255},
                                                {0, 255, 255},
                                                {192, 192, 192}}};
  // Wraps any number into 0-7, negative ones too: 8 becomes 0 and -1 becomes 7.
  const int n = ((number % 8) + 8) % 8;
  return n == 0 ? rgb_of(current) : kPalette[static_cast<size_t>(n)];
}

GlyphRenderer::GlyphRenderer(const GlyphSettings& settings, const Surface& gaiji,
                             std::function<uint32_t()> current_text_colour)
    : settings_(settings),
      current_text_colour_(std::move(current_text_colour)) {
  // A smaller or empty picture leaves the rest of gaiji_ at zero coverage, and a larger one is cut
  // to its top left.
  const int w = std::min(gaiji.width(), kGaijiSize), h = std::min(gaiji.height(), kGaijiSize);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      gaiji_[static_cast<size_t>(y * kGaijiSize + x)] = gaiji.row(y)[x * 3];
  codes_.reserve(kCacheLimit);
  masks_.reserve(kCacheLimit);
  RebuildGlyphCache();
  SelectTextColour(1);
  SelectTextColour(0);
}

FaceChain& GlyphRenderer::faces() {
  // The chain is built from the settings of this moment, so later changes to the name or weight
  // need faces_ reset, as set_font does.
  if (!faces_) faces_ = std::make_unique<FaceChain>(settings_.font_name, settings_.bold);
  return *faces_;
}

void GlyphRenderer::set_font(std::string_view sjis_name, bool bold) {
  // What the cache holds was drawn with the face before.
  fill_cache();
  settings_.font_name = std::string(sjis_name);
  settings_.bold = bold;
  faces_.reset();
  // The size may be unchanged while the face is new; -1 matches no size, so ascent() asks the new
  // face.
  ascent_ppem_ = -1;
}

int GlyphRenderer::pixels_per_em() const {
  // Points at 96 pixels per inch, rounded as the toolkit sizes its fonts.
  const int64_t points = std::clamp(settings_.font_size, 0, 1000);
  // Adding 36, half of 72, rounds to the nearest pixel: 19 points give 1860 / 72 = 25.
  return static_cast<int>((points * 96 + 36) / 72);
}

int GlyphRenderer::ascent() {
  const int ppem = pixels_per_em();
  if (ppem != ascent_ppem_) {
    ascent_ = faces().ascent(ppem);
    ascent_ppem_ = ppem;
  }
  return ascent_;
}

void GlyphRenderer::RebuildGlyphCache() {
  // Only slots named in codes_ can be set, so this has to run before codes_ is cleared.
  for (uint16_t c : codes_) slot_[c] = 0;
  codes_.clear();
  masks_.clear();
  unfilled_size_ = settings_.font_size;
}

void GlyphRenderer::fill_cache() {
  if (!unfilled_size_) return;
  // The preloaded set is drawn at the size noted by the rebuild, even if set_font_size was called
  // since; the newer size is put back at the end.
  const int size = std::exchange(settings_.font_size, *unfilled_size_);
  // Must be reset before the loop: glyph() calls fill_cache() again, which would otherwise never
  // stop.
  unfilled_size_.reset();
  std::vector<uint16_t> codes = preloaded_codes();
  codes.insert(codes.begin(), kGaijiCode);
  for (uint16_t c : codes) glyph(c);
  settings_.font_size = size;
}

bool GlyphRenderer::render(uint16_t code, Glyph& out) {
  out.clear();
  // The 24x24 picture lands on rows and columns 2 to 25 of the cell.
  if (code == kGaijiCode) {
    // Cut from the picture: the blue component is the coverage, as it stands.
    for (int y = 0; y < kGaijiSize; ++y)
      for (int x = 0; x < kGaijiSize; ++x)
        out.set(y + 2, x + 2, gaiji_[static_cast<size_t>(y * kGaijiSize + x)]);
    out.measure();
    return true;
  }
  const char32_t u = unicode_of(code);
  if (u == 0) return false;
  const int ppem = pixels_per_em();
  const auto g = faces().render(u, ppem);
  if (!g) return false;
  // The system's outline buffer: rows padded to 4 bytes; empty or too large
  // outlines are refused.
  const long size = static_cast<long>((g->width + 3) & ~3) * g->rows;
  // The padded size counts: 45 wide by 48 rows is 48 * 48 = 2304 and is refused.
  if (size <= 0 || size >= 2304) return false;
  // Puts the baseline ascent + 2 rows down: with an ascent of 22, a glyph rising 20 above the
  // baseline starts at row 4.
  const int top = ascent() - g->top + 2;
  for (int j = 0; j < g->rows; ++j) {
    const int row = top + j;
    if (row < 0 || row >= kCellHeight) continue;
    const uint8_t* src = g->buffer + static_cast<ptrdiff_t>(j) * g->pitch;
    for (int k = 0; k < g->width; ++k) {
      const int col = g->left + k;
      if (col < 0 || col >= kCellWidth) continue;
      // Goes through the 65 levels, which lifts faint ink: coverage 1 falls to 0, 2 becomes level
      // 1 and mask 93, 128 becomes level 32 and mask 186, and levels from 55 up give 255.
      out.set(row, col, mask_level(reduce_coverage(src[k])));
    }
  }
  out.measure();
  return true;
}

const Glyph& GlyphRenderer::glyph(uint16_t code) {
  fill_cache();
  // Slots hold the index plus one, so that zero can mean not cached.
  if (const uint16_t s = slot_[code]) return *masks_[s - 1u];
  // A code that cannot be rendered yields a blank mask and is not cached, so it is tried again
  // each time.
  if (!render(code, work_)) {
    work_.clear();
    return work_;
  }
  // With the cache full the result stays in work_, which the next rendering overwrites. Cached
  // masks are allocated one by one and keep their address when masks_ grows.
  if (codes_.size() >= static_cast<size_t>(kCacheLimit)) return work_;
  codes_.push_back(code);
  masks_.push_back(std::make_unique<Glyph>(work_));
  slot_[code] = static_cast<uint16_t>(codes_.size());
  return *masks_.back();
}

void GlyphRenderer::PrepareGlyph(std::string_view bytes) {
  // A copy, so later lookups or a rebuild cannot change the glyph waiting to be drawn.
  coverage_ = glyph(character_code(bytes));
  build_shadow();
}

void GlyphRenderer::build_shadow() {
  // A four-neighbour blur of the coverage, one row lower; columns 1-30 only.
  // Rows j whose neighbours have no ink give nothing.
  shadow_.clear();
  [[maybe_unused]] constexpr int kFirst = 3;
  constexpr int kLast = (kCellWidth - 2) * 3 + 2;
  // Ink on rows 5-20 gives j from 4 to 21 and a shadow on rows 5-22. The limits keep j - 1 and j +
  // 1 inside the cell, and a blank mask gives 35 to 0, no rows at all.
  const int from = std::max(1, coverage_.top() - 1),
            to = std::min(kCellHeight - 2, coverage_.bottom() + 1);
  for (int j = from; j <= to; ++j) {
    const uint8_t* up = coverage_.row(j - 1);
    const uint8_t* mid = coverage_.row(j);
    const uint8_t* down = coverage_.row(j + 1);
    uint8_t* out = shadow_.row(j + 1);
#ifdef __SSE2__
    // Bytes 3-92 in 16-byte steps; the last step overlaps the one before.
    const __m128i z = _mm_setzero_si128();
    // The last step starts at 77. Rewriting bytes 77-82 is harmless, because the sums read only
    // coverage_ and give the same result.
    for (int b : {3, 19, 35, 51, 67, kLast - 15}) {
      const auto load = [](const uint8_t* p) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      };
      const __m128i u = load(up + b), d = load(down + b), l = load(mid + b - 3),
                    r = load(mid + b + 3);
      // Widened to 16 bits, since four neighbours can add up to 1020.
      const __m128i lo =
          _mm_add_epi16(_mm_add_epi16(_mm_unpacklo_epi8(u, z), _mm_unpacklo_epi8(d, z)),
                        _mm_add_epi16(_mm_unpacklo_epi8(l, z), _mm_unpacklo_epi8(r, z)));
      const __m128i hi =
          _mm_add_epi16(_mm_add_epi16(_mm_unpackhi_epi8(u, z), _mm_unpackhi_epi8(d, z)),
                        _mm_add_epi16(_mm_unpackhi_epi8(l, z), _mm_unpackhi_epi8(r, z)));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + b),
                       _mm_packus_epi16(_mm_srli_epi16(lo, 2), _mm_srli_epi16(hi, 2)));
    }
#else
    for (int b = kFirst; b <= kLast; ++b)
      out[b] = static_cast<uint8_t>((up[b] + mid[b - 3] + mid[b + 3] + down[b]) >> 2);
#endif
  }
  if (from <= to) shadow_.set_rows(from + 1, to + 1);
}

void GlyphRenderer::DrawGlyph(Surface& target, int x, int y) const {
  // Rows are drawn from the top while they are inside the target.
  if (x < -kCellWidth - 1 || x >= target.width() || y < 0 || y >= target.height()) return;
  const mmx::RowKernels& k = mmx::kernels();
  // Rows where neither mask has ink would be left as they are.
  const int last = std::max(coverage_.bottom(), shadow_.bottom());
  for (int r = std::min(coverage_.top(), shadow_.top()); r <= last; ++r) {
    const int ty = y + r;
    if (ty >= target.height()) break;
    uint8_t* row = target.row(ty);
    // The shadow goes first so that the character covers it. The shift right is made here, the
    // shift down already in build_shadow().
    blend_cell_row(row, target.width(), x + 1, shadow_.row(r), kBlack.data(), k);
    blend_cell_row(row, target.width(), x, coverage_.row(r), colour_row_.data(), k);
  }
}

void GlyphRenderer::PutGlyphOnScreen(const GlyphScreen& s, int x, int y) const {
  // Drawn into the frame and every animation frame, so the text is there whichever is shown next;
  // only the one shown now is copied to the screen.
  if (s.frame) DrawGlyph(*s.frame, x, y);
  for (Surface* f : s.animation_frames)
    if (f) DrawGlyph(*f, x, y);
  const Surface* shown = s.frame;
  if (s.shown_animation_frame >= 0 &&
      static_cast<size_t>(s.shown_animation_frame) < s.animation_frames.size())
    shown = s.animation_frames[static_cast<size_t>(s.shown_animation_frame)];
  if (!shown || !s.screen || x >= shown->width() || y >= shown->height()) return;
  const int x0 = std::max(0, x), y0 = std::max(0, y);
  // The cell's own width is enough for the shadow: its columns 1-30 land on 2-31 after the shift.
  const int x1 = std::min({x + kCellWidth, shown->width(), s.screen->width()});
  const int y1 = std::min({y + kCellHeight, shown->height(), s.screen->height()});
  // A negative width would turn into a huge size in memcpy; the row loop needs no such test.
  if (x0 >= x1) return;
  for (int row = y0; row < y1; ++row)
    std::memcpy(s.screen->row(row) + x0 * 3, shown->row(row) + x0 * 3,
                static_cast<size_t>(x1 - x0) * 3);
}

void GlyphRenderer::SelectTextColour(int number) {
  // Number 0 asks for the current colour at each selection, and is white when no function was
  // given.
  const Rgb c = palette_colour(number, current_text_colour_ ? current_text_colour_() : 0xFFFFFF);
  if (c == colour_) return;
  colour_ = c;
  for (int i = 0; i < kCellWidth; ++i) {
    colour_row_[static_cast<size_t>(i * 3)] = c.b;
    colour_row_[static_cast<size_t>(i * 3 + 1)] = c.g;
    colour_row_[static_cast<size_t>(i * 3 + 2)] = c.r;
  }
}

void GlyphRenderer::draw_run(std::string_view text, int x0, int pitch, bool centred,
                             Surface& target, int colour, int y) {
  SelectTextColour(colour);
  const size_t n = text_length(text);
  // Pitches come from game data: positions are formed wide, and one that no
  // int holds cannot be on the target anyway.
  const long long shift = centred ? static_cast<long long>(n) * pitch / 2 : 0;
  for (size_t i = 1; i <= n;) {
    // A high byte that ends the text has no partner and is taken alone.
    const size_t len = (static_cast<uint8_t>(text[i - 1]) >= 0x80 && i < n) ? 2 : 1;
    // The pitch is per byte and i starts at 1, so uncentred text begins one pitch right of x0 and
    // a two-byte character moves on by two.
    const long long x = x0 + static_cast<long long>(i) * pitch - shift;
    if (x >= INT_MIN && x <= INT_MAX) {
      PrepareGlyph(text.substr(i - 1, len));
      DrawGlyph(target, static_cast<int>(x), y);
    }
    i += len;
  }
}

void GlyphRenderer::DrawString(std::string_view text, int x0, Surface& target, int colour, int y) {
  draw_run(text, x0, settings_.pitch_x, false, target, colour, y);
}

void GlyphRenderer::DrawStringCentred(std::string_view text, int x0, Surface& target, int colour,
                                      int y) {
  DrawStringCentredPitch(text, x0, settings_.pitch_x, target, colour, y);
}

void GlyphRenderer::DrawStringCentredPitch(std::string_view text, int x0, int pitch,
                                           Surface& target, int colour, int y) {
  draw_run(text, x0, pitch, true, target, colour, y);
}

}  // namespace vestra::font
