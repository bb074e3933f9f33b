// The vsa tool: packing sources, reading the result back with the engine's reader,
// extracting it again, and refusing bad input.
#include <gtest/gtest.h>

#include "archive/archive_writer.h"
#include "archive/archives.h"
#include "common/sjis.h"
#include "support/test_support.h"

namespace vestra::test {
namespace {

namespace fs = std::filesystem;

// Runs the built tool as a separate program and judges it by exit code, printed lines and the
// files it leaves. The first two tests start from a source folder and follow its contents through
// pack and back out again. The table of bad input gives each case its own folder, so no case can
// see another's files. The last two tests build archive bytes in memory instead, which lets list
// and extract meet names and lengths that do not come from a source folder.
RunResult vsa(const std::vector<std::string>& args) { return run_program(VSA_BIN, args); }

// The form script text has in the engine's buffer: each line ends in one NUL, so {"a", ""} gives
// the three bytes a, NUL, NUL. The NUL is added as a char; added as the literal "\0" it would be
// an empty C string and append nothing.
std::string lines_of(std::initializer_list<std::string> lines) {
  std::string out;
  for (const auto& l : lines) out += l + '\0';
  return out;
}

// gtest builds a new fixture for each test, so each one starts with an empty temporary folder.
class Vsa : public ::testing::Test {
 protected:
  fs::path src() const { return dir_ / "src"; }
  TempDir dir_;
};

TEST_F(Vsa, ScriptsPackAsNegatedShiftJisLinesAndExtractBackAsText) {
  // UTF-8 with a byte-order mark and CRLF line ends, and a Shift-JIS file without an extension.
  write_text(src() / "main.txt",
             "\xEF\xBB\xBF; first\r\n"
             "こんにちは\r\n"
             "\r\n"
             ">美咲\r\n");
  // The last line has no line end, yet it must come back terminated like the others.
  write_text(src() / "_config", sjis::lit("TITLE:春\n") + "END");
  auto r = vsa({"pack", "--layout", "A", src().string(), (dir_ / "vs_data.vsa").string()});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "");

  Archives a;
  open_script_archives(a, dir_.path(), FileLookup{});
  // Member names are upper-cased and lose their extension, but the order follows the source names:
  // '_' (0x5F) sorts before 'm' (0x6D), though after 'M' (0x4D).
  EXPECT_EQ(a.script.names, (std::vector<std::string>{"_CONFIG", "MAIN"}));
  Bytes buffer(256);
  // Asked for in lower case on purpose: the lookup must find MAIN whatever the case.
  auto n = load_script_member(a, "main", buffer);
  ASSERT_TRUE(n);
  // Only the first *n bytes belong to the member. The byte-order mark and the CRs are gone, and
  // the blank line survives as a lone NUL, so later line numbers do not shift.
  EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + static_cast<long>(*n)),
            lines_of({"; first", sjis::lit("こんにちは"), "", sjis::lit(">美咲")}));
  n = load_script_member(a, "_CONFIG", buffer);
  ASSERT_TRUE(n);
  EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + static_cast<long>(*n)),
            lines_of({sjis::lit("TITLE:春"), "END"}));
  // Stored negated: the first byte of "; first" is 0x3B, stored as 0xC5.
  auto raw = read_member(a.script, a.script.find_member("MAIN"));
  ASSERT_TRUE(raw && !raw->empty());
  // Arithmetic negation in a byte: 0x100 - 0x3B = 0xC5. A bitwise NOT would give 0xC4.
  EXPECT_EQ((*raw)[0], 0xC5);

  r = vsa({"extract", "--text", (dir_ / "vs_data.vsa").string(), (dir_ / "out").string()});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(read_text(dir_ / "out" / "MAIN.txt"), "; first\nこんにちは\n\n>美咲\n");
  EXPECT_EQ(read_text(dir_ / "out" / "_CONFIG.txt"), "TITLE:春\nEND\n");
  // Without --text the negation is still undone, but the Shift-JIS and the NUL line ends stay and
  // no extension is added.
  r = vsa({"extract", (dir_ / "vs_data.vsa").string(), (dir_ / "raw").string()});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(read_text(dir_ / "raw" / "_CONFIG"), lines_of({sjis::lit("TITLE:春"), "END"}));
}

TEST_F(Vsa, OtherArchivesStoreFilesAsTheyAreAndListThem) {
  // The length is spelled out because the data starts with a NUL, where a plain C string would
  // end.
  const std::string picture("\x00\xFF\x10 bytes", 9);
  write_text(src() / "bg01.jpg", picture);
  write_text(src() / "SE01", "wady");
  // Neither the dot file nor the subfolder below may become a member; the count of 2 checks both.
  write_text(src() / ".hidden", "never packed");
  fs::create_directories(src() / "folder");
  fs::path out = dir_ / "vs_gjp.vsa";
  auto r = vsa({"pack", "--layout", "B", "--width", "16", src().string(), out.string()});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  ArchiveIndex index = read_archive_index(out, ArchiveLayout::B);
  EXPECT_EQ(index.width, 16);
  ASSERT_EQ(index.count(), 2);
  EXPECT_EQ(read_member(index, index.find_member("bg01")), Bytes(picture.begin(), picture.end()));
  // Directory 8 + 2 x 24 bytes, then the members in name order.
  r = vsa({"list", out.string()});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // SE01 starts at 8 + 2 x 24 = 56 and holds 4 bytes, so BG01 starts at 60. The order is again
  // that of the source names: 'S' (0x53) comes before 'b' (0x62).
  EXPECT_EQ(r.out, "SE01\t56\t4\nBG01\t60\t9\n");
  r = vsa({"extract", out.string(), (dir_ / "x").string()});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(read_text(dir_ / "x" / "BG01"), picture);
}

TEST_F(Vsa, BadInputEndsWithOneLineAndExitTwoAndWritesNoArchive) {
  // Each message is a fragment that the single error line must contain. Sizes sit just past a
  // limit: 262144 characters plus the line's NUL make 262145 bytes, and a width of 8 leaves 7 for
  // the name. The lone 0x81 opens a two-byte Shift-JIS character that the line end cannot
  // complete.
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;
    std::vector<std::string> args;  // "SRC" and "OUT" stand for the folders
    const char* message;
  } cases[] = {
      {"no Shift-JIS form",
       {{"main.txt", "ok\nfine\nsmile \xF0\x9F\x98\x80\n"}},
       {"pack", "--layout", "A", "SRC", "OUT"},
       "main.txt:3: text has no Shift-JIS form"},
      {"neither encoding",
       {{"main.txt", "ok\n\x81\n"}},
       {"pack", "--layout", "A", "SRC", "OUT"},
       "main.txt:2: text is neither UTF-8 nor Shift-JIS"},
      {"NUL in text",
       {{"main.txt", std::string("a\0b\n", 4)}},
       {"pack", "--layout", "A", "SRC", "OUT"},
       "main.txt:1: NUL byte"},
      {"too large",
       {{"main.txt", std::string(262144, 'x')}},
       {"pack", "--layout", "A", "SRC", "OUT"},
       "262144-byte script buffer"},
      {"name too long",
       {{"a_rather_long_name", "x"}},
       {"pack", "--layout", "B", "--width", "8", "SRC", "OUT"},
       "must be 1 to 7 bytes"},
      {"same member twice",
       {{"main.txt", "a\n"}, {"MAIN", "b\n"}},
       {"pack", "--layout", "A", "SRC", "OUT"},
       "both make member"},
      {"no layout", {{"a", "x"}}, {"pack", "SRC", "OUT"}, "needs --layout"},
      {"bad layout",
       {{"a", "x"}},
       {"pack", "--layout", "C", "SRC", "OUT"},
       "--layout takes A or B"},
      {"width for A",
       {{"a", "x"}},
       {"pack", "--layout", "A", "--width", "20", "SRC", "OUT"},
       "--width is for layout B only"},
      {"bad width",
       {{"a", "x"}},
       {"pack", "--layout", "B", "--width", "20x", "SRC", "OUT"},
       "--width takes a number"},
      {"no folder", {}, {"pack", "--layout", "B", "SRC/none", "OUT"}, "not a folder"},
      {"unknown command", {}, {"unpack", "SRC"}, "unknown command 'unpack'"},
      {"list of nothing", {}, {"list", "SRC/none.vsa"}, "not a readable file"},
      {"extract without DIR", {}, {"extract", "SRC/none.vsa"}, "extract takes ARCHIVE and DIR"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    // Made even for cases without files, so that "SRC/none" fails for its own absence and not for
    // that of its parent.
    fs::create_directories(dir / "src");
    for (const auto& [name, content] : c.files) write_text(dir / "src" / name, content);
    std::vector<std::string> args;
    for (std::string a : c.args) {
      // A prefix match, so "SRC/none" keeps its tail; OUT must match whole.
      if (a.starts_with("SRC")) a = (dir / "src").string() + a.substr(3);
      if (a == "OUT") a = (dir / "out.vsa").string();
      args.push_back(a);
    }
    auto r = vsa(args);
    EXPECT_EQ(r.exit_code, 2) << c.what;
    // Every line contains the empty string, so this counts all lines; with the next check, the one
    // line printed is the expected one.
    EXPECT_EQ(count_lines_with(r.err, ""), 1) << c.what << ": " << r.err;
    EXPECT_EQ(count_lines_with(r.err, c.message), 1) << c.what << ": " << r.err;
    EXPECT_FALSE(fs::exists(dir / "out.vsa")) << c.what;
  }
}

TEST_F(Vsa, DamagedArchivesAreRefusedByListAndExtract) {
  std::string error;
  auto good =
      build_archive(ArchiveLayout::B, 8, std::vector<ArchiveMember>{{"A", Bytes(10, 1)}}, error);
  ASSERT_TRUE(good);
  // The cut member's directory entry still claims ten bytes where seven remain. The other cases
  // are bare headers, read as little-endian 32-bit count and width: 65535 entries in an 8-byte
  // file, then a width of -16.
  struct Case {
    const char* what;
    std::string bytes;
    const char* message;
  } cases[] = {
      {"cut member", std::string(good->begin(), good->end() - 3), "lies outside the file"},
      {"count past the end", std::string("\xFF\xFF\x00\x00\x08\x00\x00\x00", 8),
       "runs past the end of the file"},
      {"negative width", std::string("\x01\x00\x00\x00\xF0\xFF\xFF\xFF", 8), "make no index"},
      {"too short", std::string("\x01\x00", 2), "too short for an index"},
  };
  for (const auto& c : cases) {
    write_text(dir_ / "bad.vsa", c.bytes);
    // Both commands must refuse with the same message, whether or not they would go on to write
    // files.
    for (auto args : {std::vector<std::string>{"list", (dir_ / "bad.vsa").string()},
                      std::vector<std::string>{"extract", (dir_ / "bad.vsa").string(),
                                               (dir_ / "o").string()}}) {
      auto r = vsa(args);
      EXPECT_EQ(r.exit_code, 2) << c.what;
      EXPECT_EQ(count_lines_with(r.err, ""), 1) << c.what << ": " << r.err;
      EXPECT_EQ(count_lines_with(r.err, c.message), 1) << c.what << ": " << r.err;
    }
  }
}

TEST_F(Vsa, ExtractKeepsEveryFileInsideItsFolderWhateverTheNamesSay) {
  std::string error;
  // The first five names are paths or folder references and must be refused. PLAIN and plain are
  // one name to the reader, and the last two differ as bytes but not once decoded.
  std::vector<ArchiveMember> members = {
      {"../escape", Bytes{1}}, {"sub/inner", Bytes{2}}, {"..", Bytes{3}},    {".", Bytes{4}},
      {"/abs", Bytes{5}},      {"PLAIN", Bytes{6}},     {"plain", Bytes{7}}, {"Q\x81", Bytes{8}},
      {"Q\x82", Bytes{9}}};  // both "Q\uFFFD" as file names
  auto bytes = build_archive(ArchiveLayout::B, 16, members, error);
  ASSERT_TRUE(bytes) << error;
  // The output folder lies one level down, so "../escape" would land in "in", where the walk below
  // would find it.
  write_text(dir_ / "in" / "evil.vsa", std::string(bytes->begin(), bytes->end()));
  auto r = vsa({"extract", (dir_ / "in" / "evil.vsa").string(), (dir_ / "in" / "out").string()});
  // The exit code reports the refused members even though the acceptable ones are still written.
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_EQ(count_lines_with(r.err, "is not a plain file name"), 5) << r.err;
  EXPECT_EQ(count_lines_with(r.err, "a second member would be written as Q\xEF\xBF\xBD"), 1)
      << r.err;
  std::vector<std::string> written;
  for (const auto& e : fs::recursive_directory_iterator(dir_.path()))
    written.push_back(fs::relative(e.path(), dir_.path()).string());
  // Directory iteration has no fixed order, so the list is sorted before it is compared.
  std::sort(written.begin(), written.end());
  EXPECT_EQ(written, (std::vector<std::string>{"in", "in/evil.vsa", "in/out", "in/out/PLAIN",
                                               "in/out/Q\xEF\xBF\xBD"}));
  EXPECT_EQ(read_text(dir_ / "in" / "out" / "PLAIN"), "\x06");  // the first record of the name
  EXPECT_EQ(read_text(dir_ / "in" / "out" / "Q\xEF\xBF\xBD"), "\x08");
}

}  // namespace
}  // namespace vestra::test
