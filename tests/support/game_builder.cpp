#include "support/game_builder.h"

#include <gtest/gtest.h>

#include "support/test_support.h"

namespace vestra::test {

namespace fs = std::filesystem;

bool build_game(const fs::path& dir, const GameSources& archives) {
  GameSources all = archives;
  all.try_emplace("vs_gra");
  for (const auto& [archive, members] : all) {
    const bool scripts = archive == "vs_data" || archive == "vs_data2";
    fs::path sources = dir / "sources" / archive;
    fs::create_directories(sources);
    for (const auto& [member, content] : members)
      write_text(sources / (scripts ? member + ".txt" : member), content);
    auto r = run_program(VSA_BIN, {"pack", "--layout", scripts ? "A" : "B", sources.string(),
                                   (dir / (archive + ".vsa")).string()});
    if (r.exit_code != 0) {
      ADD_FAILURE() << "vsa pack " << archive << " failed (" << r.exit_code << "): " << r.err;
      return false;
    }
  }
  return true;
}

}  // namespace vestra::test
