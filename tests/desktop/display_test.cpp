// The window at a scale: its size, clicks reaching the picture's pixels through
// it, the size kept for the next start, and PrintScreen's picture file.
#include <gtest/gtest.h>

#include <optional>
#include <utility>

#include "archive/png_io.h"
#include "support/game_builder.h"
#include "support/test_support.h"

// Last: Xlib's macros (None, Status, Bool) would break the headers above.
#include "support/desktop_session.h"

namespace vestra::test {
namespace {

namespace fs = std::filesystem;

// A green picture, then a click map of four quarters, each turning the
// picture its own colour: red top left, green top right, blue bottom left,
// yellow bottom right.
GameSources quarters() {
  return {{"vs_data",
           {{"_config", "TITLE:quarters\nGAME_ID:quarters\nMAKER_REG:Software\\VestraDisplay\n"},
            {"map", ":q\n4\n*tl,0,0,400,300\n*tr,400,0,800,300\n*bl,0,300,400,600\n*br,400,300,800,600\n"},
            {"main", "*gra S0G0\n*clickmap q\n{\n*gra SG00\n\\\n{\n*gra S0G0\n\\\n{\n*gra S00G\n\\\n{\n*gra SGG0\n\\\n}\n"}}}};
}

class DesktopDisplay : public ::testing::Test {
 protected:
  void SetUp() override {
    XSetErrorHandler(ignore_x_errors);
    if (x.name().empty()) GTEST_SKIP() << "Xvfb is not available";
    ASSERT_TRUE(build_game(dir / "game", quarters()));
  }
  // Starts the game; false when its window did not come.
  bool start(const std::vector<std::string>& options) {
    game.pid = spawn_game(dir / "game", dir.path(),
                          {"DISPLAY=" + x.name(), "SDL_AUDIODRIVER=dummy", "ASAN_OPTIONS=detect_leaks=0",
                           "HOME=" + dir.path().string(), "XDG_PICTURES_DIR=" + (dir / "pictures").string()},
                          options);
    if (game.pid <= 0) return false;
    d = x.connect();
    main = d ? wait_for_window(d, "quarters") : 0;
    return main != 0;
  }
  void stop() {
    int status = -1;
    EXPECT_TRUE(close_through_confirmation(d, main, dir.path(), game, status)) << read_text(dir / "err.txt");
    XCloseDisplay(d);
    d = nullptr;
  }
  struct WindowSize {
    int width, height;
  };
  WindowSize size() {
    XWindowAttributes a{};
    XGetWindowAttributes(d, main, &a);
    return {a.width, a.height};
  }
  ~DesktopDisplay() override {
    if (d) XCloseDisplay(d);
  }
  XServer x;
  TempDir dir;
  Child game;
  Display* d = nullptr;
  Window main = 0;
};

TEST_F(DesktopDisplay, TwiceTheSizeMapsClicksAndIsKeptForTheNextStart) {
  ASSERT_TRUE(start({"--scale", "2"})) << read_text(dir / "err.txt");
  const auto s = size();
  EXPECT_EQ(s.width, 1600);
  EXPECT_EQ(s.height, 1248);
  // The picture starts 48 window pixels down, each of its pixels 2x2.
  EXPECT_TRUE(wait_for([&] { return window_pixel(d, main, 400, 248) == 0x00FF00; }))
      << std::hex << window_pixel(d, main, 400, 248);
  // Window (700, 548) is picture (350, 250): the top-left quarter. Taken
  // unscaled it would be (700, 524), the bottom right.
  click_window(d, main, 700, 548);
  EXPECT_TRUE(wait_for([&] { return window_pixel(d, main, 400, 248) == 0xFF0000; }))
      << std::hex << window_pixel(d, main, 400, 248);
  // The menus take the mouse at the same scale: window (464, 20) is the tool
  // strip's "表示" at (232, 10), whose menu opens white below it. Taken
  // unscaled, (464, 20) is past the strip's last button.
  click_window(d, main, 464, 20);
  auto white = [&](uint32_t p) { return (p & 0xE0E0E0) == 0xE0E0E0; };
  EXPECT_TRUE(wait_for([&] { return white(window_pixel(d, main, 480, 110)); }))
      << std::hex << window_pixel(d, main, 480, 110);
  stop();
  const std::string kept = read_text(dir / "config/vestra/display.ini");
  EXPECT_NE(kept.find("Scale=2"), std::string::npos) << kept;

  // Started again without --scale, the window comes back at that size.
  ASSERT_TRUE(start({})) << read_text(dir / "err.txt");
  EXPECT_EQ(size().width, 1600);
  EXPECT_EQ(size().height, 1248);
  stop();
}

TEST_F(DesktopDisplay, PrintScreenWritesThePictureAmongTheUsersPictures) {
  ASSERT_TRUE(start({})) << read_text(dir / "err.txt");
  ASSERT_TRUE(wait_for([&] { return window_pixel(d, main, 400, 324) == 0x00FF00; }));
  XSetInputFocus(d, main, RevertToParent, CurrentTime);
  XTestFakeKeyEvent(d, XKeysymToKeycode(d, XK_Print), True, CurrentTime);
  XTestFakeKeyEvent(d, XKeysymToKeycode(d, XK_Print), False, CurrentTime);
  XSync(d, False);
  fs::path shot;
  EXPECT_TRUE(wait_for([&] {
    std::error_code ec;
    for (const auto& f : fs::directory_iterator(dir / "pictures/Vestra", ec))
      if (f.path().extension() == ".png") shot = f.path();
    return !shot.empty();
  })) << read_text(dir / "err.txt");
  stop();
  ASSERT_FALSE(shot.empty());
  EXPECT_EQ(shot.filename().string().rfind("quarters 20", 0), 0u) << shot;
  // Written whole before it was named: read once it is there.
  const auto picture = read_png(shot);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->width(), 800);
  EXPECT_EQ(picture->height(), 600);
  const uint8_t* p = picture->row(100) + 100 * 3;
  EXPECT_EQ(p[0], 0);
  EXPECT_EQ(p[1], 255);
  EXPECT_EQ(p[2], 0);
}

// The windows a window manager manages, by the list it keeps on the root.
std::vector<Window> managed_windows(Display* d) {
  Atom type;
  int format;
  unsigned long items = 0, after;
  unsigned char* data = nullptr;
  std::vector<Window> out;
  if (XGetWindowProperty(d, DefaultRootWindow(d), XInternAtom(d, "_NET_CLIENT_LIST", False), 0, 1024, False,
                         XA_WINDOW, &type, &format, &items, &after, &data) == Success && data) {
    const auto* w = reinterpret_cast<const Window*>(data);
    out.assign(w, w + items);
    XFree(data);
  }
  return out;
}

// The window's client area on the screen, once the window manager has framed
// it (its frame's sizes are then on the window); nothing before.
std::optional<std::pair<int, int>> framed_place(Display* d, Window w) {
  Atom type;
  int format;
  unsigned long items = 0, after;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(d, w, XInternAtom(d, "_NET_FRAME_EXTENTS", False), 0, 4, False, XA_CARDINAL, &type,
                         &format, &items, &after, &data) != Success || !data)
    return std::nullopt;
  XFree(data);
  if (items != 4) return std::nullopt;
  int x = 0, y = 0;
  Window child;
  XTranslateCoordinates(d, w, DefaultRootWindow(d), 0, 0, &x, &y, &child);
  return std::pair{x, y};
}

// Under a window manager, whose frame puts a caption above the window, the
// window comes back where it was left, and again at the start after.
TEST(DesktopDisplayManaged, TheWindowComesBackWhereItWasLeft) {
  XSetErrorHandler(ignore_x_errors);
  XServer x;
  if (x.name().empty()) GTEST_SKIP() << "Xvfb is not available";
  TempDir dir;
  ASSERT_TRUE(build_game(dir / "game", quarters()));
  Child wm;
  {
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    wm.pid = spawn({"openbox"}, {"DISPLAY=" + x.name(), "HOME=" + dir.path().string()}, &fa);
    posix_spawn_file_actions_destroy(&fa);
  }
  Display* d = x.connect();
  ASSERT_TRUE(d);
  // No window manager in reach: nothing frames the window.
  auto managing = [&] {
    Atom type;
    int format;
    unsigned long items = 0, after;
    unsigned char* data = nullptr;
    const bool yes = XGetWindowProperty(d, DefaultRootWindow(d), XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False),
                                        0, 1, False, XA_WINDOW, &type, &format, &items, &after, &data) == Success &&
                     data && items == 1;
    if (data) XFree(data);
    return yes;
  };
  if (wm.pid <= 0 || !wait_for(managing, std::chrono::seconds(60))) {
    XCloseDisplay(d);
    GTEST_SKIP() << "openbox is not available";
  }
  std::vector<std::pair<int, int>> places;
  for (int start = 0; start < 3; ++start) {
    SCOPED_TRACE(start);
    Child game;
    game.pid = spawn_game(dir / "game", dir.path(), {"DISPLAY=" + x.name(), "SDL_AUDIODRIVER=dummy",
                                                     "ASAN_OPTIONS=detect_leaks=0", "HOME=" + dir.path().string()});
    ASSERT_GT(game.pid, 0);
    Window main = 0;
    std::optional<std::pair<int, int>> place;
    ASSERT_TRUE(wait_for([&] {
      for (Window w : managed_windows(d))
        if (window_name(d, w) == "quarters") main = w;
      return main && (place = framed_place(d, main));
    })) << read_text(dir / "err.txt");
    places.push_back(*place);
    int status = -1;
    ASSERT_TRUE(close_through_confirmation(d, main, dir.path(), game, status)) << read_text(dir / "err.txt");
  }
  XCloseDisplay(d);
  EXPECT_EQ(places[1], places[0]) << "moved from (" << places[0].first << ", " << places[0].second << ")";
  EXPECT_EQ(places[2], places[0]);
}

}  // namespace
}  // namespace vestra::test
