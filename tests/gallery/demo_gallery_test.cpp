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

}  // namespace
}  // namespace vestra::test
