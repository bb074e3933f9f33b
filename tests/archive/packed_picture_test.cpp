// Packed pictures: each token kind and stage from hand-made streams, damaged
// headers and streams, and round trips through the encoder.
#include "archive/packed_picture.h"

#include <gtest/gtest.h>

#include <random>

#include "archive/packed_picture_encoder.h"

namespace vestra {
namespace {

Bytes lz(std::initializer_list<uint8_t> stream, size_t target) {
  Bytes out(target, 0xEE);
  size_t n = lz_decode(Bytes(stream), out);
  out.resize(n);
  return out;
}

Bytes packed(uint8_t flags, int w, int h, const Bytes& stream, int32_t lz_length = 0) {
  Bytes out(kPackedHeaderSize);
  PackedHeader hd;
  hd.flags = flags;
  hd.width = static_cast<uint16_t>(w);
  hd.height = static_cast<uint16_t>(h);
  hd.length = static_cast<int32_t>(stream.size());
  hd.lz_length = lz_length;
  write_packed_header(hd, out.data());
  out.insert(out.end(), stream.begin(), stream.end());
  return out;
}

Bytes pixels_of(const Surface& s) {
  Bytes out;
  for (int y = 0; y < s.height(); ++y) out.insert(out.end(), s.row(y), s.row(y) + s.width() * 3);
  return out;
}

TEST(PackedLz, TokenKinds) {
  const uint8_t x = 0x5A;
  struct Case {
    const char* what;
    Bytes got, want;
  } cases[] = {
      // control 1000 0000: a literal run of (0 >> 2) + 9 bytes
      {"literal run 0x03 copies 9",
       lz({0x80, 0x03, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 100),
       {1, 2, 3, 4, 5, 6, 7, 8, 9}},
      // 0x7F: (0x7F >> 2) + 9 = 40 bytes
      {"literal run 0x7F copies 40",
       [] {
         Bytes s{0x80, 0x7F};
         for (int i = 0; i < 40; ++i) s.push_back(static_cast<uint8_t>(i));
         Bytes out(100);
         out.resize(lz_decode(s, out));
         return out;
       }(),
       [] {
         Bytes w;
         for (int i = 0; i < 40; ++i) w.push_back(static_cast<uint8_t>(i));
         return w;
       }()},
      // control 0100 0000: literal x, then f = 0x02: distance 1, length 4
      {"short match distance 1 length 4", lz({0x40, x, 0x02}, 100), {x, x, x, x, x}},
      // f = (1 << 2) | 0: distance 2, length 2
      {"short match distance 2", lz({0x20, 7, 8, 0x04}, 100), {7, 8, 7, 8}},
      // f = 0x80, g = 0x21: distance (0 << 4) + 2 + 1 = 3, length 1 + 3 = 4
      {"medium match", lz({0x10, 1, 2, 3, 0x80, 0x21}, 100), {1, 2, 3, 1, 2, 3, 1}},
      // nine literals: a second control byte after the eighth token
      {"control byte after eight tokens",
       lz({0x00, 1, 2, 3, 4, 5, 6, 7, 8, 0x00, 9}, 100),
       {1, 2, 3, 4, 5, 6, 7, 8, 9}},
      // a literal run stops at the target length
      {"output stops at the target", lz({0x80, 0x03, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 4), {1, 2, 3, 4}},
      // the stream ends inside a literal run: what is there is copied
      {"stream ending early", lz({0x80, 0x03, 1, 2, 3}, 100), {1, 2, 3}},
      // distance 3 with only one byte before it: the missing bytes read as 0
      {"distance before the start", lz({0x40, 9, 0x09}, 100), {9, 0, 0, 9}},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
}

TEST(PackedLz, LongMatchLengths) {
  struct Case {
    uint8_t h;
    size_t length;
  } cases[] = {{0xFD, 256}, {0xFC, 255}, {0xFE, 1024}, {0xFF, 4096}, {0x00, 3}};
  for (const auto& c : cases) {
    // literal 0x33, then f = 0xC0, g = 0x00: distance 1
    Bytes out = lz({0x40, 0x33, 0xC0, 0x00, c.h}, 5000);
    EXPECT_EQ(out.size(), 1 + c.length) << int{c.h};
    EXPECT_EQ(std::count(out.begin(), out.end(), 0x33), static_cast<long>(out.size()));
  }
  // g = 0x04, h = 0: distance 5, length 3, all of it before the start
  EXPECT_EQ(lz({0x40, 0x77, 0xC0, 0x04, 0x00}, 100), (Bytes{0x77, 0, 0, 0}));
  // after 264 bytes, f = 0xC1, g = 0x07: distance (1 << 8) + 7 + 1 = 264, the first byte
  Bytes s{0x00, 0x11};
  for (int i = 0; i < 7; ++i) s.push_back(0x22);
  for (int group = 0; group < 32; ++group) {
    s.push_back(0x00);
    for (int i = 0; i < 8; ++i) s.push_back(0x22);
  }
  s.insert(s.end(), {0x80, 0xC1, 0x07, 0x00});
  Bytes out(400);
  ASSERT_EQ(lz_decode(s, out), 8u + 256 + 3);
  EXPECT_EQ(out[264], 0x11);
  EXPECT_EQ(out[265], 0x22);
}

// The LZ rules one byte at a time, as the stream states them.
size_t plain_lz(const Bytes& in, Bytes& out) {
  size_t ip = 0, op = 0;
  unsigned control = 0;
  int left = 0;
  auto byte = [&](unsigned& b) {
    if (ip == in.size()) return false;
    b = in[ip++];
    return true;
  };
  while (op < out.size()) {
    if (left == 0) {
      if (!byte(control)) break;
      left = 8;
    }
    const bool coded = control & 0x80;
    control <<= 1;
    --left;
    unsigned f, g, h;
    if (!byte(f)) break;
    if (!coded) {
      out[op++] = static_cast<uint8_t>(f);
      continue;
    }
    size_t distance, length;
    if (f < 0x80 && (f & 3) == 3) {
      for (unsigned n = (f >> 2) + 9; n > 0 && op < out.size() && byte(g); --n)
        out[op++] = static_cast<uint8_t>(g);
      continue;
    }
    if (f < 0x80) {
      distance = (f >> 2) + 1;
      length = (f & 3) + 2;
    } else if (!(f & 0x40)) {
      if (!byte(g)) break;
      distance = ((f & 0x3F) << 4) + (g >> 4) + 1;
      length = (g & 0x0F) + 3;
    } else {
      if (!byte(g) || !byte(h)) break;
      distance = ((f & 0x3F) << 8) + g + 1;
      length = h == 0xFF ? 4096 : h == 0xFE ? 1024 : h == 0xFD ? 256 : h + 3;
    }
    for (size_t i = 0; i < length && op < out.size(); ++i, ++op)
      out[op] = op >= distance ? out[op - distance] : 0;
  }
  std::fill(out.begin() + static_cast<long>(op), out.end(), 0);
  return op;
}

// A random stream of every token kind, with distances near and far, ones that
// reach before the start, and the longest lengths, giving at least `target` bytes.
Bytes random_lz_stream(std::mt19937& rng, size_t target) {
  Bytes stream;
  size_t produced = 0;
  while (produced < target) {
    const uint8_t control = static_cast<uint8_t>(rng());  // its bits choose the kinds
    stream.push_back(control);
    for (int t = 0; t < 8; ++t) {
      if (!((control >> (7 - t)) & 1)) {
        stream.push_back(static_cast<uint8_t>(rng() % 4));  // literals from a small alphabet
        produced += 1;
        continue;
      }
      const unsigned kind = rng() % 16;
      if (kind < 2) {
        const unsigned n = rng() % 32;  // literal run of n + 9
        stream.push_back(static_cast<uint8_t>((n << 2) | 3));
        for (unsigned i = 0; i < n + 9; ++i) stream.push_back(static_cast<uint8_t>(rng()));
        produced += n + 9;
      } else if (kind < 4) {
        stream.push_back(static_cast<uint8_t>((rng() % 32) << 2 | rng() % 3));  // short
        produced += 3;
      } else if (kind < 9) {
        const unsigned d = rng() % 1024;  // medium, often a small distance
        const unsigned dist = kind < 6 ? d % 20 : d;
        stream.push_back(static_cast<uint8_t>(0x80 | dist >> 4));
        stream.push_back(static_cast<uint8_t>((dist & 15) << 4 | rng() % 16));
        produced += 10;
      } else {
        const unsigned d = kind < 11 ? rng() % 40 : rng() % 16384;
        const uint8_t hs[] = {0xFF, 0xFE, 0xFD, 0xFC, 0x00, 0x1D, 0x1E, 0x40, 0x07, 0x10};
        const uint8_t h = kind == 15 ? hs[rng() % 4] : hs[4 + rng() % 6];
        stream.push_back(static_cast<uint8_t>(0xC0 | d >> 8));
        stream.push_back(static_cast<uint8_t>(d & 0xFF));
        stream.push_back(h);
        produced += h >= 0xFD ? 1000 : h + 3;
      }
    }
  }
  return stream;
}

// Random streams into outputs large enough for the unchecked path and cut at
// and around the end of the stream.
TEST(PackedLz, RandomStreamsMatchTheRules) {
  std::mt19937 rng(21);
  for (int round = 0; round < 40; ++round) {
    const size_t target = 20000 + rng() % 60000;
    const Bytes stream = random_lz_stream(rng, target);
    // Output sizes: short of what the stream gives, about as much, and more.
    const size_t sizes[] = {target / 2, target, target + 5000, target * 4};
    const size_t cuts[] = {stream.size(), stream.size() - rng() % 200, stream.size() / 3};
    for (size_t size : sizes)
      for (size_t cut : cuts) {
        Bytes in(stream.begin(), stream.begin() + static_cast<long>(cut));
        Bytes want(size, 0xEE), got(size, 0xEE);
        const size_t n = plain_lz(in, want);
        ASSERT_EQ(lz_decode(in, got), n) << "round " << round << " size " << size << " cut " << cut;
        ASSERT_EQ(got, want) << "round " << round << " size " << size << " cut " << cut;
      }
  }
}

// Past the first 16384 bytes no match can reach before the start and the
// decoder stops checking for it: the tokens at the edges of its fast copies
// there, mixed at random, against the rules.
TEST(PackedLz, FarFromTheStartMatchesTheRules) {
  auto run = [](uint8_t f, size_t n) {
    Bytes b{f};
    b.insert(b.end(), n, 0x66);
    return b;
  };
  struct Token {
    const char* what;
    Bytes bytes;  // after the control bit
  } tokens[] = {
      {"long match reaching back 16384", {0xFF, 0xFF, 0x05}},
      {"long match reaching back 16383", {0xFF, 0xFE, 0x05}},
      {"medium distance 15 length 18, the last that overlaps a 16-byte copy", {0x80, 0xEF}},
      {"medium distance 16 length 18", {0x80, 0xFF}},
      {"long distance 15 length 32", {0xC0, 0x0E, 0x1D}},
      {"long distance 16 length 32", {0xC0, 0x0F, 0x1D}},
      {"medium distance 1024 length 18", {0xBF, 0xFF}},
      {"long distance 17 length 32", {0xC0, 0x10, 0x1D}},
      {"long distance 17 length 33", {0xC0, 0x10, 0x1E}},
      {"long distance 40 length 255", {0xC0, 0x27, 0xFC}},
      {"long distance 3 length 256", {0xC0, 0x02, 0xFD}},
      {"long distance 700 length 1024", {0xC2, 0xBB, 0xFE}},
      {"long distance 1 length 4096", {0xC0, 0x00, 0xFF}},
      {"long distance 5 length 20", {0xC0, 0x04, 0x11}},
      {"long distance 7 length 255", {0xC0, 0x06, 0xFC}},
      {"long distance 8 length 40", {0xC0, 0x07, 0x25}},
      {"medium distance 12 length 18", {0x80, 0xBF}},
      {"short distance 1 length 4", {0x02}},
      {"short distance 3 length 3", {0x09}},
      {"short distance 32 length 2", {0x7C}},
      {"literal run of 40", run(0x7F, 40)},
      {"literal run of 9", run(0x03, 9)},
  };
  std::mt19937 rng(33);
  for (int round = 0; round < 6; ++round) {
    // 16385 bytes to start from: a literal and four long matches of distance 1
    Bytes stream{0x78, 0x11, 0xC0, 0x00, 0xFF, 0xC0, 0x00, 0xFF, 0xC0, 0x00, 0xFF, 0xC0, 0x00, 0xFF,
                 0x12, 0x13, 0x14};
    for (int group = 0; group < 400; ++group) {
      // now and then a group of literals only, or one whose tokens are all coded
      const unsigned pick = rng() % 8;
      const uint8_t control = pick == 0 ? 0x00 : pick == 1 ? 0xFF : static_cast<uint8_t>(rng());
      stream.push_back(control);
      for (int t = 0; t < 8; ++t) {
        if (!((control >> (7 - t)) & 1)) {
          stream.push_back(static_cast<uint8_t>(rng()));
          continue;
        }
        const Bytes& b = tokens[rng() % std::size(tokens)].bytes;
        stream.insert(stream.end(), b.begin(), b.end());
      }
    }
    for (size_t size : {size_t{60000}, size_t{400000}, size_t{2000000}}) {
      Bytes want(size, 0xEE), got(size, 0xEE);
      const size_t n = plain_lz(stream, want);
      ASSERT_EQ(lz_decode(stream, got), n) << "round " << round << " size " << size;
      ASSERT_EQ(got, want) << "round " << round << " size " << size;
    }
  }
}

// A match shorter back than 16 bytes repeats a pattern of that period; the
// decoder makes such patterns 16 bytes at a time. Every period from 1 to 17,
// with lengths around those steps, near the start, far from it and cut at the
// output's end, against the rules.
TEST(PackedLz, RepeatedPatternsOfEveryPeriod) {
  std::mt19937 rng(51);
  const size_t lengths[] = {2, 3, 4, 5, 15, 16, 17, 18, 31, 32, 33, 47, 48, 49, 255, 256, 1024};
  for (const size_t prefix : {size_t{40}, size_t{17000}}) {
    // Literals that do not repeat, eight to a group, as much as `prefix` asks.
    Bytes stream;
    for (size_t n = 0; n < prefix; n += 8) {
      stream.push_back(0x00);
      for (int i = 0; i < 8; ++i) stream.push_back(static_cast<uint8_t>(rng()));
    }
    size_t produced = (prefix + 7) / 8 * 8;
    // Each match after a literal, so that every pattern starts from new bytes.
    std::vector<Bytes> tokens;
    for (unsigned d = 1; d <= 17; ++d)
      for (size_t length : lengths) {
        Bytes t;
        if (length <= 4 && d <= 32) {
          t = {static_cast<uint8_t>((d - 1) << 2 | (length - 2))};  // short
        } else if (length >= 3 && length <= 18) {
          t = {static_cast<uint8_t>(0x80 | (d - 1) >> 4),
               static_cast<uint8_t>((d - 1) << 4 | (length - 3))};  // medium
        } else {
          const uint8_t h = length == 256 ? 0xFD : length == 1024 ? 0xFE : static_cast<uint8_t>(length - 3);
          t = {static_cast<uint8_t>(0xC0 | (d - 1) >> 8), static_cast<uint8_t>(d - 1), h};  // long
        }
        tokens.push_back(t);
        produced += 1 + length;
      }
    for (size_t i = 0; i < tokens.size(); i += 4) {
      stream.push_back(0x55);  // literal, match, four times
      for (size_t j = i; j < i + 4; ++j) {
        stream.push_back(static_cast<uint8_t>(rng()));
        if (j < tokens.size()) stream.insert(stream.end(), tokens[j].begin(), tokens[j].end());
      }
    }
    for (size_t size : {produced + 1000, produced - 3, produced - 700, produced / 2 + 5}) {
      Bytes want(size, 0xEE), got(size, 0xEE);
      const size_t n = plain_lz(stream, want);
      ASSERT_EQ(lz_decode(stream, got), n) << "prefix " << prefix << " size " << size;
      for (size_t i = 0; i < size; ++i)
        ASSERT_EQ(got[i], want[i]) << "prefix " << prefix << " size " << size << " byte " << i;
    }
  }
}

TEST(PackedRle, RunsLiteralsAndClamping) {
  struct Case {
    const char* what;
    Bytes in;
    size_t raster;
    Bytes want;
  } cases[] = {
      // g = 0x80 | (2 << 5): unit 3; count (0 << 8) + 1 + 1 = 2
      {"unit 3 count 2", {0xC0, 0x01, 10, 20, 30}, 6, {10, 20, 30, 10, 20, 30}},
      {"literal copy of 3", {0x02, 1, 2, 3}, 3, {1, 2, 3}},
      // unit 1, count ((1 << 8) + 0x00) + 1 = 257, clamped to the 5 bytes left
      {"run clamped to the raster", {0x81, 0x00, 7}, 5, {7, 7, 7, 7, 7}},
      // unit 2 count 3 into 5 bytes: (5 - 0) / 2 = 2 units, the last byte from the literal
      {"run rounds down to whole units", {0xA0, 0x02, 1, 2, 0x00, 9}, 5, {1, 2, 1, 2, 9}},
      {"input ending early", {0x05, 1, 2}, 6, {1, 2, 0, 0, 0, 0}},
      {"run cut by the input", {0xE0, 0x05, 1, 2}, 4, {0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    Bytes out(c.raster, 0);
    rle_decode(c.in, out);
    EXPECT_EQ(out, c.want) << c.what;
  }
}

TEST(PackedDelta, LanesSumAcrossRows) {
  // lane 0 holds 5, 1, 1 for three pixels; lanes 1 and 2 hold 0, 1, 255
  Bytes raster{5, 0, 0, 1, 1, 1, 1, 255, 255};
  delta_decode(raster);
  EXPECT_EQ(raster, (Bytes{5, 0, 0, 6, 1, 1, 7, 0, 0}));
  Bytes again = raster;
  delta_encode(again);
  delta_decode(again);
  EXPECT_EQ(again, raster);
}

// The stage runs 16 bytes a step: lengths around those steps, including ones
// that are not whole pixels, against each lane summed on its own.
TEST(PackedDelta, EveryLengthMatchesTheLaneSums) {
  std::mt19937 rng(7);
  for (size_t n = 0; n <= 100; ++n) {
    Bytes raster(n);
    for (auto& b : raster) b = static_cast<uint8_t>(rng());
    Bytes want = raster;
    for (size_t lane = 0; lane < 3; ++lane) {
      uint8_t sum = 0;
      for (size_t i = lane; i < n; i += 3) want[i] = sum = static_cast<uint8_t>(sum + want[i]);
    }
    delta_decode(raster);
    ASSERT_EQ(raster, want) << "n=" << n;
  }
}

// Without an RLE stage the delta stage follows the LZ stage through the
// picture instead of running over it afterwards: pictures of sizes around the
// steps it takes, from random and cut streams, against the two stages one
// after the other by the rules.
TEST(PackedPicture, DeltaRightBehindTheLzStage) {
  std::mt19937 rng(44);
  const int sizes[][2] = {{160, 120}, {1000, 7}, {6827, 1}, {7, 977}, {128, 128}, {5, 5}};
  for (const auto& [w, h] : sizes) {
    const size_t raw = size_t(w) * h * 3;
    const Bytes stream = random_lz_stream(rng, raw + 2000);
    for (size_t cut : {stream.size(), stream.size() / 2, stream.size() / 5}) {
      const Bytes in(stream.begin(), stream.begin() + static_cast<long>(cut));
      Bytes want(raw);
      plain_lz(in, want);
      for (size_t lane = 0; lane < 3; ++lane) {
        uint8_t sum = 0;
        for (size_t i = lane; i < raw; i += 3) want[i] = sum = static_cast<uint8_t>(sum + want[i]);
      }
      auto got = decode_packed_raster(packed(kPackedDelta, w, h, in));
      ASSERT_TRUE(got);
      ASSERT_EQ(*got, want) << w << "x" << h << " cut " << cut;
    }
  }
}

TEST(PackedPicture, WholePictures) {
  struct Case {
    const char* what;
    Bytes member;
    int w, h;
    Bytes want;
  } cases[] = {
      {"1x1 without RLE", packed(0, 1, 1, {0x00, 10, 20, 30}), 1, 1, {10, 20, 30}},
      // RLE: C0 01 05 01 01 = pixel (5, 1, 1) twice; delta then gives (5,1,1) (10,2,2)
      {"RLE and delta",
       packed(0xC0, 2, 1, {0x00, 0xC0, 0x01, 5, 1, 1}, 5),
       2,
       1,
       {5, 1, 1, 10, 2, 2}},
      // rows are copied whole: 2x2, rows 6 bytes each
      {"two rows",
       packed(0, 2, 2, {0x00, 1, 2, 3, 4, 5, 6, 7, 8, 0x00, 9, 10, 11, 12}),
       2,
       2,
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
      // the stream stops short: the rest of the raster is zero
      {"short stream", packed(0, 2, 1, {0x00, 1, 2}), 2, 1, {1, 2, 0, 0, 0, 0}},
      // the LZ length claims far more than the stream gives
      {"LZ length beyond the stream",
       packed(0x40, 1, 1, {0x00, 0x02, 4, 5, 6}, 1 << 30),
       1,
       1,
       {4, 5, 6}},
      // the header's length is larger than the member: only the member is read
      {"length beyond the member",
       [] {
         Bytes m = packed(0, 1, 1, {0x00, 1, 2, 3});
         m[4] = 0xFF;
         m[5] = 0xFF;
         return m;
       }(),
       1,
       1,
       {1, 2, 3}},
      {"negative length reads nothing",
       [] {
         Bytes m = packed(0, 1, 1, {0x00, 1, 2, 3});
         m[7] = 0x80;
         return m;
       }(),
       1,
       1,
       {0, 0, 0}},
      {"empty picture", packed(0, 0, 5, {}), 0, 5, {}},
  };
  for (const auto& c : cases) {
    Surface target(13, 7);  // another size: it takes the picture's
    ASSERT_TRUE(decode_packed_picture(c.member, target)) << c.what;
    EXPECT_EQ(target.width(), c.w) << c.what;
    EXPECT_EQ(target.height(), c.h) << c.what;
    EXPECT_EQ(pixels_of(target), c.want) << c.what;
  }
}

TEST(PackedPicture, UndecodableLeavesTheTarget) {
  Bytes four = packed(0, 1, 1, {0x00, 1, 2, 3});
  four[3] = 4;
  Bytes huge = packed(0, 65535, 65535, {0x00, 1});
  Bytes short_header(10, 0);
  for (const Bytes* m : {&four, &huge, &short_header}) {
    Surface target(2, 2);
    target.fill(0x112233);
    EXPECT_FALSE(decode_packed_picture(*m, target));
    EXPECT_EQ(target.width(), 2);
    EXPECT_EQ(target.row(1)[5], 0x33);
  }
}

Surface random_picture(int w, int h, std::mt19937& rng) {
  Surface s(w, h);
  for (int y = 0; y < h; ++y)
    for (int i = 0; i < w * 3; ++i) s.row(y)[i] = static_cast<uint8_t>(rng());
  return s;
}

// Smooth gradients with a little noise and flat patches, as drawn pictures have.
Surface photo_like(int w, int h, std::mt19937& rng) {
  Surface s(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = s.row(y) + x * 3;
      bool flat = (x / 32 + y / 24) % 5 == 0;
      int n = flat ? 0 : static_cast<int>(rng() % 5) - 2;
      p[0] = static_cast<uint8_t>(std::clamp(x * 255 / std::max(w, 1) + n, 0, 255));
      p[1] = static_cast<uint8_t>(std::clamp(y * 255 / std::max(h, 1) + n, 0, 255));
      p[2] = static_cast<uint8_t>(std::clamp((x + y) / 3 % 256 + n, 0, 255));
    }
  return s;
}

TEST(PackedEncoder, EveryStageChoiceRoundTrips) {
  std::mt19937 rng(7);
  const uint8_t all[] = {0, kPackedDelta, kPackedRle, kPackedRle | kPackedDelta};
  // 400x300 is large enough for a target whose pages are taken from the
  // system before the decode.
  std::vector<Surface> pictures = {random_picture(1, 1, rng), random_picture(37, 11, rng),
                                   photo_like(160, 120, rng), Surface(64, 48),
                                   random_picture(0, 3, rng), photo_like(400, 300, rng)};
  Surface stripes(200, 50);
  for (int y = 0; y < 50; ++y)
    for (int x = 0; x < 200; ++x) stripes.row(y)[x * 3 + (x / 7) % 3] = static_cast<uint8_t>(x);
  pictures.push_back(stripes);
  for (const Surface& pic : pictures) {
    size_t smallest = SIZE_MAX;
    for (uint8_t flags : all) {
      auto e = encode_packed_picture(pic, flags);
      ASSERT_TRUE(e);
      smallest = std::min(smallest, e->size());
      Surface back;
      ASSERT_TRUE(decode_packed_picture(*e, back));
      ASSERT_EQ(back.width(), pic.width());
      ASSERT_EQ(back.height(), pic.height());
      ASSERT_EQ(pixels_of(back), pixels_of(pic))
          << pic.width() << "x" << pic.height() << " flags " << int{flags};
    }
    auto best = encode_packed_picture(pic);
    ASSERT_TRUE(best);
    EXPECT_EQ(best->size(), smallest);
  }
}

TEST(PackedEncoder, CompressesWhatRepeats) {
  std::mt19937 rng(3);
  Surface flat(400, 300);
  flat.fill(0x204080);
  auto e = encode_packed_picture(flat);
  ASSERT_TRUE(e);
  EXPECT_LT(e->size(), 400u * 300 * 3 / 100);
  Surface photo = photo_like(400, 300, rng);
  auto p = encode_packed_picture(photo);
  ASSERT_TRUE(p);
  EXPECT_LT(p->size(), 400u * 300 * 3 * 3 / 4);
  // Random bytes cannot shrink, and must not grow by much either.
  auto r = encode_packed_picture(random_picture(100, 100, rng));
  ASSERT_TRUE(r);
  EXPECT_LT(r->size(), 100u * 100 * 3 * 9 / 8 + 64);
}

TEST(PackedEncoder, LongRunsUseEveryMatchLength) {
  // A run of one byte value 5000 bytes long, then a pattern repeated far back.
  Bytes data(5000, 0x41);
  std::mt19937 rng(5);
  Bytes pattern(300);
  for (auto& b : pattern) b = static_cast<uint8_t>(rng());
  data.insert(data.end(), pattern.begin(), pattern.end());
  data.insert(data.end(), 2000, 0x42);
  data.insert(data.end(), pattern.begin(), pattern.end());
  Bytes stream = lz_encode(data);
  Bytes out(data.size());
  EXPECT_EQ(lz_decode(stream, out), data.size());
  EXPECT_EQ(out, data);
  EXPECT_LT(stream.size(), 400u);
}

}  // namespace
}  // namespace vestra
