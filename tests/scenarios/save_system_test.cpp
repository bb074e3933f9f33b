// The system save data across runs: read marks kept in save0.dat, damaged files
// set aside, the G bank in the settings, the mark command's range.
#include <gtest/gtest.h>

#include <string>

#include "common/bytes.h"
#include "common/files.h"
#include "save/system_file.h"
#include "support/game_builder.h"
#include "support/test_support.h"

namespace vestra::test {
namespace {

namespace fs = std::filesystem;

const std::string kSaveSystemConfig = "TITLE:sys\nGAME_ID:systest\nMAKER_REG:Software\\VestraTest\n";

class SystemData : public ::testing::Test {
 protected:
  // Plays `main` until the window is closed (the close query writes the data).
  nlohmann::json run(const std::string& main, RunResult* result = nullptr) {
    EXPECT_TRUE(build_game(game.path(), {{"vs_data", {{"_config", kSaveSystemConfig}, {"main", main}}}}));
    const std::string d = (out / "d.json").string();
    auto r = run_headless(game.path(), "1000 dump " + d + "\n1100 close\n5000 quit\n",
                          {"--config-dir", config.path().string()});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    if (result) *result = r;
    return read_json(out / "d.json");
  }
  void write_system(const SystemRecord& r, size_t damage_at = SIZE_MAX) {
    Bytes b = serialize_system(r);
    if (damage_at < b.size()) b[damage_at] ^= 0x01;
    ASSERT_TRUE(write_file_atomic(game / "save0.dat", {reinterpret_cast<const char*>(b.data()), b.size()}));
  }
  TempDir game, out, config;
};

// A negative mark is outside the range too, not mark 0.
TEST_F(SystemData, ReadMarksOutliveTheGameAndOnlyZeroTo80000Count) {
  auto d = run("*mark 5\n*mark 80000\n*mark 80001\n*mark -5\n\\\n");
  EXPECT_TRUE(lists_number(d["flags"]["read"], 5));
  EXPECT_TRUE(lists_number(d["flags"]["read"], 80000));
  EXPECT_EQ(d["flags"]["read"].size(), 2u);
  EXPECT_EQ(d["script"]["mark_already_read"], false);

  const auto file = read_file(game / "save0.dat");
  ASSERT_TRUE(file);
  ASSERT_EQ(file->size(), 11140u);
  EXPECT_EQ((*file)[896], 1 << 5);
  EXPECT_EQ((*file)[896 + 10000], 1) << "mark 80000 and nothing past it";
  EXPECT_EQ(read_u32le(*file, 11136), system_checksum(std::span(*file).first(11136)));

  // The next run starts with them and finds mark 5 already read.
  d = run("*mark 5\n\\\n");
  EXPECT_TRUE(lists_number(d["flags"]["read"], 5));
  EXPECT_TRUE(lists_number(d["flags"]["read"], 80000));
  EXPECT_EQ(d["script"]["mark_already_read"], true);
}

TEST_F(SystemData, AValidFileIsMergedAndADamagedOneSetAside) {
  SystemRecord r;
  r.E[1] = 0x02;     // E9
  r.CG[0] = 0x01;    // CG0
  r.scene[0] = 0x04; // scene 2
  r.read[1] = 0x02;  // read mark 9
  write_system(r);
  auto d = run("\\\n");
  EXPECT_TRUE(lists_number(d["flags"]["E"], 9));
  EXPECT_TRUE(lists_number(d["flags"]["CG"], 0));
  EXPECT_TRUE(lists_number(d["flags"]["scene"], 2));
  EXPECT_TRUE(lists_number(d["flags"]["read"], 9));
  EXPECT_FALSE(fs::exists(game / "save0.dat.bad"));

  write_system(r, 3000);
  const Bytes damaged = *read_file(game / "save0.dat");
  RunResult result;
  d = run("*mark 1\n\\\n", &result);
  EXPECT_FALSE(lists_number(d["flags"]["read"], 9)) << "a file with a wrong checksum counts as empty";
  EXPECT_TRUE(lists_number(d["flags"]["read"], 1));
  EXPECT_EQ(count_lines_with(result.err, "save0.dat.bad"), 1) << result.err;
  EXPECT_EQ(read_file(game / "save0.dat.bad"), damaged) << "the damaged file is kept as it was";
  const auto fresh = read_file(game / "save0.dat");
  ASSERT_TRUE(fresh);
  std::string reason;
  EXPECT_TRUE(parse_system(*fresh, reason)) << reason;
}

TEST_F(SystemData, TheGBankIsKeptInTheSettings) {
  run("!G0=5\n!G9=-3\n\\\n");
  auto d = run("\\\n");
  EXPECT_EQ(d["G"][0], 5);
  EXPECT_EQ(d["G"][9], -3);
  EXPECT_TRUE(fs::exists(game / "kaiso.dat"));
  EXPECT_EQ(fs::file_size(game / "kaiso.dat"), 2640u);
}

// The store's names match without regard to case, as the registry's do: a game
// that spells its key and section SOFTWARE\BRINMOOR and ORYX reads and counts the
// maker-wide clear count of Software/Brinmoor.ini [oryx], and no second file
// appears beside it.
TEST_F(SystemData, AGameSpellingTheMakerKeyInCapitalsSharesItsClearCount) {
  write_text(config / "Software/Brinmoor.ini", "[oryx]\nClear=4\n");
  const std::string capitals = "TITLE:sys\nGAME_ID:ORYX\nMAKER_REG:SOFTWARE\\BRINMOOR\n";
  ASSERT_TRUE(build_game(game.path(), {{"vs_data", {{"_config", capitals}, {"main", "\\\n*gameclr\n\\\n"}}}}));
  auto r = run_headless(game.path(),
                        "500 dump " + (out / "start.json").string() + "\n1000 click 400 300\n1500 dump " +
                            (out / "one.json").string() + "\n2000 quit\n",
                        {"--config-dir", config.path().string()});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(read_json(out / "start.json")["S"][100], 4) << "the game's own Clear is the maker's";
  EXPECT_EQ(read_json(out / "one.json")["S"][100], 5);
  std::vector<std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(config.path()))
    if (e.is_regular_file() && e.path().extension() == ".ini")
      files.push_back(fs::relative(e.path(), config.path()).string());
  EXPECT_EQ(files, std::vector<std::string>{"Software/Brinmoor.ini"});
  const std::string text = read_text(config / "Software/Brinmoor.ini");
  EXPECT_EQ(text.find("[oryx]"), 0u) << text;
  EXPECT_NE(text.find("Clear=5\n"), std::string::npos) << text;
}

// Start-up takes S100 from the game's own Clear; gameclr counts in the
// maker-wide one and sets E999.
TEST_F(SystemData, TheClearCountStartsFromTheGameAndGameclrCountsMakerWide) {
  write_text(config / "Software/VestraTest.ini", "[systest]\nClear=5\n");
  write_text(config / "Software/Brinmoor.ini", "[oryx]\nClear=2\n");
  ASSERT_TRUE(build_game(game.path(),
                         {{"vs_data", {{"_config", kSaveSystemConfig}, {"main", "\\\n*gameclr\n\\\n*gameclr\n\\\n"}}}}));
  auto r = run_headless(game.path(),
                        "500 dump " + (out / "start.json").string() + "\n1000 click 400 300\n1500 dump " +
                            (out / "one.json").string() + "\n2000 click 400 300\n2500 dump " +
                            (out / "two.json").string() + "\n3000 quit\n",
                        {"--config-dir", config.path().string()});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(read_json(out / "start.json")["S"][100], 5);
  const auto one = read_json(out / "one.json"), two = read_json(out / "two.json");
  EXPECT_EQ(one["S"][100], 3);
  EXPECT_TRUE(lists_number(one["flags"]["E"], 999));
  EXPECT_EQ(two["S"][100], 4);
  EXPECT_TRUE(lists_number(two["flags"]["E"], 999));
  EXPECT_NE(read_text(config / "Software/Brinmoor.ini").find("Clear=4"), std::string::npos);
  EXPECT_NE(read_text(config / "Software/VestraTest.ini").find("Clear=5"), std::string::npos);
}

// Marks 1 and 2 were read in an earlier game. Holding Control from the start
// skips their pages; with Seen on (the default) skipping ends at the page of the
// unread mark 3, with Seen off it goes on to the end.
TEST_F(SystemData, SkipStopsAtTheFirstUnreadMarkUnderSeen) {
  struct Case {
    const char* settings;
    int page, skip_mode;
  } cases[] = {{"", 3, 0}, {"Seen=1\n", 3, 0}, {"Seen=0\n", 4, 1}};
  const std::string main =
      "*mark 1\n!V001=1\n一\n\\\n*mark 2\n!V001=2\n二\n\\\n*mark 3\n!V001=3\n三\n\\\n"
      "!V001=4\n四\n\\\n\\\n";
  ASSERT_TRUE(build_game(game.path(), {{"vs_data", {{"_config", kSaveSystemConfig}, {"main", main}}}}));
  for (const Case& c : cases) {
    SystemRecord r;
    r.read[0] = 0x06;  // marks 1 and 2
    write_system(r);
    write_text(config / "Software/VestraTest.ini", std::string("[systest]\n") + c.settings);
    const std::string d = (out / "d.json").string();
    auto result = run_headless(game.path(), "200 keydown Control\n3000 dump " + d + "\n3100 quit\n",
                               {"--config-dir", config.path().string()});
    ASSERT_EQ(result.exit_code, 0) << result.err;
    const auto dumped = read_json(d);
    EXPECT_EQ(dumped["V"][1], c.page) << c.settings;
    EXPECT_EQ(dumped["script"]["skip_mode"], c.skip_mode) << c.settings;
    EXPECT_TRUE(lists_number(dumped["flags"]["read"], 3)) << c.settings;
    if (c.skip_mode == 0) {
      EXPECT_EQ(dumped["S"][60], 0) << c.settings;
      EXPECT_EQ(dumped["script"]["mark_already_read"], false) << c.settings;
      EXPECT_NE(dumped["text"]["page"].dump().find("三"), std::string::npos) << c.settings;
    }
  }
}

// Each damaged file found is kept under a name of its own: a second one never
// replaces the first.
TEST_F(SystemData, TwoDamagedFilesLeaveTwoSetAsideCopies) {
  SystemRecord r;
  r.read[1] = 0x02;
  std::vector<Bytes> damaged;
  for (size_t at : {3000u, 5000u}) {
    write_system(r, at);
    damaged.push_back(*read_file(game / "save0.dat"));
    RunResult result;
    run("\\\n", &result);
    EXPECT_EQ(count_lines_with(result.err, "set aside"), 1) << result.err;
  }
  EXPECT_EQ(read_file(game / "save0.dat.bad"), damaged[0]);
  EXPECT_EQ(read_file(game / "save0.dat.bad.1"), damaged[1]);
}

// A system file that is there but cannot be read (here a folder stands in its
// place) may still hold the player's progress: it is left as it is, the game
// runs with its data in memory, and says so once.
TEST_F(SystemData, ASystemFileThatCannotBeReadIsLeftAsItIs) {
  for (const char* name : {"save0.dat", "kaiso.dat"}) {
    fs::remove_all(game.path());
    fs::create_directories(game / name);
    write_text(game / name / "inside", "kept");
    RunResult result;
    auto d = run("*mark 7\n\\\n", &result);
    EXPECT_TRUE(lists_number(d["flags"]["read"], 7)) << name;
    EXPECT_EQ(read_text(game / name / "inside"), "kept") << name;
    EXPECT_FALSE(fs::exists(game / (std::string(name) + ".bad"))) << name;
    EXPECT_EQ(count_lines_with(result.err, name), 1) << name << ": " << result.err;
    EXPECT_EQ(count_lines_with(result.err, "cannot be read"), 1) << name << ": " << result.err;
  }
}

}  // namespace
}  // namespace vestra::test
