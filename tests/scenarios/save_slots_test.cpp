// Save slots played through: quick save and quick load by key, menu and
// confirmation, where the files go, and damaged files refused.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "common/bytes.h"
#include "common/files.h"
#include "support/game_builder.h"
#include "support/test_support.h"

namespace vestra::test {
namespace {

namespace fs = std::filesystem;

// GAME_ID is part of the path checked by the read-only test, vestra/savetest under the data
// folder, so the two must change together.
const std::string kSaveSlotsConfig =
    "TITLE:save\nGAME_ID:savetest\nMAKER_REG:Software\\VestraTest\nMOJI_MAX_X:40\nMOJI_MAX_Y:5\n"
    "MOJI_MAX2_X:60\nMOJI_MAX2_Y:20\n";

// Page one waits for a click with V001 = 1 and mark 5; page two with V001 = 2 and mark 7.
const std::string kSaveSlotsMain =
    "!S000=0\n!S028=1\n*title 第一話\n!V001=1\n*mark 5\n*string 2,before\n一頁目\n\\\n"
    "!V001=2\n*mark 7\n*string 2,after\n二頁目\n\\\n!V001=3\n\\\n";

std::string in_game(const fs::path& dir, std::string input) {
  // Each pass searches again from the front, so dir itself must hold no '@', or the loop would
  // never end. "dump @a.json" with /tmp/x becomes "dump /tmp/x/a.json".
  for (size_t at; (at = input.find('@')) != std::string::npos;) input.replace(at, 1, dir.string() + "/");
  return input;
}

class SaveGame : public ::testing::Test {
 protected:
  // The fixture is made anew for each test, so no test sees the saves of another. A failed build
  // here keeps the test body from running.
  void SetUp() override {
    ASSERT_TRUE(build_game(game.path(), {{"vs_data", {{"_config", kSaveSlotsConfig}, {"main", kSaveSlotsMain}}}}));
  }
  // The closing quit is appended as it stands, so input must end with a newline and have all its
  // events before 30000. A bad exit code is recorded but does not stop the test.
  RunResult play(const std::string& input, std::vector<std::string> args = {}) {
    args.insert(args.begin(), {"--seed", "3"});
    auto r = run_headless(game.path(), in_game(out.path(), input) + "30000 quit\n", args);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    return r;
  }
  nlohmann::json dump(const std::string& name) { return read_json(out / name); }

  // The dumps go to a folder of their own, which lets them be written even when the game folder is
  // read-only.
  TempDir game, out;
};

// Quick save on page one (key q), go on to page two, quick load from the menu
// with the confirmation answered yes: page one is back, with both marks read.
const std::string kQuickRound =
    "1000 key q\n"
    "3000 dump @saved.json\n"
    "3500 click 400 300\n"
    "4500 dump @page2.json\n"
    "5000 click 400 300 right\n"
    "5200 item N5\n"
    "5400 move 320 200\n"
    "5600 click 320 200\n"
    "8000 dump @loaded.json\n";

TEST_F(SaveGame, QuickSaveThenQuickLoadRestoresTheGame) {
  auto r = play(kQuickRound);
  const auto saved = dump("saved.json");
  const auto page2 = dump("page2.json");
  const auto loaded = dump("loaded.json");
  EXPECT_EQ(page2["V"][1], 2) << "the click went on to page two";
  EXPECT_EQ(page2["registers"][2], "after");
  EXPECT_EQ(loaded["V"][1], 1);
  EXPECT_EQ(loaded["registers"][2], "before");
  EXPECT_EQ(loaded["script"]["read_offset"], saved["script"]["read_offset"]);
  EXPECT_EQ(loaded["script"]["line_start"], saved["script"]["line_start"]);
  EXPECT_EQ(loaded["script"]["wait_state"], saved["script"]["wait_state"]);
  EXPECT_EQ(loaded["script"]["running"], true);
  EXPECT_EQ(loaded["script"]["modal_busy"], false);
  EXPECT_EQ(loaded["text"]["page"], saved["text"]["page"]);
  // The log is rolled back with the page: what page two added after the save must be gone.
  EXPECT_EQ(loaded["log"], saved["log"]);
  EXPECT_TRUE(lists_number(loaded["flags"]["read"], 5));
  // Mark 7 was set after the save, so the slot cannot have supplied it; the load has to keep the
  // marks already in memory.
  EXPECT_TRUE(lists_number(loaded["flags"]["read"], 7)) << "a load never unmarks read text";
  EXPECT_EQ(loaded["ui"]["menu_lock"], false);
  EXPECT_EQ(loaded["settings"]["LastSaveSlot"], 0) << "the quick slot is not remembered";

  // The slot file beside the game, with its description and the quick-save comment.
  const auto file = read_file(game / "save/save99.dat");
  ASSERT_TRUE(file);
  ASSERT_EQ(file->size(), 220738u);
  const std::string_view description = fixed_text(std::span(*file).first(96));
  // The date and time fill bytes 0 to 18, the spaces 19 and 20, and the title starts at 21. 第一話
  // counts six bytes because the file stores two for each character.
  EXPECT_EQ(description.size(), 21u + 6u) << "date, two spaces and the six-byte title";
  EXPECT_EQ(description[4], '/');
  EXPECT_EQ(description.substr(19, 2), "  ");
  EXPECT_EQ(fixed_text(std::span(*file).subspan(96, 32)), "Quick Save");
  EXPECT_TRUE(fs::exists(game / "save0.dat"));
  EXPECT_TRUE(fs::exists(game / "kaiso.dat"));
  // Making a notice and no stray temporary files.
  EXPECT_FALSE(fs::exists(game / "save/save99.dat.tmp"));
}

TEST_F(SaveGame, TheNoticeLocksTheMenusWhileItShows) {
  // The key comes at 1000, so the notice must still show 400 ms later and be gone after two
  // seconds.
  play("1000 key q\n1400 dump @during.json\n3000 dump @after.json\n");
  EXPECT_EQ(dump("during.json")["ui"]["menu_lock"], true);
  EXPECT_EQ(dump("during.json")["script"]["modal_busy"], true);
  EXPECT_EQ(dump("after.json")["ui"]["menu_lock"], false);
  EXPECT_EQ(dump("after.json")["script"]["modal_busy"], false);
}

TEST_F(SaveGame, SavesGoUnderTheSaveFolderGivenOnTheCommandLine) {
  TempDir saves;
  play(kQuickRound, {"--save-dir", saves.path().string()});
  EXPECT_EQ(dump("loaded.json")["V"][1], 1);
  EXPECT_TRUE(fs::exists(saves / "save/save99.dat"));
  EXPECT_TRUE(fs::exists(saves / "save0.dat"));
  EXPECT_TRUE(fs::exists(saves / "kaiso.dat"));
  // The option replaces the game folder as the place for saves; no second copy may be left there.
  EXPECT_FALSE(fs::exists(game / "save"));
  EXPECT_FALSE(fs::exists(game / "save0.dat"));
}

TEST_F(SaveGame, AReadOnlyGameFolderSavesUnderTheDataFolder) {
  TempDir data;
  // A folder's mode does not stop root; the immutable attribute does.
  ASSERT_EQ(::chmod(game.path().c_str(), 0555), 0);
  const bool as_root = ::geteuid() == 0;
  // The mode is changed before the attribute is set, since an immutable folder refuses chmod. If
  // chattr fails, the mode is put back by hand, because the guard below does not exist yet.
  if (as_root && run_program("/usr/bin/chattr", {"+i", game.path().string()}).exit_code != 0) {
    ::chmod(game.path().c_str(), 0755);
    GTEST_SKIP() << "running as root on a file system without the immutable attribute";
  }
  struct Writable {
    const fs::path& dir;
    bool as_root;
    // Runs however the test ends, a failed assertion included, and before the fixture's folders
    // are destroyed. The attribute has to go first, or the chmod would be refused.
    ~Writable() {
      if (as_root) run_program("/usr/bin/chattr", {"-i", dir.string()});
      ::chmod(dir.c_str(), 0755);
    }
  } writable_again{game.path(), as_root};
  // The input file needs a folder that can still be written.
  TempDir scratch;
  write_text(scratch / "input.txt", in_game(out.path(), kQuickRound) + "30000 quit\n");
  // Started directly rather than through play, so that XDG_DATA_HOME can point at a temporary
  // folder instead of the user's own.
  auto r = run_program(VESTRA_BIN, {"--headless", "--input", (scratch / "input.txt").string(),
                                    "--seed", "3", game.path().string()},
                       {"XDG_DATA_HOME=" + data.path().string()});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(dump("loaded.json")["V"][1], 1);
  EXPECT_TRUE(fs::exists(data / "vestra/savetest/save/save99.dat"));
  EXPECT_TRUE(fs::exists(data / "vestra/savetest/save0.dat"));
  // Several files are redirected in this run, but the message may appear only once.
  EXPECT_EQ(count_lines_with(r.err, "cannot be written"), 1) << r.err;
}

TEST_F(SaveGame, ADamagedSlotIsRefusedAndTheGameGoesOnUnchanged) {
  struct Case {
    const char* what;
    Bytes content;
  };
  // The size is that of a real slot file, so the length alone cannot get this one refused.
  Bytes unterminated(220738, 0);
  // Bytes 31826 to 33873 are all 'x', which leaves no zero to end the string within its 2048
  // bytes.
  std::fill_n(unterminated.begin() + 31826, 2048, 'x');  // the line buffer
  const Case cases[] = {{"short", Bytes(1000, 0)}, {"unterminated line buffer", unterminated}};
  for (const Case& c : cases) {
    fs::create_directories(game / "save");
    ASSERT_TRUE(write_file_atomic(game / "save/save99.dat",
                                  {reinterpret_cast<const char*>(c.content.data()), c.content.size()}));
    // The click at 2000 moves on to page two before the load is tried, so V001 must still be 2
    // afterwards. The dumps stand on either side of the menu and its confirmation.
    auto r = play("2000 click 400 300\n3000 dump @before.json\n3100 click 400 300 right\n3200 item N5\n3400 move 320 200\n"
                  "3600 click 320 200\n6000 dump @after.json\n");
    EXPECT_EQ(count_lines_with(r.err, "not loaded"), 1) << c.what << ": " << r.err;
    auto before = dump("before.json"), after = dump("after.json");
    EXPECT_EQ(after["V"][1], 2) << c.what;
    for (const char* key : {"script", "V", "S", "flags", "registers", "text", "log"}) {
      if (std::string(key) == "script") {
        // The dumps are three seconds apart, so sleep_counter may differ; it is removed from
        // copies of both, and everything else in the script state must match.
        auto a = after["script"], b = before["script"];
        a.erase("sleep_counter");
        b.erase("sleep_counter");
        EXPECT_EQ(a, b) << c.what;
      } else {
        EXPECT_EQ(after[key], before[key]) << c.what << ": " << key;
      }
    }
  }
}

}  // namespace
}  // namespace vestra::test

namespace vestra::test {
namespace {

// The demo's story, started from the title's "はじめから", lets the player
// quick-save and quick-load.
TEST(SaveDemo, TheStoryAllowsQuickSaveAndLoad) {
  // The demo is not built afresh for this test, so its saves are sent to a temporary folder.
  TempDir saves, out;
  // Full paths are needed here, as this input does not pass through in_game.
  const std::string d1 = (out / "saved.json").string(), d2 = (out / "loaded.json").string();
  auto r = run_headless(VESTRA_DEMO_GAME,
                        "2400 click 400 350\n5500 key q\n7500 dump " + d1 +
                            "\n8000 click 400 300\n9000 click 400 300 right\n"
                            "9200 item N5\n9400 move 320 200\n9600 click 320 200\n12000 dump " + d2 +
                            "\n12100 quit\n",
                        {"--seed", "1", "--save-dir", saves.path().string()});
  // Stops here on failure, since the dumps read below might not have been written.
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(std::filesystem::exists(saves / "save/save99.dat"));
  const auto saved = read_json(out / "saved.json"), loaded = read_json(out / "loaded.json");
  // kSaveSlotsMain sets S000 to 0 itself; in the demo the story must have brought it there by the
  // time of the save.
  EXPECT_EQ(saved["S"][0], 0);
  EXPECT_EQ(loaded["script"]["read_offset"], saved["script"]["read_offset"]);
  EXPECT_EQ(loaded["text"]["page"], saved["text"]["page"]);
  EXPECT_EQ(loaded["title_text"], saved["title_text"]);
}

}  // namespace
}  // namespace vestra::test
