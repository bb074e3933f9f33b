// The "_config" block: keys, values, lists, speakers and the faults a block can hold.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "common/bytes.h"
#include "common/sjis.h"
#include "script/definition_block.h"
#include "script/script_store.h"
#include "support/test_support.h"

namespace vestra::test {
namespace {

// A block as the archive holds it once decoded: each line ends in NUL.
Bytes block(std::initializer_list<std::string> lines) {
  Bytes out;
  for (const auto& l : lines) {
    out.insert(out.end(), l.begin(), l.end());
    // The terminator is added to the last line as well, so an empty string in the list becomes a
    // lone NUL, a blank line.
    out.push_back(0);
  }
  return out;
}

// Builds the block and parses it in one go, starting from a fresh definition, so fields that no
// line names keep their defaults.
GameDefinition parse(std::initializer_list<std::string> lines) {
  return parse_game_definition(block(lines));
}

TEST(Definition, KeysIgnoreCaseValuesKeepItAndTheLastOccurrenceWins) {
  // GAME_ID appears twice in the same case and TXW_OFS_X twice in different cases. Both pairs must
  // land in one field, with the later line replacing the earlier one.
  auto d = parse({"title:ABC", "Maker_Reg:Software\\Brinmoor", "GAME_ID:first", "GAME_ID:Second",
                  "TXW_OFS_X:12", "txw_ofs_x:-34", "DEFAULT_NAME:" + sjis::lit("山田")});
  EXPECT_EQ(d.TITLE, "ABC");
  EXPECT_EQ(d.MAKER_REG, "Software\\Brinmoor");
  EXPECT_EQ(d.GAME_ID, "Second");
  EXPECT_EQ(d.TXW_OFS_X, -34);
  EXPECT_EQ(d.DEFAULT_NAME, sjis::lit("山田"));
}

TEST(Definition, CommentsBlankLinesUnknownKeysAndEnd) {
  // A line starting with ";" or "*" is skipped even though the rest looks like a key. The lines
  // after END would change FONT_SIZE and MAKER if the reading went on.
  auto d = parse({";TITLE:comment", "*TITLE:label", "", "no colon here", "UNKNOWN_KEY:5",
                  "TITLE:kept: with colon", "FONT_SIZE:20", "END", "FONT_SIZE:99", "MAKER:after"});
  EXPECT_EQ(d.TITLE, "kept: with colon");  // a text value is everything after the first ":"
  EXPECT_EQ(d.FONT_SIZE, 20);
  EXPECT_EQ(d.MAKER, "");
  // "END" must be the whole line; "end" or "END " are lines like any other.
  d = parse({"end", "END ", "FONT_SIZE:7"});
  EXPECT_EQ(d.FONT_SIZE, 7);
}

TEST(Definition, ListsSplitAtCommasAndColonsIntoTheirFields) {
  // CFG_SHASEL2 is written before CFG_SHASEL1 to show that the key, not the order of the lines,
  // decides where the numbers go.
  auto d = parse({"CFG_CLOSE:1,2:3,4", "CFG_GRA:CFG_BASE,CFG_ON", "CFG_VOL3:-100,200,999",
                  "CFG_SHASEL2:1,2,3,4,5,6", "CFG_SHASEL1:7,8,9,10,11,12", "PANEL_YES:40:50"});
  EXPECT_EQ(d.CFG_CLOSE, (std::array<int32_t, 4>{1, 2, 3, 4}));
  EXPECT_EQ(d.CFG_GRA, (std::array<std::string, 2>{"CFG_BASE", "CFG_ON"}));
  EXPECT_EQ(d.CFG_VOL3, (std::array<int32_t, 2>{-100, 200}));  // a third item is not read
  // The three CFG_SHASEL keys share one array of 18 numbers, six for each key. Key 1 fills
  // elements 0 to 5 and key 2 fills 6 to 11; the last six belong to key 3, which is not given, and
  // stay 0.
  EXPECT_EQ(d.CFG_SHASEL, (std::array<int32_t, 18>{7, 8, 9, 10, 11, 12, 1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(d.PANEL_YES, (std::array<int32_t, 2>{40, 50}));
}

TEST(Definition, SpeakerColoursFollowTheThreeLetterRule) {
  struct Case {
    std::string line;
    int index;
    std::string name;
    // Red is the lowest byte, then green, then blue. A hexadecimal letter is worth its digit times
    // 16, so F gives 240, and G gives the full 255. F80 is therefore 240 + 128 * 256. Without any
    // letters the colour is 16777215, which is 255 in all three bytes, and a fourth letter is
    // ignored: 0A0F counts as 0A0.
    uint32_t colour;
  } cases[] = {
      {"NAME:3,Aoi,", 3, "Aoi", 16777215},
      {"NAME:3,Aoi", 3, "Aoi", 16777215},
      {"NAME:3,Aoi,GGG", 3, "Aoi", 255 + 255 * 256 + 255 * 65536},
      {"NAME:3,Aoi,F80", 3, "Aoi", 240 + 128 * 256},
      {"NAME:59,Ren,f8g", 59, "Ren", 240 + 128 * 256 + 255 * 65536},
      {"NAME:0,X,1Z", 0, "X", 16},  // 'Z' and the missing third letter are 0
      {"NAME:7," + sjis::lit("美咲") + ",0A0F", 7, sjis::lit("美咲"), 160 * 256},
  };
  for (const auto& c : cases) {
    auto d = parse({c.line});
    const Speaker& s = d.speakers[static_cast<size_t>(c.index)];
    EXPECT_TRUE(s.defined) << c.line;
    EXPECT_EQ(s.name, c.name) << c.line;
    EXPECT_EQ(s.colour, c.colour) << c.line;
    // Counts the defined speakers over the whole table, so a line that also marked a second index
    // would be noticed.
    int defined = 0;
    for (const auto& sp : d.speakers) defined += sp.defined;
    EXPECT_EQ(defined, 1) << c.line;
  }
}

TEST(Definition, BadNumbersBecomeZeroWithOneLineNamingKeyAndValue) {
  struct Case {
    std::string line;
    // A pointer to member lets one table cover different fields of the definition.
    int32_t GameDefinition::*field;
    int32_t value;
    // Tells whether a message is expected. Cutting a number at a million is reported, while blanks
    // around it or a plus sign are not.
    bool reported;
  } cases[] = {
      {"FONT_SIZE:24", &GameDefinition::FONT_SIZE, 24, false},
      {"FONT_SIZE: 24 ", &GameDefinition::FONT_SIZE, 24, false},
      {"FONT_SIZE:+5", &GameDefinition::FONT_SIZE, 5, false},
      // Beyond a million numbers are cut, so that no position sum overflows.
      {"FONT_SIZE:-2147483648", &GameDefinition::FONT_SIZE, -1000000, true},
      {"TXW_OFS_X:2147483647", &GameDefinition::TXW_OFS_X, 1000000, true},
      {"TXW_OFS_X:-1000000", &GameDefinition::TXW_OFS_X, -1000000, false},
      {"FONT_SIZE:abc", &GameDefinition::FONT_SIZE, 0, true},
      {"FONT_SIZE:12px", &GameDefinition::FONT_SIZE, 0, true},
      {"FONT_SIZE:", &GameDefinition::FONT_SIZE, 0, true},
      {"FONT_SIZE:-", &GameDefinition::FONT_SIZE, 0, true},
      {"FONT_SIZE:0x10", &GameDefinition::FONT_SIZE, 0, true},
      {"FONT_SIZE:2147483648", &GameDefinition::FONT_SIZE, 0, true},
      {"VSD_GRA:1.5", &GameDefinition::VSD_GRA, 0, true},
  };
  for (const auto& c : cases) {
    ::testing::internal::CaptureStderr();
    GameDefinition d;
    // Starts from a value that no row expects, so a 0 afterwards proves that the field was written
    // and not merely left alone.
    d.*c.field = 77;
    // Applies a single line to an existing definition, without a block around it. The number must
    // first fit 32 bits: 2147483647 does and is cut to 1000000, but 2147483648 does not and
    // becomes 0.
    apply_definition_line(d, c.line);
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(d.*c.field, c.value) << c.line;
    std::string key = c.line.substr(0, c.line.find(':'));
    // Lines are counted by the key's name, so a fault reported twice fails just like one that is
    // not reported.
    EXPECT_EQ(count_lines_with(err, key), c.reported ? 1 : 0) << c.line << ": " << err;
    if (c.reported) {
      // The message quotes the value exactly as written, and for "FONT_SIZE:" that is an empty
      // pair of quotes.
      EXPECT_NE(err.find("'" + c.line.substr(c.line.find(':') + 1) + "'"), std::string::npos)
          << err;
    }
  }
}

TEST(Definition, ListsWithMissingOrBadItemsAreReportedOnceAndSpeakersOutOfRangeIgnored) {
  ::testing::internal::CaptureStderr();
  // CFG_AUTO has one bad item and two missing ones. The speaker indexes lie just outside the table
  // on both sides, since 59 is accepted in the colour test and 60 is not here.
  auto d = parse({"CFG_AUTO:1,x", "NAME:60,Nobody,GGG", "NAME:-1,Nobody,GGG"});
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(d.CFG_AUTO, (std::array<int32_t, 4>{1, 0, 0, 0}));
  // Three faulty items in one list still give one message, while each of the two NAME lines gets
  // its own.
  EXPECT_EQ(count_lines_with(err, "CFG_AUTO"), 1) << err;
  EXPECT_EQ(count_lines_with(err, "NAME"), 2) << err;
  for (const auto& s : d.speakers) EXPECT_FALSE(s.defined);
}

TEST(Definition, TheDumpListsEveryKey) {
  // Every key of the block, as a game writes them.
  const char* keys[] = {"TITLE",
                        "MAKER",
                        "MAKER_REG",
                        "GAME_ID",
                        "DEFAULT_NAME",
                        "DEFAULT_NAME2",
                        "DEFAULT_NAME3",
                        "DEFAULT_NAME4",
                        "TXW_OFS_X",
                        "TXW_OFS_Y",
                        "TXW_SIZE_X",
                        "TXW_SIZE_Y",
                        "TXW_COLOR_R",
                        "TXW_COLOR_G",
                        "TXW_COLOR_B",
                        "TXW_ALPHA",
                        "TXW_ALPHA2",
                        "FONT_NAME",
                        "FONT_SIZE",
                        "SELECT_Y_POS",
                        "SELECT_Y_PITCH",
                        "SELECT_EXPAND",
                        "CLICK_WAIT_OFS_X",
                        "CLICK_WAIT_OFS_Y",
                        "CLICK_WAIT_SIZE_X",
                        "CLICK_WAIT_SIZE_Y",
                        "CLICK_WAIT_PAT",
                        "CLICK_WAIT_TIMING",
                        "NP_OFS_X",
                        "NP_OFS_Y",
                        "NP_SZ_X",
                        "NP_SZ_Y",
                        "TX_OFS_X",
                        "TX_OFS_Y",
                        "TX_PITCH_X",
                        "TX_PITCH_Y",
                        "MOJI_MAX_X",
                        "MOJI_MAX_Y",
                        "TX2_OFS_X",
                        "TX2_OFS_Y",
                        "TX2_PITCH_X",
                        "TX2_PITCH_Y",
                        "MOJI_MAX2_X",
                        "MOJI_MAX2_Y",
                        "VSD_GRA",
                        "VSD_GJP",
                        "VSD_GDT",
                        "VSD_WAV",
                        "VSD_OGG",
                        "VSD_SE",
                        "VSD_ANIM",
                        "VOLUME1",
                        "VOLUME2",
                        "VOLUME3",
                        "VOLUME4",
                        "TACHI_TYPE",
                        "CFG_GRA",
                        "CFG_VOL_KNOB",
                        "CFG_AUTO_KNOB",
                        "CFG_WM_WIN",
                        "CFG_WM_FULL",
                        "CFG_GM_NORMAL",
                        "CFG_GM_FAST",
                        "CFG_TM_NORMAL",
                        "CFG_TM_FAST",
                        "CFG_MS_STOP",
                        "CFG_MS_NONE",
                        "CFG_MW_SCENE",
                        "CFG_MW_LOG",
                        "CFG_CLOSE",
                        "CFG_DETAIL",
                        "CFG_DEFAULT",
                        "CFG_VOL_CVTEST",
                        "CFG_VOL_DEFAULT",
                        "CFG_AUTO",
                        "CFG_VOL_BAR",
                        "CFG_VOL1",
                        "CFG_VOL2",
                        "CFG_VOL3",
                        "CFG_VOL4",
                        "CFG_RIGHT_CLICK",
                        "CFG_HSE",
                        "CFG_SOUND",
                        "CFG_SHASEL_SIZE",
                        "CFG_SHASEL1",
                        "CFG_SHASEL2",
                        "CFG_SHASEL3",
                        "PANEL_USE",
                        "PANEL_BASE",
                        "PANEL_YES",
                        "PANEL_NO",
                        "NAME"};
  // Sets a few keys of different kinds, a text, a number, lists and a speaker. The keys left out
  // must appear in the dump all the same.
  auto d = parse({"TITLE:" + sjis::lit("春"), "TX_PITCH_Y:30", "CFG_HSE:1,2,3,4,5,6,7,8,9,10,11,12",
                  "CFG_SHASEL3:1,2,3,4,5,6", "CFG_GRA:a,b", "NAME:2,Ken,F80"});
  nlohmann::json j = definition_json(d);
  // The equal size together with the loop below means that the dump has exactly these keys. A key
  // added to the dump therefore has to be added to the list above as well.
  EXPECT_EQ(j.size(), std::size(keys));
  for (const char* k : keys) EXPECT_TRUE(j.contains(k)) << k;
  // The title went in as Shift-JIS and comes out as UTF-8.
  EXPECT_EQ(j["TITLE"], "春");
  EXPECT_EQ(j["TX_PITCH_Y"], 30);
  EXPECT_EQ(j["CFG_HSE"].size(), 12u);
  EXPECT_EQ(j["CFG_SHASEL3"], nlohmann::json({1, 2, 3, 4, 5, 6}));
  // The shared array is split up again into its three keys, and one that was never set is listed
  // with six zeros.
  EXPECT_EQ(j["CFG_SHASEL1"], nlohmann::json({0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(j["CFG_GRA"], nlohmann::json({"a", "b"}));
  // Speakers are listed with their index, and undefined ones are left out. The colour 33008 is F80
  // again: 240 + 128 * 256.
  EXPECT_EQ(j["NAME"], nlohmann::json::parse(R"([{"index":2,"name":"Ken","colour":33008}])"));
}

TEST(DefinitionLines, EachLineEndsAtItsNulAndTheLastMayHaveNone) {
  // The length is given explicitly, because a string built from the bare literal would end at the
  // first NUL.
  const std::string text("AB\0\0CD", 6);
  Bytes b(text.begin(), text.end());
  int32_t pos = 0;
  EXPECT_EQ(read_block_line(b, pos), "AB");
  // The position moves past the line and its NUL: two letters and one terminator make 3.
  EXPECT_EQ(pos, 3);
  EXPECT_EQ(read_block_line(b, pos), "");
  EXPECT_EQ(pos, 4);
  EXPECT_EQ(read_block_line(b, pos), "CD");
  // The last line has no NUL, so the position stops at the block's size and not one beyond it.
  EXPECT_EQ(pos, 6);
  EXPECT_EQ(read_block_line(b, pos), "");
  // A position outside the block yields an empty line and is set to the end, so a caller that
  // loops until the end still finishes.
  pos = -3;
  EXPECT_EQ(read_block_line(b, pos), "");
  EXPECT_EQ(pos, 6);
}

}  // namespace
}  // namespace vestra::test
