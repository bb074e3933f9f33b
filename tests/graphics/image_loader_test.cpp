// Pictures by name from archives written here: search order, both storage
// forms, and what a missing or damaged picture leaves behind.
#include "graphics/image_loader.h"

#include <gtest/gtest.h>

#include <fstream>

#include "archive/archive_writer.h"
#include "archive/jpeg_picture.h"
#include "archive/packed_picture_encoder.h"
#include "support/test_support.h"

namespace vestra {
namespace {

namespace fs = std::filesystem;

// The low byte of colour is red and lands third in each pixel, so 0x0000FF puts 0xFF at row(0)[2].
Surface flat(int w, int h, uint32_t colour) {
  Surface s(w, h);
  s.fill(colour);
  return s;
}

class ImageLoader : public ::testing::Test {
 protected:
  test::TempDir dir;
  Archives archives;

  // Writes the members to a real file in dir and reads the index back from it, so load_image later
  // opens that same file. The directory has to outlive the index, which is why both are fixture
  // members.
  ArchiveIndex put(const std::string& file, const std::vector<ArchiveMember>& members) {
    std::string error;
    auto bytes = build_archive(ArchiveLayout::B, 32, members, error);
    EXPECT_TRUE(bytes) << error;
    // The stream is a temporary: it is flushed and closed at the end of this statement, before the
    // index is read from the same path.
    std::ofstream(dir / file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes->data()),
               static_cast<std::streamsize>(bytes->size()));
    return read_archive_index(dir / file, ArchiveLayout::B);
  }
  static Bytes packed(const Surface& s) { return *encode_packed_picture(s); }
};

// Each name that lies in two archives has a different size in each, so the size found tells which
// archive answered. V2 and ONLY1 lie in one volume only and show that a miss moves the search on.
TEST_F(ImageLoader, SearchOrderIsJpegThenVolumesThreeTwoOne) {
  archives.jpeg = put("vs_gjp.vsa", {{"BOTH", encode_jpeg(flat(8, 8, 0x808080))}});
  archives.graphics[0] = put("vs_gra.vsa", {{"BOTH", packed(flat(2, 2, 1))},
                                            {"V1V3", packed(flat(1, 1, 0x000011))},
                                            {"ONLY1", packed(flat(3, 1, 0x0000FF))}});
  archives.graphics[1] = put("vs_gra2.vsa", {{"V2", packed(flat(5, 1, 0))}});
  archives.graphics[2] = put("vs_gra3.vsa", {{"V1V3", packed(flat(1, 2, 0x000033))}});
  struct Case {
    const char* name;
    int w, h;
    uint8_t red;
  } cases[] = {{"both", 8, 8, 0x80}, {"V1V3", 1, 2, 0x33}, {"V2", 5, 1, 0}, {"Only1", 3, 1, 0xFF}};
  for (const auto& c : cases) {
    Surface target(800, 600);  // another size: it takes the picture's
    ASSERT_TRUE(load_image(archives, c.name, target)) << c.name;
    EXPECT_TRUE(image_exists(archives, c.name)) << c.name;
    EXPECT_EQ(target.width(), c.w) << c.name;
    EXPECT_EQ(target.height(), c.h) << c.name;
    // The tolerance is for the JPEG, whose coding is lossy.
    EXPECT_NEAR(target.row(0)[2], c.red, 3) << c.name;
  }
}

TEST_F(ImageLoader, MissingOrDamagedLeavesTheTarget) {
  Bytes bad_packed = packed(flat(2, 2, 0));
  bad_packed[3] = 4;  // four bytes a pixel
  // A JPEG stream starts with FF D8, so a run of 0x42 cannot be decoded.
  archives.jpeg = put("vs_gjp.vsa", {{"BADJPEG", Bytes(100, 0x42)}});
  archives.graphics[0] = put("vs_gra.vsa", {{"BADPACK", bad_packed}});
  for (const char* name : {"NOSUCH", "BADJPEG", "BADPACK"}) {
    Surface target = flat(4, 3, 0x123456);
    EXPECT_FALSE(load_image(archives, name, target)) << name;
    EXPECT_EQ(target.width(), 4) << name;
    // Byte 11 is the last of the 4-pixel row (3 * 3 + 2) and holds the low byte of 0x123456.
    EXPECT_EQ(target.row(2)[11], 0x56) << name;
  }
  EXPECT_FALSE(image_exists(archives, "NOSUCH"));
  // Existence asks only for the name: BADPACK is found here although loading it failed above.
  EXPECT_TRUE(image_exists(archives, "BADPACK"));
}

// A graphics volume's index size is not relied on: the header's length is.
TEST_F(ImageLoader, PackedMemberIsReadByItsOwnLength) {
  Surface pic(30, 20);
  for (int y = 0; y < 20; ++y)
    for (int i = 0; i < 90; ++i) pic.row(y)[i] = static_cast<uint8_t>(i * 7 + y);
  Bytes member = packed(pic);
  Bytes tail(50, 0xAB);
  archives.graphics[0] = put("vs_gra.vsa", {{"PIC", member}, {"NEXT", tail}});
  // Only the index in memory changes; the file keeps the whole member, with NEXT's bytes after it.
  // A reader trusting this size would stop after 4 bytes.
  archives.graphics[0].sizes[0] = 4;
  Surface target;
  ASSERT_TRUE(load_image(archives, "pic", target));
  ASSERT_EQ(target.width(), 30);
  for (int y = 0; y < 20; ++y)
    ASSERT_TRUE(std::equal(pic.row(y), pic.row(y) + 90, target.row(y))) << y;
}

}  // namespace
}  // namespace vestra
