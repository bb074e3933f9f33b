// The layers as a player's run leaves them: background, sprites, overlay and the
// sprite cache after each form of the picture commands, and the composed frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive/png_io.h"
#include "support/game_builder.h"
#include "support/pixels.h"
#include "support/test_support.h"

namespace vestra::test {
namespace {

const std::string kLayersConfig = "TITLE:layers\nGAME_ID:ly\nMAKER_REG:Software\\VestraLayers\n";


// The fill value carries red in its low byte and blue in its third: {200, 0, 0} becomes 0x0000C8
// and {0, 0, 200} becomes 0xC80000.
Surface solid(int w, int h, Rgb c) {
  Surface s(w, h);
  s.fill(static_cast<uint32_t>(c.r | c.g << 8 | c.b << 16));
  return s;
}

// Backgrounds A1 (red) and A2 (blue); sprites 100x200, each with a full mask.
ArchiveSources pictures() {
  ArchiveSources m{{"A1.png", png(solid(800, 600, {200, 0, 0}))},
                   {"A2.png", png(solid(800, 600, {0, 0, 200}))},
                   {"O1.png", png(solid(200, 100, {0, 0, 0}))}};
  // Greens run from 40 to 240 in steps of 40, so one pixel tells which sprite was drawn and the
  // brightest still fits in a byte. Picture B0n goes with mask M0n.
  for (int i = 1; i <= 6; ++i) {
    const std::string n = "0" + std::to_string(i);
    m["B" + n + ".png"] = png(solid(100, 200, {0, 40 * i, 0}));
    m["M" + n + ".png"] = png(solid(100, 200, {255, 255, 255}));
  }
  return m;
}

// What a run leaves behind: the state dump and the composed frame. `shot` stays a default Surface
// when the picture cannot be read.
struct Played {
  nlohmann::json dump;
  Surface shot;
};

// The common pictures, packed once.
const std::filesystem::path& picture_archive() {
  // Function statics are set up on the first call and live until the program ends, so the archive
  // outlasts each test's own folder and the returned reference stays valid. The result of the
  // build is kept too, so each caller reports a failed one.
  static TempDir dir;
  static const bool built =
      build_game(dir.path(), {{"vs_data", {{"_config", kLayersConfig}}}, {"vs_gra", pictures()}});
  EXPECT_TRUE(built);
  static const std::filesystem::path archive = dir / "vs_gra.vsa";
  return archive;
}

// Runs `main` and, once it has finished, dumps and shoots the screen.
Played play(const TempDir& dir, const std::string& main, ArchiveSources data = {},
            const std::string& input = "3000 dump @d.json\n3000 shot @s.png\n") {
  data.emplace("_config", kLayersConfig);
  data.emplace("main", main);
  EXPECT_TRUE(build_game(dir.path(), {{"vs_data", data}}));
  // Only the scripts are packed for each run; the pictures are copied in ready-made, which spares
  // encoding them again for each case.
  std::filesystem::copy_file(picture_archive(), dir / "vs_gra.vsa",
                             std::filesystem::copy_options::overwrite_existing);
  // Quitting at 3500 leaves 3000 ms for transitions to end before the default dump and shot. Input
  // passed by a caller must stay below 3500 and still write d.json, which is read right after the
  // run.
  auto r = run_headless(dir.path(), in_game(dir, input) + "3500 quit\n", {"--seed", "3"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  Played p;
  p.dump = read_json(dir / "d.json");
  if (auto s = read_png(dir / "s.png")) p.shot = *s;
  return p;
}

// A script and the layer state expected after it. `sprite_args` is the comma-joined form, in which
// an emptied first slot keeps its comma (",B02"); `sprites` lists the four slots.
struct LayerCase {
  const char* script;
  const char* background;
  const char* sprite_args;
  std::vector<std::string> sprites;
};

TEST(Layers, EachCommandFormLeavesItsLayerState) {
  // Names are stored in upper case and a trailing transition number is not kept. "-" leaves its
  // slot alone, while an L or R suffix picks the first or second slot. A new background clears
  // sprites that were shown with *spr, but B01 buffered by *grb survives the *bg that follows it.
  const std::vector<LayerCase> cases = {
      {"*gra A1\n", "A1", "", {"", "", "", ""}},
      {"*spr b01,B02,5\n", "", "B01,B02", {"B01", "B02", "", ""}},
      {"*spr B01,B02,5\n*spr -,B03\n", "", "B01,B03", {"B01", "B03", "", ""}},
      {"*spr B01,\n", "", "B01,", {"B01", "", "", ""}},
      {"*spr B01,B02\n*spr \n", "", "", {"", "", "", ""}},
      {"*spr B01,B02\n*gra B03L\n", "", "B03,B02", {"B03", "B02", "", ""}},
      {"*gra B01\n*gra B02R\n", "", ",B02", {"", "B02", "", ""}},
      {"*gra B01,B02\n", "", "B01", {"B01", "", "", ""}},
      {"*spr B01,B02\n*clrb 5L\n", "", ",B02", {"", "B02", "", ""}},
      {"*spr B01,B02\n*clrb r\n", "", "B01,", {"B01", "", "", ""}},
      {"*spr B01,B02\n*clrb\n", "", "", {"", "", "", ""}},
      {"*spr B01,B02\n*bg A2,1\n", "A2", "", {"", "", "", ""}},
      {"*spr B01,B02\n*gra A1\n", "A1", "", {"", "", "", ""}},
      {"*gra A1\n*grb B01\n*bg A2\n", "A2", "B01", {"B01", "", "", ""}},
      {"*spr B01,B02,B03,B04\n", "", "B01,B02,B03,B04", {"B01", "B02", "B03", "B04"}},
      {"*gra SF80\n", "SF80", "", {"", "", "", ""}},
  };
  for (const LayerCase& c : cases) {
    TempDir dir;
    const Played p = play(dir, c.script);
    const auto& l = p.dump["layers"];
    EXPECT_EQ(l["background"], c.background) << c.script;
    EXPECT_EQ(l["sprite_args"], c.sprite_args) << c.script;
    EXPECT_EQ(l["sprites"], nlohmann::json(c.sprites)) << c.script;
  }
}

TEST(Layers, ASixthDistinctSpriteReplacesTheOldestCacheEntry) {
  TempDir dir;
  // The cache holds five pictures. B01 to B05 fill it, then B06 takes B01's place at the front
  // while the others keep their positions. A single sprite is centred on x 400, so the pixel at
  // (400, 100) lies inside it.
  const Played p = play(dir, "*spr B01,B02,B03,B04\n*spr B05\n*spr B06\n");
  EXPECT_EQ(p.dump["layers"]["cache"], nlohmann::json({"B06", "B02", "B03", "B04", "B05"}));
  // B06 is drawn from the entry it took over, not from B01's picture.
  EXPECT_EQ(pixel_at(p.shot, 400, 100), (Rgb{0, 240 * 255 / 256, 0}));
}

TEST(Layers, OverlayOnAndOffWithItsPositionAndTransition) {
  TempDir dir;
  // The arguments are picture, transition, x and y: 10 and 20 end up in S021 and S022, and S035 is
  // 1 for as long as the overlay is on.
  const Played on = play(dir, "*gra A1\n*ovr O1,3,10,20\n");
  EXPECT_EQ(on.dump["layers"]["overlay"], "O1");
  EXPECT_EQ(on.dump["S"][35], 1);
  EXPECT_EQ(on.dump["S"][21], 10);
  EXPECT_EQ(on.dump["S"][22], 20);
  TempDir dir2;
  const Played off = play(dir2, "*gra A1\n*ovr O1,3,10,20\n*ovr off,3\n");
  EXPECT_EQ(off.dump["layers"]["overlay"], "");
  EXPECT_EQ(off.dump["S"][35], 0);
}

TEST(Layers, SolidBackgroundsShowTheirColour) {
  TempDir dir;
  // Each of the three characters after S is one channel: F gives 15 x 16 = 240, 8 gives 128 and 0
  // gives 0. G, one above F, reaches the full 255.
  EXPECT_EQ(pixel_at(play(dir, "*gra SF80\n").shot, 10, 10), (Rgb{240, 128, 0}));
  TempDir dir2;
  EXPECT_EQ(pixel_at(play(dir2, "*gra SGGG\n").shot, 799, 599), (Rgb{255, 255, 255}));
}

// A full mask draws picture x 255 / 256 over the background.
TEST(Layers, SpritesStandAtTheirLayoutPositions) {
  TempDir dir;
  const Played p = play(dir, "*gra S000,4\n*spr B01,B02,4\n");
  // Integer division rounds down, so 40 becomes 39 and 80 becomes 79.
  const Rgb b1{0, 40 * 255 / 256, 0}, b2{0, 80 * 255 / 256, 0}, black{0, 0, 0};
  // Two sprites: centres S081 = 250 and S082 = 550, tops 0; 100 wide.
  EXPECT_EQ(pixel_at(p.shot, 200, 0), b1);
  EXPECT_EQ(pixel_at(p.shot, 299, 199), b1);
  EXPECT_EQ(pixel_at(p.shot, 199, 10), black);
  EXPECT_EQ(pixel_at(p.shot, 250, 200), black);
  EXPECT_EQ(pixel_at(p.shot, 500, 10), b2);
  EXPECT_EQ(pixel_at(p.shot, 600, 10), black);
  TempDir dir2;
  // S080 is the single sprite's centre and S090 its top: B03 covers x 50-149 from y 300 down, and
  // nothing is left at the usual centre of 400.
  const Played moved = play(dir2, "*gra S000,4\n!S080=100\n!S090=300\n*spr B03,4\n");
  EXPECT_EQ(pixel_at(moved.shot, 50, 300), (Rgb{0, 120 * 255 / 256, 0}));
  EXPECT_EQ(pixel_at(moved.shot, 50, 299), black);
  EXPECT_EQ(pixel_at(moved.shot, 400, 300), black);
}

TEST(Layers, BufferedPicturesChangeNothingOnTheScreenUntilAShowingCommand) {
  TempDir dir;
  // *grb changes the layer state at once, so the dump already names A1 while the frame still shows
  // the blue of A2.
  const Played p = play(dir, "*gra A2,4\n*grb A1\n*grb B01\n",
                        {}, "3000 dump @d.json\n3000 shot @s.png\n");
  EXPECT_EQ(p.dump["layers"]["background"], "A1");
  EXPECT_EQ(pixel_at(p.shot, 400, 100), (Rgb{0, 0, 200}));
  TempDir dir2;
  // The "-" keeps B01 in its slot, so this *spr adds no picture and only brings the buffered
  // background and sprite onto the screen.
  const Played shown = play(dir2, "*gra A2,4\n*grb A1\n*grb B01\n*spr -,4\n");
  EXPECT_EQ(pixel_at(shown.shot, 10, 10), (Rgb{200, 0, 0}));
  EXPECT_EQ(pixel_at(shown.shot, 400, 100), (Rgb{0, 39, 0}));
}

TEST(Layers, OverlayInFrontBehindAndBlended) {
  // O1 is black, 200x100: drawn whole with S023 = 128 it halves the red of A1.
  TempDir dir;
  // The overlay covers x 10-209 and y 20-119, so the first two checks are its opposite corners and
  // x 210 is the first column past it. Black at half weight turns 200 into 100.
  const Played blended = play(dir, "*gra A1,4\n!S020=1\n!S023=128\n*ovr O1,4,10,20\n");
  EXPECT_EQ(pixel_at(blended.shot, 10, 20), (Rgb{100, 0, 0}));
  EXPECT_EQ(pixel_at(blended.shot, 209, 119), (Rgb{100, 0, 0}));
  EXPECT_EQ(pixel_at(blended.shot, 210, 20), (Rgb{200, 0, 0}));
  // Any S020 but 0 and 1 hides it.
  TempDir dir2;
  const Played hidden = play(dir2, "*gra A1,4\n!S020=2\n!S023=128\n*ovr O1,4,10,20\n");
  EXPECT_EQ(pixel_at(hidden.shot, 10, 20), (Rgb{200, 0, 0}));
}

TEST(Layers, SceneFilters) {
  struct Filter {
    const char* set;
    Rgb expected;  // of a background (200, 0, 0)
  };
  // S013 counts in sixteenths: 200 x 8 / 16 = 100, while 200 x 24 / 16 = 300 is held at 255. The
  // 66 of the other two filters is the mean of the channels, 200 / 3 rounded down.
  const std::vector<Filter> cases = {
      {"!S011=1\n!S013=8\n", {100, 0, 0}},
      {"!S011=1\n!S013=24\n", {255, 0, 0}},  // brighter saturates rather than wraps
      {"!S011=2\n", {66, 49, 16}},            // a = 66: R a, G 3a/4, B a/4
      {"!S011=3\n", {66, 66, 66}},
  };
  for (const Filter& f : cases) {
    TempDir dir;
    const Played p = play(dir, std::string(f.set) + "*gra A1,4\n");
    EXPECT_EQ(pixel_at(p.shot, 400, 300), f.expected) << f.set;
  }
  // Turned by 180 degrees: a sprite at the top left ends at the bottom right.
  TempDir dir;
  // The sprite stands at x 0-99, y 0-199 before the turn and at x 700-799, y 400-599 after it;
  // (789, 589) is where (10, 10) lands.
  const Played turned = play(dir, "*gra S000,4\n!S080=50\n!S011=4\n*spr B01,4\n");
  EXPECT_EQ(pixel_at(turned.shot, 799 - 10, 599 - 10), (Rgb{0, 39, 0}));
  EXPECT_EQ(pixel_at(turned.shot, 10, 10), (Rgb{0, 0, 0}));
}

// Packs its own archives instead of calling the helper, since P1 is not among the common pictures.
TEST(Layers, BackgroundAndSpriteSetsFromTheirDefinitions) {
  TempDir dir;
  // A side-by-side part: the left half is the picture, the right half its mask.
  Surface part(40, 10);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 40; ++x) {
      // Three bytes a pixel, with green in the middle: the picture half is (0, 200, 0) and the
      // mask half white.
      uint8_t* p = part.row(y) + x * 3;
      const bool mask = x >= 20;
      p[0] = p[1] = p[2] = mask ? 255 : 0;
      if (!mask) p[1] = 200;
    }
  // The sets are defined in upper case and called in lower case; the dump keeps the name as the
  // script wrote it.
  ArchiveSources data{{"_bgset", ":ROOM\nA1\nP1,100,50\n:END\n"},
                      {"_sprset", ":PAIR\nB01\nB02,-200,10\n"}};
  ArchiveSources gra = pictures();
  gra["P1.png"] = png(part);
  data.emplace("_config", kLayersConfig);
  data.emplace("main", "*bg #room,4\n*spr #pair,4\n");
  // A test body returns nothing, so ASSERT can stop here before the files of a failed run are
  // read.
  ASSERT_TRUE(build_game(dir.path(), {{"vs_data", data}, {"vs_gra", gra}}));
  auto r = run_headless(dir.path(), in_game(dir, "3000 dump @d.json\n3000 shot @s.png\n3500 quit\n"));
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const auto d = read_json(dir / "d.json");
  const auto shot = *read_png(dir / "s.png");
  EXPECT_EQ(d["layers"]["background"], "#room");
  EXPECT_EQ(pixel_at(shot, 10, 10), (Rgb{200, 0, 0}));
  // Only the picture half is drawn, 20x10 at (100, 50), so (119, 59) is its last pixel and x 120
  // shows the background again.
  EXPECT_EQ(pixel_at(shot, 100, 50), (Rgb{0, 200 * 255 / 256, 0}));
  EXPECT_EQ(pixel_at(shot, 119, 59), (Rgb{0, 200 * 255 / 256, 0}));
  EXPECT_EQ(pixel_at(shot, 120, 50), (Rgb{200, 0, 0}));
  // B01 centred on 400; B02 placed at (400 - 200, 10) without centring.
  EXPECT_EQ(pixel_at(shot, 350, 5), (Rgb{0, 39, 0}));
  EXPECT_EQ(pixel_at(shot, 200, 10), (Rgb{0, 79, 0}));
  EXPECT_EQ(pixel_at(shot, 200, 9), (Rgb{200, 0, 0}));
  // An unknown background set leaves the background as it was.
  TempDir dir2;
  const Played p = play(dir2, "*gra A2,4\n*bg #none,4\n");
  EXPECT_EQ(pixel_at(p.shot, 10, 10), (Rgb{0, 0, 200}));
}

TEST(Layers, PartsAndDirectDrawOntoTheScreen) {
  TempDir dir;
  // Parts: the left half cyan (transparent), the right half yellow.
  Surface parts(100, 50);
  for (int y = 0; y < 50; ++y)
    for (int x = 0; x < 100; ++x) {
      // Bytes are in blue, green, red order, so 255, 255, 0 is cyan and 0, 255, 255 is yellow.
      uint8_t* p = parts.row(y) + x * 3;
      if (x < 50) p[0] = 255, p[1] = 255, p[2] = 0;
      else p[0] = 0, p[1] = 255, p[2] = 255;
    }
  ArchiveSources gra = pictures();
  gra["PT.png"] = png(parts);
  // *ptset copies the 100x50 source to x V001 = 300, y 200, which puts cyan at x 300-349 and
  // yellow at 350-399. The script then waits on its page until the click at 1100 lets *direct run.
  ArchiveSources data{{"_config", kLayersConfig},
                      {"main", "*gra A1,4\n*partsload PT,A2\n!V001=300\n*ptset 0,0,100,50,V001,200\n"
                               "\\\n*direct B01,1000,20,30\n!V002=1\n\\\n"}};
  ASSERT_TRUE(build_game(dir.path(), {{"vs_data", data}, {"vs_gra", gra}}));
  auto r = run_headless(dir.path(), in_game(dir, "1000 shot @p.png\n1000 dump @a.json\n1100 click 10 10\n"
                                                 "1300 shot @d.png\n1300 dump @b.json\n3000 dump @c.json\n"
                                                 "3500 quit\n"));
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const auto p = *read_png(dir / "p.png");
  EXPECT_EQ(pixel_at(p, 340, 210), (Rgb{200, 0, 0}));  // cyan: not drawn
  EXPECT_EQ(pixel_at(p, 360, 210), (Rgb{255, 255, 0}));
  EXPECT_EQ(pixel_at(p, 400, 210), (Rgb{200, 0, 0}));
  EXPECT_EQ(read_json(dir / "a.json")["S"][15], 1);
  const auto d = *read_png(dir / "d.png");
  // The green is the full 40, not the 39 of a sprite drawn through its mask.
  EXPECT_EQ(pixel_at(d, 20, 30), (Rgb{0, 40, 0}));  // opaque, at (20, 30)
  EXPECT_EQ(pixel_at(d, 19, 30), (Rgb{200, 0, 0}));
  // The script waits for the time given.
  EXPECT_EQ(read_json(dir / "b.json")["V"][2], 0);
  EXPECT_EQ(read_json(dir / "c.json")["V"][2], 1);
}

}  // namespace
}  // namespace vestra::test
