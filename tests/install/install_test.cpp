// `cmake --install` and the .deb lay Vestra out as a Linux program.
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "support/test_support.h"

namespace vestra::test {
namespace {

namespace fs = std::filesystem;

// What an install under /usr must hold, besides the demo game's archives.
const std::vector<std::string> kFiles = {
    "usr/bin/vestra",
    "usr/bin/vsa",
    "usr/libexec/vestra/vestra-movie",
    "usr/share/applications/vestra.desktop",
    "usr/share/icons/hicolor/scalable/apps/vestra.svg",
    "usr/share/icons/hicolor/48x48/apps/vestra.png",
    "usr/share/icons/hicolor/256x256/apps/vestra.png",
    "usr/share/man/man6/vestra.6",
    "usr/share/man/man1/vsa.1",
    "usr/share/doc/vestra/headless.md",
    "usr/share/doc/vestra/vsa.md",
    "usr/share/doc/vestra/authoring.md",
};

// The demo game as the build made it: every file of its folder.
std::vector<std::string> demo_files() {
  std::vector<std::string> out;
  // The names come from the build's own folder, so a file added to the demo is expected without a
  // change here. Subfolders are not entered.
  for (const auto& e : fs::directory_iterator(VESTRA_DEMO_GAME))
    out.push_back("usr/share/vestra/demo/" + e.path().filename().string());
  return out;
}

// A PNG's width and height, from its header.
std::pair<int, int> png_size(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  // The zeros matter when the file is missing or short: the size then reads as 0 by 0 and fails
  // the comparison, instead of using stray bytes.
  unsigned char head[24] = {};
  in.read(reinterpret_cast<char*>(head), sizeof head);
  // PNG stores numbers with the highest byte first, so the bytes 0, 0, 1, 0 give 256. Width starts
  // at byte 16 and height at byte 20, which is why 24 bytes are enough.
  auto be = [&](int at) { return head[at] << 24 | head[at + 1] << 16 | head[at + 2] << 8 | head[at + 3]; };
  return {be(16), be(20)};
}

// One install serves the whole suite, as its tests only read or run what it laid down. The folder
// and the result therefore live in static pointers, made before the first test and deleted after
// the last.
class Installed : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    root = new TempDir;
    // DESTDIR is put in front of the prefix, so the files land in the temporary folder under usr
    // while the prefix itself stays /usr. Nothing is written to the real /usr, and generated texts
    // can still name the final paths.
    result = new RunResult(run_program(CMAKE_BIN, {"--install", BUILD_DIR, "--prefix", "/usr"},
                                       {"DESTDIR=" + root->path().string()}));
  }
  static void TearDownTestSuite() {
    delete root;
    delete result;
  }
  // The install's exit code is checked before each test. A fatal failure here keeps the test body
  // from running, so a failed install reports its own output rather than a list of missing files.
  void SetUp() override { ASSERT_EQ(result->exit_code, 0) << result->out << result->err; }
  static inline TempDir* root = nullptr;
  static inline RunResult* result = nullptr;
};

TEST_F(Installed, HasEveryFileUnderThePrefix) {
  std::vector<std::string> want = kFiles;
  for (auto& f : demo_files()) want.push_back(f);
  // Without this lower bound an empty demo folder would add nothing to the list, and the loop
  // below would pass.
  EXPECT_GE(demo_files().size(), 8u) << "the demo's archives and its film";
  for (const auto& f : want) EXPECT_TRUE(fs::is_regular_file(root->path() / f)) << f;
  // Being a regular file is not enough for a program: the owner's execute bit must have survived
  // the install.
  for (const char* program : {"usr/bin/vestra", "usr/bin/vsa", "usr/libexec/vestra/vestra-movie"})
    EXPECT_NE(fs::status(root->path() / program).permissions() & fs::perms::owner_exec, fs::perms::none)
        << program;
  for (const auto& [size, folder] : std::vector<std::pair<int, std::string>>{{48, "48x48"}, {256, "256x256"}})
    EXPECT_EQ(png_size(root->path() / "usr/share/icons/hicolor" / folder / "apps/vestra.png"),
              std::make_pair(size, size))
        << folder;
}

TEST_F(Installed, ManualPagesNameTheVersionAndTheInstalledPlaces) {
  for (const char* page : {"usr/share/man/man6/vestra.6", "usr/share/man/man1/vsa.1"}) {
    const std::string text = read_text(root->path() / page);
    EXPECT_NE(text.find("Vestra " VESTRA_VERSION), std::string::npos) << page;
    // Looks for the bare character, so a page may not contain an at sign for any other purpose
    // either.
    EXPECT_EQ(text.find('@'), std::string::npos) << page << ": every placeholder filled";
  }
  // The page must name the final place, not the temporary folder the files were staged in.
  EXPECT_NE(read_text(root->path() / "usr/share/man/man6/vestra.6").find("/usr/share/vestra/demo"),
            std::string::npos);
}

TEST_F(Installed, DesktopEntryStartsVestraAndValidates) {
  const fs::path entry = root->path() / "usr/share/applications/vestra.desktop";
  const std::string text = read_text(entry);
  // The line breaks on both sides make this match a whole line; without them a longer command that
  // merely contains this text would pass.
  EXPECT_NE(text.find("\nExec=vestra %f\n"), std::string::npos) << "no folder: the game chooser opens";
  EXPECT_NE(text.find("\nIcon=vestra\n"), std::string::npos);
  EXPECT_NE(text.find("\nExec=vestra /usr/share/vestra/demo\n"), std::string::npos) << "the demo's action";
  // The skip comes after the text checks, so those still count where the tool is absent.
  if (!fs::exists("/usr/bin/desktop-file-validate")) GTEST_SKIP() << "desktop-file-validate is not installed";
  const RunResult v = run_program("/usr/bin/desktop-file-validate", {entry.string()});
  EXPECT_EQ(v.exit_code, 0) << v.out << v.err;
  // The validator can print hints and still exit with 0, so its output must be empty too.
  EXPECT_EQ(v.out + v.err, "") << "not even a hint";
}

TEST_F(Installed, ProgramsRunAndPlayTheInstalledDemo) {
  // The programs are started from the staging folder, not from /usr, so they have to run from
  // wherever the tree lies.
  const RunResult version = run_program((root->path() / "usr/bin/vestra").string(), {"--version"});
  EXPECT_EQ(version.exit_code, 0);
  EXPECT_EQ(version.out, "vestra " VESTRA_VERSION "\n");
  const RunResult vsa = run_program((root->path() / "usr/bin/vsa").string(), {"--version"});
  EXPECT_EQ(vsa.out, "vsa " VESTRA_VERSION "\n");
  const RunResult listed = run_program((root->path() / "usr/bin/vsa").string(),
                                       {"list", (root->path() / "usr/share/vestra/demo/vs_data.vsa").string()});
  EXPECT_EQ(listed.exit_code, 0) << listed.err;
  EXPECT_GT(count_lines_with(listed.out, "\t"), 10) << "the demo's scripts";

  TempDir run;
  // Both lines are due at the same time, and the dump stands first so that the state is written
  // while the script still runs, as the last check expects.
  write_text(run / "input.txt", "3000 dump " + (run / "state.json").string() + "\n3000 quit\n");
  const RunResult played = run_program(
      (root->path() / "usr/bin/vestra").string(),
      {"--headless", "--input", (run / "input.txt").string(), (root->path() / "usr/share/vestra/demo").string()});
  // Fatal, because the state file read next is only there if the run got that far.
  ASSERT_EQ(played.exit_code, 0) << played.err;
  const auto state = read_json(run / "state.json");
  EXPECT_NE(state["definition"]["TITLE"], "");
  EXPECT_TRUE(state["script"]["running"]);
}

// The .deb holds the same files: the package is what players install.
TEST(Package, DebianPackageListsEveryInstalledFile) {
  if (!fs::exists("/usr/bin/dpkg-deb")) GTEST_SKIP() << "dpkg-deb is not installed";
  TempDir out;
  const RunResult made = run_program(CPACK_BIN, {"-G", "DEB", "--config", BUILD_DIR "/CPackConfig.cmake", "-B",
                                                 out.path().string()});
  ASSERT_EQ(made.exit_code, 0) << made.out << made.err;
  fs::path deb;
  for (const auto& e : fs::directory_iterator(out.path()))
    if (e.path().extension() == ".deb") deb = e.path();
  // The path stays empty if no package was found. Stopping here keeps the later commands from
  // running on an empty name.
  ASSERT_FALSE(deb.empty()) << made.out;
  // Searching backwards from position 0 can only match at the very start, so this is a prefix
  // test. What follows the version is left open.
  EXPECT_EQ(deb.filename().string().rfind("vestra_" VESTRA_VERSION "_", 0), 0u) << deb;

  const RunResult listed = run_program("/usr/bin/dpkg-deb", {"--contents", deb.string()});
  ASSERT_EQ(listed.exit_code, 0) << listed.err;
  std::set<std::string> files;  // "./usr/bin/vestra" -> "usr/bin/vestra"
  std::istringstream lines(listed.out);
  for (std::string line; std::getline(lines, line);) {
    // The listing starts each line with the file type, so a dash marks a regular file, while
    // folders and links have other letters.
    if (line.empty() || line[0] != '-') continue;  // regular files only
    const size_t at = line.find(" ./");
    // Skips the three characters of the blank, dot and slash and keeps the rest of the line, which
    // gives the same form as the names in kFiles.
    if (at != std::string::npos) files.insert(line.substr(at + 3));
  }
  std::vector<std::string> want = kFiles;
  for (auto& f : demo_files()) want.push_back(f);
  // Checks one direction only: a missing file fails, an extra file in the package does not.
  for (const auto& f : want) EXPECT_TRUE(files.count(f)) << f << " is not in the package";

  // When several fields are asked for, each is printed with its name in front, which the searches
  // below rely on.
  const RunResult fields = run_program("/usr/bin/dpkg-deb", {"--field", deb.string(), "Package", "Depends", "Recommends", "Section"});
  EXPECT_NE(fields.out.find("Package: vestra"), std::string::npos) << fields.out;
  EXPECT_NE(fields.out.find("Section: games"), std::string::npos) << fields.out;
  // Searched in the output of all four fields, so the font may stand under Depends or Recommends.
  EXPECT_NE(fields.out.find("fonts-ipafont-gothic"), std::string::npos) << "the text needs a Japanese face";
  EXPECT_NE(fields.out.find("libsdl2"), std::string::npos) << "libraries found from the programs";
  // Stricter than the searches above: the library must be the first entry of the Recommends field.
  EXPECT_NE(fields.out.find("Recommends: libavformat"), std::string::npos)
      << "the movie player opens FFmpeg at run time:\n" << fields.out;
}

}  // namespace
}  // namespace vestra::test
