// Vestra started from the desktop's menu names no game: the game chooser opens
// in the window on the last game played, Return plays it, Esc leaves.
#include <gtest/gtest.h>

#include "platform/registry.h"
#include "shell/game_chooser.h"
#include "support/game_builder.h"
#include "support/test_support.h"

// Last: Xlib's macros would break the headers above.
#include "support/desktop_session.h"

namespace vestra::test {
namespace {

namespace fs = std::filesystem;

// vestra with no game folder, from a folder that holds none.
pid_t spawn_without_a_game(const fs::path& dir, const std::vector<std::string>& env) {
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 1, (dir / "out.txt").c_str(), O_WRONLY | O_CREAT, 0644);
  posix_spawn_file_actions_addopen(&fa, 2, (dir / "err.txt").c_str(), O_WRONLY | O_CREAT, 0644);
  posix_spawn_file_actions_addchdir_np(&fa, dir.c_str());
  const pid_t pid = spawn({VESTRA_BIN, "--config-dir", (dir / "config").string(), "--save-dir",
                           (dir / "saves").string()},
                          env, &fa);
  posix_spawn_file_actions_destroy(&fa);
  return pid;
}

class DesktopChooser : public ::testing::Test {
 protected:
  void SetUp() override {
    if (x.name().empty()) GTEST_SKIP() << "Xvfb is not available";
    // A busy machine may take a moment before the new server takes clients.
    wait_for([&] { return (d = x.connect()) != nullptr; }, std::chrono::seconds(20));
    ASSERT_NE(d, nullptr);
    XSetErrorHandler(ignore_x_errors);
  }
  void TearDown() override {
    if (d) XCloseDisplay(d);
  }
  void start() {
    game.pid = spawn_without_a_game(dir.path(), {"DISPLAY=" + x.name(), "SDL_AUDIODRIVER=dummy",
                                                 "ASAN_OPTIONS=detect_leaks=0"});
    ASSERT_GT(game.pid, 0);
  }

  // A game titled `title` at `folder`, played last: the chooser opens on it.
  void last_played(const fs::path& folder, const std::string& title) {
    ASSERT_TRUE(build_game(folder, {{"vs_data", {{"_config", "TITLE:" + title + "\nGAME_ID:chosen\n"
                                                              "MAKER_REG:Software\\VestraTest\n"},
                                                 {"main", "こんにちは\n\\\n"}}}}));
    platform::IniRegistry store(dir / "config");
    game_chooser::remember(store, folder);
  }

  XServer x;
  TempDir dir;
  Display* d = nullptr;
  Child game;
};

TEST_F(DesktopChooser, ReturnPlaysTheLastGamePlayed) {
  const fs::path chosen = dir / "games" / "last";
  ASSERT_NO_FATAL_FAILURE(last_played(chosen, "選ばれたゲーム"));
  start();
  const Window chooser = wait_for_window(d, "Vestra");
  ASSERT_NE(chooser, 0u) << "no game chooser: " << read_text(dir / "err.txt");
  EXPECT_TRUE(windows_named(d, "選ばれたゲーム").empty()) << "the game waits for the player's word";
  Window main = 0;
  EXPECT_TRUE(wait_for([&] {
    press_key(d, chooser, XK_Return);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    auto w = windows_named(d, "選ばれたゲーム");
    if (w.size() == 1) main = w[0];
    return main != 0;
  })) << "Return did not start the last game: " << read_text(dir / "err.txt");
  ASSERT_NE(main, 0u);
  int status = -1;
  ASSERT_TRUE(close_through_confirmation(d, main, dir.path(), game, status)) << read_text(dir / "err.txt");
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << read_text(dir / "err.txt");
  platform::IniRegistry store(dir / "config");
  EXPECT_EQ(game_chooser::last_game(store), chosen) << "still the last game";
}

TEST_F(DesktopChooser, AFolderPathLongerThanAFieldOfOldKeepsWhole) {
  // Nested Japanese folder names: over 300 bytes of path in UTF-8.
  fs::path chosen = dir / "games";
  for (int i = 0; i < 8; ++i) chosen /= "とても長いフォルダの名前" + std::to_string(i);
  ASSERT_GT(chosen.string().size(), 300u);
  ASSERT_NO_FATAL_FAILURE(last_played(chosen, "奥のゲーム"));
  start();
  const Window chooser = wait_for_window(d, "Vestra");
  ASSERT_NE(chooser, 0u) << "no game chooser: " << read_text(dir / "err.txt");
  // A click in the folder field hands its text to the chooser as typed: the
  // whole path must come back, or 遊ぶ finds no game there. The dialog
  // (560x380) stands in the middle of the 800x624 window, under its title bar;
  // the field is 32 to 52 below the top of its controls, 遊ぶ at 292-372 across
  // and 348-372 down.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  click_window(d, chooser, 400, 174);
  Window main = 0;
  EXPECT_TRUE(wait_for([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    click_window(d, chooser, 452, 492);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    auto w = windows_named(d, "奥のゲーム");
    if (w.size() == 1) main = w[0];
    return main != 0;
  }, std::chrono::seconds(60))) << "遊ぶ did not start the game: " << read_text(dir / "err.txt");
  ASSERT_NE(main, 0u);
  int status = -1;
  ASSERT_TRUE(close_through_confirmation(d, main, dir.path(), game, status)) << read_text(dir / "err.txt");
}

TEST_F(DesktopChooser, EscapeLeavesWithoutAGame) {
  start();
  const Window chooser = wait_for_window(d, "Vestra");
  ASSERT_NE(chooser, 0u) << "no game chooser: " << read_text(dir / "err.txt");
  int status = -1;
  const pid_t pid = game.pid;
  ASSERT_TRUE(wait_for([&] {
    press_key(d, chooser, XK_Escape);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    return waitpid(pid, &status, WNOHANG) == pid;
  })) << read_text(dir / "err.txt");
  game.pid = -1;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << read_text(dir / "err.txt");
  EXPECT_FALSE(fs::exists(dir / "saves" / "save0.dat")) << "no game ran";
}

}  // namespace
}  // namespace vestra::test
