// A page of 100 cached full-width characters placed through PutChar (grid, wrap,
// glyph into the frame, cell to the screen), against a copy of the same number
// of cell bytes (100 x 32 x 36 x 3).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/sjis.h"
#include "glyph_page_reference.h"
#include "platform/headless/headless_platform.h"
#include "platform/registry.h"
#include "ratio_report.h"
#include "shell/engine.h"

namespace {

using namespace vestra;

// Sets up an engine with a text window by hand, then times clearing the page and placing its
// characters one at a time. The glyph renderer, window image and character list are made before
// the timed loop, so only the placing is measured. The copy of the same number of cell bytes is
// registered here too and gives the ratio its reference.
constexpr int kGlyphs = vestra::bench::kPageGlyphs;
using vestra::bench::CellBytesCopy;
BENCHMARK(CellBytesCopy);

void PutCharPage(benchmark::State& state) {
  headless::HeadlessPlatform platform(headless::Options{});
  platform::MemoryRegistry registry;
  TForm1 f(platform, registry, EngineOptions{});
  GameDefinition& d = f.definition;
  d.TXW_OFS_X = 0, d.TXW_OFS_Y = 300, d.TXW_SIZE_X = 800, d.TXW_SIZE_Y = 300;
  // Eight rows of 36 from an offset of 10 end at 298, inside the window's height of 300.
  d.TX_OFS_X = 20, d.TX_OFS_Y = 10, d.TX_PITCH_X = 13, d.TX_PITCH_Y = 36;
  d.MOJI_MAX_X = 50, d.MOJI_MAX_Y = 8;
  f.reset_script_runtime();
  f.create_surfaces();
  f.text_window.glyphs = std::make_unique<font::GlyphRenderer>(
      font::GlyphSettings{sjis::lit("ＭＳ ゴシック"), 19, false, 0, 13}, Surface(),
      [&f] { return static_cast<uint32_t>(f.banks.S(37)); });
  f.text_window.image.resize(800, 300);
  f.text.shown = true;
  f.PaintTextWindow();
  std::vector<std::string> chars;
  for (int i = 0; i < kGlyphs; ++i) {
    // Alternates two runs of Shift_JIS codes: 0x8340, 0x82A0, 0x8341, 0x82A1 and so on. With 100
    // characters they end at 0x8371 and 0x82D1.
    const int code = i % 2 ? 0x82A0 + i / 2 : 0x8340 + i / 2;
    chars.push_back({static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)});
    // A glyph missing from the cache would put the cost of drawing it into the figure, so the
    // benchmark reports an error.
    if (!f.text_window.glyphs->cached(static_cast<uint16_t>(code)))
      state.SkipWithError("page glyph not cached");
  }
  for (auto _ : state) {
    f.ClearPageBuffer();
    for (const auto& c : chars) f.PutChar(c);
    benchmark::DoNotOptimize(f.graphics.surfaces.frame.data());
  }
}
BENCHMARK(PutCharPage);

}  // namespace

int main(int argc, char** argv) {
  auto ns = vestra::bench::run_with_ratios(argc, argv, {{"PutCharPage", "CellBytesCopy"}});
  // Absent when a filter left the benchmark out; times are in nanoseconds, so 1000 gives
  // microseconds.
  if (ns.count("PutCharPage"))
    std::printf("# PutCharPage: %.1f us per page of %d characters\n", ns["PutCharPage"] / 1000.0,
                kGlyphs);
}
