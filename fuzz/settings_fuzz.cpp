// Settings files of any content (the game's settings file and developer.ini
// share the reader): the INI reader and writer agree on every file, and the
// values of every section, taken as the game's settings and as the developer
// settings, drive a running game that builds its font, its text window and its
// volumes from them and plays on.
// Replay mutations: 300
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "devtools/developer_controls.h"
#include "devtools/script_editor.h"
#include "engine_game.h"
#include "platform/registry.h"
#include "shell/settings.h"

using namespace vestra;

namespace {

fuzz::GameSources game() {
  fuzz::GameSources g;
  g.scripts["_config"] = fuzz::game_config("settings", "setfuzz");
  g.scripts["main"] = ":top\n!S000=0\nあいうえお、かきくけこ。\n\\\n*mode 1\nさしすせそ\n\\\n*mode 0\n*go top\n";
  fuzz::add_window_pictures(g);
  return g;
}

fuzz::RunningGame* running;

void apply(TForm1& f);

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  running = new fuzz::RunningGame("settings_fuzz", game(), true);
  std::atexit([] { delete running; });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const platform::IniFile file = platform::parse_ini(text, "fuzz");
  if (platform::parse_ini(platform::format_ini(file), "again") != file) std::abort();

  TForm1& f = *running->engine;
  platform::MemoryRegistry& r = running->registry;
  r = platform::MemoryRegistry{};
  for (const auto& [section, values] : file)
    for (const auto& [name, value] : values) {
      r.write_string(f.definition.MAKER_REG, f.definition.GAME_ID, name, value);
      r.write_string(kDeveloperKey, "DBG", name, value);
      r.write_string(kDeveloperKey, f.definition.GAME_ID, name, value);
      if (name.starts_with("DBG_FILTER")) script_editor::parse_preset(value);
    }
  if (!running->within(fuzz::kInputBudgetMs, [&] { apply(f); })) {
    delete running;
    running = new fuzz::RunningGame("settings_fuzz", game(), true);
  }
  return 0;
}

namespace {

void apply(TForm1& f) {
  f.settings = f.store.read_settings(f.platform.desktop());
  f.create_text_font();
  f.create_text_window();
  f.reload_display_settings(true);
  f.ApplyVolumes();
  f.devtools.controls = DeveloperControls{};
  developer_controls::refresh(f);  // reads the watcher list
  f.devtools.controls.watching = true;
  for (int i = 0; i < developer_controls::kRefreshTicks; ++i) developer_controls::refresh(f);
  running->play(40, 10);
}

}  // namespace
