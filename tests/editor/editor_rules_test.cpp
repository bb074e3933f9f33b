// The script editor's and edit note's rules on their own: the search words, the
// grid, the thumbnail's part of a picture, the edit kinds, presets, composed
// lines, note lines, the history block, backups and the edit log.
#include <gtest/gtest.h>

#include <regex>

#include "common/sjis.h"
#include "devtools/edit_note.h"
#include "devtools/script_editor.h"
#include "devtools/script_folder.h"
#include "support/test_support.h"

namespace vestra::test {
namespace {

namespace fs = std::filesystem;
namespace se = script_editor;

TEST(EditorSearch, WordsCombineByTheChosenRule) {
  // The position in this list is the number name_matches receives: AND is 0, OR is 1 and NOT is 2.
  // Reordering the names would change what each row asks for.
  enum { AND, OR, NOT };
  struct Case {
    const char* name;
    const char* word;
    const char* second;
    int combination;
    bool taken;
  } cases[] = {
      {"BG01A", "BG", "", AND, true},     // no second word: the first decides
      {"BG01A", "BG", "", OR, true},
      {"BG01A", "BG", "", NOT, true},
      {"CH01", "BG", "", OR, false},      // an empty second word is in no name
      {"BG01A", "BG", "A", AND, true},
      {"BG01B", "BG", "A", AND, false},
      {"BG01B", "BG", "A", OR, true},     // OR takes every name holding the first
      {"CH0A", "BG", "A", OR, true},      // ... and every one holding the second
      {"CH0B", "BG", "A", OR, false},
      {"BG01A", "BG", "A", NOT, false},
      {"BG01B", "BG", "A", NOT, true},
      {"CH0B", "BG", "A", NOT, false},    // NOT never takes a name without the first
      {"CH0A", "BG", "A", AND, false},
      {"XBGX", "BG", "", AND, true},      // anywhere in the name
  };
  // The message carries the whole row, since one name appears under several words and rules and
  // would not tell which row failed.
  for (const Case& c : cases)
    EXPECT_EQ(se::name_matches(c.name, c.word, c.second, c.combination), c.taken)
        << c.name << " " << c.word << " " << c.second << " " << c.combination;
}

// The limit is checked volume by volume while names are added, so it is not a hard cap: a full
// list ends the volume being read, but the next volume can still add a name before it stops.
TEST(EditorSearch, ScansTheJpegArchiveFirstAndStopsPastSixty) {
  Archives a;
  for (int i = 0; i < 50; ++i) a.graphics[0].add("G1_" + std::to_string(i), 0, 0);
  for (int i = 0; i < 50; ++i) a.graphics[1].add("G2_" + std::to_string(i), 0, 0);
  a.graphics[2].add("G3_0", 0, 0);
  a.jpeg.add("J_0", 0, 0);
  // This name holds no underscore, so the JPEG archive gives one hit and not two; the counts below
  // depend on that.
  a.jpeg.add("OTHER", 0, 0);
  // One JPEG name and the 50 of the first volume make 51 hits. The second volume adds ten more,
  // G2_0 to G2_9, and stops at 61, the first count above sixty. The third then brings the list to
  // 62.
  const auto hits = se::search(a, "_", "", 0);
  ASSERT_EQ(hits.size(), 62u) << "volume 2 stops at 61 names, volume 3 still adds its first";
  EXPECT_EQ(hits[0], "J_0");
  EXPECT_EQ(hits[1], "G1_0");
  EXPECT_EQ(hits[50], "G1_49");
  EXPECT_EQ(hits[51], "G2_0");
  EXPECT_EQ(hits[60], "G2_9");
  EXPECT_EQ(hits[61], "G3_0");
}

// Each layout fills a width of 960: 5 x 192, 8 x 120, 10 x 96 and 12 x 80. The rows sit on both
// sides of each change, at 8 and 9, 24 and 25, 40 and 41. Up to 60 hits fit in a height of 300;
// the 61st starts a sixth row of the smallest cells, as no smaller size follows.
TEST(EditorGrid, CellsFollowTheNumberOfHits) {
  struct Case {
    int hits, per_row, width, height;
  } cases[] = {{0, 5, 192, 150},  {1, 5, 192, 150},  {8, 5, 192, 150},  {9, 8, 120, 100},
               {24, 8, 120, 100}, {25, 10, 96, 75},  {40, 10, 96, 75},  {41, 12, 80, 60},
               {60, 12, 80, 60},  {61, 12, 80, 60}};
  for (const Case& c : cases) {
    const GridLayout g = se::grid_layout(c.hits);
    EXPECT_EQ(g.per_row, c.per_row) << c.hits;
    EXPECT_EQ(g.cell_width, c.width) << c.hits;
    EXPECT_EQ(g.cell_height, c.height) << c.hits;
  }
  const GridLayout g = se::grid_layout(30);  // 10 per row, 96 x 75
  EXPECT_EQ(se::cell_at(g, 30, 0, 0), 0);
  EXPECT_EQ(se::cell_at(g, 30, 95, 74), 0);
  EXPECT_EQ(se::cell_at(g, 30, 96, 0), 1);
  EXPECT_EQ(se::cell_at(g, 30, 5, 75), 10);
  // Column 959 / 96 = 9 and row 150 / 75 = 2 give 2 x 10 + 9 = 29, the last of the 30 hits.
  EXPECT_EQ(se::cell_at(g, 30, 959, 150), 29);
  EXPECT_EQ(se::cell_at(g, 30, 5, 225), -1) << "the fourth row holds no hit";
  // The column needs its own check: 960 / 96 = 10 would otherwise count as cell 10, the first one
  // of the next row.
  EXPECT_EQ(se::cell_at(g, 30, 960, 0), -1);
}

TEST(EditorGrid, ThumbnailsShowTheLeftHalfAndTheBustUp) {
  struct Case {
    int width, height;
    bool left_half, trimming;
    // Start and size count only when trimming is on; the first two rows pass 50 and 200 and still
    // get the full height.
    int start, size;
    se::Rect part;
  } cases[] = {
      {800, 600, false, false, 50, 200, {0, 0, 800, 600}},
      {400, 600, true, false, 50, 200, {0, 0, 200, 600}},
      // 200 x 1.333 = 266.6, truncated; centred on half the width
      {400, 600, false, true, 50, 200, {200 - 133, 50, 266, 200}},
      // the mask half is cut first: the bust-up centres on the picture half
      {400, 600, true, true, 0, 100, {100 - 66, 0, 133, 100}},
      {300, 500, false, true, 300, 600, {150 - 399, 300, 799, 600}},
  };
  // The part is not clipped to the picture. In the last row x is 150 - 399 = -249, and 300 + 600
  // runs below a height of 500, so whoever draws it must skip what lies outside, as the stretch
  // test below checks.
  for (const Case& c : cases) {
    const se::Rect r = se::thumbnail_source(c.width, c.height, c.left_half, c.trimming, c.start, c.size);
    EXPECT_EQ(r.x, c.part.x) << c.width << " " << c.trimming;
    EXPECT_EQ(r.y, c.part.y);
    EXPECT_EQ(r.width, c.part.width);
    EXPECT_EQ(r.height, c.part.height);
  }
}

TEST(EditorGrid, StretchSamplesOnlyInsideThePicture) {
  Surface src(4, 2);
  // Only the first byte of each pixel is set, to 10, 20, 30 and 40 from left to right, so a
  // sampled value tells which column it came from.
  for (int x = 0; x < 4; ++x) src.row(0)[x * 3] = src.row(1)[x * 3] = static_cast<uint8_t>(10 * (x + 1));
  Surface to(8, 4);
  // The grey has three equal bytes, so a pixel that was not drawn reads 0x80 whichever byte is
  // looked at.
  to.fill(0x808080);
  // Four source columns spread over eight, so each fills two: column 2 goes to x 0 and 1, column 3
  // to x 2 and 3. Columns 4 and 5 do not exist, which leaves x 4 to 7 untouched.
  se::stretch(src, {2, 0, 4, 2}, to, {0, 0, 8, 4});  // half of the part lies right of the picture
  EXPECT_EQ(to.row(0)[0], 30) << "x 0 and 1 come from column 2";
  EXPECT_EQ(to.row(3)[1 * 3], 30);
  EXPECT_EQ(to.row(0)[2 * 3], 40);
  EXPECT_EQ(to.row(0)[4 * 3], 0x80) << "beyond the picture the cell keeps its grey";
  EXPECT_EQ(to.row(2)[7 * 3], 0x80);
}

// The very first character decides, so a command behind a space is text. After @ or * the command
// word picks the kind, and a word with no kind of its own, such as music, falls back to the plain
// command kind.
TEST(EditorText, ChangedLinesAreClassifiedByTheirStart) {
  struct Case {
    std::string line;
    int32_t kind;
  } cases[] = {
      {"!V001=1", kEditVariable},
      {"@spr A,B", kEditPicture},
      {"*gra A01", kEditPicture},
      {"@Bg X", kEditPicture},  // upper-cased first
      {"@grb B", kEditPicture},
      {"@if V001=1 goto X", kEditBranch},
      {"*music 3", kEditCommand},
      {"@", kEditCommand},
      {";note", kEditOther},
      {"{1", kEditBranch},
      {"}", kEditBranch},
      {"", 0},
      {sjis::lit("こんにちは"), kEditText},
      {" @bg A", kEditText},
      {":label", kEditText},
  };
  for (const Case& c : cases) EXPECT_EQ(se::classify(c.line), c.kind) << c.line;
}

TEST(EditorText, SourceLinesKeepTheirFormThroughALoadAndASave) {
  // The first character is the bytes 82 A0, which cannot begin a UTF-8 sequence, so the text can
  // only be read as Shift-JIS.
  const std::string sjis_text = sjis::lit("あ\r\n") + "b\r\n";
  auto s = se::decode_source(sjis_text);
  ASSERT_TRUE(s);
  EXPECT_FALSE(s->utf8);
  EXPECT_TRUE(s->crlf);
  ASSERT_EQ(s->lines.size(), 2u);
  EXPECT_EQ(se::encode_source(*s), sjis_text);

  const std::string utf8 = "\xEF\xBB\xBF" "あ\n\nc";
  s = se::decode_source(utf8);
  ASSERT_TRUE(s);
  EXPECT_TRUE(s->utf8 && s->bom && !s->crlf);
  // Lines are held in Shift-JIS whatever the file's form was; the flags alone remember how to
  // write them back.
  EXPECT_EQ(s->lines, (std::vector<std::string>{sjis::lit("あ"), "", "c"}));
  EXPECT_EQ(se::encode_source(*s), utf8 + "\n") << "the last line gets its line end";
  // The offsets count Shift-JIS bytes. Counted in UTF-8 the first character would take three bytes
  // and the second line would start at 4.
  EXPECT_EQ(se::source_map(s->lines), (std::vector<int32_t>{0, 3, 4})) << "two bytes and a NUL, a NUL";

  // FF is valid in neither encoding, and the closing 81 is a lead byte without its second half.
  EXPECT_FALSE(se::decode_source("\x82\xA0\xFF\xFF\x81")) << "neither form";
}

// Line ends and tabs are characters of their own in a Shift-JIS file: a line
// that starts with a two-byte character after a plain line end, or after a
// tab, is as good as any other.
TEST(EditorText, ShiftJisSourcesWithPlainLineEndsAndTabsAreRead) {
  const std::string text = sjis::lit("あ\nい\n\tう\n") + "x\n";
  auto s = se::decode_source(text);
  ASSERT_TRUE(s);
  EXPECT_FALSE(s->utf8);
  EXPECT_FALSE(s->crlf);
  EXPECT_EQ(s->lines, (std::vector<std::string>{sjis::lit("あ"), sjis::lit("い"), sjis::lit("\tう"), "x"}));
  EXPECT_EQ(se::encode_source(*s), text);

  // There is no byte order mark here: the text is still taken for UTF-8, and saving adds no mark.
  const std::string utf8 = "\tう\nえ\n";  // saved back as it was, tab and all
  s = se::decode_source(utf8);
  ASSERT_TRUE(s);
  EXPECT_TRUE(s->utf8);
  EXPECT_EQ(se::encode_source(*s), utf8);
}

TEST(EditorPresets, ThirteenFieldsRoundTrip) {
  FilterPreset p{"bust", {"#CH", "BG", "", "", "", "", "", "W8"}, "M", 2, 60, 250};
  // One name, eight words, the second word and three numbers make the thirteen fields; unused
  // words keep their commas so that later fields stay in place.
  const std::string line = se::format_preset(p);
  EXPECT_EQ(line, "bust,#CH,BG,,,,,,W8,M,2,60,250");
  auto back = se::parse_preset(line);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->name, "bust");
  EXPECT_EQ(back->words, p.words);
  EXPECT_EQ(back->second, "M");
  EXPECT_EQ(back->combination, 2);
  EXPECT_EQ(back->trim_start, 60);
  EXPECT_EQ(back->trim_size, 250);
  EXPECT_FALSE(se::parse_preset("bust,#CH,BG,M,2,60,250")) << "too few fields";
  back = se::parse_preset("x,,,,,,,,,,7,999,5");
  // The line has its thirteen fields, so it is accepted and only the numbers are pulled in: 7 down
  // to 2, 999 down to 300 and 5 up to 100.
  ASSERT_TRUE(back);
  EXPECT_EQ(back->combination, 2) << "numbers are kept in their controls' ranges";
  EXPECT_EQ(back->trim_start, 300);
  EXPECT_EQ(back->trim_size, 100);
}

TEST(EditorStands, LinesAreComposedFromTheFieldsOfTheStand) {
  std::array<std::string, kStands> f{"", "ONE", "L", "R", "P1", "P2", "P3"};
  // The background's name comes from the last argument, not from the fields; the other stands
  // ignore that argument.
  EXPECT_EQ(se::compose_line(kStandBackground, f, "BG9"), "@bg BG9");
  EXPECT_EQ(se::compose_line(kStandOne, f, "BG9"), "@spr ONE");
  // Left and right give the same line because one @spr names both pictures; the three-picture
  // stands share theirs likewise.
  EXPECT_EQ(se::compose_line(kStandLeft, f, "BG9"), "@spr L,R");
  EXPECT_EQ(se::compose_line(kStandRight, f, "BG9"), "@spr L,R");
  for (int s : {kStandFirst, kStandSecond, kStandThird}) EXPECT_EQ(se::compose_line(s, f, ""), "@spr P1,P2,P3");
  f[kStandRight].clear();
  EXPECT_EQ(se::compose_line(kStandLeft, f, ""), "@spr L,") << "an empty right keeps its comma";
}

TEST(EditNote, NoteLinesCarryTheKindsAndAnyRealComment) {
  std::tm when{};
  when.tm_year = 2026 - 1900;
  when.tm_mon = 0;
  // std::tm counts months from 0 and years from 1900, so 0 here prints as 01.
  when.tm_mday = 5;
  when.tm_hour = 7;
  when.tm_min = 8;
  when.tm_sec = 9;
  // The flags stand in the order the tags are printed. Positions 0, 2 and 5 give the first line's
  // tags; the last check sets 1, 3 and 4 and so covers the other three.
  std::array<bool, 6> kinds{true, false, true, false, false, true};
  // A comment still equal to the placeholder is dropped together with the space before it.
  EXPECT_EQ(sjis::to_utf8(edit_note::note_line(when, "kai", 12, kinds, edit_note::placeholder())),
            ";2026/01/05 07:08:09 kai [行:12][絵][変数][その他]");
  EXPECT_EQ(sjis::to_utf8(edit_note::note_line(when, "kai", 3, {}, sjis::lit("直した"))),
            ";2026/01/05 07:08:09 kai [行:3] 直した");
  EXPECT_EQ(sjis::to_utf8(edit_note::note_line(when, "kai", 3, {false, true, false, true, true, false}, "")),
            ";2026/01/05 07:08:09 kai [行:3][コマンド][文章][分岐等] ");
}

TEST(EditNote, TheHistoryBlockGoesToTheEndAndIsReplacedWhole) {
  const std::string start = edit_note::history_start(), end = edit_note::history_end();
  using Lines = std::vector<std::string>;
  EXPECT_EQ(edit_note::with_history({"a", "b"}, {"n1"}), (Lines{"a", "b", start, "n1", end}));
  const Lines saved{"a", start, "old", end, "b"};
  EXPECT_EQ(edit_note::history(saved), (Lines{"old"}));
  // The old block is cut out of the middle, so a and b become neighbours. Its entries are not
  // merged in: "old" survives only because the caller passes it again.
  EXPECT_EQ(edit_note::with_history(saved, {"new", "old"}), (Lines{"a", "b", start, "new", "old", end}));
  // Without its end marker nothing is taken for history and nothing is removed.
  const Lines broken{"a", start, "b"};
  EXPECT_EQ(edit_note::history(broken), Lines{});
  // Treating the lone start marker as a block would swallow b, a line of the script itself.
  EXPECT_EQ(edit_note::with_history(broken, {"n"}), (Lines{"a", start, "b", start, "n", end}));
}

TEST(EditNote, TheEditLogGetsItsNewestEntryFirst) {
  // The name is padded to twelve characters so that the colons line up: MAIN gets eight spaces,
  // CHAPTER01 three.
  EXPECT_EQ(edit_note::log_with_entry("", "MAIN", ";n1"), "MAIN        : ;n1\r\n");
  EXPECT_EQ(edit_note::log_with_entry("MAIN        : ;n1\r\n", "CHAPTER01", ";n2"),
            "CHAPTER01   : ;n2\r\nMAIN        : ;n1\r\n");
  EXPECT_EQ(edit_note::log_with_entry("old\n", "LONGSCRIPTNAME", ";n"), "LONGSCRIPTNAME: ;n\nold\n")
      << "a log of plain line ends keeps them; a long name is not cut";
}

TEST(EditNote, SixBackupsLeaveFiveAndDropTheOldest) {
  TempDir dir;
  const fs::path source = dir / "MAIN.S";
  FileLookup files;
  for (int save = 0; save < 6; ++save) {
    write_text(source, "version " + std::to_string(save) + "\n");
    // The backup is taken after each write, so BK1 ends up equal to the source. BK5 holds version
    // 1, and version 0 has fallen off the end.
    ASSERT_TRUE(edit_note::rotate_backups(source, files));
  }
  EXPECT_EQ(read_text(source), "version 5\n") << "the source stays where it is";
  for (int n = 1; n <= 5; ++n)
    EXPECT_EQ(read_text(dir / ("MAIN.BK" + std::to_string(n))), "version " + std::to_string(6 - n) + "\n") << n;
  EXPECT_FALSE(fs::exists(dir / "MAIN.BK6"));
  // Only the last extension is replaced, and the path need not exist.
  EXPECT_EQ(edit_note::backup_path("/x/y.z.S", 3), fs::path("/x/y.z.BK3"));
}

// Backups left by a Windows installation in another letter case are the ones rotated.
TEST(EditNote, BackupsInAnotherLetterCaseAreRotatedAndKeepTheirNames) {
  TempDir dir;
  const fs::path source = dir / "main.s";
  write_text(source, "new\n");
  write_text(dir / "main.bk1", "one\n");
  write_text(dir / "Main.Bk5", "five\n");
  FileLookup files;
  ASSERT_TRUE(edit_note::rotate_backups(source, files));
  EXPECT_EQ(read_text(dir / "main.BK1"), "new\n");
  EXPECT_EQ(read_text(dir / "main.BK2"), "one\n");
  EXPECT_FALSE(fs::exists(dir / "main.bk1")) << "the old first backup moved on";
  // It goes although slots 3 and 4 are empty; a gap does not save the oldest backup.
  EXPECT_FALSE(fs::exists(dir / "Main.Bk5")) << "the oldest was dropped";
  int files_left = 0;
  for (const auto& entry : fs::directory_iterator(dir.path())) files_left += entry.is_regular_file();
  // The count catches a copy left behind under some other spelling, which the checks by name would
  // miss.
  EXPECT_EQ(files_left, 3) << "the source and two backups";
}

TEST(ScriptFolder, EverySourceBelowTheFolderIsFound) {
  TempDir dir;
  write_text(dir / "_config.S", "TITLE:t\n");
  write_text(dir / "part1/CH01.S", "");
  write_text(dir / "part1/deeper/ch02.s", "");
  write_text(dir / "notes.txt", "");
  // A file merely called S has no extension, and the folder created next has the extension but is
  // no file; neither may be listed.
  write_text(dir / "S", "");
  fs::create_directories(dir / "empty.S");
  ScriptFolder lists;
  script_folder::collect(dir.path(), lists);
  // Names lose the extension but keep their letter case, and each shares its index with its path.
  // A folder's own sources come before those of the folders below it.
  EXPECT_EQ(lists.names, (std::vector<std::string>{"_config", "CH01", "ch02"}));
  ASSERT_EQ(lists.paths.size(), 3u);
  EXPECT_EQ(lists.paths[2], dir / "part1/deeper/ch02.s");
  EXPECT_TRUE(script_folder::has_config(lists));
  // The search ignores letter case and returns the index into both lists, or -1 when no name
  // matches.
  EXPECT_EQ(script_folder::find(lists, "ch01"), 1);
  EXPECT_EQ(script_folder::find(lists, "CH03"), -1);
}

}  // namespace
}  // namespace vestra::test
