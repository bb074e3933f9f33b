#pragma once
// Small games written as text for scenario tests.
//
//   TempDir dir;
//   ASSERT_TRUE(build_game(dir.path(), {
//       {"vs_data", {{"_config", "TITLE:テスト\nGAME_ID:t\n"}, {"main", "こんにちは\n\\\n"}}},
//   }));
//   auto r = run_headless(dir.path(), "100 dump d.json\n200 quit\n");
//
// Each archive is named by its file name without ".vsa". The script archives
// (vs_data, vs_data2) take UTF-8 script text per member: plain lines, "\n" line
// ends. Every other archive takes each member's bytes; the member name is the
// file name vsa packs, so its extension picks vsa's encoder (none: stored as is)
// and is not part of the member's name. The sources are written under
// DIR/sources/ and packed with the real vsa into DIR/<name>.vsa. An empty
// vs_gra.vsa is added when the game has none, so that it can start.
#include <filesystem>
#include <map>
#include <string>

namespace vestra::test {

using ArchiveSources = std::map<std::string, std::string>;  // member -> content
using GameSources = std::map<std::string, ArchiveSources>;  // archive -> members

// False, with a test failure carrying vsa's message, when vsa refuses a source.
bool build_game(const std::filesystem::path& dir, const GameSources& archives);

}  // namespace vestra::test
