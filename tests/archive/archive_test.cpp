// The archive reader: both index layouts, name matching, member reads and the
// faults a damaged index can hold.
#include "archive/archive.h"

#include <gtest/gtest.h>

#include <fstream>

#include "archive/archive_writer.h"
#include "common/bytes.h"
#include "common/sjis.h"
#include "support/test_support.h"

namespace vestra::test {
namespace {

namespace fs = std::filesystem;

Bytes bytes_of(std::string_view s) { return Bytes(s.begin(), s.end()); }

void write_bytes(const fs::path& path, const Bytes& data) {
  write_text(path, std::string(data.begin(), data.end()));
}

// A failed build is recorded as a test failure but still returns empty bytes, so the caller goes
// on and fails its own checks instead of reading through an empty optional.
Bytes archive_bytes(ArchiveLayout layout, int32_t width,
                    const std::vector<ArchiveMember>& members) {
  std::string error;
  auto data = build_archive(layout, width, members, error);
  EXPECT_TRUE(data) << error;
  return data.value_or(Bytes{});
}

// A hand-made index: header fields and records exactly as given.
struct RawRecord {
  std::string name;
  int32_t offset, size;
};

// Count and width go into the header as given, whether or not they agree with `records`, which is
// how the damaged indexes are made. Layout A has a 4-byte header and 64-byte records (a 56-byte
// name and two 32-bit numbers); layout B has an 8-byte header and records of width + 8 bytes. No
// member data follows: a test that needs some appends it.
Bytes raw_index(ArchiveLayout layout, int32_t count, int32_t width,
                const std::vector<RawRecord>& records) {
  Bytes out;
  append_u32le(out, static_cast<uint32_t>(count));
  // A negative width turns into an enormous field here, so the cases with a bad width must pass no
  // records, or the name buffer below could not be allocated.
  size_t field = layout == ArchiveLayout::A ? 56 : static_cast<size_t>(width);
  if (layout == ArchiveLayout::B) append_u32le(out, static_cast<uint32_t>(width));
  for (const auto& r : records) {
    Bytes name(field, 0);
    // A short name is padded with zeros and a long one cut; a name as long as the field has no
    // zero after it.
    std::copy_n(r.name.begin(), std::min(r.name.size(), field), name.begin());
    out.insert(out.end(), name.begin(), name.end());
    append_u32le(out, static_cast<uint32_t>(r.offset));
    append_u32le(out, static_cast<uint32_t>(r.size));
  }
  return out;
}

class ArchiveFile : public ::testing::Test {
 protected:
  fs::path write(const std::string& name, const Bytes& data) {
    fs::path p = dir_ / name;
    write_bytes(p, data);
    return p;
  }
  TempDir dir_;
};

TEST_F(ArchiveFile, BothLayoutsPlaceTheDirectoryFirstAndReadBackNamesOffsetsAndSizes) {
  struct Case {
    ArchiveLayout layout;
    int32_t width;
    int32_t first_offset;  // header + records
  } cases[] = {
      {ArchiveLayout::A, 0, 4 + 3 * 64},
      {ArchiveLayout::B, 32, 8 + 3 * 40},  // the 128-byte directory of three 32-wide names
      {ArchiveLayout::B, 9, 8 + 3 * 17},
  };
  // The middle member is empty, so it shares its offset with the one after it: in layout B of
  // width 32 the offsets are 128, 131 and 131.
  const std::vector<ArchiveMember> members = {
      {"Main", bytes_of("abc")}, {"bg01", bytes_of("")}, {"Se_02", bytes_of("12345")}};
  for (const auto& c : cases) {
    fs::path p = write("a.vsa", archive_bytes(c.layout, c.width, members));
    ArchiveIndex index = read_archive_index(p, c.layout);
    ASSERT_EQ(index.count(), 3);
    EXPECT_EQ(index.path, p.string());
    // Names come back in upper case however they were written, which is what lets lookups ignore
    // case.
    EXPECT_EQ(index.names, (std::vector<std::string>{"MAIN", "BG01", "SE_02"}));
    EXPECT_EQ(index.offsets,
              (std::vector<int32_t>{c.first_offset, c.first_offset + 3, c.first_offset + 3}));
    EXPECT_EQ(index.sizes, (std::vector<int32_t>{3, 0, 5}));
    EXPECT_EQ(read_member(index, 2), bytes_of("12345"));
    // An empty member gives empty bytes, not nullopt; nullopt is kept for a member that cannot be
    // read at all.
    EXPECT_EQ(read_member(index, 1), Bytes{});
    if (c.layout == ArchiveLayout::B) {
      EXPECT_EQ(index.width, c.width);
    }
  }
}

TEST_F(ArchiveFile, AbsentFileGivesAnEmptyIndexThatFindsNothing) {
  ArchiveIndex index = read_archive_index(dir_ / "missing.vsa", ArchiveLayout::B);
  EXPECT_FALSE(index.present());
  EXPECT_EQ(index.count(), 0);
  EXPECT_EQ(index.find_member(""), -1);
  // Number 0 is already out of range in an empty index, and reading it must give nullopt rather
  // than touch the arrays.
  EXPECT_EQ(read_member(index, 0), std::nullopt);
}

TEST(ArchiveNames, LookupIgnoresSingleByteCaseOnlyAndTheFirstRecordWins) {
  const std::string a_katakana = "\x83\x41";   // ア
  // Folding byte by byte would turn 83 61 into 83 41, the other katakana, and a lookup of this
  // name would then find record 2 instead of 3.
  const std::string di_katakana = "\x83\x61";  // ヂ: its trail byte is the code of 'a'
  ArchiveIndex index;
  index.add("Main", 10, 1);
  index.add("main", 20, 2);  // a second record of the same name is never found
  index.add(a_katakana, 30, 3);
  index.add(di_katakana, 40, 4);
  index.add("bg" + di_katakana + "x", 50, 5);
  struct Case {
    std::string asked;
    int32_t found;
  } cases[] = {
      {"main", 0},
      {"MAIN", 0},
      {"mAiN", 0},
      {a_katakana, 2},
      {di_katakana, 3},
      {"BG" + di_katakana + "X", 4},
      {"bg" + di_katakana + "x", 4},
      {"BG" + a_katakana + "X", -1},
      {"mai", -1},
      {"", -1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(index.find_member(c.asked), c.found) << sjis::to_utf8(c.asked);
  // The stored name shows the folding at work: the letters around the two-byte character are
  // raised, while its trail byte keeps its value.
  EXPECT_EQ(index.names[4], "BG" + di_katakana + "X");
}

// Zero and 0x80 are their own negatives, and 0xBF gives 0x41, the letter A. Negating twice gives
// the first value back, so the same call both encodes and decodes.
TEST(ScriptBytes, NegationIsTheTwosComplementOfEveryByte) {
  struct Case {
    uint8_t stored, plain;
  } cases[] = {{0x00, 0x00}, {0x01, 0xFF}, {0x80, 0x80}, {0xFF, 0x01}, {0x7F, 0x81}, {0xBF, 0x41}};
  for (const auto& c : cases) {
    uint8_t b = c.stored;
    negate_bytes(std::span<uint8_t>(&b, 1));
    EXPECT_EQ(b, c.plain) << int(c.stored);
  }
}

// Damaged indexes: each fault is read as far as the file allows, reported in one
// line, and never makes a read leave the file.
TEST_F(ArchiveFile, DamagedIndexesAreReadAsFarAsTheFileGoes) {
  struct Case {
    const char* what;
    ArchiveLayout layout;
    Bytes data;
    int32_t expected_count;
  };
  Bytes three_b = raw_index(ArchiveLayout::B, 3, 16, {{"A", 0, 0}, {"B", 0, 0}, {"C", 0, 0}});
  // The whole index is 8 + 3 * 24 = 80 bytes. With 75 left, two records end at byte 56 and the
  // remaining 19 bytes are too few for a third.
  Bytes cut_b(three_b.begin(), three_b.end() - 5);  // the third record is cut
  // The largest count times a 24-byte record does not fit in 32 bits, and neither does the huge
  // width plus the 8 bytes of numbers, so the reader's bounds have to hold for such products and
  // sums too.
  const Case cases[] = {
      {"count past the end (A)", ArchiveLayout::A,
       raw_index(ArchiveLayout::A, 1000000, 0, {{"X", 0, 0}}), 1},
      {"count past the end (B)", ArchiveLayout::B,
       raw_index(ArchiveLayout::B, 0x7FFFFFFF, 16, {{"X", 0, 0}}), 1},
      {"record cut short", ArchiveLayout::B, cut_b, 2},
      {"negative count", ArchiveLayout::A, raw_index(ArchiveLayout::A, -1, 0, {{"X", 0, 0}}), 0},
      {"negative width", ArchiveLayout::B, raw_index(ArchiveLayout::B, 1, -8, {}), 0},
      {"huge width", ArchiveLayout::B, raw_index(ArchiveLayout::B, 1, 0x7FFFFFF0, {}), 0},
      {"header cut", ArchiveLayout::B, Bytes{1, 0, 0}, 0},
  };
  for (const auto& c : cases) {
    fs::path p = write("bad.vsa", c.data);
    ::testing::internal::CaptureStderr();
    ArchiveIndex index = read_archive_index(p, c.layout);
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(index.count(), c.expected_count) << c.what;
    // Exactly one line is wanted: silence would hide the damage, and a line for each lost record
    // would flood the log at a count of a million.
    EXPECT_EQ(count_lines_with(err, "archive "), 1) << c.what << ": " << err;
  }
}

// 50,000,000 members claimed in a sparse 2 GB file: the file could hold 33
// million records of zeros, but no more than the reader's limit is kept, and
// no more than the limit's bytes are read.
TEST_F(ArchiveFile, AHugeCountInALargeSparseFileIsReadOnlyToTheLimit) {
  fs::path p = write("sparse.vsa", raw_index(ArchiveLayout::A, 50000000, 0, {{"FIRST", 4, 0}}));
  // The file holds 68 real bytes, and growing it adds only zeros. At 64 bytes a record the claimed
  // 50,000,000 would need 3.2 GB, so the count runs past the end of the file as well as past the
  // limit.
  fs::resize_file(p, uint64_t{2} << 30);
  ::testing::internal::CaptureStderr();
  ArchiveIndex index = read_archive_index(p, ArchiveLayout::A);
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(index.count(), kIndexMemberLimit);
  // The records kept are the first ones, so the only named record is still found.
  EXPECT_EQ(index.find_member("first"), 0);
  EXPECT_EQ(count_lines_with(err, "archive "), 1) << err;
  EXPECT_EQ(count_lines_with(err, "more than an index may hold"), 1) << err;
}

TEST_F(ArchiveFile, MembersOutsideTheFileYieldTheBytesPresent) {
  // Data "0123456789" right after a two-record layout-B index of width 8.
  const int32_t data_at = 8 + 2 * 16;
  // A bad position and a bad length are told apart: a member that starts or runs past the end
  // gives the bytes there are, perhaps none, while a negative offset or size gives nullopt. At
  // offset 46 with size 100 the 50-byte file has four bytes left, "6789". At offset 48 the size
  // 0x7FFFFFFF makes an end that overflows 32 bits, and the read must still give "89".
  struct Case {
    const char* what;
    int32_t offset, size;
    std::optional<Bytes> expected;
    int faults;
  } cases[] = {
      {"whole", data_at, 10, bytes_of("0123456789"), 0},
      {"runs past the end", data_at + 6, 100, bytes_of("6789"), 1},
      {"starts past the end", data_at + 50, 4, Bytes{}, 1},
      {"size near 2^31", data_at + 8, 0x7FFFFFFF, bytes_of("89"), 1},
      {"negative offset", -4, 4, std::nullopt, 1},
      {"negative size", data_at, -1, std::nullopt, 1},
  };
  for (const auto& c : cases) {
    // The second record is there only to fill the index up to data_at; the offsets in the cases
    // count on the digits starting at byte 40.
    Bytes file = raw_index(ArchiveLayout::B, 2, 8, {{"M", c.offset, c.size}, {"N", 0, 0}});
    ASSERT_EQ(file.size(), static_cast<size_t>(data_at));
    auto digits = bytes_of("0123456789");
    file.insert(file.end(), digits.begin(), digits.end());
    // The index is read before the capture starts, so only what read_member reports is counted
    // below.
    ArchiveIndex index = read_archive_index(write("m.vsa", file), ArchiveLayout::B);
    ::testing::internal::CaptureStderr();
    auto got = read_member(index, 0);
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(got, c.expected) << c.what;
    EXPECT_EQ(count_lines_with(err, "member M"), c.faults) << c.what << ": " << err;
  }
}

TEST_F(ArchiveFile, ReadIntoABufferRefusesAMemberLargerThanTheBufferAndWritesNothing) {
  fs::path p = write("s.vsa", archive_bytes(ArchiveLayout::A, 0,
                                            {{"BIG", Bytes(100, 7)}, {"FITS", Bytes(16, 9)}}));
  ArchiveIndex index = read_archive_index(p, ArchiveLayout::A);
  // The fill value shows any stray write: after the refused read all sixteen bytes must still be
  // 0xEE.
  Bytes buffer(16, 0xEE);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(read_member_into(index, 0, buffer), std::nullopt);
  EXPECT_EQ(count_lines_with(::testing::internal::GetCapturedStderr(), "larger than"), 1);
  EXPECT_EQ(buffer, Bytes(16, 0xEE));
  // A member of exactly the buffer's size fits, and the result is the number of bytes read.
  EXPECT_EQ(read_member_into(index, 1, buffer), 16u);
  EXPECT_EQ(buffer, Bytes(16, 9));
  EXPECT_EQ(read_member_into(index, 2, buffer), std::nullopt);  // no such member
}

TEST_F(ArchiveFile, StreamsReadFromTheMemberOnToTheEndOfTheFile) {
  fs::path p = write("g.vsa", archive_bytes(ArchiveLayout::B, 8,
                                            {{"P1", bytes_of("abcd")}, {"P2", bytes_of("efgh")}}));
  ArchiveIndex index = read_archive_index(p, ArchiveLayout::B);
  auto stream = MemberStream::open(index, 0);
  ASSERT_TRUE(stream);
  EXPECT_EQ(stream->member_size(), 4);
  // Counted from the member's start to the end of the file: the four bytes of P1 and the four of
  // P2.
  EXPECT_EQ(stream->available(), 8);
  Bytes buf(6);
  EXPECT_EQ(stream->read(buf), 6u);  // past its own size: a packed picture carries its lengths
  EXPECT_EQ(buf, bytes_of("abcdef"));
  // Six of the eight bytes are gone, so this read comes up short with two, and the next gives zero
  // to mark the end.
  EXPECT_EQ(stream->read(buf), 2u);
  EXPECT_EQ(stream->read(buf), 0u);
  // Positions count from the member's start, so 1 is the "b". The two refused seeks that follow
  // leave the position alone, as the read of "bc" proves.
  EXPECT_TRUE(stream->seek(1));
  EXPECT_FALSE(stream->seek(9));
  EXPECT_FALSE(stream->seek(-1));
  Bytes two(2);
  EXPECT_EQ(stream->read(two), 2u);
  EXPECT_EQ(two, bytes_of("bc"));
  EXPECT_FALSE(MemberStream::open(index, 2));
}

TEST_F(ArchiveFile, StreamsIgnoreTheSizeButNotAnOffsetPastTheEnd) {
  Bytes file = raw_index(ArchiveLayout::B, 2, 8, {{"BIG", 40, 1000000}, {"OUT", 41, 1}});
  file.insert(file.end(),
              {'x', 'y'});  // the index is 40 bytes: the data starts at 40 and has 2 bytes
  ArchiveIndex index = read_archive_index(write("s.vsa", file), ArchiveLayout::B);
  // The index in memory still describes the 42-byte file while the file shrinks, so the streams
  // have to check the length the file has when they are opened.
  file.resize(41);
  write("s.vsa", file);  // cut after the first data byte: OUT now starts at the end
  ::testing::internal::CaptureStderr();
  auto stream = MemberStream::open(index, 0);
  // The size of 1,000,000 reaches far past the end, yet opening says nothing, since a stream does
  // not hold to the member's size.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  ASSERT_TRUE(stream);
  Bytes buf(4);
  EXPECT_EQ(stream->read(buf), 1u);
  auto at_end = MemberStream::open(index, 1);
  ASSERT_TRUE(at_end);
  // An offset equal to the file's length (41) still opens, with nothing to read. Once the file is
  // cut to 40 bytes the same offset lies past the end and is refused.
  EXPECT_EQ(at_end->available(), 0);
  file.resize(40);
  write("s.vsa", file);
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(MemberStream::open(index, 1));
  EXPECT_EQ(count_lines_with(::testing::internal::GetCapturedStderr(), "past the end of the file"),
            1);
}

TEST(OpticalDisc, TheMountHoldingTheFolderDecides) {
  TempDir dir;
  fs::create_directories(dir / "disc" / "sub");
  fs::create_directories(dir / "disc two");
  // The mount table is matched against resolved paths, so a temporary folder reached through a
  // symbolic link must be resolved here as well.
  const std::string base = fs::canonical(dir.path()).string();
  // Each line has the form of the system's mount table: device, mount point, type, options. A
  // blank inside a mount point is written \040, which has to be decoded before "disc two" can
  // match.
  const std::string mounts =
      "/dev/sda1 / ext4 rw 0 0\n"
      "/dev/sr0 " +
      base +
      "/disc iso9660 ro 0 0\n"
      "/dev/sr1 " +
      base +
      "/disc\\040two udf ro 0 0\n"
      "tmpfs " +
      base + "/disc/sub tmpfs rw 0 0\n";
  // The deepest mount that holds the folder decides: "disc/sub" lies on the disc's path but has
  // its own tmpfs. The temporary folder itself falls to the root's ext4, and a folder that does
  // not exist is not on a disc.
  struct Case {
    fs::path folder;
    bool optical;
  } cases[] = {
      {dir / "disc", true},     {dir / "disc" / ".." / "disc", true},
      {dir / "disc two", true}, {dir / "disc" / "sub", false},  // a mount inside the disc's folder
      {dir.path(), false},      {dir / "missing", false},
  };
  for (const auto& c : cases) EXPECT_EQ(on_optical_disc(c.folder, mounts), c.optical) << c.folder;
  // "disc" must not take a sibling whose name only starts the same way.
  fs::create_directories(dir / "discs");
  // A plain prefix test would match here; the mount point must end at a path separator or at the
  // end of the folder.
  EXPECT_FALSE(on_optical_disc(dir / "discs", mounts));
}

}  // namespace
}  // namespace vestra::test
