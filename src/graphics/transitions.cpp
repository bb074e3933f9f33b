// Screen transitions. Each draws its steps from the previous frame (old) to the
// frame surface (new) and paces them with the frame clock: a late step makes the
// next advance by the frames that passed, so the duration holds.
#include "graphics/transitions.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "common/sjis.h"
#include "graphics/graphics.h"
#include "graphics/mmx.h"
#include "graphics/transition_kernels.h"
#include "shell/engine.h"

namespace vestra {

namespace {

constexpr int W = kScreenWidth, H = kScreenHeight;

// Indexed by S(16) through transition_speed(): rows 1 to 16 are asked for by number, and row 0
// serves any other value, with the same numbers as row 8.
constexpr std::array<TransitionSpeed, 17> kSpeeds{{{4, 8, 20},
                                                    {32, 4, 1},
                                                    {32, 8, 2},
                                                    {32, 12, 3},
                                                    {16, 8, 5},
                                                    {16, 12, 8},
                                                    {8, 8, 12},
                                                    {8, 12, 16},
                                                    {4, 8, 20},
                                                    {4, 10, 30},
                                                    {4, 12, 40},
                                                    {2, 8, 60},
                                                    {2, 12, 70},
                                                    {1, 8, 80},
                                                    {1, 12, 100},
                                                    {1, 16, 120},
                                                    {1, 20, 140}}};

constexpr std::array<int, 10> kMosaicBlocks{2, 3, 4, 6, 8, 12, 16, 20, 28, 40};

size_t bytes(int pixels) { return static_cast<size_t>(pixels) * 3; }

// What one run of a transition carries from step to step. The surfaces are the engine's own, held
// by reference, so drawing into old, work or screen changes them outside the run too. The fields
// below c start empty or false and are filled by perform(), TransitionSteps::step() or the
// drawings themselves.
struct Ctx {
  TForm1& e;
  const Surface& fresh;  // the frame surface
  Surface& old;          // the previous frame; 15 and 16 change it
  Surface& work;
  Surface& screen;
  int32_t c;  // per-step time of the speed row
  // Transition 8's tile order, 14's pieces, 17's level mix.
  std::array<int, 132> tiles{};
  // row_cut[y] is the column where row y is split; piece 2y is the part left of it and piece 2y +
  // 1 the rest.
  std::vector<int> row_cut, pieces;
  std::optional<transition_kernels::LevelMix> mix;
  int mix_level = 0;
  std::array<uint8_t, 288 * 3> soft_mask{};
  transition_kernels::RowGather zoom;
  // Transitions that change a part of their picture a step show only that part
  // once the whole picture is on the screen.
  bool whole_shown = false;
};

Ctx context(TForm1& e) {
  SurfaceSet& s = e.graphics.surfaces;
  return Ctx{e, s.frame, s.previous, s.work, e.platform.screen(), transition_speed(e.banks.S(16)).c};
}

bool abort_requested(const Ctx& x) { return x.e.modes.transition_abort != 0; }

// The player cut the transition short: the whole new picture at once.
void cut_short(Ctx& x, bool mark) {
  present_frame(x.e);
  // run_transition() sets S(19) to 0 at the start, so a 1 afterwards tells that the run was cut
  // short.
  if (mark) x.e.banks.S(19) = 1;
}

void show_work(Ctx& x) { present_surface(x.e, x.work); }
void show_screen(Ctx& x) { x.e.platform.present(); }

// Puts the w x h area at (px, py) of `picture` on the screen, or the whole
// picture the first time; shown at the next show.
void reveal(Ctx& x, const Surface& picture, int px, int py, int w, int h) {
  // The first call copies everything, since until then the screen need not match picture outside
  // the area.
  if (x.whole_shown) {
    x.screen.copy_rect(picture, px, py, w, h, px, py);
    return;
  }
  x.screen.copy_from(picture);
  x.whole_shown = true;
}

// Copies the w x h rectangle at (px, py) of `src` to the same place of `dst`.
void copy_area(Surface& dst, const Surface& src, int px, int py, int w, int h) {
  dst.copy_rect(src, px, py, w, h, px, py);
}

// Runs `draw(v)` for v = first, first + advance x frames, ... while `more(v)`,
// showing each with `show`, waiting `period` between. False when cut short.
template <typename Draw, typename More, typename Show>
bool animate(Ctx& x, int first, int advance, uint32_t period, More more, Draw draw, Show show,
             bool mark_abort = true) {
  // The value moves by the frames that passed, so a late step skips values: with advance 8 and two
  // frames, v goes from 16 to 32. A drawing used here must stand on its own or make up for skipped
  // values. The last value may not be shown, so callers put up the final picture themselves.
  for (int v = first; more(v);) {
    draw(v);
    show(x);
    if (abort_requested(x)) {
      cut_short(x, mark_abort);
      return false;
    }
    v += advance * static_cast<int>(wait_frame(x.e, period));
  }
  return true;
}

// Transitions made of numbered steps with a step time: the steps due since the
// last show are all drawn before the next one.
template <typename Draw, typename Show>
bool stepped(Ctx& x, int count, uint32_t period, Draw draw, Show show, int per_show = 1) {
  // Each step from 0 to count - 1 is drawn once and in order, however late the frames are, unless
  // the run is cut. Drawings that add to what earlier steps left behind need this; after three
  // frames, say, three steps are drawn and shown together.
  int s = 0;
  int due = per_show;
  while (s < count) {
    for (int end = std::min(count, s + due); s < end; ++s) draw(s);
    show(x);
    if (abort_requested(x)) {
      cut_short(x, true);
      return false;
    }
    due = per_show * static_cast<int>(wait_frame(x.e, period));
  }
  return true;
}

// --- the step drawings ---

void draw_crossfade(Ctx& x, int a) { mmx::frame_crossfade(x.fresh, x.old, std::min(a, 256), x.work); }

// Row by row, so that the shifted mask is used while it is still in the cache;
// blended onto the screen, as nothing reads the step again.
void draw_mask_wipe(Ctx& x, int level, bool rising) {
  const Surface& mask = x.e.graphics.surfaces.wipe_mask;
  const mmx::RowKernels& k = mmx::kernels();
  const int h = std::min({H, mask.height(), x.screen.height()});
  const size_t n = bytes(std::min(W, mask.width()));
  std::array<uint8_t, W * 3> shifted;
  const uint8_t v = static_cast<uint8_t>(std::clamp(level, 0, 255));
  for (int y = 0; y < h; ++y) {
    if (rising) k.add(mask.row(y), n, v, shifted.data());
    else k.subtract(mask.row(y), n, v, shifted.data());
    k.masked(x.old.row(y), x.fresh.row(y), shifted.data(), n, x.screen.row(y));
  }
}

void draw_column_sweep(Ctx& x, int s) {
  for (int k = 0; k < 16; ++k) {
    // k = 15 is the newest column, 1 pixel wide, and k = 0 the one 15 columns behind it, now 16
    // wide. Column c thus widens by a pixel each step and is complete at step c + 15, so 70 steps
    // complete columns 0 to 54.
    const int c = s + k - 15;
    if (c < 0 || c >= 80) continue;
    copy_area(x.screen, x.fresh, c * 16, 0, 16 - k, H);
  }
}

void draw_iris(Ctx& x, int r) {
  constexpr int cx = 400, cy = 300;
  auto span = [&](int row, int half) {
    if (row < 0 || row >= H || row < cy - 300 || row >= cy + 300) return;
    const int x0 = std::max(cx - half, std::max(0, cx - 400));
    const int x1 = std::min(cx + half + 1, std::min(W, cx + 400));
    // Cut to both surfaces as well: the circle's rows reach every row of the page.
    if (x1 > x0) x.screen.copy_rect(x.fresh, x0, row, x1 - x0, 1, x0, row);
  };
  // Midpoint circle: d tells whether the next point would still lie inside, and px shrinks when it
  // does not. Each round fills two rows near the centre and two near the rim. For r = 5, the pairs
  // (px, py) are (5,0), (5,1), (5,2) and (4,3), which together cover rows 295 to 305.
  int px = r, py = 0, d = 1 - r;
  while (px >= py) {
    span(cy + py, px);
    span(cy - py, px);
    span(cy + px, py);
    span(cy - px, py);
    ++py;
    if (d < 0) {
      d += 2 * py + 1;
    } else {
      --px;
      d += 2 * (py - px) + 1;
    }
  }
}

int tile_at(const Ctx& x, int position) {
  return position >= 0 && position < 132 ? x.tiles[static_cast<size_t>(position)] : -1;
}

// Position i + j shows its tile with e = j x 16, so a tile enters at 256 and is done at 0, sixteen
// steps later. The tiles sit at positions 16 to 115: step 0 touches only the first, and step 115
// finishes the last.
void draw_tiles(Ctx& x, int i) {
  auto put = [&](int tile, int e) {
    if (tile < 0) return;
    const int tx = tile % 10 * 80, ty = tile / 10 * 60;
    mmx::tile_crossfade(x.fresh, x.old, tx, ty, e, x.work);
    copy_area(x.screen, x.work, tx, ty, 80, 60);
  };
  // Steps can be skipped, so the tiles at the last four positions are finished again; this makes
  // up for a jump of up to four steps.
  if (i >= 4)
    for (int p = i - 3; p <= i; ++p) put(tile_at(x, p), 0);
  for (int j = 0; j <= 16; ++j) put(tile_at(x, i + j), j * 16);
}

void draw_rows(Ctx& x, int s) {
  for (int n = 0; n < 5; ++n) {
    // Even rows come down from the top and odd rows up from the bottom; with H = 600, step 0
    // copies rows 0, 2 ... 8 and 599, 597 ... 591. The two sets mesh only when H is even, and 60
    // steps of 5 take in all 300 rows of each.
    const int y = (s * 5 + n) * 2;
    if (y >= H) return;
    copy_area(x.screen, x.fresh, 0, y, W, 1);
    copy_area(x.screen, x.fresh, 0, H - 1 - y, W, 1);
  }
}

void draw_columns(Ctx& x, int s) {
  for (int n = 0; n < 5; ++n) {
    const int col = (s * 5 + n) * 2;
    if (col >= W) return;
    copy_area(x.screen, x.fresh, col, 0, 1, H);
    copy_area(x.screen, x.fresh, W - 1 - col, 0, 1, H);
  }
}

void draw_squares(Ctx& x, int s) {
  for (int k = 0; k < 32; ++k) {
    // half equals s - diagonal, so the squares of a diagonal grow by a pixel on each side per step
    // and fill their 64-pixel cells after 32. Step 56, the last of 57, fills diagonal 24.
    const int diagonal = s + k - 32, half = 32 - k;
    for (int r = 0; r < 10; ++r) {
      const int c = diagonal - r;
      if (c < 0 || c > 24) continue;
      const int cx = 64 * c + 32, cy = 64 * r + 32;
      copy_area(x.screen, x.fresh, cx - half, cy - half, 2 * half, 2 * half);
    }
  }
}

void draw_mosaic(Ctx& x, const Surface& src, int block) {
  for (int y0 = 0; y0 < H; y0 += block) {
    uint8_t* first = x.work.row(y0);
    const uint8_t* s = src.row(y0);
    for (int x0 = 0; x0 < W; x0 += block) {
      const int n = std::min(block, W - x0);
      const uint8_t* p = s + bytes(x0);
      uint8_t* d = first + bytes(x0);
      for (int i = 0; i < n; ++i, d += 3) d[0] = p[0], d[1] = p[1], d[2] = p[2];
    }
    // The rows below repeat the finished first row; the limit cuts the last blocks at the bottom.
    for (int y = y0 + 1; y < std::min(H, y0 + block); ++y) std::memcpy(x.work.row(y), first, bytes(W));
  }
}

void draw_soft_wipe(Ctx& x, int v) {
  // v is where the mask's left end stands. A negative v hides that part of the mask: -280 leaves
  // its last 8 pixels, drawn from column 0.
  const int x0 = std::max(v, 0), offset = std::max(0, -v);
  const int n = std::min(288 - offset, W - x0);
  if (n <= 0) return;
  const uint8_t* m = x.soft_mask.data() + bytes(offset);
  const mmx::RowKernels& k = mmx::kernels();
  for (int y = 0; y < H; ++y)
    k.masked(x.fresh.row(y) + bytes(x0), x.old.row(y) + bytes(x0), m, bytes(n), x.work.row(y) + bytes(x0));
  reveal(x, x.work, x0, 0, n, H);
}

void draw_pieces(Ctx& x, int s) {
  for (int n = 0; n < 24; ++n) {
    // A step takes 24 of the 1200 pieces that H = 600 gives, so s must stay within 0-49. Piece 7
    // is the right part of row 3.
    const int piece = x.pieces[static_cast<size_t>(s * 24 + n)];
    const int y = piece / 2, cut = x.row_cut[static_cast<size_t>(y)];
    if (piece % 2 == 0) copy_area(x.screen, x.fresh, 0, y, cut, 1);
    else copy_area(x.screen, x.fresh, cut, y, W - cut, 1);
  }
}

void draw_morph_band(Ctx& x, int top) {
  const int y0 = std::max(0, top), y1 = std::min(H, top + 128);
  // The progress is kept in old itself, so each band must be drawn just once. The 128-row band
  // moves by 8, which leaves a row inside it for 16 steps, and 16 x 16 = 256 covers the largest
  // difference of 255.
  for (int y = y0; y < y1; ++y) transition_kernels::morph_toward(x.old.row(y), x.fresh.row(y), bytes(W), 16);
  reveal(x, x.old, 0, y0, W, y1 - y0);
}

// Step s opens strip d to its leftmost s - d + 1 pixels; the steps before it
// opened all but the last of them, so only that one is copied. Steps s to
// s + count - 1 are drawn row by row, their pixels side by side.
void draw_strips(Ctx& x, int s, int count) {
  const bool on_screen = x.whole_shown;
  for (int y = 0; y < H; ++y) {
    const uint8_t* n = x.fresh.row(y);
    uint8_t* o = x.old.row(y);
    uint8_t* shown = x.screen.row(y);
    for (int step = s; step < s + count; ++step)
      for (int d = std::max(0, step - 19); d <= step; ++d) {
        // Strips are 20 pixels wide and lean one pixel to the left per row down. At step 21 on row
        // 0, strip 2 gets its last pixel, 40 + 19 = 59, and strip 3 gets 60 + 18 = 78.
        const int px = 20 * d - y + (step - d);
        if (px < 0 || px >= W) continue;
        const size_t at = bytes(px);
        o[at] = n[at], o[at + 1] = n[at + 1], o[at + 2] = n[at + 2];
        if (on_screen) shown[at] = n[at], shown[at + 1] = n[at + 1], shown[at + 2] = n[at + 2];
      }
  }
}

void show_strips(Ctx& x) {
  if (!x.whole_shown) reveal(x, x.old, 0, 0, W, H);
  show_screen(x);
}

void draw_ordered_pass(Ctx& x, int p, int m, int n) {
  // Four passes touch each pixel of a 2 x 2 cell once, (row, column) = (0,0), (1,1), (0,1), (1,0):
  // the first two make a checkerboard, the others fill it.
  static constexpr int kRow[4] = {0, 1, 0, 1}, kColumn[4] = {0, 1, 1, 0};
  // Building a mix can mean testing every sum it can make, so one is kept for the four passes of a
  // level. Only m is compared; n must stay the same for the whole run.
  if (!x.mix || x.mix_level != m) x.mix.emplace(m, n), x.mix_level = m;
  for (int y = kRow[p]; y < H; y += 2) {
    x.mix->pixels(x.old.row(y), x.fresh.row(y), x.work.row(y), W, kColumn[p]);
    if (x.whole_shown) std::memcpy(x.screen.row(y), x.work.row(y), bytes(W));
  }
  if (!x.whole_shown) reveal(x, x.work, 0, 0, W, H);
}

void draw_split_slide(Ctx& x, int w) {
  x.screen.copy_rect(x.fresh, 400 - w, 0, w, H, 0, 0);
  x.screen.copy_rect(x.fresh, 400, 0, w, H, W - w, 0);
}

void draw_push(Ctx& x, int px) {
  // Building the picture in work leaves old whole for the next step, which reads it again at
  // another shift.
  x.work.copy_rect(x.fresh, W - px, 0, px, H, 0, 0);
  x.work.copy_rect(x.old, 0, 0, W - px, H, px, 0);
}

// Blended onto the screen, as nothing reads the step again.
void draw_zoom_fade(Ctx& x, int a) {
  a = std::min(a, 256);
  // The source step per screen pixel, in 1/256: 256 at a = 0, 192 at a = 100, where column 0 reads
  // column 100. It stays at or below 256 for a >= 0, which keeps the columns advancing by at most
  // one, as RowGather needs.
  const int inverse = 300 * 256 / (a + 300);
  std::array<int32_t, W> columns;
  for (int px = 0; px < W; ++px) columns[static_cast<size_t>(px)] = 400 + (px - 400) * inverse / 256;
  x.zoom.prepare(columns.data(), W, W);
  std::array<uint8_t, W * 3> zoomed;
  const mmx::RowKernels& k = mmx::kernels();
  int zoomed_row = -1;
  for (int y = 0; y < H; ++y) {
    // Neighbouring rows often magnify the same source row.
    const int sy = 300 + (y - 300) * inverse / 256;
    if (sy != zoomed_row) {
      x.zoom.gather(x.old.row(sy), zoomed.data());
      zoomed_row = sy;
    }
    k.weighted(zoomed.data(), x.fresh.row(y), bytes(W), a, x.screen.row(y));
  }
}

// Old moved by `old_shift` and new by `new_shift` pixels (positive: right), black
// where either has nothing, blended as new x a + old x (256 - a) onto the screen.
void draw_slide_fade(Ctx& x, int a, int old_shift, int new_shift) {
  a = std::min(a, 256);
  static const std::array<uint8_t, W * 3> black{};
  const mmx::RowKernels& k = mmx::kernels();
  // Cut points where the old or the new row begins or ends.
  std::array<int, 6> cuts{0, W, std::clamp(old_shift, 0, W), std::clamp(W + old_shift, 0, W),
                          std::clamp(new_shift, 0, W), std::clamp(W + new_shift, 0, W)};
  std::sort(cuts.begin(), cuts.end());
  for (int y = 0; y < H; ++y) {
    const uint8_t* o = x.old.row(y);
    const uint8_t* n = x.fresh.row(y);
    uint8_t* out = x.screen.row(y);
    for (size_t i = 0; i + 1 < cuts.size(); ++i) {
      const int x0 = cuts[i], x1 = cuts[i + 1];
      if (x1 <= x0) continue;
      // No cut lies inside a segment, so its first pixel tells for the whole of it whether a
      // picture has something there. With W = 800, old_shift = -8 and new_shift = 248, the
      // segments are 0-248 (old only), 248-792 (both) and 792-800 (new only).
      const int os = x0 - old_shift, ns = x0 - new_shift;
      const uint8_t* p = os >= 0 && os < W ? o + bytes(os) : black.data();
      const uint8_t* q = ns >= 0 && ns < W ? n + bytes(ns) : black.data();
      k.weighted(p, q, bytes(x1 - x0), a, out + bytes(x0));
    }
  }
}

void shuffle_tiles(Ctx& x) {
  std::array<int, 100> order;
  for (int i = 0; i < 100; ++i) order[static_cast<size_t>(i)] = i;
  for (int i = 0; i < 100; ++i) std::swap(order[static_cast<size_t>(i)], order[static_cast<size_t>(x.e.random.below(100))]);
  // Sixteen empty positions before the tiles and sixteen after let draw_tiles() run its window
  // over both ends.
  x.tiles.fill(-1);
  std::copy(order.begin(), order.end(), x.tiles.begin() + 16);
}

void cut_rows(Ctx& x) {
  x.row_cut.resize(H);
  for (int y = 0; y < H; ++y) x.row_cut[static_cast<size_t>(y)] = 20 + x.e.random.below(600);
  x.pieces.resize(2 * H);
  for (int i = 0; i < 2 * H; ++i) x.pieces[static_cast<size_t>(i)] = i;
  for (int i = 0; i < 2 * H; ++i)
    std::swap(x.pieces[static_cast<size_t>(i)], x.pieces[static_cast<size_t>(2 * x.e.random.below(600))]);
}

void build_soft_mask(Ctx& x) {
  for (int i = 0; i < 288; ++i) {
    // 32 pixels of 0, then 0 to 255. The flat part is as wide as four steps of 8, so a jump of up
    // to four steps leaves no half-blended stripe behind.
    const uint8_t m = static_cast<uint8_t>(i < 32 ? 0 : i - 32);
    std::memset(x.soft_mask.data() + bytes(i), m, 3);
  }
}

// Runs transition t to its end or until it is cut. Transitions paced by animate() may skip their
// last value and so end with present_frame(); the ones paced by stepped() draw each step and end
// without it. A t without a case draws nothing.
void perform(Ctx& x, int t) {
  TForm1& e = x.e;
  const TransitionSpeed speed = transition_speed(e.banks.S(16));
  const uint32_t c = static_cast<uint32_t>(speed.c);
  auto below = [](int limit) { return [limit](int v) { return v < limit; }; };
  switch (t) {
    case 1: crossfade(e, 16, 10); return;
    case 2: crossfade(e, 8, 15); return;
    case 3: crossfade(e, speed.step, speed.period); return;
    case 4: present_frame(e); return;
    case 5: {
      const int step = speed.step;
      const uint32_t period = static_cast<uint32_t>(speed.period);
      if (!animate(x, 256 - step, -step, period, [](int v) { return v > 0; },
                   [&](int v) { draw_mask_wipe(x, v, false); }, show_screen))
        return;
      if (!animate(x, 0, step, period, below(256), [&](int v) { draw_mask_wipe(x, v, true); }, show_screen))
        return;
      present_frame(e);
      return;
    }
    case 6: stepped(x, 70, c, [&](int s) { draw_column_sweep(x, s); }, show_screen); return;
    case 7: {
      const int32_t reach = std::max(std::abs(e.banks.S(20) - 400), std::abs(e.banks.S(21) - 300)) + 500;
      // Rounded up: a reach of 500 gives (495 + 9) / 10 = 50 steps, with radii 5 to 495.
      const int steps = reach > 5 ? (reach - 5 + 9) / 10 : 0;
      stepped(x, steps, c, [&](int s) { draw_iris(x, 5 + 10 * s); }, show_screen);
      return;
    }
    case 8: {
      shuffle_tiles(x);
      x.work.copy_from(x.old);
      if (!animate(x, 0, 1, c, below(116), [&](int i) { draw_tiles(x, i); }, show_screen)) return;
      present_frame(e);
      return;
    }
    case 9: stepped(x, 60, c / 2, [&](int s) { draw_rows(x, s); }, show_screen); return;
    case 10: stepped(x, 80, c / 3, [&](int s) { draw_columns(x, s); }, show_screen); return;
    case 11: stepped(x, 57, c, [&](int s) { draw_squares(x, s); }, show_screen); return;
    case 12: {
      if (!animate(x, 0, 1, 3 * c, below(10),
                   [&](int i) { draw_mosaic(x, x.old, kMosaicBlocks[static_cast<size_t>(i)]); }, show_work))
        return;
      if (!animate(x, 9, -1, 3 * c, [](int i) { return i >= 0; },
                   [&](int i) { draw_mosaic(x, x.fresh, kMosaicBlocks[static_cast<size_t>(i)]); }, show_work))
        return;
      present_frame(e);
      return;
    }
    case 13: {
      build_soft_mask(x);
      // The first reveal() shows all of work, which must hold the old picture right of the mask.
      x.work.copy_from(x.old);
      if (!animate(x, -280, 8, c, below(W), [&](int v) { draw_soft_wipe(x, v); }, show_screen)) return;
      present_frame(e);
      return;
    }
    case 14: {
      cut_rows(x);
      stepped(x, 50, c, [&](int s) { draw_pieces(x, s); }, show_screen);
      return;
    }
    case 15: {
      // 99 band positions from -124 while below 664.
      stepped(x, 99, c, [&](int s) { draw_morph_band(x, -124 + 8 * s); }, show_screen);
      return;
    }
    // 48 shows of two steps would make 96, so the last is cut to one: 95 - 94 = 1.
    case 16: {
      // Shown after every odd step: two steps per step time.
      stepped(x, 48, c, [&](int k) { draw_strips(x, 2 * k, std::min(2, 95 - 2 * k)); }, show_strips);
      return;
    }
    case 17: {
      const int32_t s016 = e.banks.S(16);
      // S(16) doubles as the number of levels. With n = 16 there are 64 passes; pass 5 is p = 1 of
      // level 2, and the last level, m = n, gives the new picture exactly.
      const int n = s016 >= 1 && s016 <= 128 ? s016 : 16;
      x.work.copy_from(x.old);
      int pass = 0, due = 1;
      while (pass < 4 * n) {
        for (int end = std::min(4 * n, pass + due); pass < end; ++pass) {
          draw_ordered_pass(x, pass % 4, pass / 4 + 1, n);
        }
        show_screen(x);
        if (abort_requested(x)) {
          cut_short(x, false);
          return;
        }
        due = static_cast<int>(wait_frame(e, 2 * c));
      }
      return;
    }
    case 18:
      if (!animate(x, 32, 32, 2 * c, [](int w) { return w <= 400; }, [&](int w) { draw_split_slide(x, w); },
                   show_screen))
        return;
      present_frame(e);
      return;
    case 19:
      if (!animate(x, 0, 20, c, below(W), [&](int px) { draw_push(x, px); }, show_work)) return;
      present_frame(e);
      return;
    case 20:
      if (!animate(x, 8, 8, c, below(256), [&](int a) { draw_zoom_fade(x, a); }, show_screen)) return;
      present_frame(e);
      return;
    case 21:
    case 22: {
      const bool left = t == 21;
      if (!animate(x, 8, 8, c, below(256),
                   [&](int a) {
                     if (left) draw_slide_fade(x, a, -a, 256 - a);
                     else draw_slide_fade(x, a, a, -(245 - a));
                   },
                   show_screen))
        return;
      present_frame(e);
      return;
    }
    default: return;
  }
}

}  // namespace

TransitionSpeed transition_speed(int32_t s016) {
  return kSpeeds[static_cast<size_t>(s016 >= 1 && s016 <= 16 ? s016 : 0)];
}

void crossfade(TForm1& e, int32_t step, int32_t period) {
  Ctx x = context(e);
  start_frame_clock(e);
  e.modes.transition_running = true;
  step = std::max(step, 1);
  for (int a = 0; a < 257;) {
    draw_crossfade(x, a);
    show_work(x);
    if (abort_requested(x)) break;
    a += step * static_cast<int>(wait_frame(e, static_cast<uint32_t>(std::max(period, 0))));
  }
  present_frame(e);
}

void crossfade_preset(TForm1& e, int32_t preset) {
  // A smaller step takes longer: preset 4 draws 129 steps when no frame is late, preset 1 only 11.
  switch (preset) {
    case 1: crossfade(e, 24, 40); break;
    case 3: crossfade(e, 5, 50); break;
    case 4: crossfade(e, 2, 50); break;
    default: crossfade(e, 12, 40); break;
  }
}

void ask_quit_after_transition(TForm1& e) {
  Surface& kept = e.graphics.surfaces.previous;
  // Keeps what is on the screen, to put it back after the box closes. This overwrites the previous
  // frame.
  kept.copy_from(e.platform.screen());
  const bool was_running = e.script.running;
  e.script.running = false;
  if (e.message_box(sjis::lit("確認"), sjis::lit("ゲームを終了しますか？"), platform::BoxKind::OkCancel) ==
      platform::BoxAnswer::Ok)
    e.modes.close_request = true;
  present_surface(e, kept);
  e.script.running = was_running;
}

void run_transition(TForm1& e, int32_t t) {
  e.modes.transition_running = true;
  e.modes.transition_abort = 0;
  e.banks.S(19) = 0;
  if (t < 0) t = 1;
  // Comes after the negative case and wins over every t, even 0, which otherwise draws nothing.
  if (e.settings.GMode != 0 || e.modes.skip_mode != 0) t = 4;
  start_frame_clock(e);
  Ctx x = context(e);
  perform(x, t);
  // context() and perform() read S(16), so it is cleared only after both.
  e.banks.S(16) = 0;
  // Only now may previous be overwritten, as the steps read it as the old picture.
  if (e.banks.S(150) != 0) e.graphics.surfaces.previous.copy_from(e.graphics.surfaces.frame);
  e.modes.transition_running = false;
}

struct TransitionSteps::State : Ctx {
  explicit State(TForm1& e) : Ctx(context(e)) {}
};

TransitionSteps::TransitionSteps(TForm1& engine) : engine_(engine), state_(std::make_unique<State>(engine)) {}
// Defined where State is complete, as unique_ptr needs that to delete it.
TransitionSteps::~TransitionSteps() = default;

// Draws and shows one step at once, with no clock and no check for a cut. What step means depends
// on t: a blend weight for 1 to 3, a step number for 6 to 11, the mask's position for 13, the
// band's top row for 15.
void TransitionSteps::step(int32_t t, int32_t step) {
  TForm1& e = engine_;
  Ctx& x = *state_;
  switch (t) {
    case 1: case 2: case 3: draw_crossfade(x, step); show_work(x); break;
    case 4: present_frame(e); break;
    case 5: draw_mask_wipe(x, step, true); show_screen(x); break;
    case 6: draw_column_sweep(x, step); show_screen(x); break;
    case 7: draw_iris(x, 5 + 10 * step); show_screen(x); break;
    case 8:
      // A new context holds zeros in both places; after a shuffle the two always differ, so the
      // order is made only once.
      if (x.tiles[16] == x.tiles[17]) shuffle_tiles(x);
      draw_tiles(x, step);
      show_screen(x);
      break;
    case 9: draw_rows(x, step); show_screen(x); break;
    case 10: draw_columns(x, step); show_screen(x); break;
    case 11: draw_squares(x, step); show_screen(x); break;
    case 12: draw_mosaic(x, x.old, kMosaicBlocks[static_cast<size_t>(std::clamp(step, 0, 9))]); show_work(x); break;
    case 13: build_soft_mask(x); draw_soft_wipe(x, step); show_screen(x); break;
    case 14:
      // Kept between calls, so that all steps share the same cuts and order.
      if (x.pieces.empty()) cut_rows(x);
      draw_pieces(x, std::clamp(step, 0, 49));
      show_screen(x);
      break;
    case 15: draw_morph_band(x, step); show_screen(x); break;
    case 16: draw_strips(x, step, 2); show_strips(x); break;
    case 17: draw_ordered_pass(x, step % 4, step / 4 + 1, 16); show_screen(x); break;
    case 18: draw_split_slide(x, step); show_screen(x); break;
    case 19: draw_push(x, step); show_work(x); break;
    case 20: draw_zoom_fade(x, step); show_screen(x); break;
    case 21: draw_slide_fade(x, step, -step, 256 - step); show_screen(x); break;
    case 22: draw_slide_fade(x, step, step, -(245 - step)); show_screen(x); break;
    default: break;
  }
}

}  // namespace vestra
