// vestra: command line -> platform -> engine.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "common/files.h"
#include "platform/headless/headless_platform.h"
#include "platform/instance_lock.h"
#include "platform/registry.h"
#include "platform/sdl/sdl_platform.h"
#include "platform/sdl/sound_probe.h"
#include "shell/command_line.h"
#include "shell/engine.h"
#include "shell/game_check.h"
#include "shell/game_chooser.h"

namespace fs = std::filesystem;
using namespace vestra;

namespace {

// Returns the status instead of exiting, so callers write "return fail(...)" and their locals are
// still destroyed.
int fail(const std::string& message) {
  std::fprintf(stderr, "vestra: %s\n", message.c_str());
  return 2;
}

// An empty path stays empty, because main reads emptiness as "not given" further on.
fs::path absolute_from_start(const fs::path& p) { return p.empty() ? p : fs::absolute(p); }

// A variable that is set but empty counts as unset. XDG_CONFIG_HOME=/x gives /x/vestra, otherwise
// HOME=/h gives /h/.config/vestra; with neither, the result is relative to the working directory.
fs::path default_config_dir() {
  if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x) return fs::path(x) / "vestra";
  if (const char* h = std::getenv("HOME"); h && *h) return fs::path(h) / ".config" / "vestra";
  return fs::path(".vestra");
}

// Null means failure with the exit status in `status`; on success `status` is left as it was, so
// the caller tests the pointer.
std::unique_ptr<headless::HeadlessPlatform> make_headless(const CommandLine& c, int& status) {
  headless::Options o;
  o.max_ms = c.max_ms;
  o.desktop = c.desktop;
  if (!c.input.empty()) {
    auto data = read_file(c.input);
    if (!data) {
      status = fail("cannot read input file " + c.input.string());
      return nullptr;
    }
    auto parsed = headless::parse_input({reinterpret_cast<const char*>(data->data()), data->size()});
    if (parsed.error) {
      std::fprintf(stderr, "input:%d: %s\n", parsed.error->line, parsed.error->message.c_str());
      status = 2;
      return nullptr;
    }
    for (auto& e : parsed.events) {
      using V = headless::ScriptedEvent::Verb;
      // For these two verbs the text is a path. It is resolved now, so it no longer depends on the
      // working directory when the event runs.
      if (e.verb == V::Shot || e.verb == V::Dump) e.text = fs::absolute(e.text).string();
    }
    o.events = std::move(parsed.events);
  }
  return std::make_unique<headless::HeadlessPlatform>(std::move(o));
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  auto parsed = parse_command_line(args);
  if (!parsed.error.empty()) return fail(parsed.error);
  CommandLine c = parsed.line;
  if (c.help) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (c.version) {
    std::puts("vestra " VESTRA_VERSION);
    return 0;
  }
  c.config_dir = absolute_from_start(c.config_dir);
  c.save_dir = absolute_from_start(c.save_dir);
  c.input = absolute_from_start(c.input);
  // The check ends here, before main takes the lock or opens a window; status 1 means the game
  // would not start.
  if (c.check) {
    if (c.config_dir.empty()) c.config_dir = default_config_dir();
    const CheckReport report = check_game(c.game_dir, {c.config_dir, c.save_dir, sdl::describe_sound_output()});
    for (const std::string& line : report.lines) std::puts(line.c_str());
    return report.will_start ? 0 : 1;
  }
  std::error_code ec;
  // A player who starts Vestra from the desktop names no folder: the chooser asks.
  const bool ask = !c.headless && !c.game_dir_given && !game_chooser::is_game_folder(c.game_dir);
  // With `ec` a failed lookup counts as "no folder" instead of throwing.
  if (!ask && !fs::is_directory(c.game_dir, ec)) return fail("no game folder " + c.game_dir.string());

  std::unique_ptr<platform::Platform> machine;
  int status = 0;
  if (c.headless) {
    machine = make_headless(c, status);
    if (!machine) return status;
  }
  // A headless run without a config folder keeps it empty, and so gets the in-memory registry and
  // takes no lock.
  if (!c.headless && c.config_dir.empty()) c.config_dir = default_config_dir();

  std::unique_ptr<platform::Registry> registry;
  platform::InstanceLock lock;
  if (c.config_dir.empty()) {
    registry = std::make_unique<platform::MemoryRegistry>();
  } else {
    // The lock comes before the registry of the same folder is opened, and it is held until main
    // returns, after the engine is gone.
    if (!lock.acquire(c.config_dir)) return 1;
    registry = std::make_unique<platform::IniRegistry>(c.config_dir);
  }
  if (!c.headless) {
    auto sdl = sdl::SdlPlatform::create();
    if (!sdl) return fail("cannot open a window (is a display available?)");
    sdl->configure_display(c.config_dir, c.scale);
    machine = std::move(sdl);
  }
  if (ask) {
    // If the link cannot be read, `ec` takes the error and an empty path is passed on.
    const auto demo = game_chooser::demo_game(fs::read_symlink("/proc/self/exe", ec));
    const auto last = game_chooser::last_game(*registry);
    const char* home = std::getenv("HOME");
    // The first path is the last game, else the demo, else HOME, else the root. Choosing nothing
    // is a normal end, hence status 0.
    auto chosen = game_chooser::choose(*machine, last ? *last : demo ? *demo : fs::path(home ? home : "/"), demo);
    if (!chosen) return 0;
    c.game_dir = *chosen;
  }
  if (!c.headless) game_chooser::remember(*registry, c.game_dir);
  EngineOptions options{fs::absolute(c.game_dir), c.save_dir, c.seed, c.developer};
  // Declared last, so it is destroyed before the platform and registry handed to it.
  TForm1 engine(*machine, *registry, options);
  return engine.run();
}
