// Writing the player's files: a fresh temporary beside the target, never a
// write through a link, nothing left behind, stale temporaries cleared, and
// damaged files set aside under names that never replace an earlier copy.
#include "common/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/test_support.h"

namespace vestra::test {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> names_in(const fs::path& dir) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

// A process id that no process holds now: a child that has ended.
pid_t ended_process() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  return child;
}

class Files : public ::testing::Test {
 protected:
  Files() {
    fs::create_directories(game);
    fs::create_directories(outside);
    write_text(outside / "mine.txt", "the player's own file");
  }
  TempDir dir;
  fs::path game = dir / "game", outside = dir / "outside";
};

// The links a hostile game folder can hold: at the target's name, and at the
// fixed temporary names earlier builds wrote through.
TEST_F(Files, LinksAtTheTargetOrItsOldTemporaryNameRedirectNothing) {
  struct Case {
    const char* what;
    std::vector<std::string> links;  // names in the game folder pointing at mine.txt
  } cases[] = {
      {"the target", {"save0.dat"}},
      {"the old temporary", {"save0.dat.tmp"}},
      {"both", {"save0.dat", "save0.dat.tmp"}},
  };
  for (const Case& c : cases) {
    fs::remove_all(game);
    fs::create_directories(game);
    for (const auto& name : c.links) fs::create_symlink(outside / "mine.txt", game / name);
    EXPECT_TRUE(write_file_atomic(game / "save0.dat", "system data")) << c.what;
    EXPECT_EQ(read_text(outside / "mine.txt"), "the player's own file") << c.what;
    EXPECT_FALSE(fs::is_symlink(game / "save0.dat")) << c.what << ": the link is replaced";
    EXPECT_EQ(read_text(game / "save0.dat"), "system data") << c.what;
  }
}

TEST_F(Files, ANameAtTheLengthLimitCanBeWritten) {
  const fs::path file = game / std::string(255, 'n');
  EXPECT_TRUE(write_file_atomic(file, "data"));
  EXPECT_EQ(read_text(file), "data");
}

TEST_F(Files, TheFileIsMadeWithMode0644AndNoTemporaryStays) {
  const mode_t old = ::umask(022);
  write_text(game / "kaiso.dat", "old");
  ASSERT_TRUE(::chmod((game / "kaiso.dat").c_str(), 0600) == 0);
  EXPECT_TRUE(write_file_atomic(game / "kaiso.dat", "new"));
  ::umask(old);
  struct stat st {};
  ASSERT_EQ(::stat((game / "kaiso.dat").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
  EXPECT_EQ(read_text(game / "kaiso.dat"), "new");
  EXPECT_EQ(names_in(game), std::vector<std::string>{"kaiso.dat"});
}

TEST_F(Files, AFailedWriteLeavesTheOldFileAndNoTemporary) {
  fs::create_directories(game / "save0.dat");  // rename cannot replace a folder
  write_text(game / "save0.dat" / "inside", "kept");
  EXPECT_FALSE(write_file_atomic(game / "save0.dat", "data"));
  EXPECT_EQ(read_text(game / "save0.dat" / "inside"), "kept");
  EXPECT_EQ(names_in(game), std::vector<std::string>{"save0.dat"});
  EXPECT_FALSE(write_file_atomic(game / "missing" / "x.dat", "data")) << "no folder to write in";
}

TEST_F(Files, StaleTemporariesOfEndedProcessesAreRemovedAndNothingElse) {
  const std::string dead = ".vestra-tmp-" + std::to_string(ended_process()) + "-aB3dE9-";
  const std::string alive = ".vestra-tmp-" + std::to_string(::getppid()) + "-aB3dE9-";
  write_text(game / (dead + "save0.dat"), "torn");
  fs::create_symlink(outside / "mine.txt", game / (dead + "kaiso.dat"));
  fs::create_directories(game / (dead + "folder"));
  write_text(game / (alive + "save0.dat"), "being written");
  write_text(game / "save0.dat.tmp", "not of our naming");
  write_text(game / ".vestra-tmp-x-save0.dat", "not of our naming");
  remove_stale_temporaries(game);
  std::vector<std::string> kept{".vestra-tmp-x-save0.dat", dead + "folder", alive + "save0.dat",
                                "save0.dat.tmp"};
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(names_in(game), kept);
  EXPECT_EQ(read_text(outside / "mine.txt"), "the player's own file");
}

TEST_F(Files, TheWritabilityProbeFollowsNoLinkAndLeavesNothing) {
  EXPECT_TRUE(folder_writable(game));
  EXPECT_TRUE(names_in(game).empty());
  // The probe name of earlier builds, planted as a link.
  fs::create_symlink(outside / "mine.txt", game / (".vestra-probe-" + std::to_string(::getpid())));
  EXPECT_TRUE(folder_writable(game));
  EXPECT_EQ(read_text(outside / "mine.txt"), "the player's own file");
  EXPECT_FALSE(folder_writable(game / "missing"));
}

TEST_F(Files, DamagedFilesAreSetAsideUnderNumberedNames) {
  const fs::path file = game / "save0.dat";
  for (int i = 0; i < 4; ++i) {
    write_text(file, "damaged " + std::to_string(i));
    const auto bad = set_aside(file);
    ASSERT_TRUE(bad);
    EXPECT_EQ(bad->filename(), i == 0 ? "save0.dat.bad" : "save0.dat.bad." + std::to_string(i));
  }
  EXPECT_FALSE(fs::exists(file));
  EXPECT_EQ(read_text(game / "save0.dat.bad"), "damaged 0");
  EXPECT_EQ(read_text(game / "save0.dat.bad.3"), "damaged 3");
  EXPECT_FALSE(set_aside(game / "missing")) << "nothing to set aside";
}

}  // namespace
}  // namespace vestra::test
