// The window's own controls as a player meets them, with the engine stepped in
// this process: a menu and a dialog moved through with a controller that SDL
// makes, and the pointer hidden at rest in full screen.
#include <gtest/gtest.h>

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "common/sjis.h"
#include "platform/registry.h"
#include "platform/sdl/sdl_platform.h"
#include "shell/engine.h"
#include "support/desktop_steps.h"
#include "support/game_builder.h"
#include "support/test_support.h"

// Last: Xlib's macros (None, Status, Bool) would break the headers above.
#include "support/desktop_session.h"

namespace vestra::test {
namespace {

namespace fs = std::filesystem;

// A page over a plain blue picture, then a second and a third.
const GameSources kGame = {{"vs_data",
                            {{"_config", "TITLE:controls\nGAME_ID:controls\nMAKER_REG:Software\\VestraControls\n"
                                         "MOJI_MAX_X:30\nMOJI_MAX_Y:4\n"},
                             {"main", "*gra S00G\n一頁目\n\\\n二頁目\n\\\n三頁目\n\\\n"}}}};

// The game's window on the test's own connection to the X server, and the
// engine on the platform, in a process of its own: SDL's state is the
// process's, and the X and GL libraries keep memory to its end, which the
// leak check would count.
struct Play {
  std::unique_ptr<sdl::SdlPlatform> sdl;
  platform::MemoryRegistry registry;
  std::unique_ptr<TForm1> engine;
  Display* d = nullptr;
  Window main = 0;

  bool start(const fs::path& game, const fs::path& dir) {
    sdl = sdl::SdlPlatform::create();
    if (!sdl) return false;
    sdl->configure_display(dir / "config", 1);
    engine = std::make_unique<TForm1>(*sdl, registry, EngineOptions{game, dir / "saves", 1, false});
    engine->FormCreate();
    sdl->show_window();
    d = XOpenDisplay(nullptr);
    if (!d) return false;
    if (!run_until(*engine, [&] { return page_shows(*engine, "一頁目") && engine->modes.wait_state != 0; }))
      return false;
    auto w = windows_named(d, "controls");
    main = w.size() == 1 ? w[0] : 0;
    return main != 0;
  }
  ~Play() {
    if (d) XCloseDisplay(d);
  }
};

// Each case is a child process with its own exit code; 0 when it played as
// the player expects.
template <typename F>
void in_child(const char* what, F play) {
  XSetErrorHandler(ignore_x_errors);
  XServer x;
  if (x.name().empty()) GTEST_SKIP() << "Xvfb is not available";
  TempDir dir;
  ASSERT_TRUE(build_game(dir / "game", kGame));
  const int status = play_in_child(x, [&] { return play(dir / "game", dir.path()); });
  ASSERT_NE(status, -1) << what;
  ASSERT_TRUE(WIFEXITED(status)) << what << ": ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0) << what;
}

// A controller that SDL makes, plugged in and taken by the desktop.
struct VirtualPad {
  int index = -1;
  SDL_Joystick* joystick = nullptr;
  explicit VirtualPad(TForm1& engine) {
    index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                      SDL_CONTROLLER_BUTTON_MAX, 0);
    joystick = index >= 0 ? SDL_JoystickOpen(index) : nullptr;
    for (int i = 0; i < 3; ++i) engine.process_messages();
  }
  ~VirtualPad() {
    if (joystick) SDL_JoystickClose(joystick);
    if (index >= 0) SDL_JoystickDetachVirtual(index);
  }
  // Held over a few turns of the loop, as a finger holds it, and let go.
  void press(TForm1& engine, SDL_GameControllerButton b) {
    SDL_JoystickSetVirtualButton(joystick, b, 1);
    for (int i = 0; i < 5; ++i) engine.process_messages();
    SDL_JoystickSetVirtualButton(joystick, b, 0);
    for (int i = 0; i < 5; ++i) engine.process_messages();
  }
};

// The pointer moved to (x, y) of the window, and the desktop has seen it there.
bool move_pointer(Play& p, int x, int y) {
  int rx = 0, ry = 0;
  Window child;
  XTranslateCoordinates(p.d, p.main, DefaultRootWindow(p.d), x, y, &rx, &ry, &child);
  XTestFakeMotionEvent(p.d, -1, rx, ry, CurrentTime);
  XSync(p.d, False);
  return run_until(*p.engine, [&] {
    int mx = -1, my = -1;
    SDL_GetMouseState(&mx, &my);
    return mx == x && my == y;
  });
}

// The "終了" menu on Start: the D-pad moves through its items and A uses the
// one it is on. The menu opens on "タイトルへ戻る", its first item; Down goes
// to "ゲーム終了" and Up back, and A there asks "タイトルへ戻りますか？" in the
// text band.
TEST(DesktopControls, TheQuitMenuIsMovedThroughAndUsedWithAController) {
  in_child("the quit menu", [](const fs::path& game, const fs::path& dir) {
    Play p;
    if (!p.start(game, dir)) return 10;
    VirtualPad pad(*p.engine);
    if (!pad.joystick) return 11;
    TForm1& e = *p.engine;
    pad.press(e, SDL_CONTROLLER_BUTTON_START);
    if (!run_until(e, [&] { return e.menus.popup == "PopupMenu1"; })) return 12;
    pad.press(e, SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    pad.press(e, SDL_CONTROLLER_BUTTON_DPAD_UP);
    pad.press(e, SDL_CONTROLLER_BUTTON_A);
    if (!run_until(e, [&] { return e.modes.confirmation_panel == 3; })) return 13;
    if (!e.menus.popup.empty()) return 14;
    return 0;
  });
}

// Until `done` holds, ninety seconds at most, from another thread.
template <typename F>
bool wait_until(F done) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(90);
  while (!done() && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  return done();
}

// The settings dialog runs until it is closed, so the player's thumb is
// another thread. The dialog opens on its first tab, "システム"; Down goes to
// "ウィンドウ", the first screen mode below it, Right to "通常" of the
// graphics beside it and Down to its "高速", which A chooses. B closes the
// dialog as its "閉じる" does.
TEST(DesktopControls, TheSettingsDialogIsMovedThroughAndUsedWithAController) {
  in_child("the settings dialog", [](const fs::path& game, const fs::path& dir) {
    Play p;
    if (!p.start(game, dir)) return 10;
    VirtualPad pad(*p.engine);
    if (!pad.joystick) return 11;
    TForm1& e = *p.engine;
    if (e.settings.GMode != 0) return 12;
    // The engine notes what the controller holds while the dialog runs; the
    // thumb reads it to know that each press and release arrived.
    auto held = [&](platform::PadButton b) { return std::atomic_ref<bool>(e.pad.held[static_cast<size_t>(b)]).load(); };
    std::atomic<bool> arrived{true}, done{false};
    auto press = [&](SDL_GameControllerButton sb, platform::PadButton b) {
      SDL_JoystickSetVirtualButton(pad.joystick, sb, 1);
      if (!wait_until([&] { return held(b); })) arrived = false;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));  // as a finger holds it
      SDL_JoystickSetVirtualButton(pad.joystick, sb, 0);
      if (!wait_until([&] { return !held(b); })) arrived = false;
    };
    std::thread thumb([&] {
      using B = platform::PadButton;
      // Pressed once the dialog shows, light grey over the blue picture.
      Display* own = XOpenDisplay(nullptr);
      auto grey = [&] {
        const uint32_t px = window_pixel(own, p.main, 400, 312);
        return ((px >> 16) & 0xFF) > 0x90 && ((px >> 8) & 0xFF) > 0x90;
      };
      if (!own || !wait_until(grey)) arrived = false;
      if (own) XCloseDisplay(own);
      press(SDL_CONTROLLER_BUTTON_DPAD_DOWN, B::Down);
      press(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, B::Right);
      press(SDL_CONTROLLER_BUTTON_DPAD_DOWN, B::Down);
      press(SDL_CONTROLLER_BUTTON_A, B::A);
      press(SDL_CONTROLLER_BUTTON_B, B::B);
      done = true;
    });
    e.FormKeyPress('c');
    // The release of B comes after the dialog has gone.
    run_until(e, [&] { return done.load(); });
    thumb.join();
    if (!arrived) return 13;
    if (e.settings_dialog.open) return 14;
    if (e.settings.GMode != 1) return 15;
    if (e.settings.SMode != 0 || e.settings.Delay != 0) return 16;
    return 0;
  });
}

// In full screen the pointer goes after two seconds at rest and comes back
// when the mouse moves; in the window it stays.
TEST(DesktopControls, ThePointerHidesAtRestInFullScreen) {
  in_child("the resting pointer", [](const fs::path& game, const fs::path& dir) {
    Play p;
    if (!p.start(game, dir)) return 10;
    TForm1& e = *p.engine;
    auto shown = [] { return SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE; };
    if (!move_pointer(p, 400, 300)) return 11;
    const uint32_t rest = SDL_GetTicks();
    run_until(e, [&] { return SDL_GetTicks() - rest >= 2500; });
    if (!shown()) return 12;
    platform::InputEvent full;
    full.kind = platform::InputEvent::Kind::ToggleFullScreen;
    e.dispatch(full);
    if (!run_until(e, [&] { return !shown(); })) return 13;
    // Moved, it comes back; at rest again, it goes no sooner than two seconds
    // after the move. The move is made from where the pointer is on the
    // screen, not to a place in the window, which a loaded X server may still
    // be bringing to the size of the screen.
    const uint32_t before_move = SDL_GetTicks();
    Window root, under;
    int rx = 0, ry = 0, wx = 0, wy = 0;
    unsigned mask = 0;
    if (!XQueryPointer(p.d, DefaultRootWindow(p.d), &root, &under, &rx, &ry, &wx, &wy, &mask))
      return 14;
    XTestFakeMotionEvent(p.d, -1, rx > 100 ? rx - 37 : rx + 37, ry > 100 ? ry - 23 : ry + 23,
                         CurrentTime);
    XSync(p.d, False);
    if (!run_until(e, shown)) return 15;
    if (!run_until(e, [&] { return !shown(); })) return 16;
    if (SDL_GetTicks() - before_move < 2000) return 17;
    return 0;
  });
}

}  // namespace
}  // namespace vestra::test
