// A page of 100 cached full-width glyphs drawn into an 800x600 surface, against
// a copy of the same number of cell bytes (100 x 32 x 36 x 3).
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

// One glyph that the cache cannot keep: with the cache full, a new character is
// rendered from its outline every time.
void CacheMiss(benchmark::State& state) {
  font::GlyphSettings settings;
  settings.font_name = sjis::lit("ＭＳ ゴシック");
  font::GlyphRenderer renderer(settings, Surface(), [] { return 0xFFFFFFu; });
  Surface frame(800, 600);
  auto kanji = [](int i) {
    const int lead = 0x88 + i / 188, trail = 0x9F + i % 94;  // JIS level 1, past the preloaded set
    return std::string{static_cast<char>(lead), static_cast<char>(trail)};
  };
  for (int i = 0; i < 1000; ++i) renderer.PrepareGlyph(kanji(i));
  const std::string miss = kanji(1200);
  if (renderer.cached(static_cast<uint16_t>(static_cast<uint8_t>(miss[0]) * 256 +
                                            static_cast<uint8_t>(miss[1]))))
    state.SkipWithError("the glyph is cached");
  for (auto _ : state) {
    renderer.PrepareGlyph(miss);
    renderer.DrawGlyph(frame, 100, 440);
    benchmark::DoNotOptimize(frame.data());
  }
}
BENCHMARK(CacheMiss);

}  // namespace

int main(int argc, char** argv) {
  auto ns = vestra::bench::run_with_ratios(
      argc, argv,
      {{"CachedPage", "CellBytesCopy"}, {"CachedPage", "SurfaceCopy"}, {"CacheMiss", "SurfaceCopy"}});
  if (ns.count("CachedPage"))
    std::printf("# CachedPage: %.1f us per page of %d glyphs\n", ns["CachedPage"] / 1000.0, kGlyphs);
}
