// A controller plugged in while the game runs, made by SDL itself: its buttons
// and its stick reach the engine as the player's controller's would.
#include <gtest/gtest.h>

#include <SDL.h>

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

enum Outcome {
  kPlayed = 0,
  kNoWindow = 10,
  kNoFirstPage,
  kNoVirtualController,
  kANotTaken,
  kBackNotTaken,
  kStickNotTaken,
  kUnplugKeptItHeld,
};

// In a process of its own: SDL's state is the process's, and the X and GL
// libraries keep memory to its end, which the leak check would count.
Outcome play(const fs::path& game, const fs::path& dir) {
  auto sdl = sdl::SdlPlatform::create();
  if (!sdl) return kNoWindow;
  sdl->configure_display(dir / "config", 1);
  platform::MemoryRegistry registry;
  TForm1 engine(*sdl, registry, EngineOptions{game, dir / "saves", 1, false});
  engine.FormCreate();
  sdl->show_window();
  // The page written out and waiting for a click.
  auto waiting_on = [&](std::string_view page) { return page_shows(engine, page) && engine.modes.wait_state != 0; };
  if (!run_until(engine, [&] { return waiting_on("一頁目"); })) return kNoFirstPage;

  const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                              SDL_CONTROLLER_BUTTON_MAX, 0);
  SDL_Joystick* joystick = index >= 0 ? SDL_JoystickOpen(index) : nullptr;
  if (!joystick) return kNoVirtualController;
  // Plugged in: the desktop takes the controller at its next look for events,
  // before a finger can reach a button.
  for (int i = 0; i < 3; ++i) engine.process_messages();
  auto press = [&](SDL_GameControllerButton b) {
    // Each state is held over a few turns of the loop, as a finger holds it.
    SDL_JoystickSetVirtualButton(joystick, b, 1);
    for (int i = 0; i < 5; ++i) engine.process_messages();
    SDL_JoystickSetVirtualButton(joystick, b, 0);
    for (int i = 0; i < 5; ++i) engine.process_messages();
  };
  press(SDL_CONTROLLER_BUTTON_A);
  if (!run_until(engine, [&] { return waiting_on("二頁目"); })) return kANotTaken;
  press(SDL_CONTROLLER_BUTTON_BACK);
  if (!run_until(engine, [&] { return engine.banks.S(26) != 0; })) return kBackNotTaken;
  press(SDL_CONTROLLER_BUTTON_BACK);

  // The stick past half its travel to the right moves the pointer right.
  const int x0 = engine.last_mouse_x;
  SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTX, 30000);
  if (!run_until(engine, [&] { return engine.last_mouse_x > x0 + 40; })) return kStickNotTaken;
  // Unplugged while held: the engine hears the release.
  SDL_JoystickClose(joystick);
  SDL_JoystickDetachVirtual(index);
  if (!run_until(engine, [&] { return !engine.pad.held[static_cast<size_t>(platform::PadButton::Right)]; }))
    return kUnplugKeptItHeld;
  return kPlayed;
}

TEST(DesktopGamepad, AVirtualControllersButtonsAndStickReachTheEngine) {
  XSetErrorHandler(ignore_x_errors);
  XServer x;
  if (x.name().empty()) GTEST_SKIP() << "Xvfb is not available";
  TempDir dir;
  ASSERT_TRUE(build_game(dir / "game", {{"vs_data", {{"_config", "TITLE:pad\nGAME_ID:pad\nMAKER_REG:Software\\VestraPad\n"
                                                                "MOJI_MAX_X:30\nMOJI_MAX_Y:4\n"},
                                                    {"main", "一頁目\n\\\n二頁目\n\\\n三頁目\n\\\n"}}}}));
  const int status = play_in_child(x, [&] { return static_cast<int>(play(dir / "game", dir.path())); });
  ASSERT_NE(status, -1);
  ASSERT_TRUE(WIFEXITED(status)) << "the game ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), kPlayed) << "10 no window, 11 no first page, 12 no virtual controller, "
                                             "13 A, 14 Back, 15 the stick not taken, 16 a release lost";
}

}  // namespace
}  // namespace vestra::test
