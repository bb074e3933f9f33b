#pragma once
// TForm1, the engine object: it owns every record of the running game and wires
// the subsystems. Its methods are spread over the subsystems' folders; this file
// lists them by the subsystem that defines them.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "archive/archives.h"
#include "common/file_lookup.h"
#include "devtools/script_editor.h"
#include "devtools/developer_controls.h"
#include "graphics/effects.h"
#include "graphics/graphics.h"
#include "graphics/layers.h"
#include "graphics/objects.h"
#include "platform/platform.h"
#include "platform/registry.h"
#include "save/save_data.h"
#include "screens/config_screen.h"
#include "screens/gallery.h"
#include "screens/help_screen.h"
#include "screens/name_entry.h"
#include "screens/quick_buttons.h"
#include "screens/roll_player.h"
#include "screens/recollection.h"
#include "screens/schedule_map.h"
#include "screens/selection_tree.h"
#include "screens/scroll_roll.h"
#include "screens/settings_dialog.h"
#include "script/banks.h"
#include "script/choices.h"
#include "script/expressions.h"
#include "script/game_definition.h"
#include "script/script_state.h"
#include "shell/confirmation_panel.h"
#include "shell/gamepad.h"
#include "shell/menus.h"
#include "shell/modes.h"
#include "shell/random.h"
#include "shell/settings.h"
#include "sound/sound_state.h"
#include "text/logview.h"
#include "text/text_page.h"
#include "text/text_window.h"

namespace vestra {

struct EngineOptions {
  std::filesystem::path game_dir;
  std::filesystem::path save_dir;  // empty: beside the game, or the per-user data folder
  std::optional<uint32_t> seed;
  bool developer = false;  // the developer controls are shown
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
  // After the settings dialog: Delay, GMode and SMode again (switching the screen
  // when SMode changed) and, when the text's look changed, the font and a redraw.
  void reload_display_settings(bool look_changed);
  // The player chose window mode `mode` where `was` was stored: only when the two
  // differ does the screen switch (to exactly that mode) and SMode get stored.
  void take_up_screen_mode(int32_t was, int32_t mode);
  // Asks the window to close; the close query decides.
  void close();
  // Ends the game as a confirmed close does, without asking: the system asks.
  void terminate();
  bool closed() const { return closed_; }

  // --- shell: the idle loop and the timer (main_loop.cpp) ---
  void AppIdle();
  void Timer1Timer();
  // Delivers the waiting input to its handlers and fires the timer when due. The
  // idle loop calls it between idle calls; nested loops call it while they wait.
  void process_messages();
  // Sleeps until the platform clock reaches `until`, delivering messages.
  void sleep_pumping(uint32_t ms);
  // Pumps messages while a modal dialog is up, until its flag drops or the
  // window closes; the dialog is off the UI afterwards either way.
  void run_modal(bool& open);

  // --- shell: input (input.cpp) ---
  void dispatch(const platform::InputEvent& e);
  // A popup menu's share of the input: true when it took the event.
  bool popup_input(const platform::InputEvent& e);
  // The popup went away without a choice.
  void dismiss_popup();
  void PBMouseDown(platform::MouseButton button, int x, int y);
  void PBMouseMove(int x, int y);
  void PBMouseUp(platform::MouseButton button, int x, int y);
  void FormKeyDown(int key);
  void FormKeyUp(int key);
  void FormKeyPress(int character);
  void FormMouseWheel(int notches);
  void story_click(platform::MouseButton button, int x, int y);
  bool auto_speed_bar_click(int x, int y);
  void end_wait_as_click();
  void right_click_action(int x, int y);
  int swapped_key(int key) const;
  void wheel(int notches);
  // A game controller's buttons (gamepad.cpp); pad_tick repeats and glides what
  // the held directions do.
  void pad_input(platform::PadButton button, bool pressed);
  void pad_release(platform::PadButton button);
  bool pad_list_press(platform::PadButton button);
  bool pad_navigation();
  void pad_step(platform::PadButton direction);
  void pad_move_pointer(double dx, double dy);
  void pad_tick();
  // The yes/no question in the picture (confirmation.cpp); kind 1 quick load,
  // 2 back to the gallery, 3 back to the title.
  void ask_confirmation(std::string_view message, int32_t kind);
  void confirmation_hover(int x, int y);
  void end_confirmation(bool restore);
  void answer_confirmation(platform::MouseButton button);
  void return_to_title();
  // A menu item, tool button or dialog control activated by name; false when it
  // is not showing or not enabled.
  bool activate_control(std::string_view name, std::string_view value);
  void press_settings_button();

  // --- shell: the tool strip and popup menus (menus.cpp) ---
  void refresh_menu_enabling();
  void publish_ui();
  void show_popup(std::string_view name, int x, int y);
  void close_popup();
  // "終了": the menu under it; the controller's Start button presses it too.
  void press_quit_button();
  // The modal dialog showing ("TForm9", "SelectDirectory", ...), or "".
  std::string modal_dialog_name();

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
  // The command table and its dispatcher (script/commands.cpp): 0 go on, 1 end
  // the step, 2 the line buffer was rewritten and is interpreted again.
  int dispatch_command(int index);
  void jump_to_label(std::string_view label);
  // Back from a called script (by `end`, or when it runs off its end): the
  // caller's script, name and return offset from the top of the call stack.
  void return_to_caller();
  void stop_skip_and_auto(bool force);
  ScriptContext script_context();
  void set_auto_countdown();
  // Choices, click maps and switch (script/sub2.cpp).
  void cmd_select();
  void cmd_clickmap(std::string_view name);
  void cmd_switch(std::string_view block);
  void choice_hover(int x, int y);
  void choice_click(platform::MouseButton button, int x, int y);
  void move_cursor_to_choice(bool up);
  void close_choices();
  // Whatever waits for the player's pick (a choice, a click map, the selection
  // tree) goes, and the input mode with it.
  void close_waiting_choice();
  void dump_choices(nlohmann::json& out);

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
  // Script commands and tags with a graphics effect.
  void cmd_gra(std::string_view args, bool grb);
  void cmd_clrb(std::string_view args);
  int32_t cmd_spr(std::string_view sprite_line);  // the transition to show it with
  void cmd_ptset(std::string_view args);
  void cmd_partsload(std::string_view args);
  void cmd_bg(std::string_view args);
  void cmd_direct(std::string_view args);
  void cmd_ovr(std::string_view args);
  void cmd_bg_anim(std::string_view args);
  void cmd_anim(std::string_view args);
  void cmd_shake(int32_t mode, int32_t amplitude, int32_t period);
  void cmd_obj(std::string_view rest);
  void cmd_scroll(std::string_view args);
  void cmd_effect(std::string_view args);
  void cmd_manpu(std::string_view args);
  void cmd_sprmv(std::string_view args);
  void cmd_efxanim(std::string_view args);
  void cmd_wipeset(std::string_view name);
  void cmd_fix();
  void update_screen(int32_t transition);
  void special_flash();
  void special_jolt();
  void special_darken_bands(int32_t top, int32_t bottom, int32_t level);
  void special_sepia();
  void draw_completion_count(int32_t percent);

  // The confirmation's picture: drawn, highlighted (0 none, 1 yes, 2 no), hit-tested
  // and taken down again.
  void show_confirmation(std::string_view message);
  void highlight_confirmation(int hovered);
  int confirmation_button_at(int x, int y);
  ChoiceRect confirmation_button_rect(int button);  // 1 yes, 2 no
  void hide_confirmation();
  void stop_screen_animation();
  // What a save slot keeps of the layers, and the pictures re-issued from it
  // after a load (before the screen update).
  SlotLayers slot_layers();
  void restore_layers_after_load(const SlotLayers& layers);

  // --- text (text/engine_text.cpp) ---
  void create_text_font();
  void reset_text_colour_state();
  void reset_font_state();
  void clear_text_log();
  void advance_text_window();  // a page-end wait ended: the next page begins
  void animate_click_wait_mark();
  void dump_text(nlohmann::json& out);
  // The text window's operations on the page (text/engine_text.cpp).
  void PutChar(std::string_view character);
  void NewLine();
  void EndTextLine();
  void NewPage();
  void ClearPageBuffer();
  void ShowNamePlate(std::string_view name);
  void DrawRuby(std::string_view ruby);
  void CommitLogLine();
  void RecordPage();
  bool AfterCharacter();  // true: the step ends here
  void reapply_text_font();
  void SetNovelMode(int32_t n);
  void OpenTextWindow();
  void CloseTextWindow();
  void tw_set(int32_t n);
  // The glyph renderer and the window's pictures, once the picture archives are open.
  void create_text_window();
  void BuildWindowSkin();
  void BuildTextWindowImage();
  void PaintTextWindow();
  void RedrawPage();
  void invalidate_text_window_cache();
  // The screen update composed a new scene: the window, its buttons and the page
  // go over it in the frame surface (nothing is shown).
  void paint_text_window_into_frame();

  // Backlog, page review and screen hiding.
  bool text_window_shown();
  void set_flush_line();
  void erase_click_wait_mark();
  void hide_text_window();
  void show_text_window();
  void EndSceneOnly();
  bool panic_shown();
  void ShowPanic();
  void EndPanic();
  void open_backlog();
  void close_backlog();
  void backlog_click(int x, int y);
  void backlog_hover(int x, int y);
  void backlog_release();
  void backlog_scroll(int notches);
  void OpenPageReview();
  void close_page_review();
  void page_review_step(bool older);

  // --- sound (sound/engine_sound.cpp) ---
  void StartSound();
  void SoundTick();
  void stop_music();
  bool voice_playing();
  int movie_countdown();
  void movie_tick();
  void request_music(int32_t track);
  void dump_sound(nlohmann::json& out);
  // Script commands and tags with a sound effect.
  void cmd_music(int32_t track);
  void cmd_cv(std::string_view voice);
  void PlayVoice(std::string_view voice);
  void cmd_se(std::string_view name);
  void cmd_seloop(std::string_view name);
  void cmd_seoff();
  void cmd_movie(std::string_view file);

  void stop_voice();
  void stop_looping_sound();
  void replay_last_voice();
  std::string looping_effect_name();  // what cmd_seloop started, "" when none
  // For the settings, the panic screen and saved games.
  int PlayNamedSound(std::string_view name);  // nonzero: nothing found or readable
  bool VoiceExists(std::string_view name);
  void play_test_voice();
  void ApplyVolumes();
  void RestartMusic();
  void PauseSound();
  void ResumeSound();
  void StopAllSlots();
  // The animation player's embedded sound (both copy what they need).
  // sound: the embedded WADY sound's bytes, the member's [sound offset, + sound length).
  void PlayAnimationEffect(std::span<const uint8_t> sound);
  void StopAnimationEffect();
  // animation: the whole animation member; position: its sound offset (the WADY header).
  void PlayAnimationMusic(std::span<const uint8_t> animation, size_t position);
  void StopAnimationMusic();
  // A click while a movie shows goes to it; true when it took the click.
  bool movie_click();

  // --- save (save/engine_save.cpp) ---
  void load_recollection_data();
  void load_system_save();
  void write_system_save();
  // Script commands with a save effect.
  void cmd_load();
  void cmd_save();
  void cmd_mark(int32_t mark);

  static constexpr int kListSave = 1, kListLoad = 2, kListEdit = 3;
  void open_list_dialog(int mode);
  void quick_save();
  void quick_load();
  // Save slots and the system data (save/saveload.cpp).
  void save_slot(int slot, bool silent);
  bool load_slot(int slot, bool silent);
  void system_data_sync(bool startup);
  void write_slot_comment(int slot);
  std::filesystem::path save_root();
  // The slot's file, or the one to write: "save/save%02d.dat" in any letter case.
  std::filesystem::path slot_path(int slot);
  // A file of the save root ("save0.dat", "kaiso.dat") in any letter case.
  std::filesystem::path save_file(std::string_view name);
  void show_notice(std::string_view message, uint32_t ms);
  // The save and load list (save/saveload_list.cpp). While it is open it takes
  // the named controls and the keyboard, and the picture gets no input.
  void list_dialog_show(bool save_mode);
  void list_refresh_comment();
  void list_show_picture();
  void list_accept();
  bool list_dialog_control(std::string_view name, std::string_view value);
  bool list_dialog_input(const platform::InputEvent& e);
  platform::UiDialog list_dialog_ui();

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
  // Developer dialogs: the script editor returns the read offset to go on from,
  // the selector the script chosen ("" for none).
  int32_t show_script_editor(int32_t offset);
  void show_variable_editor();
  std::string show_script_selector();
  // What input routing hands to the screens.
  bool quick_button_hover(int x, int y);  // true: (x, y) is on a quick button
  void quick_button_click(int x, int y);
  void quick_button(int number);          // F1-F12
  void config_screen_hover(int x, int y);
  void config_screen_click(platform::MouseButton button, int x, int y);
  void config_screen_release(platform::MouseButton button, int x, int y);
  void title_map_hover(int x, int y);
  void title_map_click(platform::MouseButton button, int x, int y);
  void gallery_hover(int x, int y);
  void gallery_click(platform::MouseButton button, int x, int y);
  void recollection_hover(int x, int y);
  void recollection_click(platform::MouseButton button, int x, int y);
  void recollection_release(platform::MouseButton button, int x, int y);
  void roll_click();
  void scroll_roll_click();
  void selection_tree_hover(int x, int y);
  void selection_tree_click(bool right_button);
  void close_selection_tree();
  void open_configuration();
  void close_title_screens();
  // Before a load: every screen up over the game gives back what it borrowed and
  // goes, a replay ends where it is and a roll stops.
  void close_screens_for_load();
  // A script load was asked for: sets the E flag paired with a gallery scene of that name.
  void gallery_scene_entered(std::string_view name);
  // A background was set: marks the gallery picture of that upper-cased name as seen.
  void gallery_picture_shown(std::string_view name);
  // The day indicator over the composed frame.
  void draw_day_indicator();
  // A script was found: marks the scene flags of its recollection entry.
  void recollection_script_entered(std::string_view name);
  // Script commands with a screen of their own, and what the dispatcher asks of them.
  void cmd_seltree(int32_t number);
  void cmd_map(std::string_view name);
  void cmd_roll(std::string_view args);
  void cmd_sroll();
  void cmd_kaisou();
  void cmd_chgprm();
  void cmd_viewer(std::string_view args);
  void cmd_config();
  void show_name_entry();
  int32_t gallery_picture_count();
  void return_to_gallery();
  void end_recollection_scene();
  // 0 into the frame; 1 the frame, the screen and the window images; 2 the window images.
  void refresh_quick_buttons(int kind = 1);
  void ending_roll();
  // The text window image was built: the quick buttons take their backgrounds from it.
  void take_quick_button_backgrounds();
  void open_help_screen();
  void show_settings_dialog();

  // --- the records ---
  platform::Platform& platform;
  platform::Registry& registry;
  EngineOptions options;
  // Every file and folder the engine names itself is looked up through this.
  FileLookup files;
  Archives archives;
  Graphics graphics;
  Layers layers;
  ObjectControl objects;
  Effects effects;
  GameDefinition definition;
  SettingsStore store{registry, definition};
  PlayerSettings settings;
  Banks banks;
  ScriptState script;
  ChoiceState choices;
  TextPage text;
  TextWindow text_window;
  LogView logview;
  Modes modes;
  Menus menus;
  Random random;
  SaveData save;
  bool sound_device_present = false;
  SoundState sound;
  int pixel_level = 0;
  int32_t last_mouse_x = 0, last_mouse_y = 0;
  bool mouse_moved = false;
  PadState pad;
  int confirmation_hovered = 0;
  ScriptEditor script_editor;
  ConfirmationPanel confirmation_panel;
  QuickButtons quick_buttons;
  ConfigScreen config_screen;
  Gallery gallery;
  ScheduleMap schedule_map;
  HelpScreen help_screen;
  NameEntry name_entry;
  SettingsDialog settings_dialog;
  Devtools devtools;
  SelectionTree selection_tree;
  RollPlayer roll_player;
  ScrollRoll scroll_roll;
  Recollection recollection;

 private:
  bool closed_ = false;
  int exit_code_ = 0;
  uint32_t next_timer_ms_ = 0;
  bool in_timer_ = false;
  bool in_wheel_ = false;
};

}  // namespace vestra
