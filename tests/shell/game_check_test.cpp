// `vestra --check GAME_DIR`: the report on the demo, on folders that cannot
// start, and on damaged files, and its exit status.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/command_line.h"
#include "support/game_builder.h"
#include "support/test_support.h"

namespace vestra::test {
namespace {

namespace fs = std::filesystem;

// A newline at the end yields no extra empty line, so lines.back() is the last printed line:
// "a\nb\n" gives a and b. Blank lines in between are kept.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    out.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return out;
}

bool has_line(const std::vector<std::string>& lines, const std::string& wanted) {
  return std::find(lines.begin(), lines.end(), wanted) != lines.end();
}

// Adds 1 for a regular file and 0 for anything else, without going into subfolders.
size_t files_in(const fs::path& folder) {
  size_t n = 0;
  for (const auto& e : fs::directory_iterator(folder)) n += e.is_regular_file();
  return n;
}

const fs::path kDemoSources = fs::path(VESTRA_TEST_DATA) / ".." / "demo";

// Runs the real program in a child process and examines its report. check() keeps the lines of
// standard output in `lines` for the test and returns the exit code and both streams, which the
// tests print when an expectation fails.
class Check : public ::testing::Test {
 protected:
  RunResult check(const fs::path& game) {
    // Both folders are inside the temporary one, so a run neither reads nor changes the settings
    // and saves of the person running the tests. They are not created here, which lets a test see
    // whether the program did so. The dummy driver avoids the need for a sound card.
    auto r = run_program(VESTRA_BIN, {"--check", "--config-dir", (dir / "config").string(), "--save-dir",
                                      (dir / "saves").string(), game.string()},
                         {"SDL_AUDIODRIVER=dummy"});
    lines = lines_of(r.out);
    return r;
  }
  // Copies the demo file by file, so a test can remove or rename archives without touching the
  // built one. A null `rename` keeps the names.
  fs::path copy_demo(std::string (*rename)(std::string) = nullptr) {
    const fs::path game = dir / "game";
    fs::create_directories(game);
    for (const auto& e : fs::directory_iterator(VESTRA_DEMO_GAME)) {
      std::string name = e.path().filename().string();
      fs::copy_file(e.path(), game / (rename ? rename(name) : name));
    }
    return game;
  }
  TempDir dir;
  std::vector<std::string> lines;
};

TEST_F(Check, TheDemoWillStartAndItsFamiliesAreTold) {
  auto r = check(VESTRA_DEMO_GAME);
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  // Stops the test here if nothing was printed, since back() on an empty vector is undefined.
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "The game will start.");
  EXPECT_TRUE(has_line(lines, "Title: Vestra デモ ～春の駅～")) << r.out;
  EXPECT_TRUE(has_line(lines, "Settings key: Software\\Vestra, section demo")) << r.out;
  // vsa packs one member per source file of these two.
  const std::string scripts = std::to_string(files_in(kDemoSources / "vs_data"));
  const std::string pictures = std::to_string(files_in(kDemoSources / "vs_gra"));
  EXPECT_TRUE(has_line(lines, "  script archive: vs_data.vsa, layout A, " + scripts + " members")) << r.out;
  // The line is checked in two parts because the length of the names, which stands between them,
  // is not fixed by this test.
  EXPECT_EQ(count_lines_with(r.out, "  graphics volume 1: vs_gra.vsa, layout B, names of "), 1) << r.out;
  EXPECT_EQ(count_lines_with(r.out, "bytes, " + pictures + " members"), 1) << r.out;
  for (const char* other : {"music archive: vs_bgm.vsa", "effect archive 0: vs_se0.vsa",
                            "effect archive 2: vs_se2.vsa", "voice archive 1: vs_ogg1.vsa",
                            "animation archive 1: vs_anim.vsa"})
    EXPECT_EQ(count_lines_with(r.out, std::string("  ") + other + ", layout B"), 1) << other << "\n" << r.out;
  EXPECT_EQ(count_lines_with(r.out, "vs_data2.vsa"), 0) << "a family not there is not listed";
  EXPECT_TRUE(has_line(lines, "System pictures: the 10 that start-up loads are all there")) << r.out;
  EXPECT_EQ(count_lines_with(r.out, "Font: ＭＳ ゴシック"), 1) << r.out;
  EXPECT_EQ(count_lines_with(r.out, "Sound device: "), 1) << r.out;
  EXPECT_TRUE(has_line(lines, "Settings go to: " + (dir / "config" / "Software" / "Vestra.ini").string() + " [demo]"))
      << r.out;
  EXPECT_TRUE(has_line(lines, "Saves go to: " + (dir / "saves").string())) << r.out;
  EXPECT_TRUE(has_line(lines, "Save slots: none yet")) << r.out;
  EXPECT_EQ(count_lines_with(r.out, "Problems:"), 0) << r.out;
  EXPECT_FALSE(fs::exists(dir / "saves")) << "the check writes nothing";
  EXPECT_FALSE(fs::exists(dir / "config"));
}

std::string upper_name(std::string name) {
  // The cast matters for bytes above 0x7F: toupper on a negative char is undefined.
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return name;
}

TEST_F(Check, ADemoCopiedFromADiscIsFoundInItsCapitals) {
  copy_demo(upper_name);
  auto r = check(dir / "game");
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  // The report gives the name as it is on disk, not the lower-case name the game asks for.
  EXPECT_EQ(count_lines_with(r.out, "  script archive: VS_DATA.VSA, layout A"), 1) << r.out;
  EXPECT_EQ(count_lines_with(r.out, "  graphics volume 1: VS_GRA.VSA, layout B"), 1) << r.out;
}

// What keeps a game from starting is the last line, in the start-up's own words.
struct Blocked {
  // Also becomes the name of the test, once its blanks are replaced.
  const char* what;
  std::vector<const char*> removed;  // from a copy of the demo; "*" removes everything
  const char* verdict;               // after "The game will not start: ", before the folder
};

// Check already derives from testing::Test, so only the parameter interface is added.
// TestWithParam would bring in a second Test base.
class CheckBlocked : public Check, public ::testing::WithParamInterface<Blocked> {};

TEST_P(CheckBlocked, ExitsWithOneAndTellsWhy) {
  const fs::path game = copy_demo();
  for (const char* name : GetParam().removed) {
    if (std::string(name) == "*") {
      fs::remove_all(game);
      // The folder must exist again, or the verdict would be that there is no game folder instead
      // of naming the archive that is absent.
      fs::create_directories(game);
    } else {
      fs::remove(game / name);
    }
  }
  auto r = check(game);
  EXPECT_EQ(r.exit_code, 1) << r.out << r.err;
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), std::string("The game will not start: ") + GetParam().verdict + game.string())
      << r.out;
}

// The empty folder lacks both archives but is told about vs_data.vsa, so the scripts are reported
// before the pictures.
INSTANTIATE_TEST_SUITE_P(
    Folders, CheckBlocked,
    ::testing::Values(Blocked{"no pictures", {"vs_gra.vsa"}, "cannot read the game data: no vs_gra.vsa in "},
                      Blocked{"no scripts", {"vs_data.vsa"}, "cannot read the game data: no vs_data.vsa in "},
                      Blocked{"empty", {"*"}, "cannot read the game data: no vs_data.vsa in "}),
    [](const ::testing::TestParamInfo<Blocked>& test) {
      std::string name = test.param.what;
      // GoogleTest accepts only letters, digits and underscores in a parameter name, so "no
      // pictures" becomes no_pictures.
      std::replace(name.begin(), name.end(), ' ', '_');
      return name;
    });

TEST_F(Check, AFolderThatIsNotThereWillNotStart) {
  auto r = check(dir / "nowhere");
  EXPECT_EQ(r.exit_code, 1);
  // Comparing the whole report shows that nothing else is printed for such a folder.
  EXPECT_EQ(lines, std::vector<std::string>{"The game will not start: no game folder " + (dir / "nowhere").string()});
}

TEST_F(Check, AGameWithoutMainWillNotStart) {
  // The archive is readable and has a definition and a script, but none called main, so this gets
  // past the archive checks and fails on the entry script.
  ASSERT_TRUE(build_game(dir / "game", {{"vs_data", {{"_config", "TITLE:t\n"}, {"start", "x\n"}}}}));
  auto r = check(dir / "game");
  EXPECT_EQ(r.exit_code, 1) << r.out;
  EXPECT_EQ(lines.back(), "The game will not start: the script archives hold no script main");
}

// The media folder the settings name stands in for the first picture archive
// when the definition allows it, and the check says where each came from.
TEST_F(Check, AVolumeFromTheMediaFolderIsToldWithItsPath) {
  const fs::path game = dir / "game", disc = dir / "Disc";
  // The same files are tried with and without VSD_GRA:1. Without it the volume in the media folder
  // is not used, although the folder is still reported.
  for (const char* counts : {"VSD_GRA:1\n", ""}) {
    SCOPED_TRACE(counts);
    // The second round must not find the archive that the first one moved.
    fs::remove_all(game);
    fs::remove_all(disc);
    ASSERT_TRUE(build_game(game, {{"vs_data", {{"_config", std::string("GAME_ID:g\nMAKER_REG:Software\\T\n") + counts},
                                               {"main", "x\n"}}}}));
    fs::create_directories(disc);
    fs::rename(game / "vs_gra.vsa", disc / "VS_GRA.VSA");
    // The path of the file and its section follow from MAKER_REG and GAME_ID in the definition
    // above. The setting says DISC while the folder is Disc, so the lookup has to ignore case, and
    // the backslash at the end is dropped in the report.
    write_text(dir / "config" / "Software" / "T.ini", "[g]\nCDDir=" + (dir / "DISC").string() + "\\\n");
    auto r = check(game);
    EXPECT_TRUE(has_line(lines, "Media folder: " + (dir / "DISC").string())) << r.out;
    if (*counts) {
      EXPECT_EQ(r.exit_code, 0) << r.out;
      EXPECT_EQ(count_lines_with(r.out, "  graphics volume 1: " + (disc / "VS_GRA.VSA").string() + ", layout B"), 1)
          << r.out;
    } else {
      EXPECT_EQ(r.exit_code, 1) << r.out;
      EXPECT_EQ(lines.back(), "The game will not start: cannot read the game data: no vs_gra.vsa in " + game.string());
    }
  }
}

// Damaged files are listed one a line; they do not keep the game from starting.
TEST_F(Check, DamagedFilesAreListed) {
  ASSERT_TRUE(build_game(dir / "game",
                         {{"vs_data", {{"_config", "TITLE:t\nGAME_ID:g\nMAKER_REG:Software\\T\nFONT_SIZE:big\n"},
                                       {"main", "x\n"}}},
                          {"vs_se0", {{"A", std::string(100, 'a')}, {"B", std::string(100, 'b')}}}}));
  const fs::path game = dir / "game", saves = dir / "saves";
  // The effect archive cut inside its second member.
  const std::string se = read_text(game / "vs_se0.vsa");
  // Taking 50 bytes off the end cuts into B and leaves A whole, hence one member in the report.
  // The capitals in the new name must appear there as well.
  write_text(game / "VS_SE0.VSA", se.substr(0, se.size() - 50));
  fs::remove(game / "vs_se0.vsa");
  // Its name resembles a script archive but is not one the game opens, so it is expected in a line
  // of its own.
  write_text(game / "vs_data9.vsa", "");
  fs::create_directories(saves / "SAVE");
  // Too short to load, yet slot 3 is still in the list of slots below: a slot is listed because
  // its file exists.
  write_text(saves / "SAVE" / "SAVE03.DAT", "short");
  // This length is accepted as a full slot, which is why save05.dat must not appear among the
  // problems.
  std::string slot(220738, '\0');
  slot.replace(33874 + 300, 4, "main");  // the script the slot was saved in
  write_text(saves / "SAVE" / "save05.dat", slot);
  // One call deep in main, to return to a script the game no longer has.
  slot[17570] = 1;
  // Reuses the buffer of save05.dat, so the two slots differ in the call count and this one name.
  // The first slot has a count of 0, and its blank entry here is not reported.
  slot.replace(33874, 4, "gone");
  write_text(saves / "SAVE" / "save06.dat", slot);
  // Lies beside the SAVE folder, not in it, and is expected to cause exactly one line.
  write_text(saves / "save0.dat", std::string(11140, '\0'));
  auto r = check(game);
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_EQ(lines.back(), "The game will start.");
  EXPECT_TRUE(has_line(lines, "Problems:")) << r.out;
  EXPECT_EQ(count_lines_with(r.out, "  VS_SE0.VSA: 1 member lies past the end of the file"), 1) << r.out;
  EXPECT_EQ(count_lines_with(r.out, "FONT_SIZE"), 1) << r.out;
  EXPECT_EQ(count_lines_with(r.out, "SAVE/SAVE03.DAT: shorter than a save slot file: it will not load"), 1)
      << r.out;
  EXPECT_EQ(count_lines_with(r.out, "save0.dat: "), 1) << r.out;
  EXPECT_EQ(count_lines_with(r.out, "save05.dat"), 0) << "a slot of the right size is not damaged:\n" << r.out;
  EXPECT_EQ(count_lines_with(r.out, "SAVE/save06.dat: its script \"gone\" is not in the game: it will not load"), 1)
      << r.out;
  EXPECT_TRUE(has_line(lines, "Save slots: 3, 5, 6")) << r.out;
  EXPECT_TRUE(has_line(lines, "  not opened by the game: vs_data9.vsa")) << r.out;
}

TEST(CheckCommandLine, TakesTheSettingsAndSaveFoldersAndNothingThatPlays) {
  const auto ok = parse_command_line({"--check", "--config-dir", "c", "--save-dir", "s", "game"});
  EXPECT_EQ(ok.error, "");
  EXPECT_TRUE(ok.line.check);
  EXPECT_EQ(ok.line.game_dir, "game");
  // One forbidden option is enough for the error, even together with a valid folder. The cases
  // without a folder get the same message, so the options are judged before a missing folder is.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--check", "--headless", "game"}, {"--check", "--seed", "1"},
        {"--check", "--developer"}, {"--check", "--headless", "--max-ms", "5", "game"}})
    EXPECT_EQ(parse_command_line(args).error, "--check takes only --config-dir, --save-dir and the game folder")
        << args[1];
  EXPECT_NE(std::string(kUsage).find("vestra --check"), std::string::npos);
}

}  // namespace
}  // namespace vestra::test
