// The pixel kernels: hand-worked bytes against the formulas, and the fast forms
// against the scalar reference on random rows, sizes, offsets and placements.
#include "graphics/mmx.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace vestra::mmx {
namespace {

// All three channels get the same value, so an expected byte does not depend on which channel it
// falls in.
Surface solid(int w, int h, uint8_t v) {
  Surface s(w, h);
  for (int y = 0; y < h; ++y) std::fill(s.row(y), s.row(y) + w * 3, v);
  return s;
}

// With sparse set, two of every three 24-byte runs are cleared, and the pattern shifts by one run
// per row. A run is three whole 8-byte groups when the blend starts at the row's first byte. The
// generator advances for cleared bytes too, so sparse does not change how many numbers are drawn.
Surface noise(int w, int h, std::mt19937& rng, bool sparse = false) {
  Surface s(w, h);
  for (int y = 0; y < h; ++y)
    for (int i = 0; i < w * 3; ++i) {
      uint8_t v = static_cast<uint8_t>(rng());
      // Sparse masks have runs of zero groups, so the skip path is taken.
      if (sparse && (i / 24 + y) % 3 != 0) v = 0;
      s.row(y)[i] = v;
    }
  return s;
}

// Compares only the width * 3 pixel bytes of each row, and the sizes first, so that rows are never
// read past the smaller surface.
bool same(const Surface& a, const Surface& b) {
  if (a.width() != b.width() || a.height() != b.height()) return false;
  for (int y = 0; y < a.height(); ++y)
    if (!std::equal(a.row(y), a.row(y) + a.width() * 3, b.row(y))) return false;
  return true;
}

TEST(PixelKernels, HandWorkedBytes) {
  struct Case {
    const char* what;
    uint8_t got, want;
  };
  // Runs a kernel on a 1x1 output and returns its first byte. One pixel is 3 bytes, shorter than a
  // group, so these cases also cover rows with no whole group in them.
  auto one = [](auto&& f) {
    Surface out(1, 1);
    f(out);
    return out.row(0)[0];
  };
  Surface a100 = solid(1, 1, 100), b200 = solid(1, 1, 200), b255 = solid(1, 1, 255);
  Surface m0 = solid(1, 1, 0), m128 = solid(1, 1, 128), m255 = solid(1, 1, 255);
  // The argument orders differ: frame_crossfade takes the new picture first, frame_mask_blend the
  // old one. Crossfade weights add up to 256, so both ends are exact. Mask weights add up to 255,
  // so a full or an empty mask still loses a little: 200 under mask 0 over 100 gives 99, not 100.
  // Adding and subtracting stop at 255 and 0 instead of wrapping.
  const Case cases[] = {
      {"crossfade a=0 is old", one([&](Surface& o) { frame_crossfade(b200, a100, 0, o); }), 100},
      {"crossfade a=256 is new", one([&](Surface& o) { frame_crossfade(b200, a100, 256, o); }),
       200},
      // (200*128 + 100*128) >> 8 = 150
      {"crossfade a=128", one([&](Surface& o) { frame_crossfade(b200, a100, 128, o); }), 150},
      // (100*127 + 200*128) >> 8 = 38300 >> 8 = 149
      {"mask 128", one([&](Surface& o) { frame_mask_blend(a100, b200, m128, o); }), 149},
      // (255*255) >> 8 = 254
      {"mask 255 of 255", one([&](Surface& o) { frame_mask_blend(a100, b255, m255, o); }), 254},
      // (100*255) >> 8 = 99: the frame blend has no zero-mask shortcut
      {"frame mask 0", one([&](Surface& o) { frame_mask_blend(a100, b200, m0, o); }), 99},
      {"add 200 to 100", one([&](Surface& o) { add_constant(a100, o, 200); }), 255},
      {"add 10 to 100", one([&](Surface& o) { add_constant(a100, o, 10); }), 110},
      {"subtract 200 from 100", one([&](Surface& o) { subtract_constant(a100, o, 200); }), 0},
      {"subtract 30 from 100", one([&](Surface& o) { subtract_constant(a100, o, 30); }), 70},
      // (255*128) >> 8 = 127
      {"scale 128", one([&](Surface& o) { brightness_scale(b255, o, 128); }), 127},
      {"scale 256", one([&](Surface& o) { brightness_scale(b255, o, 256); }), 255},
      {"scale 0", one([&](Surface& o) { brightness_scale(b255, o, 0); }), 0},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
}

TEST(PixelKernels, TileCrossfadeWeighsOldByTheLevelAndStaysInItsTile) {
  Surface fresh = solid(200, 100, 255), old = solid(200, 100, 0), work = solid(200, 100, 7);
  // The tile is 80 by 60 pixels with its corner at (80, 20), so it covers columns 80 to 159 and
  // rows 20 to 79. The checks take its first and last bytes, then the nearest bytes outside on all
  // four sides, which must keep the 7.
  tile_crossfade(fresh, old, 80, 20, 64, work);
  // (0*64 + 255*192) >> 8 = 191
  EXPECT_EQ(work.row(20)[80 * 3], 191);
  EXPECT_EQ(work.row(79)[159 * 3 + 2], 191);
  EXPECT_EQ(work.row(19)[80 * 3], 7);
  EXPECT_EQ(work.row(80)[80 * 3], 7);
  EXPECT_EQ(work.row(20)[79 * 3 + 2], 7);
  EXPECT_EQ(work.row(20)[160 * 3], 7);
  // A tile hanging over the edge is cut, not written past it.
  tile_crossfade(fresh, old, 150, 70, 0, work);
  // From (150, 70) the whole tile would reach column 229 and row 129. Level 0 gives the old
  // picture no weight, so the surface's last byte becomes exactly 255.
  EXPECT_EQ(work.row(99)[199 * 3 + 2], 255);
}

TEST(PixelKernels, RowMaskBlendLeavesAllZeroGroupsExactly) {
  uint8_t a[24], b[24], m[24] = {}, out[24];
  // Every byte of a differs, so a byte copied from the wrong place shows.
  for (int i = 0; i < 24; ++i) a[i] = static_cast<uint8_t>(100 + i), b[i] = 200;
  m[8] = 255;  // only the second group has a mask byte
  for (const RowKernels* k : {&reference_kernels(), &sse2_kernels(), &avx2_kernels()}) {
    // The count is in groups of 8 bytes: 3 groups are the 24 bytes here. Group 0 and group 2 have
    // clear masks and must come out as a unchanged, not as a - 1. In group 1, byte 8 becomes 199
    // and byte 9, with a mask of 0, goes from 109 to 108.
    row_mask_blend(a, b, m, 3, out, *k);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(out[i], a[i]) << k->name << " byte " << i;
    EXPECT_EQ(out[8], (200 * 255) >> 8) << k->name;
    // Zero mask bytes inside a blended group do blend: (a*255) >> 8.
    EXPECT_EQ(out[9], (a[9] * 255) >> 8) << k->name;
    for (int i = 16; i < 24; ++i) EXPECT_EQ(out[i], a[i]) << k->name << " byte " << i;
  }
}

TEST(PixelKernels, PixelCountBlendLeavesTheBytesAfterTheLastGroup) {
  uint8_t p[16], q[16], out[16];
  std::fill(p, p + 16, 0);
  std::fill(q, q + 16, 255);
  std::fill(out, out + 16, 9);
  pixel_count_blend(p, q, 5, 256, out);  // 15 bytes: one whole group
  for (int i = 0; i < 8; ++i) EXPECT_EQ(out[i], 255);
  for (int i = 8; i < 16; ++i) EXPECT_EQ(out[i], 9);
  // The weight is kept in the object, so it has to be set before blend. Here the length is given
  // in groups, not pixels: 1 writes 8 bytes and leaves byte 8 at 9. Weight 64 belongs to the
  // second input, giving (0 * 192 + 255 * 64) >> 8 = 63.
  WeightedRowBlend w;
  w.set_blend_weight(64);
  w.blend(p, q, 1, out);
  EXPECT_EQ(out[0], (255 * 64) >> 8);
  EXPECT_EQ(out[8], 9);
}

// An 801-pixel sprite at x = -1 shows its columns 1..800, each blended with its
// own mask byte.
TEST(PixelKernels, SeparateMaskDrawClipsAtTheLeftEdge) {
  std::mt19937 rng(1);
  Surface dest = noise(800, 4, rng), before = dest;
  Surface picture = noise(801, 2, rng), mask = noise(801, 2, rng);
  // This draw takes y before x: the sprite's two rows land on rows 1 and 2, and its column 0 falls
  // off the left edge.
  separate_mask_draw(dest, picture, mask, 1, -1);
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 800; ++c)
      for (int j = 0; j < 3; ++j) {
        // Destination column c shows sprite column c + 1. Picture and mask must shift together; if
        // only one did, the random bytes would disagree.
        int d = before.row(r + 1)[c * 3 + j], p = picture.row(r)[(c + 1) * 3 + j],
            m = mask.row(r)[(c + 1) * 3 + j];
        ASSERT_EQ(dest.row(r + 1)[c * 3 + j], (d * (255 - m) + p * m) >> 8) << r << "," << c;
      }
  // The rows directly above and below the sprite must stay as they were; 2400 is 800 pixels of 3
  // bytes.
  EXPECT_TRUE(std::equal(before.row(0), before.row(0) + 2400, dest.row(0)));
  EXPECT_TRUE(std::equal(before.row(3), before.row(3) + 2400, dest.row(3)));
}

// 13 pixels: 8 by the group path, 5 byte by byte, each with its own mask byte.
TEST(PixelKernels, ThirteenPixelSpriteIsDrawnCompletely) {
  Surface dest = solid(20, 1, 100), picture = solid(13, 1, 200), mask(13, 1);
  // The values run from 1 to 229 and never repeat, so no group is skipped as clear and a mask byte
  // taken from the wrong place gives a wrong result.
  for (int i = 0; i < 39; ++i) mask.row(0)[i] = static_cast<uint8_t>(i * 6 + 1);
  separate_mask_draw(dest, picture, mask, 0, 2);
  for (int i = 0; i < 39; ++i) {
    int m = mask.row(0)[i];
    EXPECT_EQ(dest.row(0)[6 + i], (100 * (255 - m) + 200 * m) >> 8) << "byte " << i;
  }
  // At x = 2 the sprite covers bytes 6 to 44, so 5 and 45 are its nearest neighbours.
  EXPECT_EQ(dest.row(0)[5], 100);
  EXPECT_EQ(dest.row(0)[45], 100);
}

TEST(PixelKernels, SideBySideAndStackedTakeTheMaskFromTheirHalves) {
  Surface bitmap(16, 2);  // 8-pixel picture left, mask right
  for (int y = 0; y < 2; ++y)
    for (int i = 0; i < 24; ++i) bitmap.row(y)[i] = 200, bitmap.row(y)[24 + i] = 255;
  Surface dest = solid(10, 3, 50);
  // x comes before the bitmap and y after it, unlike separate_mask_draw. The 8 visible pixels
  // cover bytes 3 to 26 of rows 1 and 2; the row above and bytes 2 and 27 must keep their 50.
  side_by_side_draw(dest, 1, bitmap, 1);
  EXPECT_EQ(dest.row(1)[3], (200 * 255) >> 8);
  EXPECT_EQ(dest.row(2)[3 + 23], (200 * 255) >> 8);
  EXPECT_EQ(dest.row(0)[3], 50);
  EXPECT_EQ(dest.row(1)[2], 50);
  EXPECT_EQ(dest.row(1)[27], 50);

  Surface stacked(5, 2);  // 5 pixels wide: one group of 8 bytes, 7 bytes undrawn
  std::fill(stacked.row(0), stacked.row(0) + 15, 200);
  std::fill(stacked.row(1), stacked.row(1) + 15, 255);
  Surface d2 = solid(10, 2, 50);
  // The picture row lies above its mask row. 15 bytes hold one whole group, and this draw has no
  // byte path for the rest, so bytes 8 to 14 keep the destination's 50.
  EXPECT_TRUE(stacked_draw(d2, 0, stacked, 1));
  for (int i = 0; i < 8; ++i) EXPECT_EQ(d2.row(1)[i], (200 * 255) >> 8) << i;
  for (int i = 8; i < 15; ++i) EXPECT_EQ(d2.row(1)[i], 50) << i;
  EXPECT_EQ(d2.row(0)[0], 50);
}

TEST(PixelKernels, StackedDrawThatDoesNotFitDrawsNothing) {
  std::mt19937 rng(2);
  // Half of the 20 rows are mask, so the visible sprite is 100 by 10.
  Surface bitmap = noise(100, 20, rng);
  struct Case {
    // Each case misses by one edge: 750 + 100 passes 800, 591 + 10 passes 600, and the last two
    // start before column 0 or row 0. This draw does not clip; it refuses and returns false.
    int dest_w, dest_h, x, y;
  } cases[] = {{800, 600, 750, 0}, {800, 600, 0, 591}, {800, 600, -1, 0}, {800, 600, 0, -1}};
  for (const auto& c : cases) {
    Surface dest = noise(c.dest_w, c.dest_h, rng), before = dest;
    EXPECT_FALSE(stacked_draw(dest, c.x, bitmap, c.y)) << c.x << "," << c.y;
    EXPECT_TRUE(same(dest, before)) << c.x << "," << c.y;
  }
  Surface dest(800, 600);
  // 700 + 100 and 590 + 10 end exactly on the edges, the farthest position that still fits.
  EXPECT_TRUE(stacked_draw(dest, 700, bitmap, 590));
}

// Each test runs once per kernel table given at the end of the file. Every test gets a new
// fixture, so its generator starts from the same seed and a failure comes back with the same data
// on the next run.
class FastForms : public ::testing::TestWithParam<const RowKernels*> {
 protected:
  std::mt19937 rng{12345};
  // Both ends are included, so pick(0, 256) can return the full weight 256.
  int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
};

TEST_P(FastForms, RowPrimitivesMatchTheReference) {
  const RowKernels& fast = *GetParam();
  const RowKernels& ref = reference_kernels();
  // The largest offset and length reach 31 + 260 = 291, so at least 9 bytes always follow the row
  // and can catch a write past its end.
  std::vector<uint8_t> a(300), b(300), m(300), o1(300), o2(300);
  for (int trial = 0; trial < 3000; ++trial) {
    for (size_t i = 0; i < a.size(); ++i) {
      a[i] = static_cast<uint8_t>(rng());
      b[i] = static_cast<uint8_t>(rng());
      // Odd trials clear every second group. Every fifth trial replaces that with 0, 255, 255
      // repeated, which puts zero bytes into groups that are not clear as a whole.
      m[i] = (i / 8) % 2 && trial % 2 ? 0 : static_cast<uint8_t>(rng());
      if (trial % 5 == 0) m[i] = static_cast<uint8_t>((i % 3) ? 255 : 0);
    }
    // The offsets cover every position within a 32-byte step, so unaligned rows are drawn as well.
    // Rows shorter than one step, including empty ones, come up too.
    const int off = pick(0, 31), n = pick(0, 260), groups = n / 8, w = pick(0, 256);
    const uint8_t c = static_cast<uint8_t>(pick(0, 255));
    // Runs both forms on the same inputs and compares the whole buffers, not just n bytes. The
    // 0x5A fill makes a write before off or past the end show as a difference. A failed ASSERT_EQ
    // returns only from this lambda, so the checks after it still run.
    auto check = [&](const char* what, auto&& run) {
      std::fill(o1.begin(), o1.end(), 0x5A);
      std::fill(o2.begin(), o2.end(), 0x5A);
      run(ref, o1.data() + off);
      run(fast, o2.data() + off);
      ASSERT_EQ(o1, o2) << what << " n=" << n << " off=" << off << " w=" << w;
    };
    const uint8_t *pa = a.data() + off, *pb = b.data() + off, *pm = m.data() + off;
    check("weighted", [&](const RowKernels& k, uint8_t* o) { k.weighted(pa, pb, n, w, o); });
    check("masked", [&](const RowKernels& k, uint8_t* o) { k.masked(pa, pb, pm, n, o); });
    check("groups",
          [&](const RowKernels& k, uint8_t* o) { k.masked_groups(pa, pb, pm, groups, o); });
    check("scale", [&](const RowKernels& k, uint8_t* o) { k.scale(pa, n, w, o); });
    check("add", [&](const RowKernels& k, uint8_t* o) { k.add(pa, n, c, o); });
    check("subtract", [&](const RowKernels& k, uint8_t* o) { k.subtract(pa, n, c, o); });
  }
}

TEST_P(FastForms, InPlaceGroupBlendMatchesTheReference) {
  const RowKernels& fast = *GetParam();
  for (int trial = 0; trial < 500; ++trial) {
    std::vector<uint8_t> d(256), p(256), m(256);
    for (size_t i = 0; i < d.size(); ++i) {
      d[i] = static_cast<uint8_t>(rng());
      p[i] = static_cast<uint8_t>(rng());
      // One group in three gets random mask bytes, and the trial number moves which one.
      m[i] = (i / 8 + trial) % 3 ? 0 : static_cast<uint8_t>(rng());
    }
    // Both calls overwrite their own input, so the copy has to be taken before the first of them.
    auto d2 = d;
    const int groups = pick(0, 32);
    reference_kernels().masked_groups(d.data(), p.data(), m.data(), groups, d.data());
    fast.masked_groups(d2.data(), p.data(), m.data(), groups, d2.data());
    ASSERT_EQ(d, d2) << "groups=" << groups;
  }
}

// Sprite masks: long clear runs between soft and opaque ones, so that whole
// blocks of steps are skipped, in place and into another row.
TEST_P(FastForms, GroupBlendOverLongClearRunsMatchesTheReference) {
  const RowKernels& fast = *GetParam();
  for (int trial = 0; trial < 400; ++trial) {
    // The length need not be a multiple of 8. The bytes after the last whole group must stay
    // untouched, which the comparison of whole vectors covers.
    const size_t n = static_cast<size_t>(pick(0, 1200));
    std::vector<uint8_t> d(n), p(n), m(n);
    for (size_t i = 0; i < n;) {
      // Runs can end inside a group, so one group may hold clear, opaque and soft bytes together.
      const size_t run = std::min(n - i, static_cast<size_t>(pick(1, 400)));
      const int kind = pick(0, 2);  // clear, opaque, soft
      for (size_t j = 0; j < run; ++j, ++i) {
        d[i] = static_cast<uint8_t>(rng());
        p[i] = static_cast<uint8_t>(rng());
        m[i] = kind == 0 ? 0 : kind == 1 ? 255 : static_cast<uint8_t>(rng());
      }
    }
    const size_t groups = n / 8;
    std::vector<uint8_t> want = d, got = d;
    reference_kernels().masked_groups(want.data(), p.data(), m.data(), groups, want.data());
    fast.masked_groups(got.data(), p.data(), m.data(), groups, got.data());
    ASSERT_EQ(want, got) << "in place, n=" << n;
    // In place, a skipped clear group is already right. Into another row it has to be copied from
    // d, and a form that merely skipped it would leave 0x5A behind.
    std::vector<uint8_t> o1(n, 0x5A), o2(n, 0x5A);
    reference_kernels().masked_groups(d.data(), p.data(), m.data(), groups, o1.data());
    fast.masked_groups(d.data(), p.data(), m.data(), groups, o2.data());
    ASSERT_EQ(o1, o2) << "into another row, n=" << n;
  }
}

// The fast forms end each row with a whole step that overlaps the one before
// it: lengths around the 16- and 32-byte steps, written over an input.
TEST_P(FastForms, InPlaceRowsAroundTheStepSizesMatchTheReference) {
  const RowKernels& fast = *GetParam();
  // Every length up to 100 covers rows shorter than a step, exact multiples of 16 and 32, and
  // every remainder after up to three 32-byte steps.
  for (size_t n = 0; n <= 100; ++n) {
    std::vector<uint8_t> a(n), b(n), m(n);
    for (size_t i = 0; i < n; ++i) {
      a[i] = static_cast<uint8_t>(rng());
      b[i] = static_cast<uint8_t>(rng());
      m[i] = (i / 8) % 3 ? static_cast<uint8_t>(rng()) : 0;
    }
    const int w = pick(0, 256);
    const uint8_t c = static_cast<uint8_t>(pick(0, 255));
    // Output and first input are the same row here. If the overlapping last step read bytes that
    // the step before it had already written, they would be blended twice and differ from the
    // reference.
    auto check = [&](const char* what, auto&& run) {
      std::vector<uint8_t> r = a, f = a;
      run(reference_kernels(), r.data());
      run(fast, f.data());
      ASSERT_EQ(r, f) << what << " n=" << n;
    };
    const uint8_t *pb = b.data(), *pm = m.data();
    check("weighted", [&](const RowKernels& k, uint8_t* d) { k.weighted(d, pb, n, w, d); });
    check("masked", [&](const RowKernels& k, uint8_t* d) { k.masked(d, pb, pm, n, d); });
    check("groups", [&](const RowKernels& k, uint8_t* d) { k.masked_groups(d, pb, pm, n / 8, d); });
    check("scale", [&](const RowKernels& k, uint8_t* d) { k.scale(d, n, w, d); });
    check("add", [&](const RowKernels& k, uint8_t* d) { k.add(d, n, c, d); });
    check("subtract", [&](const RowKernels& k, uint8_t* d) { k.subtract(d, n, c, d); });
  }
}

// The fast forms take the products apart into differences; every pair of bytes
// under every weight and mask value gives the reference's byte.
TEST_P(FastForms, EveryByteAndWeightMatchesTheReference) {
  const RowKernels& fast = *GetParam();
  // 65536 is 256 * 256: x takes the low byte of the position and y the high byte, so each pair of
  // values appears once. Position 0x1234 holds x = 0x34 and y = 0x12.
  std::vector<uint8_t> x(65536), y(65536), r(65536), f(65536);
  for (size_t i = 0; i < x.size(); ++i)
    x[i] = static_cast<uint8_t>(i), y[i] = static_cast<uint8_t>(i >> 8);
  for (int w = 0; w <= 256; ++w) {
    reference_kernels().weighted(x.data(), y.data(), x.size(), w, r.data());
    fast.weighted(x.data(), y.data(), x.size(), w, f.data());
    ASSERT_EQ(r, f) << "weighted " << w;
    reference_kernels().scale(x.data(), x.size(), w, r.data());
    fast.scale(x.data(), x.size(), w, f.data());
    ASSERT_EQ(r, f) << "scale " << w;
    // Weights go up to 256 but a mask byte ends at 255, so the last round has no masked form to
    // compare.
    if (w > 255) continue;
    std::vector<uint8_t> m(x.size(), static_cast<uint8_t>(w));
    reference_kernels().masked(x.data(), y.data(), m.data(), x.size(), r.data());
    fast.masked(x.data(), y.data(), m.data(), x.size(), f.data());
    ASSERT_EQ(r, f) << "masked " << w;
  }
}

TEST_P(FastForms, DrawsMatchTheReferenceOnRandomPlacements) {
  const RowKernels& fast = *GetParam();
  for (int trial = 0; trial < 300; ++trial) {
    const int dw = pick(1, 90), dh = pick(1, 40), pw = pick(1, 70), ph = pick(1, 30);
    // The ranges run from 3 pixels beyond one edge to 3 beyond the other, so sprites fall fully
    // outside, across an edge and inside.
    const int x = pick(-pw - 3, dw + 3), y = pick(-ph - 3, dh + 3);
    Surface dest = noise(dw, dh, rng), picture = noise(pw, ph, rng),
            mask = noise(pw, ph, rng, trial % 2 == 0);
    Surface d1 = dest, d2 = dest;
    separate_mask_draw(d1, picture, mask, y, x, reference_kernels());
    separate_mask_draw(d2, picture, mask, y, x, fast);
    ASSERT_TRUE(same(d1, d2)) << "separate " << dw << "x" << dh << " " << pw << "x" << ph;
    // The random bitmap is twice the sprite's width, with the mask in its right half; the stacked
    // one below is twice the height for the same reason.
    Surface wide = noise(pw * 2, ph, rng, trial % 3 == 0);
    d1 = dest, d2 = dest;
    side_by_side_draw(d1, x, wide, y, reference_kernels());
    side_by_side_draw(d2, x, wide, y, fast);
    ASSERT_TRUE(same(d1, d2)) << "side by side";
    Surface tall = noise(pw, ph * 2, rng, trial % 3 == 1);
    d1 = dest, d2 = dest;
    // The returned value is compared as well: both forms must refuse the same placements, and the
    // surfaces must still match after a refusal.
    EXPECT_EQ(stacked_draw(d1, x, tall, y, reference_kernels()),
              stacked_draw(d2, x, tall, y, fast));
    ASSERT_TRUE(same(d1, d2)) << "stacked";
  }
}

// The rule for a row of whole groups, written out here on its own: a group
// whose 8 mask bytes are all 0 keeps the destination; every other group takes
// (d * (255 - m) + p * m) >> 8 on each of its bytes, 0 mask bytes included.
std::vector<uint8_t> group_rule(const std::vector<uint8_t>& d, const std::vector<uint8_t>& p,
                                const std::vector<uint8_t>& m) {
  // Starting from a copy of d settles the clear groups and any bytes after the last whole group.
  std::vector<uint8_t> out = d;
  for (size_t g = 0; g + 8 <= d.size(); g += 8) {
    if (std::all_of(m.begin() + g, m.begin() + g + 8, [](uint8_t v) { return v == 0; })) continue;
    // A mask of 0 in a blended group takes 100 to (100 * 255) >> 8 = 99; a mask of 255 over p =
    // 200 gives 199.
    for (size_t i = g; i < g + 8; ++i) out[i] = static_cast<uint8_t>((d[i] * (255u - m[i]) + p[i] * m[i]) >> 8);
  }
  return out;
}

// Every kind of run a mask can hold, with one odd group or byte put at each
// place of the row in turn, over lengths around the fast forms' steps (16 and
// 32 bytes) and the runs of steps they look at together (128 bytes). A fast
// path taken for the wrong run shows: a clear group blended gives d - 1, a
// run taken as opaque gives p - 1 where it should blend, one taken as clear
// leaves d where it should blend.
TEST_P(FastForms, GroupBlendOverEveryKindOfMaskRunMatchesTheRule) {
  const RowKernels& fast = *GetParam();
  enum Base { clear, opaque, soft };
  // The single exception put into a row that is otherwise all of one base. The group forms replace
  // 8 mask bytes, the byte forms just one.
  enum Odd { none, clear_group, zero_byte, soft_byte, opaque_group };
  struct Kind {
    const char* name;
    Base base;
    Odd odd;
  };
  const Kind kinds[] = {
      {"clear", clear, none},
      {"opaque", opaque, none},
      {"soft (1-254)", soft, none},
      {"soft, one clear group", soft, clear_group},
      {"soft, one 0 byte", soft, zero_byte},
      {"soft, one opaque group", soft, opaque_group},
      {"opaque, one clear group", opaque, clear_group},
      {"opaque, one 0 byte", opaque, zero_byte},
      {"opaque, one soft byte", opaque, soft_byte},
      {"clear, one soft byte", clear, soft_byte},
      {"clear, one opaque group", clear, opaque_group},
  };
  // Gives 1 to 254 and so never a clear or an opaque byte; a soft row therefore cannot hold a
  // special group by chance.
  auto soft_value = [&] { return static_cast<uint8_t>(1 + rng() % 254); };
  for (const Kind& kind : kinds)
    for (size_t groups : {2, 3, 4, 5, 15, 16, 17, 31, 32, 33, 47, 48, 49, 300}) {
      // 16 groups make the 128-byte run, so 15, 16 and 17 lie just around it, and 300 groups are
      // the 2400 bytes of an 800-pixel row.
      const size_t n = groups * 8;
      // One row for every place of the odd group (or of the odd byte, at each
      // byte of a group in turn), and one with none.
      const size_t places = kind.odd == none ? 1 : groups;
      for (size_t at = 0; at < places; ++at) {
        std::vector<uint8_t> d(n), p(n), m(n);
        for (size_t i = 0; i < n; ++i) {
          // d never 0, so that a clear group blended (d - 1) shows.
          d[i] = static_cast<uint8_t>(1 + rng() % 255);
          p[i] = static_cast<uint8_t>(rng());
          m[i] = kind.base == clear ? 0 : kind.base == opaque ? 255 : soft_value();
        }
        // The byte's place within its group moves on with the group: at = 10 gives g = 80 and byte
        // = 82. From 8 groups up, every place in a group is tried at least once.
        const size_t g = at * 8, byte = g + at % 8;
        switch (kind.odd) {
          case none: break;
          case clear_group: std::fill(m.begin() + g, m.begin() + g + 8, 0); break;
          case opaque_group: std::fill(m.begin() + g, m.begin() + g + 8, 255); break;
          case zero_byte: m[byte] = 0; break;
          case soft_byte: m[byte] = soft_value(); break;
        }
        // The expected row comes from group_rule and not from the reference kernels, so an error
        // shared by both kernel forms would still show.
        const std::vector<uint8_t> want = group_rule(d, p, m);
        std::vector<uint8_t> in_place = d;
        fast.masked_groups(in_place.data(), p.data(), m.data(), groups, in_place.data());
        ASSERT_EQ(want, in_place) << kind.name << ", in place, " << groups << " groups, odd at " << at;
        // The 8 extra bytes are a guard: one group written too many would change their 0x5A.
        std::vector<uint8_t> other(n + 8, 0x5A);
        fast.masked_groups(d.data(), p.data(), m.data(), groups, other.data());
        ASSERT_EQ(want, std::vector<uint8_t>(other.begin(), other.begin() + n))
            << kind.name << ", into another row, " << groups << " groups, odd at " << at;
        ASSERT_TRUE(std::all_of(other.begin() + n, other.end(), [](uint8_t v) { return v == 0x5A; }))
            << kind.name << ": written past the last group";
      }
    }
}

// The draws over the same kinds of mask, on widths whose rows end in a whole
// run, a lone step, or a few pixels left to the byte path.
TEST_P(FastForms, DrawsOverEveryKindOfMaskMatchTheReference) {
  const RowKernels& fast = *GetParam();
  enum Kind { clear, opaque, soft, soft_with_clear_groups };
  const char* names[] = {"clear", "opaque", "soft", "soft with clear groups"};
  for (Kind kind : {clear, opaque, soft, soft_with_clear_groups})
    for (int w : {8, 13, 43, 48, 86, 96, 171, 800}) {
      // In bytes, widths 43, 86 and 171 are 129, 258 and 513: whole 128-byte runs with 1 or 2
      // bytes left over. 48 and 96 leave one 16-byte or 32-byte step after the runs, and 8 and 13
      // are too short for a run.
      const int h = 3;
      // The destination is 4 pixels wider and one row higher than the sprite, so at y = 1 and x =
      // 0 or 3 it fits whole, while x = -2 cuts two columns off.
      Surface picture = noise(w, h, rng), mask(w, h), dest(w + 4, h + 1);
      for (int y = 0; y < h; ++y)
        for (int i = 0; i < w * 3; ++i)
          mask.row(y)[i] = kind == clear    ? 0
                           : kind == opaque ? 255
                           : kind == soft_with_clear_groups && (i / 8) % 5 == 2
                               ? 0
                               : static_cast<uint8_t>(1 + rng() % 254);
      for (int y = 0; y <= h; ++y)
        for (int i = 0; i < (w + 4) * 3; ++i) dest.row(y)[i] = static_cast<uint8_t>(1 + rng() % 255);
      // The same picture and mask are laid out for all three draws, so each mask kind reaches
      // every one of them.
      Surface wide(w * 2, h), tall(w, h * 2);
      for (int y = 0; y < h; ++y) {
        std::copy(picture.row(y), picture.row(y) + w * 3, wide.row(y));
        std::copy(mask.row(y), mask.row(y) + w * 3, wide.row(y) + w * 3);
        std::copy(picture.row(y), picture.row(y) + w * 3, tall.row(y));
        std::copy(mask.row(y), mask.row(y) + w * 3, tall.row(y + h));
      }
      for (int x : {0, 3, -2}) {
        Surface d1 = dest, d2 = dest;
        separate_mask_draw(d1, picture, mask, 1, x, reference_kernels());
        separate_mask_draw(d2, picture, mask, 1, x, fast);
        ASSERT_TRUE(same(d1, d2)) << "separate, " << names[kind] << ", width " << w << ", x " << x;
        d1 = dest, d2 = dest;
        side_by_side_draw(d1, x, wide, 1, reference_kernels());
        side_by_side_draw(d2, x, wide, 1, fast);
        ASSERT_TRUE(same(d1, d2)) << "side by side, " << names[kind] << ", width " << w << ", x " << x;
        // stacked_draw returns false for a negative x, so the ASSERT_TRUE calls below would fail
        // there.
        if (x < 0) continue;
        d1 = dest, d2 = dest;
        ASSERT_TRUE(stacked_draw(d1, x, tall, 1, reference_kernels()));
        ASSERT_TRUE(stacked_draw(d2, x, tall, 1, fast));
        ASSERT_TRUE(same(d1, d2)) << "stacked, " << names[kind] << ", width " << w << ", x " << x;
      }
    }
}

TEST_P(FastForms, FrameKernelsMatchTheReferenceOnAFullFrame) {
  const RowKernels& fast = *GetParam();
  // The mask is sparse, so the frame blend meets whole clear groups. It has no shortcut for them,
  // and both forms must still blend those bytes.
  Surface a = noise(800, 600, rng), b = noise(800, 600, rng), m = noise(800, 600, rng, true);
  Surface o1(800, 600), o2(800, 600);
  // Both ends, their neighbours and a middle value. The same number serves as weight, as constant
  // and, below, for the tile's position.
  for (int level : {0, 1, 127, 255, 256}) {
    frame_crossfade(a, b, level, o1, reference_kernels());
    frame_crossfade(a, b, level, o2, fast);
    ASSERT_TRUE(same(o1, o2)) << "crossfade " << level;
    brightness_scale(a, o1, level, reference_kernels());
    brightness_scale(a, o2, level, fast);
    ASSERT_TRUE(same(o1, o2)) << "scale " << level;
    add_constant(a, o1, level, reference_kernels());
    add_constant(a, o2, level, fast);
    ASSERT_TRUE(same(o1, o2)) << "add " << level;
    subtract_constant(a, o1, level, reference_kernels());
    subtract_constant(a, o2, level, fast);
    ASSERT_TRUE(same(o1, o2)) << "subtract " << level;
    // The tile moves with the level: at 0 it starts at (-40, -30) and is cut at the left and top,
    // at 127 it lies inside at (341, 224), and at 255 it starts at (725, 480) and is cut at the
    // right. o1 and o2 are equal from the subtraction before, so a byte written outside the tile
    // by only one form can show.
    tile_crossfade(a, b, level * 3 - 40, level * 2 - 30, level, o1, reference_kernels());
    tile_crossfade(a, b, level * 3 - 40, level * 2 - 30, level, o2, fast);
    ASSERT_TRUE(same(o1, o2)) << "tile " << level;
  }
  frame_mask_blend(a, b, m, o1, reference_kernels());
  frame_mask_blend(a, b, m, o2, fast);
  ASSERT_TRUE(same(o1, o2)) << "mask blend";
}

// The suffix goes by position: index 0 is Sse2 and any other index gets the second name. A third
// table would need a name of its own, since GoogleTest does not accept two equal ones.
INSTANTIATE_TEST_SUITE_P(Kernels, FastForms, ::testing::Values(&sse2_kernels(), &avx2_kernels()),
                         [](const auto& p) { return p.index == 0 ? "Sse2" : "Avx2WhenPresent"; });

}  // namespace
}  // namespace vestra::mmx
