// The real SDL window on a private X server: its caption and size, scaling when
// resized, and closing through the confirmation box.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "support/test_support.h"

// Last: Xlib's macros (None, Status, Bool) would break the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

extern char** environ;

namespace vestra::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

pid_t spawn(const std::vector<std::string>& args, const std::vector<std::string>& env,
            posix_spawn_file_actions_t* fa = nullptr) {
  std::vector<std::string> a = args, e;
  // The given variables replace inherited ones of the same name.
  auto overridden = [&](std::string_view var) {
    for (const auto& v : env)
      if (var.substr(0, var.find('=') + 1) == std::string_view(v).substr(0, v.find('=') + 1))
        return true;
    return false;
  };
  for (char** p = environ; *p; ++p)
    if (!overridden(*p)) e.emplace_back(*p);
  e.insert(e.end(), env.begin(), env.end());
  std::vector<char*> av, ev;
  for (auto& s : a) av.push_back(s.data());
  for (auto& s : e) ev.push_back(s.data());
  av.push_back(nullptr);
  ev.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawnp(&pid, av[0], fa, nullptr, av.data(), ev.data()) != 0) return -1;
  return pid;
}

class XServer {
 public:
  XServer() {
    int fds[2];
    if (pipe(fds) != 0) return;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, fds[1], 3);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    pid_ = spawn({"Xvfb", "-displayfd", "3", "-screen", "0", "1600x1300x24", "-nolisten", "tcp"},
                 {}, &fa);
    posix_spawn_file_actions_destroy(&fa);
    close(fds[1]);
    char buf[32] = {};
    ssize_t n = pid_ > 0 ? read(fds[0], buf, sizeof buf - 1) : 0;
    close(fds[0]);
    if (n > 0) name_ = ":" + std::to_string(std::atoi(buf));
  }
  ~XServer() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  const std::string& name() const { return name_; }

 private:
  pid_t pid_ = -1;
  std::string name_;
};

std::string window_name(Display* d, Window w) {
  Atom utf8 = XInternAtom(d, "UTF8_STRING", False), net = XInternAtom(d, "_NET_WM_NAME", False);
  Atom type;
  int format;
  unsigned long items, after;
  unsigned char* data = nullptr;
  std::string out;
  if (XGetWindowProperty(d, w, net, 0, 1024, False, utf8, &type, &format, &items, &after, &data) ==
          Success && data) {
    out.assign(reinterpret_cast<char*>(data), items);
    XFree(data);
  }
  return out;
}

// Top-level windows whose caption is `name`.
std::vector<Window> windows_named(Display* d, const std::string& name) {
  Window root_ret, parent;
  Window* kids = nullptr;
  unsigned n = 0;
  std::vector<Window> out;
  if (XQueryTree(d, DefaultRootWindow(d), &root_ret, &parent, &kids, &n)) {
    for (unsigned i = 0; i < n; ++i) {
      XWindowAttributes a;
      if (XGetWindowAttributes(d, kids[i], &a) && a.map_state == IsViewable &&
          window_name(d, kids[i]) == name)
        out.push_back(kids[i]);
    }
    if (kids) XFree(kids);
  }
  return out;
}

template <typename F>
bool wait_for(F done, std::chrono::milliseconds limit = 10s) {
  auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(50ms);
  }
  return false;
}

uint32_t pixel(Display* d, Window w, int x, int y) {
  XImage* img = XGetImage(d, w, x, y, 1, 1, AllPlanes, ZPixmap);
  if (!img) return 0xFFFFFFFF;
  uint32_t p = static_cast<uint32_t>(XGetPixel(img, 0, 0)) & 0xFFFFFF;
  XDestroyImage(img);
  return p;
}

// Kills the game if the test ends early, so that it never outlives the test.
struct Child {
  pid_t pid = -1;
  ~Child() {
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }
};

// Windows come and go while the test looks at them; a request on one that has
// just gone is not a failure of the test.
int ignore_x_errors(Display*, XErrorEvent*) { return 0; }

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
  auto dump = run_headless(game, "0 dump " + (dir / "d.json").string() + "\n0 quit\n");
  ASSERT_EQ(dump.exit_code, 0) << dump.err;
  std::string title = read_json(dir / "d.json")["definition"]["TITLE"];

  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 1, (dir / "out.txt").c_str(), O_WRONLY | O_CREAT, 0644);
  posix_spawn_file_actions_addopen(&fa, 2, (dir / "err.txt").c_str(), O_WRONLY | O_CREAT, 0644);
  Child game_process;
  game_process.pid =
      spawn({VESTRA_BIN, "--config-dir", (dir / "config").string(), game.string()},
            // The X, D-Bus and GL libraries under the window keep memory to the end;
            // the engine's own leaks are checked by the headless runs.
            {"DISPLAY=" + x.name(), "SDL_AUDIODRIVER=dummy", "ASAN_OPTIONS=detect_leaks=0"}, &fa);
  posix_spawn_file_actions_destroy(&fa);
  const pid_t game_pid = game_process.pid;
  ASSERT_GT(game_pid, 0);
  Display* d = XOpenDisplay(x.name().c_str());
  ASSERT_NE(d, nullptr);
  Window main = 0;
  ASSERT_TRUE(wait_for([&] {
    auto w = windows_named(d, title);
    if (w.size() == 1) main = w[0];
    return main != 0;
  })) << "no window titled '" << title << "'";
  XWindowAttributes a;
  ASSERT_TRUE(XGetWindowAttributes(d, main, &a));
  EXPECT_EQ(a.width, 800);
  EXPECT_EQ(a.height, 624);

  // Twice the size: the 24-pixel tool strip becomes 48 pixels high, and at a
  // wider aspect the picture stays centred between black bars.
  const uint32_t strip = 0xD4D0C8;
  XResizeWindow(d, main, 1600, 1248);
  XSync(d, False);
  EXPECT_TRUE(wait_for([&] { return pixel(d, main, 800, 40) == strip; }))
      << std::hex << pixel(d, main, 800, 40);
  EXPECT_NE(pixel(d, main, 800, 52), strip);
  XResizeWindow(d, main, 1200, 624);
  XSync(d, False);
  EXPECT_TRUE(wait_for([&] {
    return pixel(d, main, 600, 10) == strip && pixel(d, main, 100, 10) == 0 &&
           pixel(d, main, 1100, 10) == 0;
  })) << std::hex << pixel(d, main, 100, 10);

  // The close button asks "ゲームを終了しますか？"; Return chooses OK.
  XEvent ev{};
  ev.xclient.type = ClientMessage;
  ev.xclient.window = main;
  ev.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  ev.xclient.format = 32;
  ev.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
  ev.xclient.data.l[1] = CurrentTime;
  XSendEvent(d, main, False, NoEventMask, &ev);
  XSync(d, False);
  Window box = 0;
  ASSERT_TRUE(wait_for([&] {
    for (Window w : windows_named(d, title))
      if (w != main) box = w;
    return box != 0;
  })) << "no confirmation box";
  int status = -1;
  bool exited = wait_for([&] {
    XSetInputFocus(d, box, RevertToParent, CurrentTime);
    XTestFakeKeyEvent(d, XKeysymToKeycode(d, XK_Return), True, CurrentTime);
    XTestFakeKeyEvent(d, XKeysymToKeycode(d, XK_Return), False, CurrentTime);
    XSync(d, False);
    std::this_thread::sleep_for(200ms);
    return waitpid(game_pid, &status, WNOHANG) == game_pid;
  });
  if (exited) game_process.pid = -1;
  XCloseDisplay(d);
  ASSERT_TRUE(exited) << "the game did not close: " << read_text(dir / "err.txt");
  EXPECT_TRUE(WIFEXITED(status)) << read_text(dir / "err.txt");
  EXPECT_EQ(WEXITSTATUS(status), 0) << read_text(dir / "err.txt");
}

}  // namespace
}  // namespace vestra::test
