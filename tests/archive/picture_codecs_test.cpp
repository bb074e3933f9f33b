// JPEG pictures made here with libjpeg, and PNG files, to and from surfaces.
#include <gtest/gtest.h>
#include <jpeglib.h>

#include <cstdlib>
#include <random>

#include "archive/jpeg_picture.h"
#include "archive/png_io.h"
#include "support/pixels.h"
#include "support/test_support.h"

namespace vestra {
namespace {

// Makes surfaces and JPEG bytes in memory, passes them through the codecs and compares the pixels:
// within a tolerance for JPEG, which is lossy, and exactly for PNG. The gradient gives each
// channel its own course, so that swapped channels would show, while the grey stream comes
// straight from libjpeg, one component a pixel. Decodes that must fail get a small filled target,
// whose size and bytes are then checked for changes.
Surface gradient(int w, int h) {
  Surface s(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = s.row(y) + x * 3;
      // The divisor is w - 1 so that the last column reaches 255: for w = 123, x = 122 gives 122 *
      // 255 / 122. The max keeps a picture one pixel wide from dividing by zero.
      p[0] = static_cast<uint8_t>(x * 255 / std::max(1, w - 1));  // blue grows to the right
      p[1] = static_cast<uint8_t>(y * 255 / std::max(1, h - 1));
      p[2] = 40;
    }
  return s;
}

// A greyscale JPEG written with libjpeg directly: one byte a pixel.
Bytes grey_jpeg(int w, int h, uint8_t level) {
  jpeg_compress_struct c{};
  jpeg_error_mgr err{};
  // The error manager has to be in place before jpeg_create_compress, which may already report
  // through it. The standard one ends the process on a fatal error, so no failure is handled
  // below.
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* buf = nullptr;
  unsigned long size = 0;
  // libjpeg allocates the buffer itself and may replace it as the output grows, so buf and size
  // are final only after jpeg_finish_compress. jpeg_destroy_compress does not release it, hence
  // the separate free.
  jpeg_mem_dest(&c, &buf, &size);
  c.image_width = static_cast<JDIMENSION>(w);
  c.image_height = static_cast<JDIMENSION>(h);
  c.input_components = 1;
  c.in_color_space = JCS_GRAYSCALE;
  // The defaults are derived from in_color_space, so that is set first, and the quality
  // afterwards, as this call would reset it.
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 95, TRUE);
  jpeg_start_compress(&c, TRUE);
  std::vector<uint8_t> row(static_cast<size_t>(w), level);
  while (c.next_scanline < c.image_height) {
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&c, &r, 1);
  }
  jpeg_finish_compress(&c);
  Bytes out(buf, buf + size);
  jpeg_destroy_compress(&c);
  std::free(buf);
  return out;
}

TEST(JpegPicture, ColourPictureKeepsItsChannelOrderAndSize) {
  Surface pic = gradient(123, 45);
  Bytes jpeg = encode_jpeg(pic, 95);
  ASSERT_GT(jpeg.size(), 100u);
  EXPECT_EQ(jpeg[0], 0xFF);
  EXPECT_EQ(jpeg[1], 0xD8);
  Surface target(800, 600);
  std::string error;
  ASSERT_TRUE(decode_jpeg(jpeg, target, &error)) << error;
  EXPECT_EQ(target.width(), 123);
  EXPECT_EQ(target.height(), 45);
  EXPECT_LE(test::max_difference(pic, target), 12);
  // Blue is the first byte: dark on the left, bright on the right.
  EXPECT_LT(target.row(20)[0], 20);
  EXPECT_GT(target.row(20)[122 * 3], 235);
  EXPECT_NEAR(target.row(20)[122 * 3 + 2], 40, 12);
}

TEST(JpegPicture, GreyPictureBecomesThreeEqualBytes) {
  Surface target;
  ASSERT_TRUE(decode_jpeg(grey_jpeg(16, 8, 128), target));
  ASSERT_EQ(target.width(), 16);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(target.row(3)[5 * 3 + i], 128, 2);
  // Bytes 15 and 16 are the first two of pixel 5. They must match exactly, though the level itself
  // may be off by 2.
  EXPECT_EQ(target.row(3)[15], target.row(3)[16]);
}

TEST(JpegPicture, DamagedOrOversizedLeavesTheTarget) {
  Bytes good = encode_jpeg(gradient(64, 64), 90);
  Bytes cut(good.begin(), good.begin() + 20);
  Bytes garbage(300, 0x42);
  struct Case {
    const char* what;
    Bytes data;
    uint64_t max_pixels;
  } cases[] = {{"empty", {}, kMaxPicturePixels},
               {"header cut short", cut, kMaxPicturePixels},
               {"not a JPEG", garbage, kMaxPicturePixels},
               {"larger than allowed", good, 64 * 63}};
  for (const auto& c : cases) {
    Surface target(3, 2);
    target.fill(0x010203);
    std::string error;
    EXPECT_FALSE(decode_jpeg(c.data, target, &error, c.max_pixels)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
    EXPECT_EQ(target.width(), 3) << c.what;
    EXPECT_EQ(target.row(1)[0], 0x01) << c.what;  // blue of 0x010203
  }
}

TEST(PngIo, RoundTripThroughBytesAndFiles) {
  std::mt19937 rng(4);
  Surface pic(37, 5);  // 111 bytes a row: the padded stride must not leak in
  for (int y = 0; y < 5; ++y)
    for (int i = 0; i < 111; ++i) pic.row(y)[i] = static_cast<uint8_t>(rng());
  auto back = decode_png(encode_png(pic));
  ASSERT_TRUE(back);
  ASSERT_EQ(back->width(), 37);
  EXPECT_EQ(test::max_difference(pic, *back), 0);

  test::TempDir dir;
  ASSERT_TRUE(write_png_file(dir / "p.png", pic));
  auto file = read_png(dir / "p.png");
  ASSERT_TRUE(file);
  EXPECT_EQ(test::max_difference(pic, *file), 0);

  std::string error;
  EXPECT_FALSE(decode_png(Bytes(50, 7), &error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(read_png(dir / "missing.png"));
}

}  // namespace
}  // namespace vestra
