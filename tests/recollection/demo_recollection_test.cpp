// The demo's recollection scene from its own sources over the demo's packed
// pictures: the scenes of the scripts played so far, a replay and the way out.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/game_builder.h"
#include "support/pixels.h"
#include "support/test_support.h"

namespace vestra::test {
namespace {

namespace fs = std::filesystem;

TEST(DemoRecollection, PlayedScenesShowReplayAndTheScreenIsLeft) {
  TempDir dir;
  const fs::path demo_scripts = fs::path(VESTRA_TEST_DATA) / ".." / "demo" / "vs_data";
  // Stand-ins for the story scripts: loading them is what unlocks their scenes.
  ArchiveSources scripts{
      {"main", "!S000=0\n*call text_demo\n*call layer_demo\n*call recollection_demo\n!V001=1\nおわり\n\\\n"},
      {"text_demo", "*end\n"},
      {"layer_demo", "*end\n"}};
  for (const char* name : {"_config", "sys_flashbak", "recollection_demo", "k_text_demo"})
    scripts[name] = read_text(demo_scripts / (std::string(name) + ".txt"));
  ASSERT_TRUE(build_game(dir.path(), {{"vs_data", scripts}}));
  fs::copy_file(fs::path(VESTRA_DEMO_GAME) / "vs_gra.vsa", dir / "vs_gra.vsa",
                fs::copy_options::overwrite_existing);
  const std::string at = dir.path().string() + "/";
  auto r = run_headless(dir.path(),
                        "3000 dump " + at + "open.json\n3000 move 30 175\n3100 shot " + at + "open.png\n"
                        "3500 click 30 175\n3600 click 30 175\n"  // 車窓の景色
                        "4500 dump " + at + "replay.json\n"
                        "5000 click 400 300\n6500 click 400 300\n"
                        "8000 dump " + at + "back.json\n"
                        "8500 click 600 560\n"  // leave
                        "9500 dump " + at + "left.json\n9600 quit\n",
                        {"--seed", "1"});
  ASSERT_EQ(r.exit_code, 0) << r.err;

  const auto open = read_json(dir / "open.json");
  EXPECT_EQ(open["script"]["screen_type"], 8);
  // 0 :MORNING, 1 its heading, 2 TEXT_DEMO ... 7 :STATION, 8 its heading, 9 LAYER_DEMO.
  EXPECT_EQ(open["flags"]["scene"], nlohmann::json::array({1, 2, 8, 9}));
  const Surface s = read_shot(dir / "open.png");
  // Each tab's face above its name (tabs at x 18 and 100, from y 63).
  EXPECT_EQ(pixel_at(s, 24, 68), (Rgb{220, 150, 60})) << "tab 0 lit";
  EXPECT_EQ(pixel_at(s, 106, 68), (Rgb{70, 80, 120})) << "tab 1 resting";

  const auto replay = read_json(dir / "replay.json");
  EXPECT_EQ(replay["script"]["name"], "k_TEXT_DEMO");
  EXPECT_EQ(replay["script"]["screen_type"], 0);
  EXPECT_EQ(read_json(dir / "back.json")["script"]["screen_type"], 8);
  const auto left = read_json(dir / "left.json");
  EXPECT_EQ(left["script"]["screen_type"], 0);
  EXPECT_EQ(left["V"][1], 1) << "the story goes on after the demo scene";
}

}  // namespace
}  // namespace vestra::test
