// The save slot file: where each block and field lies, round trips, the
// description and thumbnail, and the files the reader refuses.
#include <gtest/gtest.h>

#include <string>

#include "common/bytes.h"
#include "common/sjis.h"
#include "save/slot_file.h"

namespace vestra {
namespace {

namespace L = slot_layout;

// A record with a distinct value in the first and last element of every block.
std::unique_ptr<SlotRecord> sample() {
  auto r = std::make_unique<SlotRecord>();
  r->description[0] = '2';
  r->F[0] = 0x81;
  r->F[127] = 0x18;
  r->V[0] = 0x11223344;
  r->V[999] = -2;
  r->S[0] = 7;
  r->S[199] = 0x01020304;
  r->read[0] = 0x21;
  r->read[10239] = 0x80;
  r->T[0] = 3;
  r->T[1249] = 0x40;
  for (size_t i = 0; i < r->state.size(); ++i) r->state[i] = 0;
  r->state[kCallDepthElement] = 2;
  r->state[1] = 100;
  r->state[2] = 200;
  r->state[kResumeOffset] = 0x0003A1B2;
  r->state[kMessageEmpty] = 1;
  r->log[0] = "first";
  r->log[199] = std::string(69, 'z');
  r->line = "*gra BG01";
  r->caller_names = {"main", "sub"};
  r->current_name = "sub2";
  r->last_loaded = "SUB2";
  r->background = "BG01";
  r->sprite_args = std::string(59, 's');
  r->overlay = "OV1";
  r->scene_start = "SCENE";
  r->looping_effect = "SEH201";
  r->last_voice = "V0001";
  r->speaker = sjis::lit("あいう");
  r->registers[0] = "Alice";
  r->registers[9] = std::string(63, 'r');
  r->grid[0] = 'A';
  r->grid[1999] = 'Z';
  r->colours[1999] = 5;
  r->backlog[0].text[0] = 'b';
  r->backlog[49].text[1999] = 'e';
  r->backlog[0].s023 = 9;
  r->backlog[49].s023 = -9;
  r->backlog[1].sprite_x[0] = 123;
  r->backlog[49].sprite_y[9] = 456;
  r->backlog[0].scene = "BG01,A";
  r->backlog[49].voices = "V1 V2 ";
  r->backlog[49].novel = 1;
  r->thumbnail[0] = 1;
  r->thumbnail[57599] = 2;
  return r;
}

TEST(SlotFile, FieldsLieWhereTheLayoutPutsThem) {
  const Bytes b = serialize_slot(*sample());
  ASSERT_EQ(b.size(), 220738u);
  // Offsets reasoned from the block sizes: 128 description, 128 F, 1024
  // reserved, 4000 V, 800 S, 10240 read marks, 1250 T, 256 state, 14000 log,
  // 2048 line, 1024 names, 640 registers, 2000 + 2000 grids, then the backlog.
  struct Int { size_t at; int32_t value; const char* what; };
  const Int ints[] = {
      {1280, 0x11223344, "V000"},          {1280 + 999 * 4, -2, "V999"},
      {5280, 7, "S000"},                   {5280 + 199 * 4, 0x01020304, "S199"},
      {17570, 2, "call depth"},            {17574, 100, "first return offset"},
      {17570 + 26 * 4, 0x0003A1B2, "resume offset"}, {17570 + 32 * 4, 1, "message-empty flag"},
      {139538, 9, "backlog S023 entry 0"}, {139538 + 49 * 4, -9, "backlog S023 entry 49"},
      {139738 + 40, 123, "S080 of entry 1"}, {141738 + 49 * 40 + 36, 456, "S099 of entry 49"},
      {162938 + 49 * 4, 1, "novel flag of entry 49"},
  };
  for (const Int& c : ints) EXPECT_EQ(read_i32le(b, c.at), c.value) << c.what;
  struct Byte { size_t at; uint8_t value; const char* what; };
  const Byte bytes[] = {
      {0, '2', "description"},     {128, 0x81, "F flags"},        {255, 0x18, "last F byte"},
      {6080, 0x21, "read marks"},  {16319, 0x80, "last read-mark byte"},
      {16320, 3, "T flags"},       {17569, 0x40, "last T byte"},
      {35538, 'A', "text grid"},   {37537, 'Z', "last text grid byte"},
      {39537, 5, "last colour byte"}, {39538, 'b', "backlog page 0"},
      {139537, 'e', "last byte of backlog page 49"},
      {163138, 1, "thumbnail"},    {220737, 2, "last thumbnail byte"},
  };
  for (const Byte& c : bytes) EXPECT_EQ(b[c.at], c.value) << c.what;
  struct Text { size_t at, size; std::string value; const char* what; };
  const Text texts[] = {
      {17826, 70, "first", "log line 0"},
      {17826 + 199 * 70, 70, std::string(69, 'z'), "log line 199"},
      {31826, 2048, "*gra BG01", "line buffer"},
      {33874, 30, "main", "caller 0"},          {33904, 30, "sub", "caller 1"},
      {34144, 30, "sub2", "current script"},    {34174, 30, "SUB2", "last loaded"},
      {34204, 30, "BG01", "background"},        {34234, 60, std::string(59, 's'), "sprite arguments"},
      {34294, 30, "OV1", "overlay"},            {34324, 30, "SCENE", "scene start"},
      {34354, 30, "SEH201", "looping effect"},  {34384, 30, "V0001", "last voice"},
      {34414, 20, sjis::lit("あいう"), "speaker"},
      {34898, 64, "Alice", "$0"},               {34898 + 9 * 64, 64, std::string(63, 'r'), "$9"},
      {143738, 128, "BG01,A", "backlog scene 0"}, {150138 + 49 * 256, 256, "V1 V2 ", "backlog voices 49"},
  };
  for (const Text& c : texts)
    EXPECT_EQ(fixed_text(std::span(b).subspan(c.at, c.size)), c.value) << c.what;
  // The reserved block and the unused name bytes stay zero.
  for (size_t i = 256; i < 1280; ++i) ASSERT_EQ(b[i], 0) << i;
  for (size_t i = 33874 + 560; i < 34898; ++i) ASSERT_EQ(b[i], 0) << i;
}

TEST(SlotFile, EveryBlockSurvivesARoundTrip) {
  const auto original = sample();
  const Bytes b = serialize_slot(*original);
  std::string reason;
  auto back = parse_slot(b, reason);
  ASSERT_TRUE(back) << reason;
  EXPECT_EQ(back->F, original->F);
  EXPECT_EQ(back->V, original->V);
  EXPECT_EQ(back->S, original->S);
  EXPECT_EQ(back->read, original->read);
  EXPECT_EQ(back->T, original->T);
  EXPECT_EQ(back->state, original->state);
  EXPECT_EQ(back->log, original->log);
  EXPECT_EQ(back->line, original->line);
  EXPECT_EQ(back->caller_names, original->caller_names);
  EXPECT_EQ(back->speaker, original->speaker);
  EXPECT_EQ(back->sprite_args, original->sprite_args);
  EXPECT_EQ(back->looping_effect, original->looping_effect);
  EXPECT_EQ(back->registers, original->registers);
  EXPECT_EQ(back->grid, original->grid);
  EXPECT_EQ(back->colours, original->colours);
  for (size_t i = 0; i < kBacklogPages; ++i) {
    EXPECT_EQ(back->backlog[i].text, original->backlog[i].text) << i;
    EXPECT_EQ(back->backlog[i].scene, original->backlog[i].scene) << i;
    EXPECT_EQ(back->backlog[i].voices, original->backlog[i].voices) << i;
    EXPECT_EQ(back->backlog[i].sprite_x, original->backlog[i].sprite_x) << i;
    EXPECT_EQ(back->backlog[i].sprite_y, original->backlog[i].sprite_y) << i;
    EXPECT_EQ(back->backlog[i].s023, original->backlog[i].s023) << i;
    EXPECT_EQ(back->backlog[i].novel, original->backlog[i].novel) << i;
  }
  EXPECT_EQ(back->thumbnail, original->thumbnail);
  EXPECT_EQ(serialize_slot(*back), b);
}

TEST(SlotFile, TooLongTextsAreCutSoTheirTerminatorFits) {
  auto r = sample();
  r->current_name = std::string(40, 'n');
  r->registers[3] = std::string(80, 'q');
  const Bytes b = serialize_slot(*r);
  std::string reason;
  auto back = parse_slot(b, reason);
  ASSERT_TRUE(back) << reason;
  EXPECT_EQ(back->current_name, std::string(29, 'n'));
  EXPECT_EQ(back->registers[3], std::string(63, 'q'));
}

TEST(SlotFile, DamagedFilesAreRefused) {
  const Bytes good = serialize_slot(*sample());
  struct Case {
    const char* what;
    size_t at, count;  // bytes set to 'x' (count 0: the file is cut or grown instead)
    size_t size;
  };
  const Case cases[] = {
      {"empty", 0, 0, 0},
      {"one byte short", 0, 0, 220737},
      {"one byte long", 0, 0, 220739},
      {"line buffer without terminator", 31826, 2048, 220738},
      {"log line 199 without terminator", 17826 + 199 * 70, 70, 220738},
      {"last voice without terminator", 34384, 30, 220738},
      {"speaker without terminator", 34414, 20, 220738},
      {"$9 without terminator", 34898 + 9 * 64, 64, 220738},
      {"backlog voices 49 without terminator", 150138 + 49 * 256, 256, 220738},
  };
  for (const Case& c : cases) {
    Bytes b = good;
    b.resize(c.size, 0);
    for (size_t i = 0; i < c.count; ++i) b[c.at + i] = 'x';
    std::string reason;
    EXPECT_FALSE(parse_slot(b, reason)) << c.what;
    EXPECT_FALSE(reason.empty()) << c.what;
  }
}

// Each engine-state element at the edges of what the engine can act on: the
// call stack and the log (counts into arrays), the caller offsets of the levels
// in use, the cursor (columns up to 2 past a 98-byte margin, lines up to 1000),
// waits and delays up to an hour of ticks, the wait kinds and screen types
// there are, offsets into a 262144-byte script, the position in the 9-byte line
// "*gra BG01", and the backlog's page count. The colour number and the novel
// mode take any value (a number modulo 8, a flag).
TEST(SlotFile, EngineStateOutsideWhatTheEngineCanActOnIsRefused) {
  const Bytes good = serialize_slot(*sample());  // call depth 2
  struct Case {
    size_t element;
    int32_t value;
    bool taken;
  } cases[] = {
      {0, 9, true},         {0, 10, false},        {0, -1, false},
      {1, -1, false},       {2, 262145, false},    {3, -1, true},      {9, INT32_MIN, true},
      {11, 65535, true},    {11, 65536, false},    {11, -1, false},
      {12, 0, true},        {12, 65536, false},    {12, -1, false},
      {13, 5, true},        {13, 3, false},        {13, 6, false},     {13, -1, false},
      {14, 11, true},       {14, 2, false},        {14, 12, false},    {14, -1, false},
      {17, 102, true},      {17, 103, false},      {17, -1, false},
      {18, 1000, true},     {18, 1001, false},     {18, INT32_MIN, false},
      {20, INT32_MIN, true}, {29, INT32_MAX, true},
      {21, 200, true},      {21, 201, false},      {21, -1, false},
      {22, 69, true},       {22, 70, false},       {22, -5, false},
      {25, 262144, true},   {25, 262145, false},   {26, -1, false},   {27, INT32_MAX, false},
      {28, 9, true},        {28, 10, false},       {28, -1, false},
      {30, 1 << 30, true},  {30, (1 << 30) + 1, false}, {30, -1, false},
      {31, INT32_MAX, true}, {63, INT32_MIN, true},
  };
  for (const Case& c : cases) {
    Bytes b = good;
    write_u32le(b.data() + 17570 + c.element * 4, static_cast<uint32_t>(c.value));
    std::string reason;
    const bool taken = parse_slot(b, reason) != nullptr;
    EXPECT_EQ(taken, c.taken) << "element " << c.element << " = " << c.value << ": " << reason;
    if (!taken) {
      EXPECT_FALSE(reason.empty()) << c.element;
    }
  }
}

TEST(SlotDescription, DateTitleAndMapMark) {
  std::tm when{};
  when.tm_year = 2026 - 1900;
  when.tm_mon = 11;
  when.tm_mday = 2;
  when.tm_hour = 9;
  when.tm_min = 5;
  when.tm_sec = 3;
  auto d = make_slot_description(when, sjis::lit("第一話"), false);
  EXPECT_EQ(fixed_text(d), "2026/12/02 09:05:03  " + sjis::lit("第一話"));

  // The longest title on the map: 21 + 63 + 5 bytes of text, terminator at 89.
  d = make_slot_description(when, std::string(70, 't'), true);
  const std::string_view text = fixed_text(d);
  EXPECT_EQ(text.size(), 89u);
  EXPECT_EQ(text.substr(21, 63), std::string(63, 't'));
  EXPECT_EQ(text.substr(84), "(Map)");
  EXPECT_EQ(d[94], 0);
  EXPECT_EQ(d[95], 0);
  for (size_t i = 96; i < 128; ++i) EXPECT_EQ(d[i], 0) << "comment byte " << i;
}

TEST(SlotThumbnail, EveryFifthPixelOfTheScene) {
  Surface scene(800, 600);
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x) {
      uint8_t* p = scene.row(y) + x * 3;
      p[0] = static_cast<uint8_t>(x);
      p[1] = static_cast<uint8_t>(y);
      p[2] = static_cast<uint8_t>(x / 256 + y / 256 * 4);
    }
  std::array<uint8_t, L::kThumbnailSize> t{};
  make_slot_thumbnail(scene, t);
  const std::pair<int, int> points[] = {{0, 0}, {159, 0}, {0, 119}, {159, 119}, {77, 53}};
  for (const auto& [tx, ty] : points) {
    const uint8_t* p = t.data() + (ty * 160 + tx) * 3;
    const int sx = tx * 5, sy = ty * 5;
    EXPECT_EQ(p[0], static_cast<uint8_t>(sx)) << tx << "," << ty;
    EXPECT_EQ(p[1], static_cast<uint8_t>(sy)) << tx << "," << ty;
    EXPECT_EQ(p[2], sx / 256 + sy / 256 * 4) << tx << "," << ty;
  }
}

// The picture a file carries, read back as the list shows it: row y, pixel x
// at 163138 + (y x 160 + x) x 3, blue first; a file that ends before its last
// byte has none.
TEST(SlotThumbnail, ReadBackFromTheFileOrNoneWhenItIsCut) {
  Bytes file(L::kFileSize, 0);
  for (size_t i = 0; i < L::kThumbnailSize; ++i) file[L::kThumbnail + i] = static_cast<uint8_t>(i * 7 + i / 480);
  const Surface picture = slot_thumbnail(file);
  ASSERT_EQ(picture.width(), 160);
  ASSERT_EQ(picture.height(), 120);
  const std::pair<int, int> points[] = {{0, 0}, {159, 0}, {0, 119}, {159, 119}, {77, 53}};
  for (const auto& [x, y] : points)
    for (int c = 0; c < 3; ++c) {
      const size_t i = (static_cast<size_t>(y) * 160 + static_cast<size_t>(x)) * 3 + static_cast<size_t>(c);
      EXPECT_EQ(picture.row(y)[x * 3 + c], static_cast<uint8_t>(i * 7 + i / 480)) << x << "," << y << "," << c;
    }
  const size_t sizes[] = {L::kThumbnail + L::kThumbnailSize - 1, L::kDescriptionSize, 0};
  for (size_t size : sizes) EXPECT_TRUE(slot_thumbnail(std::span(file).first(size)).empty()) << size;
}

TEST(SlotComment, CutToThirtyBytesWithoutHalfCharacters) {
  EXPECT_EQ(cut_comment(std::string(31, 'c')), std::string(30, 'c'));
  EXPECT_EQ(cut_comment("Quick Save"), "Quick Save");
  // One single-byte character, then fifteen two-byte ones: the last would straddle byte 30.
  std::string mixed = "a";
  for (int i = 0; i < 15; ++i) mixed += sjis::lit("あ");
  EXPECT_EQ(cut_comment(mixed).size(), 29u);
  std::array<uint8_t, 128> d{};
  put_fixed_text(std::span(d).subspan(96, 32), "note");
  EXPECT_EQ(slot_comment(d), "note");
}

}  // namespace
}  // namespace vestra
