/*
 * Checks how player settings are read and written over a registry interface, and how the registry
 * backed by ini files keeps its values. The settings tests give a SettingsStore a registry and a
 * game definition, then compare what it reads with the definition's defaults or with values
 * written earlier. The registry tests work in a temporary folder, where a key becomes a file path,
 * a section a bracketed heading and a value a line. Several open a second registry on the same
 * folder, so that the values read must have come through the file. The last test covers the strict
 * number parser.
 */
#include "shell/settings.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "common/sjis.h"
#include "platform/registry.h"
#include "support/test_support.h"

namespace vestra {
namespace {

// The volumes, colours and alphas all differ from one another, so a default taken from the wrong
// field shows up. The texts are Shift-JIS, as sjis::lit makes them.
GameDefinition sample_definition() {
  GameDefinition d;
  d.MAKER_REG = "Software\\Brinmoor";
  d.GAME_ID = "oryx";
  d.FONT_NAME = sjis::lit("ＭＳ ゴシック");
  d.DEFAULT_NAME = sjis::lit("山田");
  d.DEFAULT_NAME2 = sjis::lit("太郎");
  d.VOLUME1 = -100;
  d.VOLUME2 = -200;
  d.VOLUME3 = -300;
  d.VOLUME4 = -400;
  d.TXW_COLOR_R = 10;
  d.TXW_COLOR_G = 20;
  d.TXW_COLOR_B = 30;
  d.TXW_ALPHA = 128;
  d.TXW_ALPHA2 = 64;
  return d;
}

TEST(Settings, FreshStoreGivesEveryDefault) {
  platform::MemoryRegistry reg;
  GameDefinition d = sample_definition();
  SettingsStore store(reg, d);
  PlayerSettings s = store.read_settings({1920, 1080});
  // The default is the four-letter text NULL, not an empty string, so code that tests for a
  // missing folder has to compare with it.
  EXPECT_EQ(s.CDDir, "NULL");
  // Without a stored position the window is centred: half of what the desktop leaves over goes to
  // the left, and likewise to the top.
  EXPECT_EQ(s.Left, (1920 - kWindowWidth) / 2);
  EXPECT_EQ(s.Top, (1080 - kWindowHeight) / 2);
  EXPECT_EQ(s.BGM_ENA, 1);
  EXPECT_EQ(s.SE_ENA, 1);
  EXPECT_EQ(s.Seen, 1);
  EXPECT_EQ(s.BreakonSelect, 1);
  EXPECT_EQ(s.EFX_CUT, 1);
  EXPECT_EQ(s.DatePanel, 1);
  EXPECT_EQ(s.TXWStyle, 1);
  EXPECT_EQ(s.CV1, 1);
  EXPECT_EQ(s.CV2, 1);
  EXPECT_EQ(s.FONTSIZE, 19);
  EXPECT_EQ(s.Delay, 0);
  EXPECT_EQ(s.RC_MODE, 0);
  EXPECT_EQ(s.LastSaveSlot, 0);
  for (int v : s.SE) EXPECT_EQ(v, 1);
  for (int v : s.SE_LVL) EXPECT_EQ(v, 0);
  for (int v : s.GV) EXPECT_EQ(v, 0);
  EXPECT_EQ(s.Vol, (std::array<int32_t, 4>{-100, -200, -300, -400}));
  EXPECT_EQ(s.FontName, d.FONT_NAME);
  EXPECT_EQ(s.PlayerName, d.DEFAULT_NAME);
  EXPECT_EQ(s.PlayerName2, d.DEFAULT_NAME2);
  EXPECT_EQ(s.TXBG_R, 10);
  EXPECT_EQ(s.TXBG_G, 20);
  EXPECT_EQ(s.TXBG_B, 30);
  EXPECT_EQ(s.TXBG_A, 128);
  EXPECT_EQ(s.TXBG_A2, 64);
  EXPECT_EQ(s.screen_mode, 0);
}

TEST(Settings, NarrowDesktopUsesScreenModeTwoButKeepsTheStoredValue) {
  platform::MemoryRegistry reg;
  GameDefinition d = sample_definition();
  SettingsStore store(reg, d);
  // 600 is the widest desktop that counts as narrow. Only a stored 0 is replaced there: 0 at 600
  // is used as 2, while 1 at 600 stays 1 and 0 at 601 stays 0.
  struct Case {
    int width, stored, used;
  } cases[] = {{600, 0, 2}, {601, 0, 0}, {640, 0, 0}, {600, 1, 1}, {480, 2, 2}};
  for (const auto& c : cases) {
    store.write_setting("SMode", c.stored);
    PlayerSettings s = store.read_settings({c.width, 480});
    // SMode carries the stored choice and screen_mode the one in effect, so a narrow desktop does
    // not overwrite what the player picked.
    EXPECT_EQ(s.SMode, c.stored);
    EXPECT_EQ(s.screen_mode, c.used) << "width " << c.width;
  }
}

TEST(Settings, MediaFolderLosesItsTrailingSeparator) {
  platform::MemoryRegistry reg;
  GameDefinition d = sample_definition();
  SettingsStore store(reg, d);
  store.write_setting("CDDir", "D:\\GAME\\");
  EXPECT_EQ(store.read_media_folder(), "D:\\GAME");
}

// The clear counter of the maker-wide key is the game's own `Clear` value when
// the game names the same key and section.
TEST(Settings, ClearCounterIsSharedWithTheMakerKey) {
  test::TempDir dir;
  platform::IniRegistry reg(dir.path());
  GameDefinition d = sample_definition();
  SettingsStore store(reg, d);
  store.write_clear_count(7);
  EXPECT_EQ(store.read_settings({1024, 768}).Clear, 7);
  EXPECT_TRUE(std::filesystem::exists(dir / "Software/Brinmoor.ini"));

  // Only the maker key changes. The other game finds no Clear under its own key and gets 0, while
  // read_clear_count() does not follow MAKER_REG and still gives 7.
  GameDefinition other = d;
  other.MAKER_REG = "Software\\Other";
  SettingsStore other_store(reg, other);
  EXPECT_EQ(other_store.read_settings({1024, 768}).Clear, 0);
  EXPECT_EQ(other_store.read_clear_count(), 7);
}

TEST(IniRegistry, RoundTripsIntegersAndShiftJisStrings) {
  test::TempDir dir;
  std::string name = sjis::lit("ソ");  // its trail byte is a backslash
  {
    // This registry ends with the block, before the second one opens, so nothing below can be
    // answered from its memory.
    platform::IniRegistry reg(dir.path());
    ASSERT_TRUE(reg.write_int("Software\\Maker", "game", "Vol1", -1500));
    // The lowest value is the hard one: its digits without the sign, 2147483648, do not fit an
    // int32_t.
    ASSERT_TRUE(reg.write_int("Software\\Maker", "game", "Big", INT32_MIN));
    ASSERT_TRUE(reg.write_string("Software\\Maker", "game", "PlayerName", name));
    // The text holds a backslash and a line break. In a file with one value per line both have to
    // be escaped, or the value would end after "a\b".
    ASSERT_TRUE(reg.write_string("Software\\Maker", "game", "Lines", "a\\b\nc"));
    ASSERT_TRUE(reg.write_int("Software\\Maker", "other", "Vol1", 3));
  }
  platform::IniRegistry reg(dir.path());
  EXPECT_EQ(reg.read_int("Software\\Maker", "game", "Vol1"), -1500);
  EXPECT_EQ(reg.read_int("Software\\Maker", "game", "Big"), INT32_MIN);
  EXPECT_EQ(reg.read_string("Software\\Maker", "game", "PlayerName"), name);
  EXPECT_EQ(reg.read_string("Software\\Maker", "game", "Lines"), "a\\b\nc");
  EXPECT_EQ(reg.read_int("Software\\Maker", "other", "Vol1"), 3);
  // A text that is no number gives no value, just as a missing name, section or key does, so
  // callers can fall back to a default.
  EXPECT_FALSE(reg.read_int("Software\\Maker", "game", "PlayerName"));
  EXPECT_FALSE(reg.read_int("Software\\Maker", "game", "Missing"));
  EXPECT_FALSE(reg.read_int("Software\\Nobody", "game", "Vol1"));
  // Stored as readable UTF-8.
  std::string text = test::read_text(dir / "Software/Maker.ini");
  EXPECT_NE(text.find("PlayerName=ソ"), std::string::npos) << text;
  EXPECT_FALSE(std::filesystem::exists(dir / "Software/Maker.ini.tmp"));
}

// Blanks at either end of a text are part of it: such values are written in
// quotes. Files without quotes read as they always did.
TEST(IniRegistry, ValuesKeepTheirBlanksAndOldFilesReadAsBefore) {
  test::TempDir dir;
  // Besides blanks, the list has texts with quotes of their own: a full pair, a lone one, an
  // unclosed one and one in the middle. Reading must not take these for the quotes that writing
  // adds.
  const std::string values[] = {"taro ", " taro", "\tboth\t", "  ", "\"quoted\"", "\"", "\"open",
                                "a\"b", "", "plain", "in side"};
  {
    platform::IniRegistry reg(dir.path());
    for (size_t i = 0; i < std::size(values); ++i)
      ASSERT_TRUE(reg.write_string("K", "game", "V" + std::to_string(i), values[i]));
  }
  platform::IniRegistry reg(dir.path());
  for (size_t i = 0; i < std::size(values); ++i)
    EXPECT_EQ(reg.read_string("K", "game", "V" + std::to_string(i)), values[i]) << "[" << values[i] << "]";
  // V0 ends in a blank and is quoted in the file, while V9 has no need of quotes and is written
  // bare.
  EXPECT_NE(test::read_text(dir / "K.ini").find("V0=\"taro \"\n"), std::string::npos);
  EXPECT_NE(test::read_text(dir / "K.ini").find("V9=plain\n"), std::string::npos);

  // Unquoted blanks around a value are dropped, and the doubled backslash in B reads as one. The
  // quotes in C and D do not form a pair around the value, so they stay part of the text.
  test::write_text(dir / "Old.ini", "[game]\nA=  spaced  \nB=a\\\\b\nC=x\"\nD=\"\n");
  EXPECT_EQ(reg.read_string("Old", "game", "A"), "spaced");
  EXPECT_EQ(reg.read_string("Old", "game", "B"), "a\\b");
  EXPECT_EQ(reg.read_string("Old", "game", "C"), "x\"");
  EXPECT_EQ(reg.read_string("Old", "game", "D"), "\"");
}

// Keys, sections and value names match without regard to the case of their
// letters, as the registry's do; a file, section or value keeps the spelling of
// its first write.
TEST(IniRegistry, NamesMatchWithoutRegardToCaseAndKeepTheirFirstSpelling) {
  test::TempDir dir;
  platform::IniRegistry disk(dir.path());
  platform::MemoryRegistry memory;
  // Both registries must pass the same checks, so that tests run on the memory one hold for the
  // one on disk.
  for (platform::Registry* reg : {static_cast<platform::Registry*>(&disk), static_cast<platform::Registry*>(&memory)}) {
    ASSERT_TRUE(reg->write_int("Software\\Brinmoor", "oryx", "Clear", 2));
    EXPECT_EQ(reg->read_int("SOFTWARE\\BRINMOOR", "ORYX", "clear"), 2);
    ASSERT_TRUE(reg->write_int("software\\brinmoor", "Oryx", "CLEAR", 3));
    EXPECT_EQ(reg->read_int("Software\\Brinmoor", "oryx", "Clear"), 3);
    // A two-byte character's trail byte is no letter: ア (83 41) is not ヂ (83 61).
    ASSERT_TRUE(reg->write_string("Software\\Brinmoor", "oryx", sjis::lit("ア"), "a"));
    // The trail bytes 41 and 61 are "A" and "a" in ASCII, so folding case byte by byte would make
    // these two names one.
    EXPECT_FALSE(reg->read_string("Software\\Brinmoor", "oryx", sjis::lit("ヂ")));
  }
  // The write to "Oryx" and "CLEAR" replaced the value in place: one section and one Clear line
  // remain, both spelled as first written, now with 3.
  EXPECT_EQ(test::read_text(dir / "Software/Brinmoor.ini"), "[oryx]\nClear=3\nア=a\n");
  ASSERT_TRUE(disk.write_int("SOFTWARE\\NewMaker", "Game", "Vol1", 1));
  std::vector<std::string> files;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir.path()))
    if (e.is_regular_file()) files.push_back(std::filesystem::relative(e.path(), dir.path()).string());
  // Directory iteration has no fixed order, so the names are sorted before they are compared.
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"Software/Brinmoor.ini", "Software/NewMaker.ini"}))
      << "a new key goes into the folder already there";
}

TEST(IniRegistry, RefusesKeysThatWouldLeaveItsFolder) {
  test::TempDir dir;
  platform::IniRegistry reg(dir / "store");
  // Both kinds of slash separate parts, and a part that is empty, "." or ".." makes the whole key
  // refused. A doubled or trailing backslash counts as an empty part.
  for (const char* key : {"", "..", "Software\\..\\..\\x", "a\\\\b", ".\\a", "a/../../b", "a\\"}) {
    EXPECT_FALSE(reg.file_for(key)) << key;
    EXPECT_FALSE(reg.write_int(key, "s", "v", 1)) << key;
  }
  // A "]" would end the section's heading early, and a "=" would move the point where the name
  // stops and the value begins, so neither could be read back.
  EXPECT_FALSE(reg.write_int("ok", "bad]section", "v", 1));
  EXPECT_FALSE(reg.write_int("ok", "s", "bad=name", 1));
  EXPECT_EQ(reg.file_for("Software\\Brinmoor"), dir / "store/Software/Brinmoor.ini");
  // Nothing was written outside the store.
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir.path()))
    EXPECT_TRUE(e.path().string().starts_with((dir / "store").string())) << e.path();
}

TEST(IniRegistry, SkipsMalformedLinesAndKeepsTheRest) {
  test::TempDir dir;
  // The bad lines are a value before any section, a line without "=" and one without a name. "Vol2
  // = 6 " is good, as blanks around the name and the value are dropped.
  test::write_text(dir / "K.ini",
                   "orphan=1\n[game]\nVol1=5\nthis line is not a value\n; comment\n=3\nVol2 = 6 \n");
  platform::IniRegistry reg(dir.path());
  EXPECT_EQ(reg.read_int("K", "game", "Vol1"), 5);
  EXPECT_EQ(reg.read_int("K", "game", "Vol2"), 6);
  EXPECT_FALSE(reg.read_int("K", "game", "orphan"));
  auto parsed = platform::parse_ini("orphan=1\n[game]\nbad\n=3\nok=1\n", "x");
  // The orphan value does not create an unnamed section, so "game" is the only one, and of its
  // three lines only "ok=1" counts.
  EXPECT_EQ(parsed.size(), 1u);
  EXPECT_EQ(parsed["game"].size(), 1u);
}

TEST(IniRegistry, UnreadableFileGivesDefaults) {
  test::TempDir dir;
  std::filesystem::create_directories(dir / "K.ini");  // a folder where the file should be
  platform::IniRegistry reg(dir.path());
  EXPECT_FALSE(reg.read_int("K", "game", "Vol1"));
  // A write that cannot be done is reported through the result, not by an exception.
  EXPECT_FALSE(reg.write_int("K", "game", "Vol1", 1));
}

TEST(ParseInt, AcceptsOnlyWholeDecimalNumbers) {
  // The whole text must be the number: "12a" does not give 12, nor "0x10" 0. 2147483648 is one
  // past the largest int32_t and gives no value, where wrapping or clamping would hide the error.
  struct Case {
    const char* text;
    std::optional<int32_t> value;
  } cases[] = {{"0", 0},       {"-12", -12},         {"+7", 7},           {"2147483647", INT32_MAX},
               {"", {}},       {"12a", {}},          {"2147483648", {}},  {" 1", {}},
               {"0x10", {}},   {"-", {}}};
  for (const auto& c : cases) EXPECT_EQ(platform::parse_int(c.text), c.value) << c.text;
}

}  // namespace
}  // namespace vestra
