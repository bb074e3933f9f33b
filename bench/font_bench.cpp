// A page of 100 cached full-width glyphs drawn into an 800x600 surface, against
// a copy of the same number of cell bytes (100 x 32 x 36 x 3) and of one
// surface; and a glyph the full cache cannot keep, against FreeType rendering
// the same characters.
#include <benchmark/benchmark.h>

#include "glyph_page_reference.h"
#include "ratio_report.h"
#include "surface_copy_reference.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "common/sjis.h"
#include "common/surface.h"
#include "text/font_codes.h"
#include "text/glyph_renderer.h"

namespace {

using namespace vestra;

constexpr int kGlyphs = vestra::bench::kPageGlyphs;
using vestra::bench::CellBytesCopy;
BENCHMARK(CellBytesCopy);

// Hiragana and katakana: all in the preloaded set.
std::vector<std::string> page_text() {
  std::vector<std::string> chars;
  for (int i = 0; i < kGlyphs; ++i) {
    const int code = i % 2 ? 0x82A0 + i / 2 : 0x8340 + i / 2;
    chars.push_back({static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)});
  }
  return chars;
}

void CachedPage(benchmark::State& state) {
  font::GlyphSettings settings;
  settings.font_name = sjis::lit("ＭＳ ゴシック");
  font::GlyphRenderer renderer(settings, Surface(), [] { return 0xFFFFFFu; });
  Surface frame(800, 600);
  frame.fill(0x604020);
  const std::vector<std::string> chars = page_text();
  for (const auto& c : chars)
    if (!renderer.cached(
            static_cast<uint16_t>(static_cast<uint8_t>(c[0]) * 256 + static_cast<uint8_t>(c[1]))))
      state.SkipWithError("page glyph not cached");
  for (auto _ : state) {
    renderer.SelectTextColour(0);
    for (int i = 0; i < kGlyphs; ++i) {
      renderer.PrepareGlyph(chars[static_cast<size_t>(i)]);
      renderer.DrawGlyph(frame, 40 + (i % 25) * 28, 440 + (i / 25) * 36);
    }
    benchmark::DoNotOptimize(frame.data());
  }
}
BENCHMARK(CachedPage);

using vestra::bench::SurfaceCopy;
BENCHMARK(SurfaceCopy);

// A glyph the cache cannot keep: with the cache full, every call renders a
// character from its outline. Two characters take turns, so nothing kept from
// the call before can serve the next.
uint16_t code_of(const std::string& c) {
  return static_cast<uint16_t>(static_cast<uint8_t>(c[0]) * 256 + static_cast<uint8_t>(c[1]));
}

// Fills the cache of `renderer` to its limit with kanji (JIS level 1 from 0x889F
// on, past the preloaded set) and gives the next two that have ink; none when
// the cache could not be filled.
std::vector<std::string> fill_cache(font::GlyphRenderer& renderer) {
  auto kanji = [](int i) {
    const int lead = 0x88 + (i + 94) / 188, t = (i + 94) % 188;
    const int trail = t < 63 ? 0x40 + t : 0x80 + (t - 63);
    return std::string{static_cast<char>(lead), static_cast<char>(trail)};
  };
  int next = 0;
  for (; renderer.cache_size() < font::kCacheLimit && next < 3000; ++next)
    renderer.PrepareGlyph(kanji(next));
  std::vector<std::string> misses;
  for (; misses.size() < 2 && next < 3000; ++next) {
    renderer.PrepareGlyph(kanji(next));
    if (!renderer.coverage_mask().blank()) misses.push_back(kanji(next));
  }
  if (renderer.cache_size() < font::kCacheLimit || misses.size() < 2) return {};
  return misses;
}

// A glyph the cache cannot keep: with the cache full, every call renders a
// character from its outline. Two characters take turns, so nothing kept from
// the call before can serve the next.
void CacheMiss(benchmark::State& state) {
  font::GlyphSettings settings;
  settings.font_name = sjis::lit("ＭＳ ゴシック");
  font::GlyphRenderer renderer(settings, Surface(), [] { return 0xFFFFFFu; });
  Surface frame(800, 600);
  const std::vector<std::string> misses = fill_cache(renderer);
  if (misses.empty()) {
    state.SkipWithError("the cache could not be filled");
    return;
  }
  size_t i = 0;
  for (auto _ : state) {
    renderer.PrepareGlyph(misses[i++ & 1]);
    renderer.DrawGlyph(frame, 100, 440);
    benchmark::DoNotOptimize(frame.data());
  }
  if (renderer.cached(code_of(misses[0])) || renderer.cached(code_of(misses[1])))
    state.SkipWithError("the glyphs were cached");
}

// Its floor: FreeType loading and rendering the same two characters at the
// same size, the library call a miss makes.
void OutlineRender(benchmark::State& state) {
  font::GlyphSettings settings;
  settings.font_name = sjis::lit("ＭＳ ゴシック");
  font::GlyphRenderer renderer(settings, Surface(), [] { return 0xFFFFFFu; });
  const std::vector<std::string> misses = fill_cache(renderer);
  if (misses.empty()) {
    state.SkipWithError("the cache could not be filled");
    return;
  }
  const char32_t u[2] = {font::unicode_of(code_of(misses[0])), font::unicode_of(code_of(misses[1]))};
  const int ppem = renderer.pixels_per_em();
  size_t i = 0;
  for (auto _ : state) {
    auto g = renderer.faces().render(u[i++ & 1], ppem);
    benchmark::DoNotOptimize(g);
  }
}
BENCHMARK(CacheMiss);
BENCHMARK(OutlineRender);

}  // namespace

int main(int argc, char** argv) {
  auto ns = vestra::bench::run_with_ratios(
      argc, argv,
      {{"CachedPage", "CellBytesCopy"}, {"CachedPage", "SurfaceCopy"}, {"CacheMiss", "OutlineRender"}});
  if (ns.count("CachedPage"))
    std::printf("# CachedPage: %.1f us per page of %d glyphs\n", ns["CachedPage"] / 1000.0, kGlyphs);
}
