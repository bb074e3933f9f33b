// Loading scripts and definition blocks into the engine's two buffers.
#include "script/script_store.h"

#include <gtest/gtest.h>

#include "archive/archive_writer.h"
#include "platform/headless/headless_platform.h"
#include "platform/registry.h"
#include "shell/engine.h"
#include "support/test_support.h"

namespace vestra::test {
namespace {

namespace fs = std::filesystem;

// Puts plain bytes into the form a member has inside an archive. Negating a byte modulo 256 is its
// own inverse, so loading negates again and gets the plain text back: 0x01 is stored as 0xFF, and
// the NULs that end lines stay 0.
Bytes stored(std::string_view plain) {
  Bytes b(plain.begin(), plain.end());
  negate_bytes(b);
  return b;
}

class ScriptStore : public ::testing::Test {
 protected:
  // Returns void because ASSERT_TRUE needs that. A failed assertion leaves this helper but not the
  // test that called it.
  void write_archive(const std::string& file, std::vector<ArchiveMember> members) {
    std::string error;
    auto bytes = build_archive(ArchiveLayout::A, 0, members, error);
    ASSERT_TRUE(bytes) << error;
    write_text(dir_ / file, std::string(bytes->begin(), bytes->end()));
  }
  // Has to follow write_archive, and to be called again after an archive is rewritten, since it is
  // what fills engine_.archives from the folder.
  void open() { open_script_archives(engine_.archives, dir_.path(), FileLookup{}); }
  // The image buffer is larger than most scripts, so just the first `size` bytes count. Building
  // from a range keeps the NULs inside the text.
  std::string image() const {
    return std::string(engine_.script.image.begin(),
                       engine_.script.image.begin() + engine_.script.size);
  }

  TempDir dir_;
  headless::HeadlessPlatform platform_{headless::Options{}};
  platform::MemoryRegistry registry_;
  // Declared last because its constructor takes platform_ and registry_, which must exist before
  // it and outlive it.
  TForm1 engine_{platform_, registry_, EngineOptions{}};
};

// Both archives hold a member called main in different case, and the one from vs_data2.vsa must
// win. The literals carry their length, 8 + 1 + 2 + 1 = 12, because a plain C string would stop at
// the first NUL.
TEST_F(ScriptStore, ARunningScriptLoadResetsThePositionAndKeepsTheCallersSpelling) {
  write_archive("vs_data.vsa", {{"MAIN", stored(std::string("old\0", 4))}});
  write_archive("vs_data2.vsa", {{"main", stored(std::string("line one\0\x82\xA0\0", 12))}});
  open();
  // These values all differ from what a load leaves behind, so a reset that did not happen would
  // show.
  engine_.script.read_offset = 55;
  engine_.script.need_line = false;
  engine_.script.running = false;
  engine_.banks.S(10) = 9;
  engine_.script.substitution = "pending";
  ASSERT_TRUE(engine_.load_script("Main", kRunningScript));
  EXPECT_EQ(image(), std::string("line one\0\x82\xA0\0", 12));
  EXPECT_EQ(engine_.script.read_offset, 0);
  EXPECT_TRUE(engine_.script.need_line);
  EXPECT_TRUE(engine_.script.running);
  EXPECT_EQ(engine_.banks.S(10), 0);
  EXPECT_EQ(engine_.script.last_loaded, "Main");
  EXPECT_EQ(engine_.script.substitution, "");
  EXPECT_EQ(engine_.script.definition_size, 0);
}

TEST_F(ScriptStore, ADefinitionBlockLoadLeavesTheRunningScriptAlone) {
  write_archive("vs_data.vsa", {{"MAIN", stored(std::string("run\0", 4))},
                                {"_CONFIG", stored(std::string("TITLE:T\0END\0", 12))}});
  open();
  ASSERT_TRUE(engine_.load_script("main", kRunningScript));
  // Both positions are made nonzero so that the test can tell which one the definition load
  // resets.
  engine_.script.read_offset = 4;
  engine_.script.definition_pos = 3;
  ASSERT_TRUE(engine_.load_script("_config", kDefinitionBlock));
  EXPECT_EQ(engine_.script.definition_size, 12);
  EXPECT_EQ(engine_.script.definition_pos, 0);
  EXPECT_EQ(engine_.script.read_offset, 4);
  EXPECT_EQ(engine_.script.last_loaded, "main");
  EXPECT_EQ(image(), std::string("run\0", 4));
  // The caller owns this cursor. The two lines with their NULs take 8 + 4 = 12 bytes, so after the
  // second read it equals definition_size.
  int32_t pos = 0;
  EXPECT_EQ(read_definition_line(engine_.script, pos), "TITLE:T");
  EXPECT_EQ(read_definition_line(engine_.script, pos), "END");
  EXPECT_EQ(pos, engine_.script.definition_size);
}

TEST_F(ScriptStore, AFailedLoadStillClearsTheSubstitutionButChangesNothingElse) {
  write_archive("vs_data.vsa", {{"MAIN", stored(std::string("run\0", 4))}});
  open();
  ASSERT_TRUE(engine_.load_script("main", kRunningScript));
  engine_.script.read_offset = 4;
  engine_.script.substitution = "pending";
  // No member has this name. The pending substitution is dropped whether or not the member is
  // found, while the earlier script keeps its position and bytes.
  EXPECT_FALSE(engine_.load_script("nothing", kRunningScript));
  EXPECT_EQ(engine_.script.substitution, "");
  EXPECT_EQ(engine_.script.read_offset, 4);
  EXPECT_EQ(engine_.script.last_loaded, "main");
  EXPECT_EQ(image(), std::string("run\0", 4));
}

TEST_F(ScriptStore, AMemberLargerThanTheBufferIsRefusedWhileOneThatFillsItLoads) {
  // FULL and HUGE skip stored(), so their raw 0xFF bytes become 0x01 when loaded. HUGE is one byte
  // over the limit.
  write_archive("vs_data.vsa", {{"MAIN", stored(std::string("run\0", 4))},
                                {"FULL", Bytes(kScriptBufferSize, 0xFF)},
                                {"HUGE", Bytes(kScriptBufferSize + 1, 0xFF)}});
  open();
  ASSERT_TRUE(engine_.load_script("main", kRunningScript));
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(engine_.load_script("huge", kRunningScript));
  EXPECT_FALSE(engine_.load_script("huge", kDefinitionBlock));
  // One line for each refused load, whichever buffer was asked for, with the name as the archive
  // spells it.
  EXPECT_EQ(count_lines_with(::testing::internal::GetCapturedStderr(), "HUGE"), 2);
  EXPECT_EQ(engine_.script.last_loaded, "main");
  EXPECT_EQ(image(), std::string("run\0", 4));
  ASSERT_TRUE(engine_.load_script("full", kRunningScript));
  EXPECT_EQ(engine_.script.size, static_cast<int32_t>(kScriptBufferSize));
  // The last index shows that the copy and the negation reach the very end of the buffer.
  EXPECT_EQ(engine_.script.image[kScriptBufferSize - 1], 0x01);
}

TEST_F(ScriptStore, TheDefinitionComesFromConfigOrIsEmptyWithOneLine) {
  write_archive("vs_data.vsa",
                {{"_config", stored(std::string("TITLE:Demo\0FONT_SIZE:20\0", 24))}});
  open();
  engine_.read_game_definition();
  EXPECT_EQ(engine_.definition.TITLE, "Demo");
  EXPECT_EQ(engine_.definition.FONT_SIZE, 20);

  // The same file is replaced by one without _config. Demo and 20 from the first half must not
  // survive the second read.
  write_archive("vs_data.vsa", {{"MAIN", stored(std::string("run\0", 4))}});
  open();
  ::testing::internal::CaptureStderr();
  engine_.read_game_definition();
  EXPECT_EQ(count_lines_with(::testing::internal::GetCapturedStderr(), "_config"), 1);
  EXPECT_EQ(engine_.definition.TITLE, "");
  EXPECT_EQ(engine_.definition.FONT_SIZE, 0);
}

}  // namespace
}  // namespace vestra::test
