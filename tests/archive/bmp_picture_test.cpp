// The bitmap reader: the layouts it reads, pixel for pixel, and the files it refuses.
#include <gtest/gtest.h>

#include <span>

#include "archive/bmp_picture.h"
#include "support/bmp_file.h"
#include "support/pixels.h"

namespace vestra::test {
namespace {

// The span does not own its bytes. A temporary string may be passed straight into decode_bmp,
// because it lives until that whole expression ends.
std::span<const uint8_t> bytes(const std::string& s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// 5 x 3: every pixel its own colour, so a flipped or shifted row shows.
Surface sample() {
  Surface s(5, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) {
      uint8_t* p = s.row(y) + x * 3;
      // The last pixel (4, 2), for example, gets the bytes 40, 102 and 6.
      p[0] = static_cast<uint8_t>(10 * x), p[1] = static_cast<uint8_t>(100 + y), p[2] = static_cast<uint8_t>(x + y);
    }
  return s;
}

void expect_same(const Surface& got, const Surface& want) {
  // A failed ASSERT leaves this helper at once, so pixels are not compared outside the smaller
  // picture.
  ASSERT_EQ(got.width(), want.width());
  ASSERT_EQ(got.height(), want.height());
  for (int y = 0; y < want.height(); ++y)
    for (int x = 0; x < want.width(); ++x)
      EXPECT_EQ(pixel_at(got, x, y), pixel_at(want, x, y)) << x << "," << y;
}

// Five pixels make 15 bytes at 24 bits, padded to 16 in the file, while 32-bit rows need no
// padding; a reader that forgets the padding shifts every row after the first.
TEST(BmpPicture, ReadsDirectColourBottomUpAndTopDown) {
  const Surface s = sample();
  for (int bits : {24, 32})
    for (bool top_down : {false, true}) {
      SCOPED_TRACE(testing::Message() << bits << (top_down ? " top-down" : " bottom-up"));
      const auto got = decode_bmp(bytes(bmp_file(s, {bits, top_down, {}, {}, 0})));
      ASSERT_TRUE(got);
      expect_same(*got, s);
    }
}

TEST(BmpPicture, ReadsPaletteColoursAtEachDepth) {
  const std::vector<uint32_t> palette{0x102030, 0xFF0000, 0x00FF00, 0x0000FF};
  for (int bits : {1, 4, 8}) {
    SCOPED_TRACE(bits);
    // One bit can only choose between two colours, so the palette is cut to match.
    const int colours = bits == 1 ? 2 : 4;
    BmpLayout layout{bits, false, std::vector<uint32_t>(palette.begin(), palette.begin() + colours), {}, 0};
    // Eleven pixels take two bytes at 1 bit, with five bits unused, and six bytes at 4 bits, with
    // half a byte unused.
    Surface want(11, 2);  // 11 pixels: a row that ends inside a byte
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 11; ++x) {
        const int i = (x + y) % colours;
        layout.indices.push_back(static_cast<uint8_t>(i));
        uint8_t* p = want.row(y) + x * 3;
        p[0] = palette[static_cast<size_t>(i)] & 0xFF, p[1] = (palette[static_cast<size_t>(i)] >> 8) & 0xFF,
        p[2] = (palette[static_cast<size_t>(i)] >> 16) & 0xFF;
      }
    const auto got = decode_bmp(bytes(bmp_file(want, layout)));
    ASSERT_TRUE(got);
    expect_same(*got, want);
  }
}

TEST(BmpPicture, RefusesWhatItCannotReadWithoutReadingPastTheEnd) {
  // The headers are damaged at fixed little-endian fields: the pixel offset starts at byte 10, the
  // width at byte 18 and the bit depth at byte 28.
  const std::string good = bmp_file(sample());
  std::string not_bm = good;
  not_bm[0] = 'X';
  std::string zero_width = good;
  zero_width[18] = zero_width[19] = zero_width[20] = zero_width[21] = 0;
  std::string far_pixels = good;
  // Byte 13 stays zero, so the offset becomes 0x00FFFFF0, far past the end but not negative.
  far_pixels[10] = static_cast<char>(0xF0), far_pixels[11] = far_pixels[12] = static_cast<char>(0xFF);
  std::string sixteen = good;
  sixteen[28] = 16;
  std::string huge = good;
  huge[21] = 0x7F;  // width near 2^31
  const struct {
    const char* what;
    std::string file;
  } cases[] = {
      {"empty", ""},
      {"not a bitmap", not_bm},
      {"header only", good.substr(0, 30)},
      {"a row missing", good.substr(0, good.size() - 4)},
      {"zero width", zero_width},
      {"pixels past the end", far_pixels},
      {"too wide", huge},
      {"run-length compressed", bmp_file(sample(), {24, false, {}, {}, 1})},
      {"16 bits", sixteen},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(decode_bmp(bytes(c.file), &error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
  }
  // The picture has 5 * 3 = 15 pixels, and a limit of exactly 15 still lets it through.
  EXPECT_FALSE(decode_bmp(bytes(good), nullptr, 14)) << "more pixels than allowed";
  EXPECT_TRUE(decode_bmp(bytes(good), nullptr, 15));
}

}  // namespace
}  // namespace vestra::test
