// vsa with pictures: PNG sources become packed pictures or JPEG, extract gives
// PNG back, and the engine loads what vsa wrote.
#include <gtest/gtest.h>

#include <random>

#include "archive/archive.h"
#include "archive/png_io.h"
#include "graphics/image_loader.h"
#include "support/pixels.h"
#include "support/test_support.h"

namespace vestra {
namespace {

namespace fs = std::filesystem;

// Runs the vsa program on a directory of PNG files and checks the archive it writes, both through
// the library's index and loader and through extract. Packed pictures are compared exactly, JPEG
// by signature, size and one tolerant sample. The picture's third byte is flat on the left and
// noise on the right, from a fixed seed, so each run packs the same pixels.
Surface picture(int w, int h) {
  Surface s(w, h);
  std::mt19937 rng(9);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = s.row(y) + x * 3;
      p[0] = static_cast<uint8_t>(x * 4);
      p[1] = static_cast<uint8_t>(y * 4);
      p[2] = static_cast<uint8_t>(x < w / 2 ? 200 : rng());
    }
  return s;
}

class VsaPictures : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir / "src");
    ASSERT_TRUE(write_png_file(dir / "src" / "Bg01.png", pic));
  }
  test::RunResult vsa(const std::vector<std::string>& args) {
    return test::run_program(VSA_BIN, args);
  }

  // Both members exist before SetUp writes pic into dir. Each test gets its own fixture object, so
  // no archive or source file carries over to another test.
  test::TempDir dir;
  Surface pic = picture(61, 47);
};

TEST_F(VsaPictures, PackedPicturesRoundTripThroughExtract) {
  auto r = vsa({"pack", "--layout", "B", (dir / "src").string(), (dir / "vs_gra.vsa").string()});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  Archives archives;
  archives.graphics[0] = read_archive_index(dir / "vs_gra.vsa", ArchiveLayout::B);
  Surface loaded;
  // The source is Bg01.png, yet the lookup uses BG01 and the extracted file below is BG01.png: the
  // case of the source name is not kept.
  ASSERT_TRUE(load_image(archives, "BG01", loaded));
  EXPECT_EQ(test::max_difference(pic, loaded), 0);

  r = vsa({"extract", (dir / "vs_gra.vsa").string(), (dir / "out").string()});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  auto back = read_png(dir / "out" / "BG01.png");
  ASSERT_TRUE(back);
  EXPECT_EQ(test::max_difference(pic, *back), 0);
}

TEST_F(VsaPictures, TheJpegArchiveGetsBaselineJpeg) {
  // The arguments differ from the packed picture test only in the archive's file name, so the name
  // alone selects JPEG.
  auto r = vsa({"pack", "--layout", "B", (dir / "src").string(), (dir / "vs_gjp.vsa").string()});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  Archives archives;
  archives.jpeg = read_archive_index(dir / "vs_gjp.vsa", ArchiveLayout::B);
  auto data = read_member(archives.jpeg, archives.jpeg.find_member("BG01"));
  ASSERT_TRUE(data);
  ASSERT_GT(data->size(), 2u);
  EXPECT_EQ((*data)[0], 0xFF);
  EXPECT_EQ((*data)[1], 0xD8);
  Surface loaded;
  ASSERT_TRUE(load_image(archives, "bg01", loaded));
  EXPECT_EQ(loaded.width(), 61);
  EXPECT_EQ(loaded.height(), 47);
  // Offset 2 is the third byte of pixel 0, far from the noise that starts at x = 30.
  EXPECT_LE(std::abs(loaded.row(10)[2] - 200), 12);  // the flat left half survives q90
}

TEST_F(VsaPictures, ABrokenPngIsRefusedWithItsName) {
  test::write_text(dir / "src" / "Bad.png", "not a picture");
  auto r = vsa({"pack", "--layout", "B", (dir / "src").string(), (dir / "vs_gra.vsa").string()});
  // The good Bg01.png from SetUp lies beside the bad file, so a single unreadable source is enough
  // to fail the run.
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_NE(r.err.find("Bad.png"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace vestra
