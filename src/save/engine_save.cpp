// The persistence part of TForm1: start-up and shutdown of the system save
// data, the save commands and the quick operations.
#include <cerrno>
#include <cstring>

#include "common/files.h"
#include "common/log.h"
#include "common/sjis.h"
#include "save/system_file.h"
#include "shell/engine.h"

namespace vestra {

namespace fs = std::filesystem;

void TForm1::load_recollection_data() {
  const auto path = save_file("kaiso.dat");
  // Emptied first, so a missing or unreadable file leaves valid empty slots.
  save.recollection = RecollectionSlots{};
  if (auto bytes = read_file(path)) {
    save.recollection = parse_recollection(*bytes);
    return;
  }
  // Copied at once, since the filesystem calls below may change errno.
  const int err = errno;
  std::error_code ec;
  // symlink_status does not follow links, so even a dangling link counts as a file that is there
  // and is not replaced.
  if (fs::exists(fs::symlink_status(path, ec))) {
    save.recollection_file_kept = true;
    log("recollection slots ", path.string(), ": cannot be read (", std::strerror(err),
        "): left as it is; this game's slots are kept in memory only");
    return;
  }
  fs::create_directories(save_root(), ec);
  const Bytes zero = serialize_recollection(save.recollection);
  write_file_atomic(path, {reinterpret_cast<const char*>(zero.data()), zero.size()});
}

void TForm1::load_system_save() { system_data_sync(true); }
void TForm1::write_system_save() { system_data_sync(false); }

void TForm1::cmd_load() { open_list_dialog(kListLoad); }
void TForm1::cmd_save() { open_list_dialog(kListSave); }

void TForm1::cmd_mark(int32_t mark) {
  // Both ends are valid marks; anything outside is ignored.
  if (mark < 0 || mark > 80000) return;
  if (banks.read.test(mark)) {
    script.mark_already_read = true;
    return;
  }
  banks.read.set(mark);
  // A mark met for the first time resets skip_mode only with Seen on; with it off,
  // mark_already_read keeps its earlier value.
  if (settings.Seen) {
    script.mark_already_read = false;
    modes.skip_mode = 0;
    banks.S(60) = 0;
    refresh_quick_buttons();
  }
}

void TForm1::quick_save() {
  save_slot(kQuickSlot, false);
  // The comment goes through the list dialog's edit text, so a quick save replaces what stood
  // there.
  save.comment_box = "Quick Save";
  write_slot_comment(kQuickSlot);
}

void TForm1::quick_load() { load_slot(kQuickSlot, false); }

}  // namespace vestra
