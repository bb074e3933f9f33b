// The engine's archives: opened at start-up, read member by member.
#include <filesystem>

#include "shell/engine.h"

namespace vestra {

void TForm1::open_script_archives() {}

void TForm1::open_remaining_archives() {}

bool TForm1::picture_archive_present() {
  std::error_code ec;
  return std::filesystem::exists("vs_gra.vsa", ec);
}

}  // namespace vestra
