#pragma once
// TForm1, the engine object: it owns every record of the running game and wires
// the subsystems. Its methods are spread over the subsystems' folders; this file
// lists them by the subsystem that defines them.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "archive/archives.h"
#include "graphics/graphics.h"
#include "platform/platform.h"
#include "platform/registry.h"
#include "script/banks.h"
#include "script/game_definition.h"
#include "script/script_state.h"
#include "shell/menus.h"
#include "shell/modes.h"
#include "shell/random.h"
#include "shell/settings.h"

namespace vestra {

struct EngineOptions {
  std::filesystem::path game_dir;
  std::filesystem::path save_dir;  // empty: beside the game, or the per-user data folder
  std::optional<uint32_t> seed;
};

class TForm1 {
 public:
  TForm1(platform::Platform& platform, platform::Registry& registry, EngineOptions options);
  TForm1(const TForm1&) = delete;
  TForm1& operator=(const TForm1&) = delete;

  // Creates the engine, runs the message loop until the window closes, destroys
  // it. Returns the process exit code.
  int run();

  // --- shell: start-up and shutdown (engine.cpp) ---
  void FormCreate();
  void initialise_engine();
  void start_routine();
  bool FormCloseQuery();
  void FormDestroy();
  void FormResize();
  // Asks the window to close; the close query decides.
  void close();
  bool closed() const { return closed_; }

  // --- shell: the idle loop and the timer (main_loop.cpp) ---
  void AppIdle();
  void Timer1Timer();
  // Delivers the waiting input to its handlers and fires the timer when due. The
  // idle loop calls it between idle calls; nested loops call it while they wait.
  void process_messages();
  // Sleeps until the platform clock reaches `until`, delivering messages.
  void sleep_pumping(uint32_t ms);

  // --- shell: input (input.cpp) ---
  void dispatch(const platform::InputEvent& e);
  void PBMouseDown(platform::MouseButton button, int x, int y);
  void PBMouseMove(int x, int y);
  void PBMouseUp(platform::MouseButton button, int x, int y);
  void FormKeyDown(int key);
  void FormKeyUp(int key);
  void FormKeyPress(int character);
  void FormMouseWheel(int notches);
  // A menu item, tool button or dialog control activated by name; false when it
  // is not showing or not enabled.
  bool activate_control(std::string_view name, std::string_view value);

  // --- shell: the tool strip and popup menus (menus.cpp) ---
  void refresh_menu_enabling();
  void publish_ui();
  void show_popup(std::string_view name, int x, int y);
  void close_popup();

  // --- shell: messages and the state dump (engine.cpp, state_dump.cpp) ---
  platform::BoxAnswer message_box(std::string_view title, std::string_view text,
                                  platform::BoxKind kind);
  void write_dump(const std::filesystem::path& path);
  nlohmann::json dump_state();

  // --- archive (archive/engine_archive.cpp) ---
  void open_script_archives();
  void open_remaining_archives();
  bool picture_archive_present();

  // --- script (script/engine_script.cpp) ---
  void read_game_definition();
  void reset_script_runtime();
  bool load_script(std::string_view name, int purpose);
  void step_script();
  void dump_script(nlohmann::json& out);

  // --- graphics (graphics/engine_graphics.cpp) ---
  void create_surfaces();
  void reset_effects();
  void init_object_control();
  void read_layer_definitions();
  void clear_frame_black();
  void enter_full_screen();
  void leave_full_screen();
  void advance_screen_animation();
  bool screen_animation_active();
  void PBPaint();
  void effect_tick();
  void dump_layers(nlohmann::json& out);

  // --- text (text/engine_text.cpp) ---
  void create_text_font();
  void reset_text_colour_state();
  void reset_font_state();
  void clear_text_log();
  void advance_text_window();  // a page-end wait ended: the next page begins
  void animate_click_wait_mark();
  void dump_text(nlohmann::json& out);

  // --- sound (sound/engine_sound.cpp) ---
  void StartSound();
  void SoundTick();
  void stop_music();
  bool voice_playing();
  int movie_countdown();
  void movie_tick();
  void request_music(int32_t track);
  void dump_sound(nlohmann::json& out);

  // --- save (save/engine_save.cpp) ---
  void load_recollection_data();
  void load_system_save();
  void write_system_save();

  // --- screens (screens/engine_screens.cpp) ---
  void read_screen_definitions();
  void title_map_step();
  void gallery_step();
  void recollection_tick();
  void choice_tick();
  void hover_watch();  // the mouse moved since the last tick
  void pause_roll_player(bool paused);
  void stop_roll_player();
  void stop_scroll_roll();
  void refresh_debug_watchers();
  // A script load was asked for: sets the E flag paired with a gallery scene of that name.
  void gallery_scene_entered(std::string_view name);
  // A script was found: marks the scene flags of its recollection entry.
  void recollection_script_entered(std::string_view name);

  // --- the records ---
  platform::Platform& platform;
  platform::Registry& registry;
  EngineOptions options;
  Archives archives;
  Graphics graphics;
  GameDefinition definition;
  SettingsStore store{registry, definition};
  PlayerSettings settings;
  Banks banks;
  ScriptState script;
  Modes modes;
  Menus menus;
  Random random;
  bool sound_device_present = false;
  int pixel_level = 0;
  int32_t last_mouse_x = 0, last_mouse_y = 0;
  bool mouse_moved = false;

 private:
  bool closed_ = false;
  uint32_t next_timer_ms_ = 0;
  bool in_timer_ = false;
};

}  // namespace vestra
