// The engine's archives: opened at start-up, read member by member.
#include <filesystem>

#include "archive/archives.h"
#include "common/sjis.h"
#include "shell/engine.h"

namespace vestra {

// The qualification is needed: inside the class the plain name would find this method instead of
// the free function.
void TForm1::open_script_archives() { vestra::open_script_archives(archives, {}, files); }

void TForm1::open_remaining_archives() {
  ArchiveLocation location{{}, sjis::to_file_name(settings.CDDir), false};
  // The drive is queried only when a media folder is set; otherwise the flag stays false.
  if (!location.media_folder.empty() && location.media_folder != "NULL")
    location.media_is_optical = on_optical_disc(files.resolve(location.media_folder));
  vestra::open_remaining_archives(archives, definition, location, files);
}

bool TForm1::picture_archive_present() {
  std::error_code ec;
  const ArchiveIndex& first = archives.graphics[0];
  // Tests the disk again, because the index stays in memory even if the file has since gone.
  return first.present() && std::filesystem::is_regular_file(first.path, ec);
}

}  // namespace vestra
