// The engine's archives: opened at start-up, read member by member.
#include <filesystem>

#include "archive/archives.h"
#include "common/sjis.h"
#include "shell/engine.h"

namespace vestra {

namespace {

// The settings hold the folder as the engine's text, the file system names it in
// UTF-8. A name that had no Shift-JIS form was kept as it was written.
std::string file_system_name(const std::string& engine_text) {
  std::string utf8 = sjis::to_utf8(engine_text);
  return sjis::from_utf8(utf8) == engine_text ? utf8 : engine_text;
}

}  // namespace

void TForm1::open_script_archives() { vestra::open_script_archives(archives, {}, files); }

void TForm1::open_remaining_archives() {
  ArchiveLocation location{{}, file_system_name(settings.CDDir), false};
  if (!location.media_folder.empty() && location.media_folder != "NULL")
    location.media_is_optical = on_optical_disc(files.resolve(location.media_folder));
  vestra::open_remaining_archives(archives, definition, location, files);
}

bool TForm1::picture_archive_present() {
  std::error_code ec;
  const ArchiveIndex& first = archives.graphics[0];
  return first.present() && std::filesystem::is_regular_file(first.path, ec);
}

}  // namespace vestra
