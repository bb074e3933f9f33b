// The real SDL window on a private X server: its caption and size, scaling when
// resized, and closing through the confirmation box.
#include <gtest/gtest.h>

#include "support/test_support.h"

// Last: Xlib's macros (None, Status, Bool) would break the headers above.
#include "support/desktop_session.h"

namespace vestra::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

TEST(DesktopWindow, OpensWithItsCaptionScalesAndClosesThroughTheConfirmation) {
  XSetErrorHandler(ignore_x_errors);
  XServer x;
  if (x.name().empty()) GTEST_SKIP() << "Xvfb is not available";
  TempDir dir;
  fs::path game = VESTRA_DEMO_GAME;
  if (!fs::exists(game / "vs_data.vsa")) {
    game = empty_game(dir);
  }
  // The caption is the game's title, as the headless runner reports it.
  auto dump = run_headless(game, "0 dump " + (dir / "d.json").string() + "\n0 quit\n",
                           {"--save-dir", (dir / "saves").string()});
  ASSERT_EQ(dump.exit_code, 0) << dump.err;
  std::string title = read_json(dir / "d.json")["definition"]["TITLE"];

  Child game_process;
  // The X, D-Bus and GL libraries under the window keep memory to the end; the
  // engine's own leaks are checked by the headless runs.
  game_process.pid =
      spawn_game(game, dir.path(), {"DISPLAY=" + x.name(), "SDL_AUDIODRIVER=dummy", "ASAN_OPTIONS=detect_leaks=0"});
  ASSERT_GT(game_process.pid, 0);
  Display* d = x.connect();
  ASSERT_NE(d, nullptr);
  const Window main = wait_for_window(d, title);
  ASSERT_NE(main, 0u) << "no window titled '" << title << "'";
  XWindowAttributes a;
  ASSERT_TRUE(XGetWindowAttributes(d, main, &a));
  EXPECT_EQ(a.width, 800);
  EXPECT_EQ(a.height, 624);

  // Twice the size: the 24-pixel tool strip becomes 48 pixels high, and at a
  // wider aspect the picture stays centred between black bars.
  const uint32_t strip = 0xD4D0C8;
  XResizeWindow(d, main, 1600, 1248);
  XSync(d, False);
  EXPECT_TRUE(wait_for([&] { return window_pixel(d, main, 800, 40) == strip; }))
      << std::hex << window_pixel(d, main, 800, 40);
  EXPECT_NE(window_pixel(d, main, 800, 52), strip);
  XResizeWindow(d, main, 1200, 624);
  XSync(d, False);
  EXPECT_TRUE(wait_for([&] {
    return window_pixel(d, main, 600, 10) == strip && window_pixel(d, main, 100, 10) == 0 &&
           window_pixel(d, main, 1100, 10) == 0;
  })) << std::hex << window_pixel(d, main, 100, 10);

  // The close button asks "ゲームを終了しますか？"; Return chooses OK.
  int status = -1;
  const bool exited = close_through_confirmation(d, main, dir.path(), game_process, status);
  XCloseDisplay(d);
  ASSERT_TRUE(exited) << "no confirmation box, or the game did not close: "
                      << read_text(dir / "err.txt");
  EXPECT_TRUE(WIFEXITED(status)) << read_text(dir / "err.txt");
  EXPECT_EQ(WEXITSTATUS(status), 0) << read_text(dir / "err.txt");
}

}  // namespace
}  // namespace vestra::test
