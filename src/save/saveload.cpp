// Save slots: writing the running game into a slot file and restoring it, the
// notice band, where the files live, and the system data sync.
#include <cerrno>
#include <cstring>
#include <ctime>

#include "common/files.h"
#include "common/log.h"
#include "common/sjis.h"
#include "save/save_root.h"
#include "save/slot_file.h"
#include "save/system_file.h"
#include "script/script_store.h"
#include "shell/engine.h"
#include "text/font_text.h"

namespace vestra {

namespace fs = std::filesystem;

namespace {

// The read marks hold bits 0-80000: the file's spare bits never enter the bank.
void merge_read_marks(BitBank& bank, std::span<const uint8_t> from) {
  auto& b = bank.bytes();
  const size_t whole = static_cast<size_t>(bank.size()) / 8;
  merge_bits(b, from, whole);
  if (whole < b.size() && whole < from.size())
    b[whole] |= static_cast<uint8_t>(from[whole] & ((1u << (bank.size() & 7)) - 1));
}

// A slot brings back the story and its hidden window only. Every other screen
// (the schedule map, the help screen, the rolls and the scroll that play inside
// their commands, the gallery, recollection and page review) keeps its state
// outside the slot, so the slot holds the story it stands over, which resumes
// after the command that opened it (the map's line opens it again). Read back the
// same way, an older slot naming such a screen does not leave the loaded game
// waiting behind a screen that is not there.
int32_t slot_screen_type(int32_t type) { return type == kWindowHidden ? type : kStory; }

std::string_view as_chars(const Bytes& b) { return {reinterpret_cast<const char*>(b.data()), b.size()}; }

// The system files are rewritten at every sync; a file that already holds the
// same bytes is left alone, so that runs which change nothing write nothing.
void write_if_changed(const fs::path& path, const Bytes& data) {
  if (auto old = read_file(path); old && *old == data) return;
  write_file_atomic(path, as_chars(data));
}

}  // namespace

fs::path TForm1::save_root() {
  if (save.root_chosen) return save.root;
  save.root_chosen = true;
  std::error_code ec;
  const fs::path game = fs::current_path(ec);
  const SaveRoot root = choose_save_root(options.save_dir, game, definition.GAME_ID);
  save.root = root.folder;
  if (root.game_folder_read_only && save.root != game)
    log("the game folder cannot be written: saves are kept in ", save.root.string());
  // What a write cut short by a crash left behind.
  remove_stale_temporaries(save.root);
  remove_stale_temporaries(files.find(save.root, "save"));
  return save.root;
}

fs::path TForm1::slot_path(int slot) { return files.find(save_root(), slot_file_name(slot)); }

fs::path TForm1::save_file(std::string_view name) { return files.find(save_root(), name); }

void TForm1::show_notice(std::string_view message, uint32_t ms) {
  constexpr int kTop = 214, kHeight = 52;
  modes.menu_lock = true;
  refresh_menu_enabling();
  save.notice = std::string(message);
  Surface& screen = platform.screen();
  Surface under(kScreenWidth, kHeight);
  under.copy_rect(screen, 0, kTop, kScreenWidth, kHeight, 0, 0);
  // The finished band at full strength: the solid colour blended over what was
  // there, soft at its edges, with the message over it.
  Surface band = under;
  for (int r = 0; r < kHeight; ++r) {
    const int w = r < 8 ? r * 20 : r >= 44 ? (kHeight - 1 - r) * 20 : 160;
    uint8_t* p = band.row(r);
    static constexpr uint8_t kColour[3] = {128, 64, 0};  // blue, green, red
    for (int x = 0; x < kScreenWidth * 3; ++x)
      p[x] = static_cast<uint8_t>((p[x] * (256 - w) + kColour[x % 3] * w) >> 8);
  }
  {
    font::TextFont text_font(settings.FontName.empty() ? definition.FONT_NAME : settings.FontName, 48);
    const int x = (kScreenWidth - text_font.width(message)) / 2;
    text_font.draw(band, x + 3, 6, message, 0);
    text_font.draw(band, x, 3, message, kWhite);
  }
  auto show = [&](int alpha) {
    for (int r = 0; r < kHeight; ++r) {
      const uint8_t* a = under.row(r);
      const uint8_t* b = band.row(r);
      if (kTop + r >= screen.height()) break;
      uint8_t* out = screen.row(kTop + r);
      const int n = std::min(kScreenWidth, screen.width()) * 3;
      for (int x = 0; x < n; ++x) out[x] = static_cast<uint8_t>((a[x] * (256 - alpha) + b[x] * alpha) >> 8);
    }
    platform.present();
  };
  start_frame_clock(*this);
  for (int alpha = 0; alpha < 256;) {
    show(alpha);
    alpha += 16 * static_cast<int>(wait_frame(*this, 20));
  }
  show(256);
  sleep_pumping(ms);
  start_frame_clock(*this);
  for (int alpha = 240; alpha > 0;) {
    show(alpha);
    alpha -= 16 * static_cast<int>(wait_frame(*this, 20));
  }
  screen.copy_rect(under, 0, 0, kScreenWidth, kHeight, 0, kTop);
  platform.present();
  save.notice.clear();
  modes.menu_lock = false;
  refresh_menu_enabling();
}

void TForm1::save_slot(int slot, bool silent) {
  if (slot < 1 || slot > kQuickSlot) return;
  ++modes.modal_busy;
  if (!silent && slot <= 20) PlayVoice("SSE05");

  auto r = std::make_unique<SlotRecord>();
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  r->description = make_slot_description(local, banks.title_text, modes.screen_type == kTitleMap);
  std::copy_n(banks.F.bytes().begin(), r->F.size(), r->F.begin());
  std::copy_n(banks.vars.begin() + Banks::kVBase, r->V.size(), r->V.begin());
  std::copy_n(banks.vars.begin() + Banks::kSBase, r->S.size(), r->S.begin());
  std::copy_n(banks.read.bytes().begin(), std::min(banks.read.bytes().size(), r->read.size()), r->read.begin());
  std::copy_n(banks.T.bytes().begin(), r->T.size(), r->T.begin());

  const SlotLayers layers = slot_layers();
  auto& st = r->state;
  const size_t depth = std::min<size_t>(script.call_stack.size(), kCallDepth);
  st[kCallDepthElement] = static_cast<int32_t>(depth);
  for (size_t i = 0; i < depth; ++i) {
    st[1 + i] = script.call_stack[i].offset;
    r->caller_names[i] = script.call_stack[i].name;
  }
  st[kTextShown] = text.shown;
  st[kTextWait] = modes.text_wait;
  st[kCharacterDelay] = script.character_delay;
  st[kWaitState] = modes.wait_state;
  st[kScreenTypeElement] = slot_screen_type(modes.screen_type);
  st[kGrbFlag] = layers.grb;
  st[kSecondGraphicsFlag] = layers.second_flag;
  st[kTextColumn] = text.column;
  st[kTextLine] = text.line;
  st[kWideSpacing] = text.wide;
  st[kColourNumber] = text.colour_number;
  st[kLogCount] = text.log_count;
  st[kLogLength] = text.log_length;
  st[kScriptRunning] = script.running;
  st[kNeedLine] = script.need_line;
  st[kLineStart] = script.line_start;
  // A waiting choice, click map or tree, and the map, are opened again by their line.
  int32_t resume = script.read_offset;
  if (modes.input_mode != 0) resume = banks.S(10) != 0 ? banks.S(10) : script.line_start;
  if (modes.screen_type == kTitleMap) resume = script.line_start;
  st[kResumeOffset] = resume;
  st[kScriptSize] = script.size;
  st[kLinePosition] = script.line_position;
  st[kNovelMode] = banks.S(150);
  st[kBacklogCount] = text.backlog_count;
  st[kMessageEmpty] = text.empty;

  for (int i = 0; i < kLogLines; ++i) r->log[static_cast<size_t>(i)] = std::string(text.log_line(i));
  r->line = script.line;
  r->current_name = script.name;
  r->last_loaded = script.last_loaded;
  r->background = layers.background;
  r->sprite_args = layers.sprite_args;
  r->overlay = layers.overlay;
  r->scene_start = script.scene_start_name;
  r->looping_effect = looping_effect_name();
  r->last_voice = script.last_voice;
  r->speaker = text.speaker;
  r->registers = banks.registers;
  r->grid = text.grid;
  r->colours = text.colours;
  r->backlog = text.backlog;
  make_slot_thumbnail(graphics.surfaces.scene, r->thumbnail);

  const fs::path path = slot_path(slot);
  std::error_code ec;
  fs::create_directories(path.parent_path(), ec);
  if (!write_file_atomic(path, as_chars(serialize_slot(*r)))) {
    --modes.modal_busy;
    return;
  }
  system_data_sync(false);
  if (!silent) show_notice(sjis::lit("セーブしました"), 500);
  --modes.modal_busy;
  if (slot <= 60) {
    settings.LastSaveSlot = slot;
    store.write_setting("LastSaveSlot", slot);
  }
}

bool TForm1::load_slot(int slot, bool silent) {
  if (slot < 1 || slot > kQuickSlot) return false;
  const fs::path path = slot_path(slot);
  std::error_code ec;
  if (!fs::exists(path, ec)) return false;
  // The whole file is taken apart before anything of the running game changes.
  std::string reason;
  std::unique_ptr<SlotRecord> r;
  if (auto bytes = read_file(path)) r = parse_slot_of(archives, *bytes, reason);
  else reason = "cannot be read";
  if (!r) {
    log("save slot ", path.string(), ": ", reason, ": not loaded");
    show_notice(sjis::lit("ロードできませんでした"), 500);
    return false;
  }

  StopAllSlots();
  stop_looping_sound();
  text.shown = false;
  stop_skip_and_auto(true);
  close_screens_for_load();
  ++modes.modal_busy;
  script.running = false;
  system_data_sync(false);

  cmd_music(0);
  banks.S(5) = 0;
  if (slot <= 20) PlayVoice("SSE06");
  if (!silent) show_notice(sjis::lit("ロードします"), 300);
  const int32_t music_before = banks.S(5);

  std::copy(r->F.begin(), r->F.end(), banks.F.bytes().begin());
  std::copy(r->V.begin(), r->V.end(), banks.vars.begin() + Banks::kVBase);
  std::copy(r->S.begin(), r->S.end(), banks.vars.begin() + Banks::kSBase);
  banks.read.clear();
  merge_read_marks(banks.read, r->read);
  std::copy(r->T.begin(), r->T.end(), banks.T.bytes().begin());
  banks.S(26) = banks.S(60) = 0;
  modes.skip_mode = 0;

  const auto& st = r->state;
  const size_t depth = static_cast<size_t>(st[kCallDepthElement]);
  script.call_stack.assign(depth, CallFrame{});
  for (size_t i = 0; i < depth; ++i) {
    script.call_stack[i].offset = st[1 + i];
    script.call_stack[i].name = r->caller_names[i];
  }
  text.shown = st[kTextShown] != 0;
  modes.text_wait = st[kTextWait];
  script.character_delay = st[kCharacterDelay];
  modes.wait_state = st[kWaitState];
  modes.screen_type = slot_screen_type(st[kScreenTypeElement]);
  SlotLayers layers{r->background, r->sprite_args, r->overlay, st[kGrbFlag] != 0,
                    st[kSecondGraphicsFlag] != 0};
  text.column = st[kTextColumn];
  text.line = st[kTextLine];
  text.wide = st[kWideSpacing] != 0;
  text.colour_number = st[kColourNumber];
  text.log_count = st[kLogCount];
  text.log_length = st[kLogLength];
  script.line_start = st[kLineStart];
  script.size = st[kScriptSize];
  script.line_position = st[kLinePosition];
  banks.S(150) = st[kNovelMode];
  text.backlog_count = st[kBacklogCount];
  text.empty = st[kMessageEmpty] != 0;
  script.read_offset = st[kResumeOffset];
  modes.input_mode = 0;

  for (size_t i = 0; i < r->log.size(); ++i) {
    auto& line = text.log[i];
    line.fill(0);
    std::copy_n(r->log[i].begin(), std::min(r->log[i].size(), line.size() - 1), line.begin());
  }
  text.log[kLogLines].fill(0);
  script.line = r->line;
  banks.registers = r->registers;
  text.grid = r->grid;
  text.colours = r->colours;
  text.backlog = r->backlog;

  script.name = r->current_name;
  script.last_loaded = r->last_loaded;
  script.scene_start_name = r->scene_start;
  script.last_voice = r->last_voice;
  text.speaker = r->speaker;
  // Kept even when it is not started again below, so that the next save keeps it.
  sound.looping_effect_name = r->looping_effect;

  banks.registers[0] = settings.PlayerName.substr(0, 63);
  banks.registers[1] = settings.PlayerName2.substr(0, 63);
  banks.S(6) = settings.PlayerName == definition.DEFAULT_NAME &&
                       settings.PlayerName2 == definition.DEFAULT_NAME2
                   ? 0
                   : 1;
  system_data_sync(false);

  if (banks.S(5) != music_before) {
    const int32_t track = banks.S(5);
    banks.S(5) = 0;
    cmd_music(track);
  }
  restore_layers_after_load(layers);
  update_screen(10);

  load_script(r->last_loaded, kRunningScript);
  script.need_line = st[kNeedLine] != 0;
  script.running = st[kScriptRunning] != 0;
  script.read_offset = st[kResumeOffset];

  const int32_t mark = banks.S(25);
  script.mark_already_read = mark >= 0 && banks.read.test(mark);
  if (!script.mark_already_read) modes.skip_mode = 0;

  const std::string& loop = r->looping_effect;
  if (!loop.empty()) {
    const bool adult = loop.size() >= 4 && sjis::upper(loop.substr(0, 3)) == "SEH" && loop[3] >= '0' &&
                       loop[3] <= '4';
    // The stored name is the variant that played: started as it stands, since
    // seloop would raise its level character once more.
    if (!adult || settings.SE[static_cast<size_t>(loop[3] - '0')] != 0) PlayNamedSound(loop);
  }
  --modes.modal_busy;
  refresh_menu_enabling();
  return true;
}

void TForm1::system_data_sync(bool startup) {
  namespace L = system_layout;
  const fs::path root = save_root();
  std::error_code ec;
  fs::create_directories(root, ec);
  const fs::path path = save_file("save0.dat");
  SystemRecord file;
  if (!save.system_file_kept && fs::exists(fs::symlink_status(path, ec))) {
    std::string reason;
    std::optional<SystemRecord> parsed;
    if (auto bytes = read_file(path)) {
      parsed = parse_system(*bytes, reason);
    } else {
      const int err = errno;
      // It may be whole: the player's data in it is worth more than this run's.
      save.system_file_kept = true;
      log("system data ", path.string(), ": cannot be read (", std::strerror(err),
          "): left as it is; this game's progress is kept in memory only");
    }
    if (parsed) {
      file = *parsed;
    } else if (!save.system_file_kept) {
      // Kept for the player rather than overwritten: it may be a newer or foreign file.
      if (auto bad = set_aside(path)) {
        files.forget(root);
        log("system data ", path.string(), ": ", reason, ": set aside as ", bad->filename().string(),
            " and started afresh");
      } else {
        save.system_file_kept = true;
        log("system data ", path.string(), ": ", reason,
            ": left as it is; this game's progress is kept in memory only");
      }
    }
  }
  merge_bits(banks.E.bytes(), file.E, L::kESize);
  merge_bits(banks.CG.bytes(), file.CG, L::kCGBits);
  merge_bits(banks.scene.bytes(), file.scene, L::kSceneBits);
  merge_read_marks(banks.read, file.read);
  if (startup) save.play_counter |= file.play_counter();

  SystemRecord out;
  std::copy_n(banks.E.bytes().begin(), L::kESize, out.E.begin());
  std::copy_n(banks.CG.bytes().begin(), L::kCGBits, out.CG.begin());
  out.set_play_counter(save.play_counter);
  std::copy_n(banks.scene.bytes().begin(), L::kSceneBits, out.scene.begin());
  std::copy_n(banks.read.bytes().begin(), std::min(banks.read.bytes().size(), out.read.size()), out.read.begin());
  if (!save.system_file_kept) write_if_changed(path, serialize_system(out));

  for (int i = 0; i < 10; ++i) {
    settings.GV[static_cast<size_t>(i)] = banks.G(i);
    store.write_setting(numbered_name("GV", i, 2), banks.G(i));
  }
  if (!save.recollection_file_kept)
    write_if_changed(save_file("kaiso.dat"), serialize_recollection(save.recollection));
}

void TForm1::write_slot_comment(int slot) {
  save.comment_box = cut_comment(save.comment_box);
  const fs::path path = slot_path(slot);
  auto bytes = read_file(path);
  if (!bytes || bytes->size() < slot_layout::kComment + slot_layout::kCommentField) return;
  put_fixed_text(std::span(*bytes).subspan(slot_layout::kComment, slot_layout::kCommentField), save.comment_box);
  write_file_atomic(path, as_chars(*bytes));
}

}  // namespace vestra
