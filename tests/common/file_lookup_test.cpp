// Names the engine builds, found whatever the letter case on disk, and the
// folder listings that lookup keeps.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "common/file_lookup.h"
#include "support/test_support.h"

namespace vestra::test {
namespace {

namespace fs = std::filesystem;

struct Case {
  std::vector<std::string> on_disk;  // files to create; a trailing '/' makes a folder
  std::string asked;
  std::string found;  // relative to the folder
};

class Lookup : public ::testing::TestWithParam<Case> {};

TEST_P(Lookup, FindsTheEntryOnDisk) {
  TempDir dir;
  for (const std::string& name : GetParam().on_disk) {
    if (name.ends_with('/')) fs::create_directories(dir / name);
    else write_text(dir / name, name);
  }
  FileLookup files;
  EXPECT_EQ(files.find(dir.path(), GetParam().asked), dir / GetParam().found);
}

INSTANTIATE_TEST_SUITE_P(
    Names, Lookup,
    ::testing::Values(
        Case{{"vs_data.vsa"}, "vs_data.vsa", "vs_data.vsa"},
        Case{{"VS_DATA.VSA"}, "vs_data.vsa", "VS_DATA.VSA"},
        Case{{"Vs_data.VSA"}, "vs_data.vsa", "Vs_data.VSA"},
        // The exact name wins over any other spelling, wherever it sorts.
        Case{{"VS_DATA.VSA", "vs_data.vsa", "Vs_Data.vsa"}, "vs_data.vsa", "vs_data.vsa"},
        // Several spellings and none exact: the first in byte order, every time.
        Case{{"save07.DAT", "SAVE07.DAT", "Save07.dat"}, "save07.dat", "SAVE07.DAT"},
        // Folders too, and a file missing from a folder found keeps the engine's name.
        Case{{"SAVE/", "SAVE/SAVE07.DAT"}, "save/save07.dat", "SAVE/SAVE07.DAT"},
        Case{{"SAVE/"}, "save/save08.dat", "SAVE/save08.dat"},
        Case{{}, "save/save07.dat", "save/save07.dat"},
        // A folder missing stops the search: what follows keeps its spelling.
        Case{{"other/SAVE07.DAT"}, "save/save07.dat", "save/save07.dat"},
        Case{{"MOVIE/", "MOVIE/OP.AVI"}, "movie//./op.avi", "MOVIE/./OP.AVI"},
        // Only ASCII letters fold: other bytes must match as they are.
        Case{{"ムービー.AVI"}, "ムービー.avi", "ムービー.AVI"},
        Case{{"É.avi"}, "é.avi", "é.avi"},
        Case{{"A_B.vsa"}, "a_b.VSA", "A_B.vsa"},
        Case{{"[.vsa"}, "{.vsa", "{.vsa"}));

TEST(FileLookup, AWholePathIsResolvedFromTheRoot) {
  TempDir dir;
  fs::create_directories(dir / "Media" / "Disc1");
  FileLookup files;
  EXPECT_EQ(files.resolve(dir / "MEDIA" / "disc1"), dir / "Media" / "Disc1");
  EXPECT_EQ(files.resolve(dir / "MEDIA" / "disc2"), dir / "Media" / "disc2");
}

// Sets the folder's modification time, as a change from outside would.
void touch_folder(const fs::path& folder, time_t seconds) {
  const timespec times[2] = {{seconds, 0}, {seconds, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, folder.c_str(), times, 0), 0);
}

TEST(FileLookup, AFolderIsListedOnceForAllItsLookups) {
  TempDir dir;
  fs::create_directories(dir / "SAVE");
  write_text(dir / "SAVE" / "SAVE07.DAT", "x");
  FileLookup files;
  for (int slot = 1; slot <= 99; ++slot)
    files.find(dir.path(), std::string(slot < 10 ? "save/save0" : "save/save") + std::to_string(slot) + ".dat");
  EXPECT_EQ(files.find(dir.path(), "save/save07.dat"), dir / "SAVE" / "SAVE07.DAT");
  EXPECT_EQ(files.listings_read(), 2u) << "the game folder once, for SAVE, and SAVE once";
  // Names that exist as asked need no listing at all.
  FileLookup exact;
  exact.find(dir.path(), "SAVE/SAVE07.DAT");
  EXPECT_EQ(exact.listings_read(), 0u);
}

TEST(FileLookup, AFolderChangedFromOutsideIsListedAgain) {
  TempDir dir;
  touch_folder(dir.path(), 1000000);
  FileLookup files;
  EXPECT_EQ(files.find(dir.path(), "panic.bmp"), dir / "panic.bmp");
  write_text(dir / "PANIC.BMP", "x");
  touch_folder(dir.path(), 1000000);
  EXPECT_EQ(files.find(dir.path(), "panic.bmp"), dir / "panic.bmp")
      << "within one tick of the folder's clock the listing stands";
  touch_folder(dir.path(), 1000002);
  EXPECT_EQ(files.find(dir.path(), "panic.bmp"), dir / "PANIC.BMP");
}

TEST(FileLookup, AForgottenFolderIsListedAgain) {
  TempDir dir;
  write_text(dir / "SAVE0.DAT", "x");
  touch_folder(dir.path(), 1000000);
  FileLookup files;
  EXPECT_EQ(files.find(dir.path(), "save0.dat"), dir / "SAVE0.DAT");
  fs::rename(dir / "SAVE0.DAT", dir / "SAVE0.DAT.bad");
  touch_folder(dir.path(), 1000000);
  files.forget(dir.path() / ".");
  EXPECT_EQ(files.find(dir.path(), "save0.dat"), dir / "save0.dat")
      << "forgotten under another spelling of the same folder";
}

}  // namespace
}  // namespace vestra::test
