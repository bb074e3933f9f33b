// Screenshots: the folder they go to, their names, and the files written.
#include "platform/screenshots.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "archive/png_io.h"
#include "support/test_support.h"

namespace vestra::platform {
namespace {

namespace fs = std::filesystem;
using opt = std::optional<std::string>;

TEST(Screenshots, ThePicturesFolderFromWhatTheSystemSays) {
  // The first usable answer wins: the variable, then the tool's answer, then Pictures under the
  // home folder. A relative path is passed over, as is a tool's answer equal to the home folder,
  // even with a slash at its end. An empty home counts as none.
  struct Case {
    opt env, xdg, home;
    std::optional<fs::path> expected;
  } cases[] = {
      {"/data/pics", "/home/u/Bilder", "/home/u", fs::path("/data/pics")},
      {"relative", "/home/u/Bilder", "/home/u", fs::path("/home/u/Bilder")},
      {std::nullopt, "/home/u/Bilder", "/home/u", fs::path("/home/u/Bilder")},
      // xdg-user-dir answers the home folder when no pictures folder is set.
      {std::nullopt, "/home/u", "/home/u", fs::path("/home/u/Pictures")},
      {std::nullopt, "/home/u/", "/home/u", fs::path("/home/u/Pictures")},
      {std::nullopt, std::nullopt, "/home/u", fs::path("/home/u/Pictures")},
      {std::nullopt, "Bilder", "/home/u", fs::path("/home/u/Pictures")},
      {std::nullopt, "/srv/pics", std::nullopt, fs::path("/srv/pics")},
      {std::nullopt, std::nullopt, std::nullopt, std::nullopt},
      {std::nullopt, std::nullopt, "", std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(pictures_folder(c.env, c.xdg, c.home), c.expected)
        << c.env.value_or("-") << " " << c.xdg.value_or("-") << " " << c.home.value_or("-");
}

// The real lookup: the variable first, then the user's folder list through
// xdg-user-dir.
TEST(Screenshots, TheFolderOfThisUser) {
  test::TempDir home;
  // The variable is given an absolute path, so it decides before the user's folder list is
  // consulted.
  setenv("XDG_PICTURES_DIR", (home / "direct").c_str(), 1);
  EXPECT_EQ(screenshot_folder(), home / "direct" / "Vestra");
  unsetenv("XDG_PICTURES_DIR");
  setenv("HOME", home.path().c_str(), 1);
  // Without this variable xdg-user-dir reads .config under HOME, which is now the test's folder,
  // so the list written below is the one it finds.
  unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(screenshot_folder(), home / "Pictures" / "Vestra") << "nothing set";
  test::write_text(home / ".config/user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
  // The shell returns 0 when it finds the tool. The checks above hold with or without it, so only
  // the last one is skipped.
  const int has_tool = std::system("command -v xdg-user-dir >/dev/null 2>&1");
  if (has_tool != 0) GTEST_SKIP() << "xdg-user-dir is not installed";
  EXPECT_EQ(screenshot_folder(), home / "Bilder" / "Vestra");
}

TEST(Screenshots, NamedAfterTheGameAndTheTime) {
  std::tm when{};
  // tm_year counts from 1900 and tm_mon from 0, so 126 and 0 mean January 2026.
  when.tm_year = 126, when.tm_mon = 0, when.tm_mday = 2, when.tm_hour = 3, when.tm_min = 4, when.tm_sec = 5;
  // Leading dots and spaces are dropped, and separators, colons and tabs each become an
  // underscore. A title with nothing left takes the name Vestra.
  struct Case {
    std::string title, expected;
  } cases[] = {
      {"夏の庭", "夏の庭 2026-01-02 03-04-05.png"},
      {"../a/b:c\\d\te", "_a_b_c_d_e 2026-01-02 03-04-05.png"},  // no folder can be reached
      {" . ", "Vestra 2026-01-02 03-04-05.png"},
      {"", "Vestra 2026-01-02 03-04-05.png"},
  };
  for (const Case& c : cases) EXPECT_EQ(screenshot_name(c.title, when), c.expected) << c.title;
  // A long title is cut at a whole character: 33 of the three-byte あ fit in 100 bytes.
  std::string long_title;
  // The title is 180 bytes long. A cut at byte 100 would split the 34th character, so 99 bytes
  // stay; the time is added after the cut and does not count towards it.
  for (int i = 0; i < 60; ++i) long_title += "あ";
  EXPECT_EQ(screenshot_name(long_title, when), long_title.substr(0, 99) + " 2026-01-02 03-04-05.png");
}

TEST(Screenshots, WrittenAsNewFilesOfThePicture) {
  test::TempDir dir;
  Surface picture(800, 600);
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x) picture.row(y)[x * 3 + 1] = static_cast<uint8_t>(x ^ y);
  std::tm when{};
  // Days of the month count from 1, unlike the other fields, which may stay 0.
  when.tm_year = 126, when.tm_mday = 1;
  std::string error;
  // The test never makes this folder, so saving has to create it along with its parent.
  const auto first = save_screenshot(picture, dir / "pics/Vestra", "t", when, error);
  ASSERT_TRUE(first) << error;
  EXPECT_EQ(first->filename(), "t 2026-01-01 00-00-00.png");
  // The same title and time give the same name again, which must lead to a numbered file and not
  // an overwrite.
  const auto again = save_screenshot(picture, dir / "pics/Vestra", "t", when, error);
  ASSERT_TRUE(again) << error;
  EXPECT_EQ(again->filename(), "t 2026-01-01 00-00-00 (2).png") << "the first one stays";
  int files = 0;
  // Every regular file adds 1, so a temporary file left behind by either save would show in the
  // count.
  for (const auto& f : fs::directory_iterator(dir / "pics/Vestra")) files += f.is_regular_file();
  EXPECT_EQ(files, 2) << "nothing else is left in the folder";
  auto read = read_png(*first);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->width(), 800);
  EXPECT_EQ(read->height(), 600);
  EXPECT_EQ(std::vector<uint8_t>(read->data(), read->data() + read->size_bytes()),
            std::vector<uint8_t>(picture.data(), picture.data() + picture.size_bytes()));

  // A plain file stands where a parent folder is needed, so the folder cannot be made. The save
  // returns nothing and the error text has to mention the path.
  test::write_text(dir / "file", "in the way");
  EXPECT_FALSE(save_screenshot(picture, dir / "file/Vestra", "t", when, error));
  EXPECT_NE(error.find("file"), std::string::npos) << error;
}

}  // namespace
}  // namespace vestra::platform
