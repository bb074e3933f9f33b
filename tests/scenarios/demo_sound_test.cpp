// The demo's sound scene played from its own sources over the demo's packed
// sounds and film: the film first, then music, the looping hum and the voices.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/game_builder.h"
#include "support/pixels.h"
#include "support/test_support.h"

namespace vestra::test {
namespace {

namespace fs = std::filesystem;

nlohmann::json slot(const nlohmann::json& dump, int n) { return dump["sound"]["slots"][n]; }

TEST(DemoSound, TheFilmThenMusicTheLoopingHumAndVoices) {
  TempDir dir;
  const fs::path demo_scripts = fs::path(VESTRA_TEST_DATA) / ".." / "demo" / "vs_data";
  ArchiveSources scripts{{"main", "*call sound_demo\n"}};
  for (const char* name : {"_config", "sound_demo"})
    scripts[name] = read_text(demo_scripts / (std::string(name) + ".txt"));
  ASSERT_TRUE(build_game(dir.path(), {{"vs_data", scripts}}));
  for (const char* f : {"vs_gra.vsa", "vs_bgm.vsa", "vs_se0.vsa", "vs_se2.vsa", "vs_ogg1.vsa", "demo.avi"})
    fs::copy_file(fs::path(VESTRA_DEMO_GAME) / f, dir / f, fs::copy_options::overwrite_existing);
  const std::string at = dir.path().string() + "/";
  auto r = run_headless(dir.path(),
                        "500 shot " + at + "film.png\n500 dump " + at + "film.json\n"
                        "3000 dump " + at + "story.json\n"
                        "3500 click 400 300\n6000 click 400 300\n9000 dump " + at + "end.json\n9100 quit\n",
                        {"--seed", "1"});
  ASSERT_EQ(r.exit_code, 0) << r.err;

  // The film holds the script and covers the picture with its sky blue
  // (120, 170, 230, give or take the JPEG coding); its tone plays in slot 7.
  const auto film = read_json(dir / "film.json");
  EXPECT_TRUE(film["script"]["modal_busy"]);
  EXPECT_TRUE(slot(film, 7)["playing"]);
  EXPECT_FALSE(slot(film, 3)["playing"]) << "the music waits for the film";
  const Rgb sky = pixel_at(read_shot(dir / "film.png"), 400, 300);
  EXPECT_LE(std::abs(sky.r - 120), 8) << sky;
  EXPECT_LE(std::abs(sky.g - 170), 8) << sky;
  EXPECT_LE(std::abs(sky.b - 230), 8) << sky;

  // After its two seconds: music in slot 3, the hum looping in slot 2.
  const auto story = read_json(dir / "story.json");
  EXPECT_FALSE(story["script"]["modal_busy"]);
  EXPECT_TRUE(slot(story, 3)["playing"]);
  EXPECT_EQ(slot(story, 2)["name"], "SEL01");
  EXPECT_TRUE(slot(story, 2)["playing"]);
  EXPECT_TRUE(slot(story, 2)["looping"]);

  // Past both voiced pages `seoff` has stopped the hum; the music plays on.
  const auto end = read_json(dir / "end.json");
  EXPECT_FALSE(slot(end, 2)["playing"]);
  EXPECT_TRUE(slot(end, 3)["playing"]);
  EXPECT_EQ(end["sound"]["last_voice"], "V002");
}

}  // namespace
}  // namespace vestra::test
