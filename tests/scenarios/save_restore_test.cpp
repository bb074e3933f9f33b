// A quick save, a step on, and a quick load, played through: what comes back is
// the saved game, and the game goes on from there as it did after the save.
#include <gtest/gtest.h>

#include <string>

#include "common/bytes.h"
#include "common/files.h"
#include "save/system_file.h"
#include "support/game_builder.h"
#include "support/pixels.h"
#include "support/test_support.h"
#include "support/tone_wav.h"
#include "support/window_config.h"

namespace vestra::test {
namespace {

namespace fs = std::filesystem;

const std::string kSaveRestoreConfig = "TITLE:restore\nGAME_ID:restoretest\nMAKER_REG:Software\\VestraTest\n";

// Quick save at 1000 (key q), a click at 3000 that goes on, quick load from the
// menu with the confirmation answered yes at 5600; the load has settled by 8000.
const std::string kSaveClickLoad =
    "1000 key q\n3000 click 300 320\n4000 dump @changed.json\n5000 click 400 300 right\n"
    "5200 item N5\n5400 move 320 200\n5600 click 320 200\n8000 dump @loaded.json\n8000 shot @loaded.png\n";

class SaveRestore : public ::testing::Test {
 protected:
  // Plays the sources with kSaveClickLoad and then `after` (events from 8000 on).
  void play(const std::string& after = "", const std::string& settings = "") {
    play_until(kSaveClickLoad + after + "30000 quit\n", settings);
  }
  // Plays the sources with `input` alone.
  void play_until(std::string input, const std::string& settings = "") {
    sources["vs_data"]["_config"] = config;
    ASSERT_TRUE(build_game(game.path(), sources));
    std::vector<std::string> args{"--seed", "4"};
    if (!settings.empty()) {
      write_text(game / "store/Software/VestraTest.ini", "[restoretest]\n" + settings);
      args.insert(args.end(), {"--config-dir", (game / "store").string()});
    }
    for (size_t at; (at = input.find('@')) != std::string::npos;) input.replace(at, 1, out.path().string() + "/");
    auto r = run_headless(game.path(), input, args);
    EXPECT_EQ(r.exit_code, 0) << r.err;
  }
  nlohmann::json dump(const std::string& name) { return read_json(out / name); }
  Surface shot(const std::string& name) { return read_shot(out / name); }
  Bytes slot_file() {
    auto f = read_file(game / "save/save99.dat");
    EXPECT_TRUE(f);
    return f ? *f : Bytes(220738, 0);
  }

  TempDir game, out;
  GameSources sources;
  std::string config = kSaveRestoreConfig;
};

constexpr Rgb kRed{200, 0, 0}, kBlue{0, 0, 200}, kGreen{0, 180, 0};
// A full mask (255) weighs the sprite by 255/256.
constexpr Rgb kSprite{0, 180 * 255 >> 8, 0};

// The sprite B01 (100x100) stands alone: centred on x 400, top 0, so it covers
// x 350-449, y 0-99 of the scene.
TEST_F(SaveRestore, TheBackgroundAndTheSpriteComeBackAndTheThumbnailIsTheSavedScene) {
  sources["vs_gra"] = {{"A1.png", png(solid_picture(800, 600, kRed))},
                       {"A2.png", png(solid_picture(800, 600, kBlue))},
                       {"B01.png", png(solid_picture(100, 100, kGreen))},
                       {"M01.png", png(solid_picture(100, 100, {255, 255, 255}))}};
  sources["vs_data"]["main"] = "!S000=0\n*gra A1\n*spr B01\n\\\n*gra A2\n\\\n\\\n";
  play();
  const auto changed = dump("changed.json"), loaded = dump("loaded.json");
  EXPECT_EQ(changed["layers"]["background"], "A2");
  EXPECT_EQ(changed["layers"]["sprite_args"], "");
  EXPECT_EQ(loaded["layers"]["background"], "A1");
  EXPECT_EQ(loaded["layers"]["sprite_args"], "B01");

  const Surface s = shot("loaded.png");
  EXPECT_EQ(pixel_at(s, 10, 10), kRed) << "the background is on the screen again";
  EXPECT_EQ(pixel_at(s, 400, 50), kSprite) << "and the sprite over it";
  EXPECT_EQ(pixel_at(s, 349, 50), kRed);
  EXPECT_EQ(pixel_at(s, 450, 50), kRed);
  EXPECT_EQ(pixel_at(s, 400, 100), kRed);

  // The thumbnail: the 800x600 scene in 160x120, each pixel from its 5x5 block,
  // rows top down in blue, green, red order.
  const Bytes file = slot_file();
  auto thumb = [&](int x, int y) {
    const uint8_t* p = file.data() + 163138 + y * 480 + x * 3;
    return Rgb{p[2], p[1], p[0]};
  };
  EXPECT_EQ(thumb(0, 0), kRed);
  EXPECT_EQ(thumb(159, 119), kRed) << "the last row ends the file";
  EXPECT_EQ(thumb(70, 0), kSprite) << "x 350-354";
  EXPECT_EQ(thumb(89, 19), kSprite) << "x 445-449, y 95-99";
  EXPECT_EQ(thumb(69, 10), kRed) << "x 345-349";
  EXPECT_EQ(thumb(90, 10), kRed) << "x 450-454";
  EXPECT_EQ(thumb(80, 20), kRed) << "y 100-104";
  EXPECT_EQ(file.size(), 163138u + 160 * 120 * 3);
}

// main calls sub, whose first page is saved; after the load the call returns
// into main, to the line after the call.
TEST_F(SaveRestore, ALoadInsideACallReturnsToTheCaller) {
  sources["vs_data"]["main"] = "!S000=0\n!V009=7\n*call sub\n!V002=V001+10\n\\\n";
  sources["vs_data"]["sub"] = "!V001=1\n\\\n!V001=2\n\\\n*end\n";
  play("8500 click 300 300\n9500 click 300 300\n10500 dump @back.json\n");
  const auto changed = dump("changed.json"), loaded = dump("loaded.json"), back = dump("back.json");
  EXPECT_EQ(changed["V"][1], 2);
  EXPECT_EQ(loaded["V"][1], 1);
  EXPECT_EQ(loaded["script"]["name"], "sub");
  EXPECT_EQ(loaded["script"]["call_depth"], 1);
  ASSERT_EQ(loaded["script"]["call_stack"].size(), 1u);
  EXPECT_EQ(loaded["script"]["call_stack"][0], changed["script"]["call_stack"][0]);
  EXPECT_EQ(back["script"]["call_depth"], 0);
  EXPECT_EQ(back["script"]["name"], "main");
  EXPECT_EQ(back["V"][2], 12) << "main went on after the call with sub's V001";
  EXPECT_EQ(back["V"][9], 7) << "and did not start again";
}

// Some pixel of the glyph cell at (x, y) is within 6 of `ink` in every component.
bool has_ink(const Surface& s, int x, int y, Rgb ink) {
  for (int j = y; j < y + 36; ++j)
    for (int i = x; i < x + 32; ++i) {
      const Rgb p = pixel_at(s, i, j);
      if (std::abs(p.r - ink.r) <= 6 && std::abs(p.g - ink.g) <= 6 && std::abs(p.b - ink.b) <= 6)
        return true;
    }
  return false;
}

// A novel-mode page of white text is saved; the game goes on to a red speaker's
// page and loads: the loaded page is drawn from its colour grid, white again,
// not in the colour the text was last drawn in.
TEST_F(SaveRestore, ALoadedPageKeepsTheColoursItWasDrawnIn) {
  config += kTestWindowDefinition + "NAME:1,美咲,G00\n";
  sources["vs_data"]["main"] = "!S000=0\n*mode 1\nしろ\n\\\n*mode 0\n>美咲\nあか\n\\\n\\\n";
  // Every transition a cut, so that the first page is up by the save.
  play("", "GMode=1\n");
  const auto changed = dump("changed.json"), loaded = dump("loaded.json");
  EXPECT_EQ(changed["text"]["colour"], 0x0000FF) << "the page before the load is the speaker's red";
  EXPECT_TRUE(loaded["text"]["novel"]);
  EXPECT_EQ(loaded["text"]["page"][0], "しろ");
  // Novel mode: line 0 from (30, 30).
  const Surface s = shot("loaded.png");
  EXPECT_TRUE(has_ink(s, 30, 30, Rgb{255, 255, 255}));
  EXPECT_FALSE(has_ink(s, 30, 30, Rgb{255, 0, 0}));
}

// Two rows 400x40 centred on y 300: the first covers y 260-299, the second
// y 300-339, both x 200-599; the clicks at (300, 320) pick the second.
class SaveRestoreChoice : public SaveRestore {
 protected:
  void SetUp() override {
    config += "SELECT_Y_POS:300\nSELECT_Y_PITCH:40\nSELECT_EXPAND:0\n";
    sources["vs_gra"] = {{"sys_sw.png", png(solid_picture(400, 40, {32, 64, 96}))},
                         {"sys_sw2.png", png(solid_picture(400, 40, {0, 192, 240}))}};
  }
};

// The choice waits when the game is saved: after the load it is asked again,
// and the row picked then decides what follows.
TEST_F(SaveRestoreChoice, AChoiceThatWaitedIsAskedAgainAndPickingItGoesOn) {
  sources["vs_data"]["main"] =
      "!S000=0\n!V005=V005+1\n*select\n{first\n!V001=1\n{second\n!V001=2\n}\n!V002=V001+10\n\\\n";
  play("9000 click 300 320\n10000 dump @picked.json\n");
  const auto changed = dump("changed.json"), loaded = dump("loaded.json");
  ASSERT_EQ(changed["script"]["input_mode"], 0) << "the click at 3000 picked a row";
  ASSERT_EQ(changed["V"][1], 2);
  EXPECT_EQ(loaded["V"][1], 0);
  EXPECT_EQ(loaded["V"][5], 1) << "the lines before the select are not run again";
  EXPECT_EQ(loaded["script"]["input_mode"], 1);
  EXPECT_EQ(loaded["choices"]["items"], (nlohmann::json{"first", "second"}));
  const auto picked = dump("picked.json");
  EXPECT_EQ(picked["script"]["input_mode"], 0);
  EXPECT_EQ(picked["V"][1], 2);
  EXPECT_EQ(picked["V"][2], 12);
  EXPECT_EQ(picked["V"][5], 1);
}

// With backto before the choice, the load resumes at the backto line: the lines
// between it and the select run again.
TEST_F(SaveRestoreChoice, AChoiceAfterBacktoResumesAtTheBacktoLine) {
  sources["vs_data"]["main"] =
      "!S000=0\n!V005=V005+1\n*backto\n!V006=V006+1\n*select\n{first\n!V001=1\n{second\n!V001=2\n}\n"
      "!V002=V001+10\n\\\n";
  play("9000 click 300 320\n10000 dump @picked.json\n");
  const auto changed = dump("changed.json"), loaded = dump("loaded.json");
  ASSERT_EQ(changed["V"][1], 2) << "the click at 3000 picked the second row";
  EXPECT_EQ(loaded["V"][5], 1) << "the line before backto is not run again";
  EXPECT_EQ(loaded["V"][6], 2) << "the line after backto ran once more";
  EXPECT_EQ(loaded["script"]["input_mode"], 1);
  EXPECT_EQ(loaded["choices"]["items"], (nlohmann::json{"first", "second"}));
  const auto picked = dump("picked.json");
  EXPECT_EQ(picked["V"][2], 12);
  EXPECT_EQ(picked["S"][10], 0) << "a pick clears the backto point";
}

// Music 1 and the looping effect play at the save; the page after stops both;
// the load starts both again.
TEST_F(SaveRestore, MusicAndTheLoopingEffectStartAgain) {
  sources["vs_bgm"]["M01.wav"] = tone_wav(6);
  sources["vs_se2"]["LP01.wav"] = tone_wav(1.0, 1, 22050);
  sources["vs_data"]["main"] = "!S000=0\n*music 1\n*seloop lp01\n\\\n*music 0\n*seoff\n\\\n\\\n";
  play();
  const auto changed = dump("changed.json")["sound"], loaded = dump("loaded.json")["sound"];
  EXPECT_FALSE(changed["slots"][2]["playing"]);
  EXPECT_EQ(changed["music"]["playing"], 0);
  EXPECT_EQ(loaded["music"], (nlohmann::json{{"requested", 1}, {"playing", 1}, {"streaming", true}}));
  EXPECT_EQ(loaded["slots"][3]["name"], "M01");
  EXPECT_TRUE(loaded["slots"][3]["playing"]);
  EXPECT_EQ(loaded["slots"][2]["name"], "LP01");
  EXPECT_TRUE(loaded["slots"][2]["playing"]);
  EXPECT_TRUE(loaded["slots"][2]["looping"]);
  EXPECT_EQ(dump("loaded.json")["S"][5], 1);
}

// A looping effect of the fifth category plays the variant its level picks
// (SE_LVL0 = 1 raises the 11th character by one); the load starts that same
// variant, not the variant of the variant.
TEST_F(SaveRestore, ALevelledLoopingEffectComesBackAsTheSameVariant) {
  sources["vs_se2"]["SEH4LOOP1XB.wav"] = tone_wav(1.0, 1, 22050);
  sources["vs_se2"]["SEH4LOOP1XC.wav"] = tone_wav(1.0, 1, 22050);
  sources["vs_data"]["main"] = "!S000=0\n*seloop SEH4LOOP1XA\n\\\n*seoff\n\\\n\\\n";
  play("", "SE_LVL0=1\n");
  const auto loaded = dump("loaded.json")["sound"];
  EXPECT_EQ(loaded["slots"][2]["name"], "SEH4LOOP1XB");
  EXPECT_TRUE(loaded["slots"][2]["playing"]);
}

// A looping effect of the third adult category (SEH2...) saved in one game is
// started again by a load only while that category is on; either way the name
// stays with the game, so that the next save keeps it.
TEST_F(SaveRestore, AnAdultLoopingEffectIsRestartedOnlyWhenItsCategoryIsOn) {
  sources["vs_se2"]["SEH2LP.wav"] = tone_wav(1.0, 1, 22050);
  sources["vs_data"]["main"] = "!S000=0\n*seloop SEH2LP\n\\\n\\\n";
  for (const char* category : {"SE2=0\n", "SE2=1\n"}) {
    fs::remove_all(game / "save");
    play_until("1000 key q\n3000 quit\n", "SE2=1\n");
    play_until("1000 click 400 300 right\n1200 item N5\n1400 move 320 200\n1600 click 320 200\n"
               "4000 dump @loaded.json\n4500 key q\n7000 quit\n",
               category);
    const auto slot2 = dump("loaded.json")["sound"]["slots"][2];
    EXPECT_EQ(slot2["playing"], std::string(category) == "SE2=1\n") << category;
    const Bytes file = slot_file();
    EXPECT_EQ(fixed_text(std::span(file).subspan(33874 + 480, 30)), "SEH2LP") << category;
  }
}

// A slot saved without music leaves the music stopped, even when a track played
// before the load.
TEST_F(SaveRestore, ASlotWithoutMusicLeavesTheMusicStopped) {
  sources["vs_bgm"]["M01.wav"] = tone_wav(6);
  sources["vs_data"]["main"] = "!S000=0\n\\\n*music 1\n\\\n\\\n";
  play();
  EXPECT_EQ(dump("changed.json")["sound"]["music"]["playing"], 1);
  const auto loaded = dump("loaded.json");
  EXPECT_EQ(loaded["sound"]["music"]["playing"], 0);
  EXPECT_FALSE(loaded["sound"]["slots"][3]["playing"]);
  EXPECT_EQ(loaded["S"][5], 0);
}

// The quick save's notice over a grey (64) background: the band colour (red 0,
// green 64, blue 128) weighs 160/256 in rows 8-43 of the band, row x 20 in rows
// 0-7 and the mirror rows 51-44; the band starts at y 214. Fully up from about
// 1320 (16 frames of 20 ms) to 1820, gone by about 2150.
TEST_F(SaveRestore, TheNoticeBandIsBlendedOverTheScreenAndPutBack) {
  constexpr Rgb kGrey{64, 64, 64};
  sources["vs_gra"] = {{"A1.png", png(solid_picture(800, 600, kGrey))}};
  sources["vs_data"]["main"] = "!S000=0\n*gra A1\n\\\n\\\n\\\n";
  auto band = [](int w) {
    auto mix = [w](int colour) { return (64 * (256 - w) + colour * w) >> 8; };
    return Rgb{mix(0), mix(64), mix(128)};
  };
  ASSERT_EQ(band(160), (Rgb{24, 64, 104}));
  play_until("900 shot @before.png\n1000 key q\n1600 shot @up.png\n2600 shot @after.png\n3000 quit\n");
  const Surface before = shot("before.png"), up = shot("up.png"), after = shot("after.png");
  ASSERT_EQ(pixel_at(before, 10, 240), kGrey) << "nothing stands where the band goes";

  struct Row {
    int row, weight;
  } rows[] = {{0, 0}, {1, 20}, {4, 80}, {7, 140}, {8, 160}, {30, 160}, {43, 160},
              {44, 140}, {47, 80}, {50, 20}, {51, 0}};
  for (const Row& r : rows)
    for (int x : {0, 100, 799})
      EXPECT_EQ(pixel_at(up, x, 214 + r.row), band(r.weight)) << "band row " << r.row << " x " << x;
  EXPECT_EQ(pixel_at(up, 100, 213), kGrey);
  EXPECT_EQ(pixel_at(up, 100, 266), kGrey);

  // The message: white at (x, 3) over its black copy at (x + 3, 6), centred.
  int white = 0, black = 0, left = 800, right = -1, top = 52;
  for (int y = 214; y < 266; ++y)
    for (int x = 0; x < 800; ++x) {
      const Rgb p = pixel_at(up, x, y);
      if (p == Rgb{255, 255, 255}) ++white;
      if (p == Rgb{0, 0, 0}) ++black;
      if (p != band(160) && y - 214 >= 8 && y - 214 < 44) left = std::min(left, x), right = std::max(right, x);
      if (p == Rgb{255, 255, 255}) top = std::min(top, y - 214);
    }
  EXPECT_GT(white, 100);
  EXPECT_GT(black, 100);
  EXPECT_GE(top, 3) << "the white text starts at row 3";
  EXPECT_NEAR((left + right) / 2.0, 400 + 1.5, 6) << left << "-" << right;

  for (int y : {214, 230, 265})
    EXPECT_EQ(pixel_at(after, 400, y), kGrey) << "the screen under the band is back at y " << y;
}

}  // namespace
}  // namespace vestra::test
