/*
 * Takes the engine from start-up through the message loop to exit. Start-up fills the records in a
 * fixed order, because later steps read what earlier ones opened or stored, and it runs to its end
 * even when game data is missing. Such a failure is carried in modes.close_request, on which
 * start_routine closes the window in place of loading the first script. The loop ends once closed_
 * is set, by close or by terminate.
 */
#include "shell/engine.h"

#include <ctime>
#include <filesystem>

#include "common/log.h"
#include "common/sjis.h"

namespace vestra {

namespace fs = std::filesystem;

TForm1::TForm1(platform::Platform& p, platform::Registry& r, EngineOptions o)
    : platform(p), registry(r), options(std::move(o)) {}

int TForm1::run() {
  FormCreate();
  platform.show_window();
  next_timer_ms_ = platform.now_ms() + 55;
  while (!closed_) {
    process_messages();
    // A message may have closed the game, and no idle step may follow that.
    if (closed_) break;
    AppIdle();
  }
  FormDestroy();
  return exit_code_;
}

void TForm1::FormCreate() {
  modes.close_request = false;
  platform.set_title(sjis::to_utf8(sjis::lit("起動中")));
  initialise_engine();
  platform.set_title(sjis::to_utf8(definition.TITLE));
}

platform::BoxAnswer TForm1::message_box(std::string_view title, std::string_view text,
                                        platform::BoxKind kind) {
  return platform.message_box(sjis::to_utf8(title), sjis::to_utf8(text), kind);
}

void TForm1::initialise_engine() {
  // 1. The pixel kernels pick their own fast path; the level the scripts see is 2.
  pixel_level = 2;
  // 2.
  random.seed(options.seed ? *options.seed : static_cast<uint32_t>(std::time(nullptr)));
  // 3.
  for (int i = 0; i < 200; ++i) banks.S(i) = 0;
  // 4.
  std::error_code ec;
  // Relative paths resolve against this folder from here on. On failure the start goes on in the
  // current folder, where the check for vs_data.vsa follows.
  if (!options.game_dir.empty()) fs::current_path(options.game_dir, ec);
  if (ec) log("cannot enter the game folder ", options.game_dir.string(), ": ", ec.message());
  sound_device_present = platform.has_sound_device();
  // 5.
  // The box is the game's; the line and the exit status tell a launcher which
  // file is missing where.
  auto game_data_missing = [&](const char* file) {
    log("vestra: cannot read the game data: no ", file, " in ", fs::current_path(ec).string());
    message_box("Error!", sjis::lit("ゲームデータを読み込めません。"), platform::BoxKind::Error);
    modes.close_request = true;
    exit_code_ = 2;
  };
  if (!fs::exists(files.find("vs_data.vsa"), ec)) game_data_missing("vs_data.vsa");
  // 6. The two buffers are part of the script state.
  // 7, 8.
  open_script_archives();
  read_game_definition();
  // 9, 10. The window's size is the platform's; its caption follows the title.
  settings.CDDir = store.read_media_folder();
  platform.set_title(sjis::to_utf8(definition.TITLE));
  // 11.
  settings = store.read_settings(platform.desktop());
  platform.place_window(settings.Left, settings.Top);
  // S(6) was zeroed above, so it becomes 1 only when either name differs from the game's default.
  if (settings.PlayerName != definition.DEFAULT_NAME ||
      settings.PlayerName2 != definition.DEFAULT_NAME2)
    banks.S(6) = 1;
  for (int i = 0; i < 10; ++i) banks.G(i) = settings.GV[i];
  // Scripts read these two settings as system variables.
  banks.S(50) = settings.DatePanel;
  banks.S(51) = settings.TXWStyle;
  // 12.
  create_text_font();
  // 13.
  create_surfaces();
  open_remaining_archives();
  // After a missing vs_data.vsa the player gets no second box for the picture archive.
  if (!modes.close_request && !picture_archive_present())
    game_data_missing("vs_gra.vsa");
  create_text_window();
  load_confirmation_panel(*this);
  // 14.
  reset_script_runtime();
  // 15.
  banks.F.clear();
  // The banks are emptied ahead of the two loads below, so that anything those put there stays.
  banks.E.clear();
  banks.CG.clear();
  banks.scene.clear();
  for (int i = 0; i < 2000; ++i) banks.vars[i] = 0;  // the V bank and the reserved block
  // 16.
  banks.S(100) = settings.Clear;  // the game's own value; gameclr counts in the maker-wide one
  // 17, 18.
  load_recollection_data();
  load_system_save();
  // 19.
  clear_text_log();
  // 20.
  banks.S(0) = 3;
  banks.S(5) = 0;
  banks.S(8) = 8;
  banks.S(20) = 250;
  banks.S(21) = 550;
  banks.S(27) = 5;
  banks.S(32) = 520;
  banks.S(33) = 30;
  banks.S(37) = 16777215;
  refresh_menu_enabling();
  // 21.
  reset_text_colour_state();
  reset_effects();
  modes.screen_type = kStory;
  banks.S(151) = banks.S(152) = banks.S(153) = 0;
  modes.confirmation_panel = 0;
  modes.backlog_open = false;
  modes.transition_abort = 0;
  modes.transition_running = false;
  // 22.
  for (auto& r : banks.registers) r.clear();
  banks.registers[0] = settings.PlayerName.substr(0, 63);
  banks.registers[1] = settings.PlayerName2.substr(0, 63);
  // 23.
  banks.S(31) = 0;
  modes.first_start = true;
  // 24.
  init_object_control();
  read_screen_definitions();
  read_layer_definitions();
}

void TForm1::start_routine() {
  if (modes.close_request) {
    close();
    return;
  }
  clear_frame_black();
  // This tests the mode in use, not the stored SMode: on a narrow desktop a stored 0 is played as
  // 2, which enters full screen here.
  if (settings.screen_mode != 0) enter_full_screen();
  reset_font_state();
  script.call_stack.clear();
  script.name = "main";
  load_script("main", 1);
  StartSound();
}

void TForm1::close() {
  if (closed_) return;
  if (FormCloseQuery()) closed_ = true;
}

bool TForm1::FormCloseQuery() {
  // After a failed start the window closes with no question and no save.
  if (modes.close_request) return true;
  // Saved before the question, so a cancelled close has written the data too.
  write_system_save();
  bool allowed = true;
  // A running transition refuses this close whatever the answer: OK turns the abort value from 2
  // to 1, but allowed stays false.
  if (modes.transition_running) {
    modes.transition_abort = 2;
    allowed = false;
  }
  // No box while modal_busy is raised, as take_up_screen_mode does while it pumps messages.
  if (modes.modal_busy) return false;
  bool was_running = script.running;
  // The script is held while the box is up, then gets back the state it had, running or not.
  script.running = false;
  pause_roll_player(true);
  auto answer = message_box(definition.TITLE, sjis::lit("ゲームを終了しますか？"),
                            platform::BoxKind::OkCancel);
  if (answer == platform::BoxAnswer::Ok) {
    modes.transition_abort = 1;
    stop_roll_player();
  } else {
    allowed = false;
  }
  pause_roll_player(false);
  if (modes.screen_type == kScrollRoll) stop_scroll_roll();
  script.running = was_running;
  return allowed;
}

// Unlike the close query, this looks at neither modal_busy nor a running transition, so nothing
// can refuse it.
void TForm1::terminate() {
  if (closed_) return;
  write_system_save();
  modes.transition_abort = 1;
  stop_roll_player();
  closed_ = true;
}

void TForm1::FormDestroy() {
  stop_music();
  leave_full_screen();
}

void TForm1::FormResize() { leave_full_screen_on_resize(*this); }

}  // namespace vestra
