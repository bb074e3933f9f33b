// A game folder can come with links planted where the engine writes: at the
// system files, the slots, the settings file and the temporary names earlier
// builds used. Playing, quick-saving and closing changes no file they point at.
#include <gtest/gtest.h>

#include "support/game_builder.h"
#include "support/test_support.h"

namespace vestra::test {
namespace {

namespace fs = std::filesystem;

TEST(PlantedLinks, ChangeNoFileOutsideTheGameAndSaveFolders) {
  TempDir game, config, outside;
  ASSERT_TRUE(build_game(game.path(), {{"vs_data", {{"_config", "TITLE:l\nGAME_ID:links\nMAKER_REG:Software\\VestraTest\n"},
                                                    {"main", "!S000=0\n!G0=3\n一\n\\\n二\n\\\n"}}}}));
  fs::create_directories(game / "save");
  fs::create_directories(config / "Software");
  const std::vector<fs::path> planted = {
      game / "save0.dat",           game / "save0.dat.tmp",          game / "kaiso.dat",
      game / "kaiso.dat.tmp",       game / "save/save99.dat",        game / "save/save99.dat.tmp",
      config / "Software/VestraTest.ini", config / "Software/VestraTest.ini.tmp"};
  for (size_t i = 0; i < planted.size(); ++i) {
    write_text(outside / std::to_string(i), "the player's file " + std::to_string(i));
    fs::create_symlink(outside / std::to_string(i), planted[i]);
  }
  auto r = run_headless(game.path(), "1000 key q\n3000 close\n6000 quit\n",
                        {"--config-dir", config.path().string()});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  for (size_t i = 0; i < planted.size(); ++i)
    EXPECT_EQ(read_text(outside / std::to_string(i)), "the player's file " + std::to_string(i))
        << planted[i];
  // What the game wrote is where it belongs.
  for (const fs::path& p : {game / "save0.dat", game / "kaiso.dat", game / "save/save99.dat",
                            config / "Software/VestraTest.ini"}) {
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(p))) << p;
  }
  EXPECT_EQ(fs::file_size(game / "save/save99.dat"), 220738u);
  EXPECT_NE(read_text(config / "Software/VestraTest.ini").find("GV00=3"), std::string::npos);
}

}  // namespace
}  // namespace vestra::test
