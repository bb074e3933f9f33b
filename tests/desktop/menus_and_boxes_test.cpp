// The real window driven as a player drives it, through XTest on a private X
// server: popup menus that close as desktop menus do, the close question drawn
// in the window, a dialog from the tool strip, and the signals that end a game.
// Every wait is for a condition on the screen or the process, never a fixed time.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>

#include "support/game_builder.h"
#include "support/test_support.h"
#include "support/window_config.h"

// Last: Xlib's macros (None, Status, Bool) would break the headers above.
#include "support/desktop_session.h"

namespace vestra::test {
namespace {

namespace fs = std::filesystem;

constexpr int kPictureTop = 24;  // the tool strip above the picture

// Three pages of white text over the black picture; saving is allowed, so the
// tool strip's "記録" opens the save list.
bool build_pages_game(const fs::path& game) {
  return build_game(game, {{"vs_data",
                            {{"_config", "TITLE:desktop\nGAME_ID:desk\nMAKER_REG:Software\\Desk\n" +
                                             kTestWindowDefinition},
                             {"main", "!S000=0\n!S028=1\nいちページ\n\\\nにページ\n\\\nさんページ\n\\\n"}}}});
}

// The window's pixels of a rectangle of its client area, red in the high byte.
std::vector<uint32_t> capture(Display* d, Window w, int x, int y, int width, int height) {
  std::vector<uint32_t> out;
  XImage* img = XGetImage(d, w, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height), AllPlanes, ZPixmap);
  if (!img) return out;
  for (int j = 0; j < height; ++j)
    for (int i = 0; i < width; ++i) out.push_back(static_cast<uint32_t>(XGetPixel(img, i, j)) & 0xFFFFFF);
  XDestroyImage(img);
  return out;
}

uint32_t pixel(Display* d, Window w, int x, int y) {
  auto p = capture(d, w, x, y, 1, 1);
  return p.empty() ? 0xFFFFFFFF : p[0];
}

bool light(uint32_t p) { return p != 0xFFFFFFFF && (p >> 16 & 0xFF) > 0xC0 && (p >> 8 & 0xFF) > 0xC0 && (p & 0xFF) > 0xC0; }
bool dark(uint32_t p) { return (p >> 16 & 0xFF) < 0x20 && (p >> 8 & 0xFF) < 0x20 && (p & 0xFF) < 0x20; }

// A press and release at (x, y) of the window's client area.
void click(Display* d, Window w, int x, int y, unsigned button = 1) {
  Window child;
  int ax = 0, ay = 0;
  XTranslateCoordinates(d, w, DefaultRootWindow(d), x, y, &ax, &ay, &child);
  XTestFakeMotionEvent(d, -1, ax, ay, CurrentTime);
  XTestFakeButtonEvent(d, button, True, CurrentTime);
  XTestFakeButtonEvent(d, button, False, CurrentTime);
  XSync(d, False);
}

// The text lines of the page, left of the click-wait mark.
std::vector<uint32_t> page(Display* d, Window w) { return capture(d, w, 0, kPictureTop + 400, 700, 120); }

bool has_text(const std::vector<uint32_t>& pixels) {
  for (uint32_t p : pixels)
    if (light(p)) return true;
  return false;
}

// A game started on a private server, its window found and its first page drawn.
struct Session {
  XServer x;
  TempDir dir;
  Child game;
  Display* d = nullptr;
  Window main = 0;
  std::string skip;  // why the test cannot run here

  Session() {
    XSetErrorHandler(ignore_x_errors);
    if (x.name().empty()) {
      skip = "Xvfb is not available";
      return;
    }
    if (!build_pages_game(dir / "game")) return;
    // Pages drawn whole at once, so that a page on the screen is a page finished.
    fs::create_directories(dir / "config" / "Software");
    write_text(dir / "config" / "Software" / "Desk.ini", "[desk]\nDelay=1\n");
    game.pid = spawn_game(dir / "game", dir.path(),
                          {"DISPLAY=" + x.name(), "SDL_AUDIODRIVER=dummy", "ASAN_OPTIONS=detect_leaks=0"});
    d = x.connect();
    if (game.pid <= 0 || !d) return;
    main = wait_for_window(d, "desktop");
    // The first page, once it has stopped changing.
    if (main)
      wait_for([&] {
        const auto before = page(d, main);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        return has_text(before) && page(d, main) == before;
      });
  }
  ~Session() {
    if (d) XCloseDisplay(d);
  }
  bool ready() const { return main != 0 && has_text(page(d, main)); }
  std::string err() const { return read_text(dir / "err.txt"); }
};

TEST(DesktopMenus, APopupClosesOnEscAClickOutsideAndASecondRightClickAndThenAClickTurnsThePage) {
  Session s;
  if (!s.skip.empty()) GTEST_SKIP() << s.skip;
  ASSERT_TRUE(s.ready()) << s.err();
  const std::vector<uint32_t> first = page(s.d, s.main);
  // The right-click menu opens 16 pixels right of the click: a point inside it.
  const int mx = 300, my = kPictureTop + 200;
  auto menu_shown = [&] { return light(pixel(s.d, s.main, mx + 16 + 30, my + 10)); };
  struct Dismissal {
    const char* name;
    std::function<void()> act;
  };
  const Dismissal dismissals[] = {
      {"Esc", [&] { press_key(s.d, s.main, XK_Escape); }},
      {"a click outside", [&] { click(s.d, s.main, 100, kPictureTop + 100); }},
      {"a second right click", [&] { click(s.d, s.main, mx, my, 3); }},
  };
  for (const Dismissal& dm : dismissals) {
    SCOPED_TRACE(dm.name);
    click(s.d, s.main, mx, my, 3);
    ASSERT_TRUE(wait_for(menu_shown)) << "the menu did not open: " << s.err();
    dm.act();
    EXPECT_TRUE(wait_for([&] { return dark(pixel(s.d, s.main, mx + 16 + 30, my + 10)); }))
        << "the menu stayed up";
  }
  // None of those clicks reached the story; the next one turns the page.
  EXPECT_EQ(page(s.d, s.main), first);
  click(s.d, s.main, mx, my);
  EXPECT_TRUE(wait_for([&] {
    const auto now = page(s.d, s.main);
    return has_text(now) && now != first;
  })) << "the page did not turn";
}

TEST(DesktopBoxes, TheCloseQuestionIsDrawnInTheWindowAndAnsweredCancelThenOk) {
  Session s;
  if (!s.skip.empty()) GTEST_SKIP() << s.skip;
  ASSERT_TRUE(s.ready()) << s.err();
  // The box is centred over the client area, which is black there.
  auto box_shown = [&] { return light(pixel(s.d, s.main, 400, 312)); };
  ASSERT_TRUE(dark(pixel(s.d, s.main, 400, 312)));
  request_close(s.d, s.main);
  ASSERT_TRUE(wait_for([&] { return boxes_shown(s.dir.path(), kCloseQuestion) == 1 && box_shown(); })) << s.err();
  // No window of its own: the question is part of the game's window.
  EXPECT_EQ(windows_named(s.d, "desktop").size(), 1u);
  press_key(s.d, s.main, XK_Escape);
  ASSERT_TRUE(wait_for([&] { return !box_shown(); })) << "Esc did not answer the box";
  int status = -1;
  EXPECT_EQ(waitpid(s.game.pid, &status, WNOHANG), 0) << "Cancel ended the game";

  const fs::path system_data = s.dir / "saves" / "save0.dat";
  fs::remove(system_data);
  ASSERT_TRUE(close_through_confirmation(s.d, s.main, s.dir.path(), s.game, status)) << s.err();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << s.err();
  EXPECT_EQ(boxes_shown(s.dir.path(), kCloseQuestion), 2);
  EXPECT_TRUE(fs::exists(system_data)) << "the system data was not written";
}

// The tool strip's buttons, left to right: runs of the buttons' colour along a
// row of the strip. The middle of each, in client pixels.
std::vector<int> strip_buttons(Display* d, Window w) {
  const uint32_t strip = 0xD4D0C8;
  const auto row = capture(d, w, 0, 10, 800, 1);
  std::vector<int> middles;
  for (size_t x = 0; x < row.size();) {
    if (row[x] == strip) {
      ++x;
      continue;
    }
    const size_t start = x;
    while (x < row.size() && row[x] != strip) ++x;
    if (x - start >= 16) middles.push_back(static_cast<int>((start + x) / 2));
  }
  return middles;
}

TEST(DesktopDialogs, TheSaveListOpensFromTheToolStripAndClosesWithEsc) {
  Session s;
  if (!s.skip.empty()) GTEST_SKIP() << s.skip;
  ASSERT_TRUE(s.ready()) << s.err();
  // "終了", "読込", "記録", "設定" and the window's own "表示".
  std::vector<int> buttons;
  ASSERT_TRUE(wait_for([&] { return (buttons = strip_buttons(s.d, s.main)).size() == 5; }))
      << buttons.size() << " buttons";
  auto dialog_shown = [&] { return light(pixel(s.d, s.main, 400, 300)); };
  ASSERT_TRUE(dark(pixel(s.d, s.main, 400, 300)));
  click(s.d, s.main, buttons[2], 10);
  ASSERT_TRUE(wait_for(dialog_shown)) << "no save list: " << s.err();
  press_key(s.d, s.main, XK_Escape);
  EXPECT_TRUE(wait_for([&] { return !dialog_shown(); })) << "the save list stayed";
  // The game goes on: a click turns the page.
  const auto first = page(s.d, s.main);
  click(s.d, s.main, 300, kPictureTop + 200);
  EXPECT_TRUE(wait_for([&] { return page(s.d, s.main) != first; }));
}

// A logout, `timeout` or Ctrl+C: the game ends at once, unasked, with its
// system data written as a confirmed close writes it.
TEST(DesktopWindow, SignalsEndTheGameWithoutAskingAndWriteItsData) {
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(sig);
    Session s;
    if (!s.skip.empty()) GTEST_SKIP() << s.skip;
    ASSERT_TRUE(s.ready()) << s.err();
    const fs::path system_data = s.dir / "saves" / "save0.dat";
    fs::remove(system_data);
    kill(s.game.pid, sig);
    int status = -1;
    const pid_t pid = s.game.pid;
    ASSERT_TRUE(wait_for([&] { return waitpid(pid, &status, WNOHANG) == pid; })) << s.err();
    s.game.pid = -1;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << s.err();
    EXPECT_EQ(boxes_shown(s.dir.path(), kCloseQuestion), 0) << s.err();
    EXPECT_TRUE(fs::exists(system_data));
  }
}

}  // namespace
}  // namespace vestra::test
