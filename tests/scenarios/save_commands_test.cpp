// The save and load commands of a script, and which saves and loads sound the
// system chimes "SSE05" (saved) and "SSE06" (loading).
#include <gtest/gtest.h>

#include <string>

#include "common/files.h"
#include "support/game_builder.h"
#include "support/test_support.h"
#include "support/tone_wav.h"

namespace vestra::test {
namespace {

namespace fs = std::filesystem;

const std::string kSaveCommandsConfig = "TITLE:cmd\nGAME_ID:cmdtest\nMAKER_REG:Software\\VestraTest\n";

class SaveCommands : public ::testing::Test {
 protected:
  void build(const std::string& main) {
    // Three seconds each, so that a chime is still playing when it is looked at.
    ASSERT_TRUE(build_game(game.path(), {{"vs_data", {{"_config", kSaveCommandsConfig}, {"main", main}}},
                                         {"vs_se0", {{"SSE05.wav", tone_wav(3.0, 1, 22050)},
                                                     {"SSE06.wav", tone_wav(3.0, 1, 22050)}}}}));
  }
  void play(std::string input) {
    for (size_t at; (at = input.find('@')) != std::string::npos;) input.replace(at, 1, out.path().string() + "/");
    auto r = run_headless(game.path(), input + "30000 quit\n", {"--seed", "5"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
  }
  nlohmann::json dump(const std::string& name) { return read_json(out / name); }
  // The one-shot effect slot, where the chimes play.
  static std::string chime(const nlohmann::json& d) {
    const auto& s = d["sound"]["slots"][1];
    return s["playing"] ? std::string(s["name"]) : "";
  }
  TempDir game, out;
};

// `save` opens the list in save mode (an empty row is accepted); the save from
// the list is silent. `load` opens it in load mode; a load of slot 1-20 chimes,
// one of a higher slot does not. Either way the game resumes after the `save`
// line, as it was saved.
TEST_F(SaveCommands, TheCommandsOpenTheListAndOnlyLowSlotsChimeOnLoad) {
  build("!S000=0\n!V001=1\n\\\n*save\n!V001=V001+1\n\\\n*load\n!V001=9\n\\\n");
  struct Case {
    int row;
    std::string chime;
  } cases[] = {{0, "SSE06"}, {19, "SSE06"}, {20, ""}};
  for (const Case& c : cases) {
    fs::remove_all(game / "save");
    const std::string row = std::to_string(c.row);
    play("1000 click 400 300\n1200 dump @save_open.json\n1300 item ListView1 " + row +
         "\n1400 item Button1\n1600 dump @saved.json\n2000 click 400 300\n2200 dump @load_open.json\n"
         "2300 item ListView1 " + row + "\n2400 item Button1\n4000 dump @loaded.json\n");
    const auto save_open = dump("save_open.json"), saved = dump("saved.json");
    const auto load_open = dump("load_open.json"), loaded = dump("loaded.json");
    EXPECT_EQ(save_open["ui"]["dialog"], "TForm9");
    EXPECT_EQ(save_open["script"]["running"], false);
    EXPECT_EQ(saved["ui"]["dialog"], "");
    EXPECT_EQ(saved["V"][1], 2);
    EXPECT_EQ(chime(saved), "") << "a save from the list is silent";
    char name[32];
    std::snprintf(name, sizeof name, "save/save%02d.dat", c.row + 1);
    EXPECT_TRUE(fs::exists(game / name)) << name;
    EXPECT_EQ(load_open["ui"]["dialog"], "TForm9");
    EXPECT_EQ(loaded["ui"]["dialog"], "");
    EXPECT_EQ(loaded["V"][1], 2) << "resumed after the save line with V001 as it was saved";
    EXPECT_EQ(loaded["script"]["running"], true);
    EXPECT_EQ(chime(loaded), c.chime) << "slot " << c.row + 1;
  }
}

// The quick slot is 99: quick save neither chimes nor is remembered as the last
// slot; quick load does not chime but shows its notice.
TEST_F(SaveCommands, QuickSaveAndLoadDoNotChime) {
  build("!S000=0\n!V001=1\n\\\n!V001=2\n\\\n");
  play("1000 key q\n1100 dump @saving.json\n3000 click 400 300\n4000 click 400 300 right\n4200 item N5\n"
       "4400 move 320 200\n4600 click 320 200\n4700 dump @loading.json\n7000 dump @loaded.json\n");
  const auto saving = dump("saving.json"), loading = dump("loading.json"), loaded = dump("loaded.json");
  EXPECT_EQ(chime(saving), "");
  EXPECT_EQ(saving["ui"]["menu_lock"], true) << "the notice is up";
  EXPECT_EQ(chime(loading), "");
  EXPECT_EQ(loading["ui"]["menu_lock"], true) << "the loading notice is up";
  EXPECT_EQ(loaded["V"][1], 1);
  EXPECT_EQ(loaded["settings"]["LastSaveSlot"], 0);
}

}  // namespace
}  // namespace vestra::test
