// The demo's gallery scene from its own sources over the demo's packed pictures:
// the backgrounds shown before it unlock their thumbnails, the rooftop opens
// full screen at its right end, the music room plays, and the story goes on.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/game_builder.h"
#include "support/pixels.h"
#include "support/test_support.h"

namespace vestra::test {
namespace {

namespace fs = std::filesystem;

TEST(DemoGallery, ShownBackgroundsUnlockAndTheSceneGoesOn) {
  TempDir dir;
  const fs::path demo = fs::path(VESTRA_TEST_DATA) / ".." / "demo";
  ArchiveSources scripts{{"main", "!S000=0\n*bg AROOF,4\n*call gallery_demo\n!V001=1\nおわり\n\\\n"}};
  for (const char* name : {"_config", "view", "gallery_demo"})
    scripts[name] = read_text(demo / "vs_data" / (std::string(name) + ".txt"));
  ASSERT_TRUE(build_game(dir.path(), {{"vs_data", scripts}}));
  fs::copy_file(fs::path(VESTRA_DEMO_GAME) / "vs_gra.vsa", dir / "vs_gra.vsa",
                fs::copy_options::overwrite_existing);
  const std::string at = dir.path().string() + "/";
  auto r = run_headless(dir.path(),
                        "4000 click 400 300\n"  // the page before the gallery
                        "6000 dump " + at + "open.json\n"
                        "6000 shot " + at + "open.png\n"
                        "6100 click 400 220\n"  // the rooftop
                        "6200 shot " + at + "full.png\n"
                        "6300 click 400 300 right\n"
                        "6400 click 745 40\n"   // the music room
                        "6500 click 160 220\n"  // music 1
                        "6600 dump " + at + "music.json\n"
                        "6700 click 400 520\n"  // exit
                        "8000 click 400 300\n"
                        "10000 dump " + at + "left.json\n10100 quit\n",
                        {"--seed", "1"});
  ASSERT_EQ(r.exit_code, 0) << r.err;

  const auto open = read_json(dir / "open.json");
  EXPECT_EQ(open["script"]["screen_type"], 6);
  // AST01 0, AST02 1, AROOF 2, BG01 3, AST02 again 4.
  EXPECT_EQ(open["flags"]["CG"], nlohmann::json::array({0, 2}));

  const auto page = read_png(demo / "vs_gra" / "GAL_PAGE.png");
  const auto roof = read_png(demo / "vs_gra" / "AROOF.png");
  ASSERT_TRUE(page && roof);
  const Surface s = read_shot(dir / "open.png");
  EXPECT_EQ(pixel_at(s, 400, 220), pixel_at(*page, 400, 220)) << "the rooftop is seen";
  EXPECT_NE(pixel_at(s, 640, 220), pixel_at(*page, 640, 220)) << "BG01 lies under its plate";
  EXPECT_NE(pixel_at(s, 160, 270), pixel_at(*page, 160, 270)) << "AST01 alone: the half plate";
  EXPECT_EQ(pixel_at(read_shot(dir / "full.png"), 0, 300), pixel_at(*roof, 800, 300))
      << "a wide picture opens at its right end";

  EXPECT_EQ(read_json(dir / "music.json")["sound"]["music"]["requested"], 1);
  const auto left = read_json(dir / "left.json");
  EXPECT_EQ(left["script"]["screen_type"], 0);
  EXPECT_EQ(left["V"][1], 1) << "the story goes on after the gallery scene";
}

// The scene view behind the gallery's "シーン" button: a scene played before
// shows its thumbnail and caption, replays from the start and comes back.
TEST(DemoGallery, ThePlayedSceneReplaysFromTheSceneView) {
  TempDir dir;
  const fs::path demo = fs::path(VESTRA_TEST_DATA) / ".." / "demo";
  // E flag 2 is the one the ride home sets when it is played.
  ArchiveSources scripts{{"main", "!E002=1\n*viewer VIEW_1\n*bg BG01,4\nおわり\n\\\n"}};
  for (const char* name : {"_config", "view", "route_demo"})
    scripts[name] = read_text(demo / "vs_data" / (std::string(name) + ".txt"));
  ASSERT_TRUE(build_game(dir.path(), {{"vs_data", scripts}}));
  for (const char* a : {"vs_gra.vsa", "vs_anim.vsa"})
    fs::copy_file(fs::path(VESTRA_DEMO_GAME) / a, dir / a, fs::copy_options::overwrite_existing);
  const std::string at = dir.path().string() + "/";
  auto r = run_headless(dir.path(),
                        "2000 click 565 40\n"  // "シーン"
                        "2500 dump " + at + "scenes.json\n"
                        "2500 shot " + at + "scenes.png\n"
                        "2600 move 400 220\n"  // the ride home
                        "2800 shot " + at + "caption.png\n"
                        "2900 click 400 220\n"
                        // The scene's film of two seconds, then its three pages.
                        "6500 dump " + at + "replay.json\n"
                        "7000 click 400 300\n11500 click 400 300\n15000 click 400 300\n"
                        "17000 dump " + at + "back.json\n"
                        "17100 click 400 520\n"  // exit
                        "19000 dump " + at + "left.json\n19100 quit\n",
                        {"--seed", "1"});
  ASSERT_EQ(r.exit_code, 0) << r.err;

  EXPECT_EQ(read_json(dir / "scenes.json")["script"]["screen_type"], 6);
  const auto page = read_png(demo / "vs_gra" / "GAL_SCENE.png");
  ASSERT_TRUE(page);
  const Surface scenes = read_shot(dir / "scenes.png");
  EXPECT_EQ(pixel_at(scenes, 400, 220), pixel_at(*page, 400, 220)) << "the ride home is open";
  EXPECT_NE(pixel_at(scenes, 160, 220), pixel_at(*page, 160, 220)) << "the day not played lies under its plate";
  EXPECT_NE(pixel_at(scenes, 640, 220), pixel_at(*page, 640, 220)) << "the ending not played lies under its plate";
  // The caption band (160-640, 320-360) is empty until the thumbnail is pointed at.
  const Surface caption = read_shot(dir / "caption.png");
  int written = 0;
  for (int y = 322; y < 358; ++y)
    for (int x = 162; x < 638; ++x) written += !(pixel_at(caption, x, y) == pixel_at(scenes, x, y));
  EXPECT_GT(written, 100) << "the caption of the scene pointed at";

  auto replay = read_json(dir / "replay.json");
  EXPECT_EQ(replay["script"]["name"], "ROUTE_DEMO");
  EXPECT_EQ(replay["script"]["replay_mode"], 1);
  EXPECT_EQ(replay["text"]["page"][0], "美咲");
  const auto back = read_json(dir / "back.json");
  EXPECT_EQ(back["script"]["screen_type"], 6) << "the scene's exit comes back to the scene view";
  EXPECT_EQ(back["script"]["replay_mode"], 0);
  auto left = read_json(dir / "left.json");
  EXPECT_EQ(left["script"]["screen_type"], 0);
  EXPECT_EQ(left["text"]["page"][1], "  おわり") << "the story goes on after the gallery";
}

}  // namespace
}  // namespace vestra::test
