// save0.dat and kaiso.dat: layout, the checksum on a hand-made file, refusal of
// damaged files, the recollection slots.
#include <gtest/gtest.h>

#include "common/bytes.h"
#include "save/system_file.h"

namespace vestra {
namespace {

// The checksum written out bit by bit, apart from the engine's table.
uint32_t crc_by_bits(std::span<const uint8_t> data, uint32_t start) {
  uint32_t r = start;
  for (uint8_t b : data) {
    r ^= b;
    for (int k = 0; k < 8; ++k) r = (r & 1) ? (r >> 1) ^ 0xEDB88320u : r >> 1;
  }
  return r;
}

TEST(SystemChecksum, IsTheReflectedCrcWithoutFinalInversion) {
  // With the usual all-ones start and a final inversion this is the CRC-32 of
  // "123456789", 0xCBF43926: the bitwise reference is the standard one.
  const std::string nine = "123456789";
  const std::span<const uint8_t> s(reinterpret_cast<const uint8_t*>(nine.data()), nine.size());
  EXPECT_EQ(~crc_by_bits(s, 0xFFFFFFFFu), 0xCBF43926u);
  EXPECT_EQ(system_checksum(s), crc_by_bits(s, kChecksumSeed));
  EXPECT_NE(kChecksumSeed, 0xFFFFFFFFu);
}

TEST(SystemFile, AHandMadeFileIsReadAndOneChangedByteRefusesIt) {
  Bytes f(11140, 0);
  f[0] = 0x01;                          // E0
  f[128 + 2] = 0x80;                    // CG 23
  write_u32le(f.data() + 128 + 508, 77);  // play counter
  f[640 + 249] = 0x80;                  // scene 1999
  f[896 + 10000] = 0x01;                // read mark 80000
  write_u32le(f.data() + 11136, crc_by_bits(std::span(f).first(11136), kChecksumSeed));
  std::string reason;
  auto r = parse_system(f, reason);
  ASSERT_TRUE(r) << reason;
  EXPECT_EQ(r->E[0], 1);
  EXPECT_EQ(r->CG[2], 0x80);
  EXPECT_EQ(r->play_counter(), 77);
  EXPECT_EQ(r->scene[249], 0x80);
  EXPECT_EQ(r->read[10000], 1);
  EXPECT_EQ(serialize_system(*r), f);

  for (size_t at : {size_t{5}, size_t{700}, size_t{11135}, size_t{11139}}) {
    Bytes damaged = f;
    damaged[at] ^= 0x10;
    EXPECT_FALSE(parse_system(damaged, reason)) << "byte " << at;
  }
  Bytes shorter(f.begin(), f.end() - 1);
  EXPECT_FALSE(parse_system(shorter, reason));
  EXPECT_FALSE(parse_system({}, reason));
}

TEST(SystemFile, BlocksLieAtTheirOffsets) {
  SystemRecord r;
  r.E[127] = 0x11;
  r.CG[499] = 0x22;
  r.set_play_counter(0x01020304);
  r.scene[0] = 0x33;
  r.read[0] = 0x44;
  r.read[10239] = 0x55;
  const Bytes b = serialize_system(r);
  ASSERT_EQ(b.size(), 11140u);
  EXPECT_EQ(b[127], 0x11);
  EXPECT_EQ(b[128 + 499], 0x22);
  EXPECT_EQ(read_u32le(b, 636), 0x01020304u);
  EXPECT_EQ(b[640], 0x33);
  EXPECT_EQ(b[896], 0x44);
  EXPECT_EQ(b[11135], 0x55);
  EXPECT_EQ(read_u32le(b, 11136), crc_by_bits(std::span(b).first(11136), kChecksumSeed));
}

TEST(SystemFile, MergeOnlyAddsBits) {
  std::array<uint8_t, 4> into{0x01, 0xF0, 0x00, 0xFF};
  const std::array<uint8_t, 4> from{0x02, 0x0F, 0x80, 0x00};
  merge_bits(into, from, 3);
  EXPECT_EQ(into, (std::array<uint8_t, 4>{0x03, 0xFF, 0x80, 0xFF}));
}

TEST(RecollectionFile, RoundTripOffsetsAndShortFiles) {
  RecollectionSlots s;
  s.entries[1][2] = 42;
  s.entries[9][49] = -1;
  s.names[1] = "Second";
  s.names[9] = std::string(70, 'n');
  const Bytes b = serialize_recollection(s);
  ASSERT_EQ(b.size(), 2640u);
  EXPECT_EQ(read_i32le(b, 200 + 8), 42);
  EXPECT_EQ(read_i32le(b, 9 * 200 + 49 * 4), -1);
  EXPECT_EQ(fixed_text(std::span(b).subspan(2000 + 64, 64)), "Second");
  auto back = parse_recollection(b);
  EXPECT_EQ(back.entries, s.entries);
  EXPECT_EQ(back.names[1], "Second");
  EXPECT_EQ(back.names[9], std::string(63, 'n'));

  Bytes cut(b.begin(), b.begin() + 212);  // ends with entry 2 of slot 1
  auto partial = parse_recollection(cut);
  EXPECT_EQ(partial.entries[1][2], 42);
  EXPECT_EQ(partial.entries[9][49], 0);
  EXPECT_EQ(partial.names[1], "");
  // A name without a terminator is taken up to its 63rd byte.
  Bytes unterminated = b;
  std::fill_n(unterminated.begin() + 2000, 64, 'u');
  EXPECT_EQ(parse_recollection(unterminated).names[0], std::string(63, 'u'));
}

}  // namespace
}  // namespace vestra
