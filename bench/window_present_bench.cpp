// Presenting to the real SDL window (the software renderer under Xvfb, the
// renderer the desktop picks where OpenGL would be drawn by the processor),
// against a copy of the 800x600 surface in the same run. Needs a display:
// xvfb-run -a build/release/bin/window_present_bench
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <memory>
#include <vector>

#include <SDL.h>

#include "ratio_report.h"
#include "surface_copy_reference.h"
#include "platform/changed_pixels.h"
#include "platform/sdl/sdl_platform.h"

namespace {

using vestra::Surface;

std::unique_ptr<vestra::sdl::SdlPlatform> window;

// Two pictures that differ in every pixel.
void fill_noise(Surface& s, uint32_t seed) {
  for (int y = 0; y < s.height(); ++y) {
    uint8_t* p = s.row(y);
    for (int x = 0; x < s.width() * 3; ++x) {
      seed = seed * 1664525u + 1013904223u;
      p[x] = static_cast<uint8_t>(seed >> 24);
    }
  }
}

const Surface& picture(int which) {
  static Surface a(800, 600), b(800, 600);
  static bool made = false;
  if (!made) {
    fill_noise(a, 1);
    fill_noise(b, 2);
    for (int y = 0; y < 600; ++y)
      for (int x = 0; x < 2400; ++x)
        if (a.row(y)[x] == b.row(y)[x]) b.row(y)[x] ^= 0x80;
    made = true;
  }
  return which ? b : a;
}

// Every pixel changed since the last frame: the engine's copy to the screen,
// then the present.
void PresentChangedFrame(benchmark::State& state) {
  int which = 0;
  for (auto _ : state) {
    window->screen().copy_from(picture(which ^= 1));
    window->present();
  }
}
BENCHMARK(PresentChangedFrame);

// The present alone of a frame that changed everywhere (the copy in is the
// engine's drawing, not the present's).
void PresentOnly(benchmark::State& state) {
  int which = 0;
  for (auto _ : state) {
    state.PauseTiming();
    window->screen().copy_from(picture(which ^= 1));
    state.ResumeTiming();
    window->present();
  }
}
BENCHMARK(PresentOnly);

// The click-wait mark's 24 x 24 frame.
void PresentMark(benchmark::State& state) {
  int which = 0;
  window->screen().copy_from(picture(0));
  window->present();
  for (auto _ : state) {
    window->screen().copy_rect(picture(which ^= 1), 760, 560, 24, 24, 760, 560);
    window->present_area(760, 560, 24, 24);
  }
}
BENCHMARK(PresentMark);

// A present of a picture that did not change: the look for changes alone.
void PresentUnchanged(benchmark::State& state) {
  window->screen().copy_from(picture(0));
  window->present();
  for (auto _ : state) window->present();
}
BENCHMARK(PresentUnchanged);

BENCHMARK(vestra::bench::SurfaceCopy);

// The floor of a present that changed everywhere, in its two parts: the pass
// that looks for changes and writes the 32-bit pixels (here into memory of
// our own), and the display taking the whole window's pixels from shared
// memory (nothing changed in them).
void ChangedPixelsPass(benchmark::State& state) {
  static std::vector<uint32_t> pixels(800 * 600);
  int which = 0;
  for (auto _ : state) {
    vestra::platform::copy_changed_pixels(picture(which ^= 1), reinterpret_cast<uint8_t*>(pixels.data()), 800 * 4);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(ChangedPixelsPass);

void DisplayTakesWindow(benchmark::State& state) {
  SDL_Window* w = SDL_GetWindowFromID(1);
  for (auto _ : state) SDL_UpdateWindowSurface(w);
}
BENCHMARK(DisplayTakesWindow);

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("DISPLAY")) {
    std::puts("window_present_bench: no display; run it under xvfb-run -a");
    return 0;
  }
  window = vestra::sdl::SdlPlatform::create();
  if (!window) return 1;
  window->show_window();
  const std::string copy = "vestra::bench::SurfaceCopy";
  auto ns = vestra::bench::run_repeated_with_ratios(argc, argv, 5,
                                                    {{"PresentChangedFrame", copy},
                                                     {"PresentOnly", copy},
                                                     {"PresentMark", copy},
                                                     {"PresentUnchanged", copy},
                                                     {"ChangedPixelsPass", copy},
                                                     {"DisplayTakesWindow", copy}});
  // Beside its floor: the pass and the display's copy, each measured alone.
  const double floor = ns["ChangedPixelsPass"] + ns["DisplayTakesWindow"];
  if (floor > 0) std::printf("PresentOnly/vs_floor ratio=%.3f\n", ns["PresentOnly"] / floor);
  window.reset();
}
