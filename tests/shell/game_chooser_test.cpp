// The game chooser that a start without a game folder opens, and the last game
// it remembers.
#include "shell/game_chooser.h"

#include <gtest/gtest.h>

#include "platform/headless/headless_platform.h"
#include "platform/registry.h"
#include "support/test_support.h"

namespace vestra::game_chooser {
namespace {

namespace fs = std::filesystem;
using test::TempDir;
using test::write_text;

// The archive is an empty file, so the tests that use this count on its name and not its contents.
// The folder is returned so that a call can stand inside an expectation.
fs::path make_game(const fs::path& folder, const char* archive = "vs_data.vsa") {
  fs::create_directories(folder);
  write_text(folder / archive, "");
  return folder;
}

TEST(GameFolder, IsOneHoldingTheScriptArchiveInAnyCase) {
  TempDir dir;
  EXPECT_TRUE(is_game_folder(make_game(dir / "lower")));
  EXPECT_TRUE(is_game_folder(make_game(dir / "upper", "VS_DATA.VSA")));
  EXPECT_FALSE(is_game_folder(make_game(dir / "pictures only", "vs_gra.vsa")));
  // Here the archive's name belongs to a folder. A matching name is not enough, it has to be a
  // file.
  fs::create_directories(dir / "folder named like it" / "vs_data.vsa");
  EXPECT_FALSE(is_game_folder(dir / "folder named like it"));
  EXPECT_FALSE(is_game_folder(dir / "missing"));
}

TEST(LastGame, IsKeptInVestrasOwnSettingsWhileItsFolderHoldsAGame) {
  TempDir dir;
  const fs::path game = make_game(dir / "games" / "ゲーム");
  platform::IniRegistry store(dir / "config");
  EXPECT_FALSE(last_game(store));
  // The "." is added on purpose: the path read back below must equal the plain folder, so it has
  // to be tidied on the way in or out.
  remember(store, game / ".");
  ASSERT_TRUE(fs::exists(dir / "config" / "vestra" / "launcher.ini"));
  EXPECT_NE(test::read_text(dir / "config" / "vestra" / "launcher.ini").find("ゲーム"), std::string::npos)
      << "the file stays readable by hand";
  // A second registry on the same folder sees only what reached the disk, so remember() must have
  // written the file by now.
  platform::IniRegistry again(dir / "config");
  ASSERT_TRUE(last_game(again));
  EXPECT_EQ(*last_game(again), game);
  // Only the archive goes, while the folder and the stored setting stay. The same registry has
  // just answered with this game, so the folder must be looked at again on each call.
  fs::remove(game / "vs_data.vsa");
  EXPECT_FALSE(last_game(again)) << "a game moved away is not offered";
}

TEST(DemoGame, IsFoundBesideAnInstalledOrABuiltProgram) {
  TempDir dir;
  fs::create_directories(dir / "bin");
  // No file named vestra is created in bin: the program's path only serves to find the folder
  // above bin, where both demo places are looked for.
  EXPECT_FALSE(demo_game(dir / "bin" / "vestra"));
  make_game(dir / "demo-game");
  EXPECT_EQ(demo_game(dir / "bin" / "vestra"), dir / "demo-game");
  make_game(dir / "share" / "vestra" / "demo");
  EXPECT_EQ(demo_game(dir / "bin" / "vestra"), dir / "share" / "vestra" / "demo")
      << "the installed demo comes first";
}

class ChooserTest : public ::testing::Test {
 protected:
  // The tree has to exist before open() lists it. The hidden folder is there to be left out, and
  // the deep game to be reached by entering two folders.
  ChooserTest() {
    make_game(dir / "root" / "b game");
    fs::create_directories(dir / "root" / "a folder" / "inner");
    make_game(dir / "root" / "a folder" / "inner" / "deep game");
    fs::create_directories(dir / "root" / ".hidden");
    chooser.open(dir / "root");
  }
  TempDir dir;
  Chooser chooser;
};

TEST_F(ChooserTest, ListsTheSubfoldersAndMarksTheGames) {
  // Both vectors run in step, and their index is the row number that use() takes: 0 is "..", 1 "a
  // folder", 2 "b game".
  EXPECT_EQ(chooser.entries, (std::vector<std::string>{"..", "a folder", "b game"}));
  // "a folder" is not marked although a game lies deeper inside, as only a folder's direct
  // contents count.
  EXPECT_EQ(chooser.games, (std::vector<bool>{false, false, true}));
  const platform::UiDialog d = chooser.dialog();
  EXPECT_EQ(d.name, "GameChooser");
  // Controls are picked by position, so a new control placed before the list breaks this index and
  // the controls[4] of the other tests.
  const auto& list = d.controls[2];
  ASSERT_EQ(list.name, "ListBox1");
  ASSERT_EQ(list.rows.size(), 3u);
  EXPECT_EQ(list.rows[2][1], "ゲーム");
  EXPECT_EQ(list.rows[1][1], "");
}

TEST_F(ChooserTest, PlaysOnlyAGameFolder) {
  EXPECT_FALSE(chooser.use("Button1", "")) << "the folder shown holds no game";
  EXPECT_FALSE(chooser.dialog().controls[4].enabled);
  EXPECT_FALSE(chooser.use("Button2", "")) << "no demo was found";
  // Selecting row 2 is enough for Button1 to play "b game", even though the folder shown is still
  // the root.
  ASSERT_TRUE(chooser.use("ListBox1", "2"));
  EXPECT_TRUE(chooser.dialog().controls[4].enabled);
  EXPECT_FALSE(chooser.done) << "a click only selects";
  ASSERT_TRUE(chooser.use("Button1", ""));
  EXPECT_TRUE(chooser.done);
  EXPECT_EQ(chooser.chosen, dir / "root" / "b game");
}

TEST_F(ChooserTest, ADoubleClickEntersAFolderAndPlaysAGame) {
  // A double click arrives as two calls, the row and then "accept", which acts on the selected
  // row. The steps go into "a folder", into "inner", back up through row 0, into "inner" again and
  // then play "deep game".
  ASSERT_TRUE(chooser.use("ListBox1", "1"));
  ASSERT_TRUE(chooser.use("ListBox1", "accept"));
  EXPECT_EQ(chooser.folder, dir / "root" / "a folder");
  // Entering a folder clears the selection, since the old row number would point into a different
  // list.
  EXPECT_EQ(chooser.selected, -1);
  ASSERT_TRUE(chooser.use("ListBox1", "1"));
  ASSERT_TRUE(chooser.use("ListBox1", "accept"));
  ASSERT_TRUE(chooser.use("ListBox1", "0"));
  ASSERT_TRUE(chooser.use("ListBox1", "accept"));
  EXPECT_EQ(chooser.folder, dir / "root" / "a folder") << "row 0 is the folder above";
  ASSERT_TRUE(chooser.use("ListBox1", "1"));
  ASSERT_TRUE(chooser.use("ListBox1", "accept"));
  ASSERT_TRUE(chooser.use("ListBox1", "1"));
  ASSERT_TRUE(chooser.use("ListBox1", "accept"));
  EXPECT_TRUE(chooser.done);
  EXPECT_EQ(chooser.chosen, dir / "root" / "a folder" / "inner" / "deep game");
}

TEST_F(ChooserTest, RefusesRowsThatAreNotThere) {
  // The list has rows 0 to 2, so 3 is the first past the end. "-1" is the mark for no selection,
  // "1x" must not pass as 1, and the last number does not fit 32 bits.
  for (const char* row : {"3", "-1", "", "1x", "99999999999"}) EXPECT_FALSE(chooser.use("ListBox1", row)) << row;
  EXPECT_FALSE(chooser.use("Button9", ""));
  EXPECT_EQ(chooser.selected, -1);
}

TEST_F(ChooserTest, ATypedFolderIsShownAndQuittingChoosesNothing) {
  // The typed path ends in a slash, which must be dropped: a path with a trailing slash does not
  // compare equal to one without.
  ASSERT_TRUE(chooser.use("Edit1", (dir / "root" / "b game/").string()));
  EXPECT_EQ(chooser.folder, dir / "root" / "b game");
  EXPECT_TRUE(chooser.dialog().controls[4].enabled) << "the folder typed is a game";
  ASSERT_TRUE(chooser.use("Button3", ""));
  EXPECT_TRUE(chooser.done);
  // done is set after quitting as well as after picking, so the empty chosen is what tells the two
  // apart.
  EXPECT_FALSE(chooser.chosen);
}

// The chooser in a window: the headless machine stands in for it.
std::optional<fs::path> choose_with(const std::string& input, const fs::path& start,
                                    const std::optional<fs::path>& demo = {}) {
  auto parsed = headless::parse_input(input);
  EXPECT_FALSE(parsed.error);
  headless::HeadlessPlatform machine(headless::Options{parsed.events, 60000, {1920, 1080}});
  auto chosen = choose(machine, start, demo);
  EXPECT_EQ(machine.ui().dialog.name, "") << "the chooser leaves the window to the game";
  return chosen;
}

TEST_F(ChooserTest, RunsInTheWindowUntilAGameIsPicked) {
  EXPECT_EQ(choose_with("100 item ListBox1 2\n200 key Return\n", dir / "root"), dir / "root" / "b game");
  EXPECT_EQ(choose_with("100 key Return\n200 item Button2\n", dir / "root", dir / "demo"), dir / "demo")
      << "Return does nothing on a folder without a game";
  EXPECT_FALSE(choose_with("100 key Escape\n", dir / "root"));
  EXPECT_FALSE(choose_with("100 close\n", dir / "root"));
}

}  // namespace
}  // namespace vestra::game_chooser
