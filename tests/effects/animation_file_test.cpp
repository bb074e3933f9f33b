// Animation members: the tables read from hand-made bytes, headers that lie
// about what follows, the playback schedule and the double-size smoothing.
#include <gtest/gtest.h>

#include "archive/jpeg_picture.h"
#include "common/bytes.h"
#include "graphics/animation.h"

namespace vestra {
namespace {

// A member written field by field, independently of build_animation.
struct Writer {
  Bytes b;
  Writer& u32(uint32_t v) { append_u32le(b, v); return *this; }
  Writer& i16(int16_t v) { append_u16le(b, static_cast<uint16_t>(v)); return *this; }
  Writer& bytes(std::string_view s) { b.insert(b.end(), s.begin(), s.end()); return *this; }
};

// Two frames: a full one with data "AAAA" and a partial one at (-3, 7) with "BB",
// and a three-byte sound after them.
Bytes two_frames() {
  Writer w;
  w.u32(2).u32(50).u32(320).u32(240).u32(3).u32(58);
  w.i16(0).i16(1);       // kinds
  w.i16(0).i16(-3);      // x
  w.i16(0).i16(7);       // y
  w.u32(52).u32(56);     // offsets: 24 + 14 x 2 = 52
  w.u32(4).u32(2);       // lengths
  w.bytes("AAAABBSND");
  return w.b;
}

std::string text(std::span<const uint8_t> s) { return {s.begin(), s.end()}; }

TEST(AnimationFile, ReadsTheHeaderAndTheFiveTables) {
  const Bytes m = two_frames();
  const auto a = parse_animation(m);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->period, 50u);
  EXPECT_EQ(a->width, 320);
  EXPECT_EQ(a->height, 240);
  ASSERT_EQ(a->frames.size(), 2u);
  EXPECT_EQ(a->frames[0].kind, AnimationFrame::Full);
  EXPECT_EQ(a->frames[1].kind, AnimationFrame::Partial);
  EXPECT_EQ(a->frames[1].x, -3);
  EXPECT_EQ(a->frames[1].y, 7);
  EXPECT_EQ(text(frame_data(*a, m, 0)), "AAAA");
  EXPECT_EQ(text(frame_data(*a, m, 1)), "BB");
  EXPECT_EQ(text(sound_data(*a, m)), "SND");
  EXPECT_TRUE(frame_data(*a, m, 2).empty());
}

// Whatever the header and tables say, nothing outside the member is read.
TEST(AnimationFile, LyingHeadersStayInsideTheMember) {
  struct Case {
    const char* what;
    size_t at;       // the field to overwrite
    uint32_t value;
    bool parses;
    bool frame0, frame1, sound;
  };
  const Case cases[] = {
      {"a frame count the tables cannot hold", 0, 3, false, false, false, false},
      {"a frame count near 2^32", 0, 0xFFFFFFFFu, false, false, false, false},
      {"a frame offset past the end", 36, 1000, true, false, true, true},
      {"a frame offset that wraps with its length", 36, 0xFFFFFFFEu, true, false, true, true},
      {"a frame length past the end", 48, 10, true, true, false, true},
      {"a sound length past the end", 16, 4, true, true, true, false},
      {"a sound offset past the end", 20, 0xFFFFFFF0u, true, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes m = two_frames();
    write_u32le(m.data() + c.at, c.value);
    const auto a = parse_animation(m);
    ASSERT_EQ(a.has_value(), c.parses);
    if (!a) continue;
    EXPECT_EQ(!frame_data(*a, m, 0).empty(), c.frame0);
    EXPECT_EQ(!frame_data(*a, m, 1).empty(), c.frame1);
    EXPECT_EQ(!sound_data(*a, m).empty(), c.sound);
  }
  // Shorter than the header, and a header with no room for even one table entry.
  EXPECT_FALSE(parse_animation(Bytes(23, 0)));
  Bytes one = Writer().u32(1).u32(50).u32(0).u32(0).u32(0).u32(0).b;
  one.resize(24 + 13);
  EXPECT_FALSE(parse_animation(one));
  one.resize(24 + 14);
  EXPECT_TRUE(parse_animation(one));
}

TEST(AnimationFile, BuiltMembersReadBack) {
  AnimationSource s;
  s.period = 80;
  s.width = 8;
  s.height = 4;
  s.frames = {{AnimationFrame::Full, 0, 0, Bytes{1, 2, 3}},
              {AnimationFrame::Hold, 0, 0, {}},
              {AnimationFrame::Partial, 5, -6, Bytes{9}}};
  s.sound = Bytes{7, 7};
  const Bytes m = build_animation(s);
  const auto a = parse_animation(m);
  ASSERT_TRUE(a);
  ASSERT_EQ(a->frames.size(), 3u);
  EXPECT_EQ(a->period, 80u);
  EXPECT_EQ(frame_data(*a, m, 0).size(), 3u);
  EXPECT_TRUE(frame_data(*a, m, 1).empty());
  EXPECT_EQ(frame_data(*a, m, 2)[0], 9);
  EXPECT_EQ(a->frames[2].y, -6);
  EXPECT_EQ(sound_data(*a, m).size(), 2u);
  EXPECT_EQ(sound_data(*a, m)[0], 7);
}

// Period 50: 120 ms late gives two frames skipped and a 30 ms sleep; on time,
// a sleep of the whole period; a period of 0 never divides by zero.
TEST(AnimationSchedule, LateFramesAreSkipped) {
  struct Case {
    size_t pos;
    int64_t late;
    uint32_t period;
    size_t next;
    uint32_t skipped, sleep;
  };
  const Case cases[] = {
      {4, 120, 50, 7, 2, 30}, {4, 0, 50, 5, 0, 50},  {4, 50, 50, 5, 0, 0},
      {4, 51, 50, 6, 1, 49},  {0, 100, 50, 3, 2, 50}, {3, 5, 0, 9, 5, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.late << " ms late, period " << c.period);
    const AnimationStep s = next_animation_step(c.pos, c.late, c.period);
    EXPECT_EQ(s.next, c.next);
    EXPECT_EQ(s.skipped, c.skipped);
    EXPECT_EQ(s.sleep, c.sleep);
  }
}

TEST(AnimationSchedule, HoldRedrawsTheFullFramesPassedOver) {
  Animation a;
  using K = AnimationFrame::Kind;
  for (K k : {K::Full, K::Partial, K::Full, K::Hold, K::Full, K::Hold})
    a.frames.push_back({k, 0, 0, 0, 0});
  EXPECT_EQ(hold_redraws(a, 5, 3), (std::vector<size_t>{2, 4}));  // 4, 3 (hold), 2
  EXPECT_EQ(hold_redraws(a, 5, 4), (std::vector<size_t>{2, 4}));  // the partial 1 ends it
  EXPECT_EQ(hold_redraws(a, 5, 1), (std::vector<size_t>{4}));
  EXPECT_EQ(hold_redraws(a, 5, 0), (std::vector<size_t>{}));
  EXPECT_EQ(hold_redraws(a, 3, 99), (std::vector<size_t>{2}));
}

// Each byte of an in-between pixel or row is (a >> 1) + (b >> 1); the last two
// columns repeat the last pixel and the last two rows repeat rows 2H-4, 2H-3.
TEST(AnimationScale, SmoothsByHalvedByteSums) {
  Surface in(3, 3);
  auto put = [&](int x, int y, uint8_t v) { for (int c = 0; c < 3; ++c) in.row(y)[x * 3 + c] = v; };
  const uint8_t v[3][3] = {{0, 101, 255}, {10, 20, 30}, {200, 201, 202}};
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) put(x, y, v[y][x]);
  Surface out;
  scale_by_two(in, out);
  ASSERT_EQ(out.width(), 6);
  ASSERT_EQ(out.height(), 6);
  auto at = [&](int x, int y) { return int{out.row(y)[x * 3 + 1]}; };
  // Row 0: 0, (0>>1)+(101>>1)=50, 101, 50+127=177, 255, 255.
  const int row0[6] = {0, 50, 101, 177, 255, 255};
  const int row2[6] = {10, 15, 20, 25, 30, 30};
  for (int x = 0; x < 6; ++x) {
    EXPECT_EQ(at(x, 0), row0[x]) << x;
    EXPECT_EQ(at(x, 2), row2[x]) << x;
    EXPECT_EQ(at(x, 1), (row0[x] >> 1) + (row2[x] >> 1)) << x;
    // Rows 4 and 5 copy rows 2 and 3.
    EXPECT_EQ(at(x, 4), at(x, 2)) << x;
    EXPECT_EQ(at(x, 5), at(x, 3)) << x;
  }
}

}  // namespace
}  // namespace vestra
