// The transitions' own row kernels give the bytes of their plain references.
#include "graphics/transition_kernels.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace vestra::transition_kernels {
namespace {

// Holds the fast row kernels to plain reference versions, byte for byte, beside small cases worked
// by hand. This helper makes random rows from a fixed seed, so a failure repeats. Each comparison
// gives both forms the same input and compares whole output rows, while the helper for gathering
// runs one column map through either form.
std::vector<uint8_t> noise(size_t n, uint32_t seed) {
  std::mt19937 g(seed);
  std::vector<uint8_t> v(n);
  // Plenty of the extremes and of equal neighbours, where saturation and ties show.
  for (uint8_t& b : v) {
    const uint32_t r = g();
    // One draw in five becomes 0 and another 255; the others take bits 8 to 15 of the number.
    b = r % 5 == 0 ? 0 : r % 5 == 1 ? 255 : static_cast<uint8_t>(r >> 8);
  }
  return v;
}

TEST(MorphToward, MovesByTheStepAndStopsAtTheNewByte) {
  // The old byte moves by at most the step and never passes the new one. 250 toward 255 by 16
  // would reach 266 and wrap to 10 in a byte, so it must stop at 255; 5 toward 0 must likewise not
  // go below zero.
  struct Case {
    uint8_t a, b;
    int step;
    uint8_t expected;
  } cases[] = {{10, 200, 16, 26}, {250, 0, 16, 234}, {5, 0, 16, 0}, {100, 108, 16, 108},
               {250, 255, 16, 255}, {7, 7, 16, 7}, {0, 255, 255, 255}, {40, 0, 0, 40}};
  for (const Case& c : cases) {
    // In the middle of a long row, so the fast form computes it.
    std::vector<uint8_t> old(40, c.a), fresh(40, c.b);
    morph_toward(old.data(), fresh.data(), old.size(), c.step);
    EXPECT_EQ(old[20], c.expected) << int(c.a) << " toward " << int(c.b);
    EXPECT_EQ(old[39], c.expected);
  }
}

TEST(MorphToward, FastFormMatchesTheReference) {
  for (size_t n : {0u, 1u, 15u, 16u, 17u, 100u, 2400u})
    for (int step : {16, 1, 200}) {
      auto old = noise(n, 1), fresh = noise(n, 2);
      // Both forms write over the old row, so the reference needs its own copy, taken before
      // either runs.
      auto expected = old;
      morph_toward_reference(expected.data(), fresh.data(), n, step);
      morph_toward(old.data(), fresh.data(), n, step);
      EXPECT_EQ(old, expected) << n << " bytes, step " << step;
    }
}

TEST(LevelMix, MixesByTheLevelAndTruncates) {
  // The result is (new x m + old x (n - m)) / n, rounded down. At m = n only the new byte is left.
  EXPECT_EQ(LevelMix(2, 16)(0, 255), 255 * 2 / 16);
  EXPECT_EQ(LevelMix(1, 3)(255, 0), 170);  // 510 / 3
  EXPECT_EQ(LevelMix(1, 3)(1, 0), 0);
  EXPECT_EQ(LevelMix(128, 128)(17, 200), 200);
  EXPECT_EQ(LevelMix(1, 1)(90, 31), 31);
}

TEST(LevelMix, FastFormMatchesTheReferenceAndKeepsTheOtherPixels) {
  for (int n : {1, 2, 3, 7, 16, 100, 127, 128})
    for (int m : {1, (n + 1) / 2, n})
      for (int pixels : {800, 53, 37, 16, 5})
        for (int first : {0, 1}) {
          const auto old = noise(static_cast<size_t>(pixels) * 3, 3), fresh = noise(old.size(), 4);
          // The output starts as noise, not zeros, so a form that writes to a pixel outside the
          // pattern is caught.
          auto out = noise(old.size(), 5);
          auto expected = out;
          const LevelMix mix(m, n);
          mix.pixels_reference(old.data(), fresh.data(), expected.data(), pixels, first);
          mix.pixels(old.data(), fresh.data(), out.data(), pixels, first);
          ASSERT_EQ(out, expected) << "level " << m << " of " << n << ", " << pixels << " pixels from " << first;
        }
  // The reference leaves the pixels outside the pattern alone.
  std::vector<uint8_t> old(12, 0), fresh(12, 255), out(12, 9);
  // The pattern is every second pixel, counted from the first one given: here pixels 1 and 3
  // change, 0 and 2 keep their 9s.
  LevelMix(1, 1).pixels_reference(old.data(), fresh.data(), out.data(), 4, 1);
  EXPECT_EQ(out, (std::vector<uint8_t>{9, 9, 9, 255, 255, 255, 9, 9, 9, 255, 255, 255}));
}

std::vector<uint8_t> gathered(const std::vector<int32_t>& columns, const std::vector<uint8_t>& source, bool fast) {
  RowGather g;
  // The map holds one source pixel index for each output pixel, so its length sets the output
  // width. It must be prepared before either gather runs.
  g.prepare(columns.data(), static_cast<int>(columns.size()), static_cast<int>(source.size() / 3));
  std::vector<uint8_t> out(columns.size() * 3);
  if (fast) g.gather(source.data(), out.data());
  else g.gather_reference(source.data(), out.data());
  return out;
}

TEST(RowGather, PicksWholeSourcePixels) {
  const std::vector<uint8_t> source{1, 2, 3, 4, 5, 6, 7, 8, 9};
  EXPECT_EQ(gathered({0, 0, 1, 2, 2}, source, true),
            (std::vector<uint8_t>{1, 2, 3, 1, 2, 3, 4, 5, 6, 7, 8, 9, 7, 8, 9}));
}

TEST(RowGather, FastFormMatchesTheReference) {
  const auto source = noise(2400, 6);
  std::vector<std::vector<int32_t>> maps;
  // The zoom fade's magnifications about the centre.
  for (int a = 8; a <= 256; a += 8) {
    // For a = 8 the inverse is 76800 / 308 = 249, so column 0 reads from 400 - 389 = 11. The
    // inverse stays below 256, which keeps the columns inside the 800 source pixels.
    const int inverse = 300 * 256 / (a + 300);
    std::vector<int32_t> c(800);
    for (int x = 0; x < 800; ++x) c[static_cast<size_t>(x)] = 400 + (x - 400) * inverse / 256;
    maps.push_back(c);
  }
  // Runs of repeats and steps; one map that jumps further than a step; short rows.
  std::mt19937 g(7);
  for (int size : {800, 37, 6}) {
    std::vector<int32_t> c(static_cast<size_t>(size));
    int32_t at = static_cast<int32_t>(g() % 20);
    // The comma stores the position first and then moves it by 0 or 1, so neighbours repeat or
    // step by one.
    for (int32_t& v : c) v = at, at += static_cast<int32_t>(g() % 2);
    maps.push_back(c);
  }
  std::vector<int32_t> jumps(800);
  // Moves by 3 each time and falls back from 798 to 1 between x = 266 and 267, so this map also
  // runs backwards.
  for (int x = 0; x < 800; ++x) jumps[static_cast<size_t>(x)] = x * 3 % 800;
  maps.push_back(jumps);
  for (size_t i = 0; i < maps.size(); ++i)
    EXPECT_EQ(gathered(maps[i], source, true), gathered(maps[i], source, false)) << "map " << i;
}

}  // namespace
}  // namespace vestra::transition_kernels
