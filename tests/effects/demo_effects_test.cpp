// The demo's effect scene played from its own sources over the demo's packed
// pictures and animation.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "archive/png_io.h"
#include "support/game_builder.h"
#include "support/pixels.h"
#include "support/test_support.h"

namespace vestra::test {
namespace {

namespace fs = std::filesystem;

TEST(DemoEffects, SymbolBlinksAndTheTrainPassesWithItsHorn) {
  TempDir dir;
  const fs::path demo_scripts = fs::path(VESTRA_TEST_DATA) / ".." / "demo" / "vs_data";
  ArchiveSources scripts{{"main", "*call effect_demo\n"}};
  for (const char* name : {"_config", "effect_demo", "effect"}) scripts[name] = read_text(demo_scripts / (std::string(name) + ".txt"));
  ASSERT_TRUE(build_game(dir.path(), {{"vs_data", scripts}}));
  for (const char* a : {"vs_gra.vsa", "vs_anim.vsa"})
    fs::copy_file(fs::path(VESTRA_DEMO_GAME) / a, dir / a, fs::copy_options::overwrite_existing);
  std::string input;
  for (int t = 1100; t <= 1900; t += 100) input += std::to_string(t) + " shot " + (dir / ("s" + std::to_string(t) + ".png")).string() + "\n";
  // Two pages, then the animation starts; its sound plays while it runs.
  input += "2000 click 400 300\n4000 click 400 300\n4300 dump " + (dir / "during.json").string() + "\n";
  input += "6000 shot " + (dir / "after.png").string() + "\n6000 dump " + (dir / "after.json").string() + "\n6100 quit\n";
  auto r = run_headless(dir.path(), input, {"--seed", "1"});
  ASSERT_EQ(r.exit_code, 0) << r.err;

  // The "!" of MANPU1 at (470 + 24, 40 + 24): red 200, green 20 under a full mask.
  std::set<bool> seen;
  for (int t = 1100; t <= 1900; t += 100) {
    const auto s = read_png(dir / ("s" + std::to_string(t) + ".png"));
    ASSERT_TRUE(s);
    seen.insert(pixel_at(*s, 494, 64) == Rgb{199, 19, 19});
  }
  EXPECT_EQ(seen.size(), 2u) << "the symbol should be seen both on and off";

  const auto during = read_json(dir / "during.json");
  EXPECT_EQ(during["script"]["line"], "*anim TRAIN,240,160,1");
  EXPECT_EQ(during["sound"]["slots"][5]["playing"], true);
  const auto after = read_json(dir / "after.json");
  EXPECT_EQ(after["sound"]["slots"][5]["playing"], false);
  EXPECT_EQ(after["S"][36], 0);
  // The last frame stays at (240, 160): the platform's grey at its foot.
  const auto s = read_png(dir / "after.png");
  ASSERT_TRUE(s);
  const Rgb foot = pixel_at(*s, 400, 310);
  EXPECT_LE(std::abs(foot.r - 90), 4) << foot;
  EXPECT_LE(std::abs(foot.b - 96), 4) << foot;
}

}  // namespace
}  // namespace vestra::test
