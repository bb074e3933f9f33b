#pragma once
// The real game window on a private X server, for the desktop tests: starting
// Xvfb and the game, finding windows by caption, and closing the game through
// its confirmation box. Include it last: Xlib's macros (None, Status, Bool)
// would break headers after it.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

extern char** environ;

namespace vestra::test {

// Starts `args` with the environment plus `env`; the given variables replace
// inherited ones of the same name. -1 when it cannot start.
inline pid_t spawn(const std::vector<std::string>& args, const std::vector<std::string>& env,
                   posix_spawn_file_actions_t* fa = nullptr) {
  std::vector<std::string> a = args, e;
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

// Xvfb on a display of its own choosing; name() is empty when it did not start.
class XServer {
 public:
  // Now and then a server that has just told its display dies before anyone
  // connects; another one is started then.
  XServer() {
    for (int attempt = 0; attempt < 3; ++attempt) {
      start();
      if (Display* d = name_.empty() ? nullptr : XOpenDisplay(name_.c_str())) {
        XCloseDisplay(d);
        return;
      }
      stop();
    }
  }
  ~XServer() { stop(); }
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;
  const std::string& name() const { return name_; }
  Display* connect() const { return XOpenDisplay(name_.c_str()); }

 private:
  void start() {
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
  void stop() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    pid_ = -1;
    name_.clear();
  }

  pid_t pid_ = -1;
  std::string name_;
};

inline std::string window_name(Display* d, Window w) {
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
inline std::vector<Window> windows_named(Display* d, const std::string& name) {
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

// Waits for a condition, generously: a machine busy building may take many
// seconds to start a game or draw a frame. The limit only ends a test that
// would otherwise never end.
template <typename F>
bool wait_for(F done, std::chrono::milliseconds limit = std::chrono::seconds(90)) {
  auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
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

// Starts the real game on `game` with its settings under dir/config, its saves
// under dir/saves, its output in dir/out.txt and dir/err.txt, `env` added to
// the environment and `options` before the game folder.
inline pid_t spawn_game(const std::filesystem::path& game, const std::filesystem::path& dir,
                        const std::vector<std::string>& env, const std::vector<std::string>& options = {}) {
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  // Each start's output on its own: what an earlier start wrote would count as
  // this one's boxes.
  posix_spawn_file_actions_addopen(&fa, 1, (dir / "out.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&fa, 2, (dir / "err.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<std::string> args{VESTRA_BIN, "--config-dir", (dir / "config").string(), "--save-dir",
                                (dir / "saves").string()};
  args.insert(args.end(), options.begin(), options.end());
  args.push_back(game.string());
  const pid_t pid = spawn(args, env, &fa);
  posix_spawn_file_actions_destroy(&fa);
  return pid;
}

// The one top-level window titled `title`, once it shows; 0 when none came.
inline Window wait_for_window(Display* d, const std::string& title) {
  Window main = 0;
  wait_for([&] {
    auto w = windows_named(d, title);
    if (w.size() == 1) main = w[0];
    return main != 0;
  });
  return main;
}

// One pixel of a window, red in the high byte; all ones when it cannot be read.
inline uint32_t window_pixel(Display* d, Window w, int x, int y) {
  XImage* img = XGetImage(d, w, x, y, 1, 1, AllPlanes, ZPixmap);
  if (!img) return 0xFFFFFFFF;
  const uint32_t p = static_cast<uint32_t>(XGetPixel(img, 0, 0)) & 0xFFFFFF;
  XDestroyImage(img);
  return p;
}

// A click of the left button at (x, y) of a window, as the player's mouse makes it.
inline void click_window(Display* d, Window w, int x, int y) {
  int rx = 0, ry = 0;
  Window child;
  XTranslateCoordinates(d, w, DefaultRootWindow(d), x, y, &rx, &ry, &child);
  XTestFakeMotionEvent(d, -1, rx, ry, CurrentTime);
  XSync(d, False);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  XTestFakeButtonEvent(d, 1, True, CurrentTime);
  XTestFakeButtonEvent(d, 1, False, CurrentTime);
  XSync(d, False);
}

// Windows come and go while the test looks at them; a request on one that has
// just gone is not a failure of the test.
inline int ignore_x_errors(Display*, XErrorEvent*) { return 0; }

// Standard error of the game started by spawn_game, which carries a line
// "message: TITLE: TEXT" for every system box it shows.
inline int boxes_shown(const std::filesystem::path& dir, std::string_view text) {
  FILE* f = std::fopen((dir / "err.txt").c_str(), "r");
  if (!f) return 0;
  int n = 0;
  char line[4096];
  while (std::fgets(line, sizeof line, f))
    if (std::string_view(line).starts_with("message: ") && std::string_view(line).find(text) != std::string_view::npos)
      ++n;
  std::fclose(f);
  return n;
}

// A key pressed and released in the window, as the player's keyboard would.
inline void press_key(Display* d, Window w, KeySym key) {
  XRaiseWindow(d, w);
  XSetInputFocus(d, w, RevertToParent, CurrentTime);
  XTestFakeKeyEvent(d, XKeysymToKeycode(d, key), True, CurrentTime);
  XTestFakeKeyEvent(d, XKeysymToKeycode(d, key), False, CurrentTime);
  XSync(d, False);
}

// The window manager's close request, as the window's close button sends it.
inline void request_close(Display* d, Window w) {
  XEvent ev{};
  ev.xclient.type = ClientMessage;
  ev.xclient.window = w;
  ev.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  ev.xclient.format = 32;
  ev.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
  ev.xclient.data.l[1] = CurrentTime;
  XSendEvent(d, w, False, NoEventMask, &ev);
  XSync(d, False);
}

inline constexpr std::string_view kCloseQuestion = "ゲームを終了しますか？";

// The window's close button, then Return on the box that asks "ゲームを終了しますか？"
// in the window, until the game exits. False when no box came or the game did
// not exit; `status` is waitpid's.
inline bool close_through_confirmation(Display* d, Window main, const std::filesystem::path& dir, Child& game,
                                       int& status) {
  const int before = boxes_shown(dir, kCloseQuestion);
  request_close(d, main);
  if (!wait_for([&] { return boxes_shown(dir, kCloseQuestion) > before; })) return false;
  const pid_t pid = game.pid;
  const bool exited = wait_for([&] {
    press_key(d, main, XK_Return);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    return waitpid(pid, &status, WNOHANG) == pid;
  });
  if (exited) game.pid = -1;
  return exited;
}

// Runs `play` in a child process whose display is `x` (with no sound and, as
// no window manager gives the window the focus, with a controller's events
// taken in the background); the child's wait status, -1 when it could not fork.
template <typename F>
int play_in_child(const XServer& x, F play) {
  const pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    setenv("DISPLAY", x.name().c_str(), 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1", 1);
    const int code = play();
    std::fflush(nullptr);
    _exit(code);
  }
  int status = -1;
  return waitpid(child, &status, 0) == child ? status : -1;
}

}  // namespace vestra::test
