// Effects as the player sees them: small games played headless, shot at chosen
// moments of the virtual clock and checked against what each rule draws.
//
// Timing: the idle loop runs every 20 ms and the script's first line runs at
// 20 ms. Input events (shots, dumps, clicks) arrive at the first message pump at
// or after their time; the effect loops pump right after drawing each step, so
// a shot taken between two steps shows the step that starts next.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "archive/jpeg_picture.h"
#include "graphics/animation.h"
#include "sound/wady_encoder.h"
#include "sound/wav_io.h"
#include "support/game_builder.h"
#include "support/pixels.h"
#include "support/test_support.h"

namespace vestra::test {
namespace {

const std::string kConfig =
    "TITLE:fx\nGAME_ID:fx\nMAKER_REG:Software\\VestraEffects\nVSD_ANIM:1\n"
    "TXW_OFS_X:0\nTXW_OFS_Y:420\nTXW_SIZE_X:800\nTXW_SIZE_Y:180\n";

// Scroll pictures: red = x mod 256, green = y mod 256, blue = 16 (x / 256) + y / 256,
// so a pixel names the place of the picture it came from.
Surface scroll_picture(int w, int h) {
  Surface s(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = s.row(y) + x * 3;
      p[0] = static_cast<uint8_t>(16 * (x / 256) + y / 256), p[1] = static_cast<uint8_t>(y & 255),
      p[2] = static_cast<uint8_t>(x & 255);
    }
  return s;
}
Rgb scroll_pixel(int x, int y) { return {x & 255, y & 255, 16 * (x / 256) + y / 256}; }

// The comic symbol: 20 x 10, picture red, mask fully on.
Surface symbol_picture() {
  Surface s = solid_picture(40, 10, {255, 0, 0});
  for (int y = 0; y < 10; ++y)
    for (int x = 20; x < 40; ++x) std::fill_n(s.row(y) + x * 3, 3, uint8_t{255});
  return s;
}

// The wipe mask: black on the left half, white on the right.
Surface half_mask() {
  Surface s(800, 600);
  for (int y = 0; y < 600; ++y) std::fill_n(s.row(y) + 400 * 3, 400 * 3, uint8_t{255});
  return s;
}

std::string bytes(const Bytes& b) { return {b.begin(), b.end()}; }

// The movie of the anim tests: 80 x 60 frames, period 100 ms: grey 50, grey 150,
// a 20 x 20 black partial frame at (10, 10), a hold frame, grey 250; with two
// seconds of embedded sound, longer than the half-second movie.
std::string movie(bool with_sound) {
  AnimationSource a;
  a.period = 100;
  a.width = 80;
  a.height = 60;
  auto full = [](int v) { return encode_jpeg(solid_picture(80, 60, {v, v, v}), 95); };
  a.frames = {{AnimationFrame::Full, 0, 0, full(50)},
              {AnimationFrame::Full, 0, 0, full(150)},
              {AnimationFrame::Partial, 10, 10, encode_jpeg(solid_picture(20, 20, {0, 0, 0}), 95)},
              {AnimationFrame::Hold, 0, 0, {}},
              {AnimationFrame::Full, 0, 0, full(250)}};
  if (with_sound) {
    sound::Pcm p;
    p.channels = 1;
    p.rate = 22050;
    p.format = sound::pcm16_format(1, 22050);
    p.samples.assign(22050 * 2, 1000);
    a.sound = *sound::EncodeWadyMusic(p, 0);
  }
  return bytes(build_animation(a));
}

// A header that claims 1000 frames in a member of 40 bytes.
std::string liar() {
  Bytes b(40, 0);
  b[0] = 0xE8, b[1] = 0x03, b[4] = 100;
  return bytes(b);
}

// JPEG greys come back within a step or two.
void expect_grey(const Rgb& c, int v, const std::string& where) {
  EXPECT_LE(std::abs(c.r - v), 3) << where << " " << c;
  EXPECT_LE(std::abs(c.g - v), 3) << where << " " << c;
  EXPECT_LE(std::abs(c.b - v), 3) << where << " " << c;
}

class Effects : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    assets_ = new TempDir();
    Surface sheet(1600, 600);
    // efxanim pictures: FX_000 red where its mask is on (x < 400), FX_001 blue everywhere.
    Surface fx0 = solid_picture(1600, 600, {255, 0, 0}), fx1 = solid_picture(1600, 600, {0, 0, 255});
    for (int y = 0; y < 600; ++y) {
      std::fill_n(fx0.row(y) + 800 * 3, 800 * 3, uint8_t{0});
      std::fill_n(fx0.row(y) + 800 * 3, 400 * 3, uint8_t{255});
      std::fill_n(fx1.row(y) + 800 * 3, 800 * 3, uint8_t{255});
    }
    ASSERT_TRUE(build_game(assets_->path(),
                           {{"vs_data", {{"_config", kConfig}, {"main", ""}}},
                            {"vs_gra", {{"SYM.png", png(symbol_picture())},
                                        {"TALL.png", png(scroll_picture(1000, 800))},
                                        {"EXACT.png", png(scroll_picture(800, 600))},
                                        {"AGRAD.png", png(scroll_picture(800, 600))},
                                        {"FX_000.png", png(fx0)},
                                        {"FX_001.png", png(fx1)},
                                        {"BGA.png", png(solid_picture(800, 600, {200, 0, 0}))},
                                        {"B01.png", png(solid_picture(40, 100, {255, 0, 0}))},
                                        {"M01.png", png(solid_picture(40, 100, {255, 255, 255}))},
                                        {"B02.png", png(solid_picture(40, 100, {0, 0, 255}))},
                                        {"M02.png", png(solid_picture(40, 100, {255, 255, 255}))},
                                        {"WM.png", png(half_mask())},
                                        {"BGB.png", png(solid_picture(800, 600, {0, 200, 0}))}}},
                            {"vs_anim", {{"MOV", movie(false)}, {"MOVS", movie(true)}, {"LIAR", liar()}}}}));
  }
  static void TearDownTestSuite() {
    delete assets_;
    assets_ = nullptr;
  }

  void play(const std::string& main, std::string input, const std::string& effect = "") {
    dir_ = std::make_unique<TempDir>();
    ArchiveSources scripts{{"_config", kConfig}, {"main", main}};
    if (!effect.empty()) scripts["effect"] = effect;
    ASSERT_TRUE(build_game(dir_->path(), {{"vs_data", scripts}}));
    for (const char* a : {"vs_gra.vsa", "vs_anim.vsa"})
      std::filesystem::copy_file(*assets_ / a, *dir_ / a, std::filesystem::copy_options::overwrite_existing);
    for (size_t at; (at = input.find('@')) != std::string::npos;) input.replace(at, 1, dir_->path().string() + "/");
    auto r = run_headless(dir_->path(), input + "9000 quit\n", {"--seed", "5"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
  }
  Surface shot(const std::string& name) { return read_shot(*dir_ / name); }
  nlohmann::json dump(const std::string& name) { return read_json(*dir_ / name); }

  static inline TempDir* assets_ = nullptr;
  std::unique_ptr<TempDir> dir_;
};

// Steps start at 20, 120, 220, 320, 420 ms on a background of red 128, blue 128.
TEST_F(Effects, EffectStepsShowColourTintNegativeAndFrame) {
  play("*gra S808,4\n*effect flash\n",
       "100 shot @white.png\n200 shot @tint.png\n300 shot @negative.png\n400 shot @frame.png\n"
       "700 shot @after.png\n",
       ":OTHER\nF000,500\n:FLASH\nF,100,FGGG,100,F0008,100\nN,100,100\n");
  EXPECT_EQ(pixel_at(shot("white.png"), 400, 300), (Rgb{255, 255, 255}));
  // Level 8 is 128: black x 128 + frame x 128, >> 8.
  EXPECT_EQ(pixel_at(shot("tint.png"), 400, 300), (Rgb{64, 0, 64}));
  EXPECT_EQ(pixel_at(shot("negative.png"), 0, 0), (Rgb{127, 255, 127}));
  EXPECT_EQ(pixel_at(shot("frame.png"), 799, 599), (Rgb{128, 0, 128}));
  EXPECT_EQ(pixel_at(shot("after.png"), 400, 300), (Rgb{128, 0, 128}));
}

TEST_F(Effects, EffectWithoutDefinitionOrWhileSkippingDoesNothing) {
  // The command ends the step: the next line runs at the next idle call.
  play("*gra S808,4\n*effect none\n*gra SGGG,4\n", "100 shot @s.png\n", ":FLASH\nF000,500\n");
  EXPECT_EQ(pixel_at(shot("s.png"), 400, 300), (Rgb{255, 255, 255}));
}

// Mode 2 at (100, 50): the symbol shows at once and blinks on timer ticks 4, 8,
// 12, 16 (about 165, 385, 605, 825 ms): on when bit 2 of the tick count is set.
TEST_F(Effects, ComicSymbolBlinksOnTheTimer) {
  play("*gra S444,4\n*manpu SYM,2,100,50\n",
       "30 shot @first.png\n300 shot @on.png\n500 shot @off.png\n700 shot @on2.png\n950 shot @off2.png\n"
       "960 dump @d.json\n");
  // Red 255 under a full mask: 255 x 255 >> 8.
  const Rgb symbol{254, 0, 0}, ground{64, 64, 64};
  for (const char* name : {"first.png", "on.png", "on2.png"}) {
    const Surface s = shot(name);
    EXPECT_EQ(pixel_at(s, 100, 50), symbol) << name;
    EXPECT_EQ(pixel_at(s, 119, 59), symbol) << name;
    EXPECT_EQ(pixel_at(s, 120, 59), ground) << name;
    EXPECT_EQ(pixel_at(s, 100, 60), ground) << name;
  }
  for (const char* name : {"off.png", "off2.png"}) EXPECT_EQ(pixel_at(shot(name), 110, 55), ground) << name;
  EXPECT_EQ(dump("d.json")["S"][32], 100);
  EXPECT_EQ(dump("d.json")["S"][33], 50);
}

// The next screen update takes the symbol off, and the blinking stops with it.
TEST_F(Effects, ScreenUpdateRemovesTheComicSymbol) {
  play("*gra S444,4\n*manpu SYM,2,100,50\n*sleep 300\n*gra S0G0,4\n", "700 shot @s.png\n");
  EXPECT_EQ(pixel_at(shot("s.png"), 110, 55), (Rgb{0, 255, 0}));
}

// One step every 10 ms from 20 ms: the shot at 115 ms shows offset 10.
TEST_F(Effects, ScrollMovesTheWindowOverThePicture) {
  struct Case {
    const char* picture;
    int direction;
    int x10, y10;    // the picture position shown after 10 steps
    int xend, yend;  // at the end
  };
  const Case cases[] = {
      {"TALL", 0, 0, 190, 0, 0},  {"TALL", 1, 10, 0, 200, 0},   {"TALL", 2, 0, 10, 0, 200},
      {"TALL", 3, 190, 0, 0, 0},  {"EXACT", 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.picture << " direction " << c.direction);
    play("*scroll " + std::string(c.picture) + "," + std::to_string(c.direction) + ",10,4\n",
         "115 shot @mid.png\n120 dump @mid.json\n3000 shot @end.png\n3000 dump @end.json\n");
    EXPECT_EQ(pixel_at(shot("mid.png"), 0, 0), scroll_pixel(c.x10, c.y10));
    EXPECT_EQ(pixel_at(shot("mid.png"), 799, 599), scroll_pixel(c.x10 + 799, c.y10 + 599));
    EXPECT_EQ(pixel_at(shot("end.png"), 0, 0), scroll_pixel(c.xend, c.yend));
    EXPECT_EQ(pixel_at(shot("end.png"), 799, 599), scroll_pixel(c.xend + 799, c.yend + 599));
    EXPECT_EQ(dump("mid.json")["script"]["screen_type"], std::string(c.picture) == "EXACT" ? 0 : 7);
    EXPECT_EQ(dump("end.json")["script"]["screen_type"], 0);
  }
}

// Frames at (100, 50) from 20 ms, one every 100 ms.
TEST_F(Effects, AnimShowsEachFrameAtItsTime) {
  play("*gra S808,4\n*anim MOV,100,50,0\n*effect show\n",
       "50 shot @f1.png\n150 shot @f2.png\n250 shot @f3.png\n350 shot @f4.png\n620 shot @frame.png\n",
       ":SHOW\nF000,100,F,200\n");
  expect_grey(pixel_at(shot("f1.png"), 140, 80), 150, "frame 1");
  const Surface f2 = shot("f2.png"), f3 = shot("f3.png");
  expect_grey(pixel_at(f2, 125, 75), 0, "frame 2 inside the partial picture");
  expect_grey(pixel_at(f2, 105, 55), 150, "frame 2 outside it");
  expect_grey(pixel_at(f3, 125, 75), 0, "hold");
  expect_grey(pixel_at(f3, 105, 55), 150, "hold");
  expect_grey(pixel_at(shot("f4.png"), 125, 75), 250, "frame 4");
  EXPECT_EQ(pixel_at(shot("f4.png"), 99, 50), (Rgb{128, 0, 128}));
  // The last picture stayed in the frame surface: showing the frame brings it back.
  const Surface frame = shot("frame.png");
  expect_grey(pixel_at(frame, 179, 109), 250, "the frame after the movie");
  EXPECT_EQ(pixel_at(frame, 180, 110), (Rgb{128, 0, 128}));
}

TEST_F(Effects, AClickEndsOnlyASkippableAnim) {
  for (const bool skippable : {true, false}) {
    SCOPED_TRACE(skippable);
    play("*gra S808,4\n*anim MOV,100,50," + std::string(skippable ? "1" : "0") + "\n",
         "150 click 5 5\n250 shot @s.png\n250 dump @d.json\n");
    // The click arrives at 220 ms, with frame 2 drawn; a stop draws the last frame.
    const Rgb c = pixel_at(shot("s.png"), 125, 75);
    expect_grey(c, skippable ? 250 : 0, "after the click");
    EXPECT_EQ(dump("d.json")["S"][36], skippable ? 1 : 0);
  }
}

// The double-size form: each 80 x 60 frame scaled to 160 x 120 at (0, 0), the
// frame surface white behind it, and the setting AnimQuality on afterwards.
TEST_F(Effects, AnimqDoublesTheFramesOverAWhiteFrame) {
  play("*gra S808,4\n*animq MOV,0,0,0\n*effect show\n",
       "50 shot @f1.png\n150 shot @f2.png\n620 shot @frame.png\n620 dump @d.json\n", ":SHOW\nF000,100,F,200\n");
  const Surface f1 = shot("f1.png"), f2 = shot("f2.png");
  expect_grey(pixel_at(f1, 10, 10), 150, "frame 1");
  expect_grey(pixel_at(f1, 158, 116), 150, "frame 1");
  EXPECT_EQ(pixel_at(f1, 160, 10), (Rgb{128, 0, 128}));
  expect_grey(pixel_at(f2, 40, 40), 0, "the partial frame at twice its offset");
  expect_grey(pixel_at(f2, 10, 10), 150, "beside the partial frame");
  EXPECT_EQ(pixel_at(shot("frame.png"), 400, 300), (Rgb{255, 255, 255}));
  EXPECT_EQ(dump("d.json")["settings"]["AnimQuality"], 1);
}

// A name no archive has, or a member whose tables cannot fit: nothing plays and
// the next line runs at the next idle call.
TEST_F(Effects, AnimWithoutAPlayableMemberDoesNothing) {
  for (const char* name : {"NOPE", "LIAR"}) {
    SCOPED_TRACE(name);
    play("*gra S808,4\n*anim " + std::string(name) + ",0,0,1\n*gra SGGG,4\n", "70 shot @s.png\n");
    EXPECT_EQ(pixel_at(shot("s.png"), 10, 10), (Rgb{255, 255, 255}));
  }
}

// The sound outlasts the movie: only the player's stop ends it at 520 ms.
TEST_F(Effects, AnimPlaysItsSoundAlongAndStopsIt) {
  play("*anim MOVS,0,0,0\n", "150 dump @during.json\n700 dump @after.json\n");
  EXPECT_EQ(dump("during.json")["sound"]["slots"][5]["playing"], true);
  EXPECT_EQ(dump("after.json")["sound"]["slots"][5]["playing"], false);
}

// FX_000 draws red where its mask is on (x < 400), FX_001 blue everywhere; the
// pictures are drawn at 20 and 70 ms, and the frame comes back when one is missing.
TEST_F(Effects, EfxanimDrawsMaskedPicturesOverTheFrame) {
  // (frame x 0 + picture x 255) >> 8 under the mask; a group of mask 0 keeps the frame.
  const Rgb ground{64, 64, 64}, red{254, 0, 0}, blue{0, 0, 254};
  play("*gra S444,4\n*efxanim FX,50,1,0\n", "50 shot @second.png\n200 shot @end.png\n");
  const Surface second = shot("second.png");
  EXPECT_EQ(pixel_at(second, 0, 0), red);
  EXPECT_EQ(pixel_at(second, 399, 599), red);
  EXPECT_EQ(pixel_at(second, 400, 0), ground);
  EXPECT_EQ(pixel_at(shot("end.png"), 10, 10), ground);
  // Without a list the numbers run from 0: FX_001 is the second picture.
  play("*gra S444,4\n*efxanim FX,50\n", "50 shot @second.png\n");
  EXPECT_EQ(pixel_at(shot("second.png"), 700, 300), blue);
}

// One sprite of the one-sprite layout from x 400 to 600 in 10 steps of 30 ms:
// step t (drawn at 20 + 30 t ms) has its centre at 400 + 20 t.
TEST_F(Effects, SprmvMovesSpritesStepByStep) {
  play("*gra S444,4\n*sprmv B01,600,0,10\n", "100 shot @mid.png\n500 shot @end.png\n500 dump @d.json\n");
  // The shot at 100 ms shows step 3: x 460, the 40-pixel sprite over 440-479.
  const Rgb sprite{254, 0, 0}, ground{64, 64, 64};
  const Surface mid = shot("mid.png"), end = shot("end.png");
  EXPECT_EQ(pixel_at(mid, 440, 10), sprite);
  EXPECT_EQ(pixel_at(mid, 479, 10), sprite);
  EXPECT_EQ(pixel_at(mid, 439, 10), ground);
  EXPECT_EQ(pixel_at(mid, 480, 10), ground);
  EXPECT_EQ(pixel_at(end, 580, 99), sprite);
  EXPECT_EQ(pixel_at(end, 579, 99), ground);
  EXPECT_EQ(dump("d.json")["S"][80], 600);
  EXPECT_EQ(dump("d.json")["S"][19], 0);
}

TEST_F(Effects, SprmvEndsAtTheTargetsAndInitRestoresTheLayout) {
  struct Case {
    const char* what;
    std::string main, input;
    std::vector<std::pair<int, int>> s;  // variable, value
  };
  const Case cases[] = {
      // Two sprites (S081, S082 from 250 and 550); the one with 0 frames stays.
      {"a sprite with no frames stays", "*sprmv B01,100,40,10,B02,700,0,0\n", "600 dump @d.json\n",
       {{81, 100}, {91, 40}, {82, 550}, {92, 0}, {19, 0}}},
      // A click cuts it short: every sprite at its target and S019 set.
      {"a click ends the move", "*sprmv B01,600,0,100\n", "100 click 5 5\n200 dump @d.json\n",
       {{80, 600}, {19, 1}}},
      {"INIT", "*sprmv B01,600,0,2\n*sprmv init\n", "600 dump @d.json\n",
       {{80, 400}, {81, 250}, {82, 550}, {83, 200}, {86, 100}, {89, 700}, {90, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    play(c.main, c.input);
    const auto d = dump("d.json");
    for (const auto& [v, value] : c.s) EXPECT_EQ(d["S"][v], value) << "S" << v;
  }
}

// Ten moves of 50 ms (amplitude 20, 18, ... 2): the shake ends at 520 ms and the
// script goes on at the next idle call.
TEST_F(Effects, ShakeTakesItsMoves) {
  play("*gra S444,4\n*shake 0,20,50\n*gra SGGG,4\n", "500 shot @during.png\n530 shot @after.png\n");
  EXPECT_EQ(pixel_at(shot("during.png"), 400, 300), (Rgb{64, 64, 64}));
  EXPECT_EQ(pixel_at(shot("after.png"), 400, 300), (Rgb{255, 255, 255}));
}

// Period 5 idle calls: the idle counter reaches 5 at 80 ms, 10 at 180 ms, 15 at
// 280 ms; each time the next frame in the sequence shows.
TEST_F(Effects, BackgroundAnimationFollowsTheIdleLoop) {
  play("*gra S444,4\n*bg_anim 5,BGA,BGB\n",
       "50 shot @before.png\n150 shot @b.png\n250 shot @a.png\n350 shot @b2.png\n");
  const Rgb a{200, 0, 0}, b{0, 200, 0};
  EXPECT_EQ(pixel_at(shot("before.png"), 400, 300), (Rgb{64, 64, 64}));
  EXPECT_EQ(pixel_at(shot("b.png"), 400, 300), b);
  EXPECT_EQ(pixel_at(shot("a.png"), 400, 300), a);
  EXPECT_EQ(pixel_at(shot("b2.png"), 400, 300), b);
  // A sequence: 1, 1, 0.
  play("*gra S444,4\n*bg_anim 5,BGA,BGB,#110\n", "150 shot @1.png\n250 shot @2.png\n350 shot @3.png\n");
  EXPECT_EQ(pixel_at(shot("1.png"), 0, 0), b);
  EXPECT_EQ(pixel_at(shot("2.png"), 0, 0), a);
  EXPECT_EQ(pixel_at(shot("3.png"), 0, 0), b);
}

// The scene form over a picture whose pixels name their place: frame 0 is the
// scene; frame 1 is the scene shifted down by 4, each row r then the even blend
// (weight 128) of frame rows r and r + 4; the last 4 rows keep the shifted scene.
TEST_F(Effects, BackgroundAnimationBuildsFramesFromTheScene) {
  play("*gra AGRAD,4\n*bg_anim OFS,5,0,0,0,128,0,4\n", "150 shot @one.png\n250 shot @zero.png\n");
  const Surface one = shot("one.png"), zero = shot("zero.png");
  // Green is y mod 256: (54 x 128 + 50 x 128) >> 8 = 52.
  EXPECT_EQ(pixel_at(one, 100, 50), (Rgb{100, 52, 0}));
  EXPECT_EQ(pixel_at(one, 300, 597), scroll_pixel(300, 593));
  EXPECT_EQ(pixel_at(zero, 100, 50), scroll_pixel(100, 50));
  EXPECT_EQ(pixel_at(zero, 300, 597), scroll_pixel(300, 597));
}

// ">" plays the sequence once at once, a frame per period x 30 ms (20, 50, 80 ms),
// and leaves the animation off.
TEST_F(Effects, BackgroundAnimationPlaysOnce) {
  play("*gra S444,4\n*bg_anim 1,BGA,BGB,>010\n", "40 shot @1.png\n60 shot @2.png\n300 shot @after.png\n");
  EXPECT_EQ(pixel_at(shot("1.png"), 400, 300), (Rgb{0, 200, 0}));
  EXPECT_EQ(pixel_at(shot("2.png"), 400, 300), (Rgb{200, 0, 0}));
  // Nothing advances afterwards: the last frame shown stays.
  EXPECT_EQ(pixel_at(shot("after.png"), 400, 300), (Rgb{200, 0, 0}));
}

// A page turned while a background animation runs is empty in every frame of
// it: the page before does not come back when the next frame shows. The first
// page is a character, the second a full-width space (no ink); two shots
// 100 ms apart show both frames (red and green).
TEST_F(Effects, APageTurnedDuringABackgroundAnimationLeavesNoOldText) {
  play("*gra S444,4\n*bg_anim 5,BGA,BGB\nＡ\n\\\n　\n\\\n",
       "1400 shot @first.png\n1500 shot @first2.png\n2000 click 400 300\n3400 shot @second.png\n"
       "3500 shot @second2.png\n3500 dump @second.json\n");
  // Pixels of the window (y 420 down) that are not the frame's own colour.
  const auto ink = [&](const std::string& name) {
    const Surface s = shot(name);
    const Rgb plain = pixel_at(s, 400, 100);
    int n = 0;
    for (int y = 420; y < 600; ++y)
      for (int x = 0; x < 800; ++x) n += !(pixel_at(s, x, y) == plain);
    return std::pair{plain, n};
  };
  const auto [a, first] = ink("first.png");
  const auto [b, first2] = ink("first2.png");
  const auto [c, second] = ink("second.png");
  const auto [d, second2] = ink("second2.png");
  ASSERT_NE(a, b) << "the two shots show the two frames";
  ASSERT_NE(c, d);
  const std::string page = dump("second.json")["text"]["page"].dump();
  ASSERT_EQ(page.find("Ａ"), std::string::npos) << "the second page is up: " << page;
  ASSERT_NE(page.find("　"), std::string::npos) << page;
  EXPECT_GT(first, 20) << "the first page's character";
  EXPECT_GT(first2, 20);
  EXPECT_EQ(second, 0) << "in the frame shown";
  EXPECT_EQ(second2, 0) << "in the other frame";
}

// END at 140 ms, while BGB shows: it becomes the background and nothing moves on.
TEST_F(Effects, BackgroundAnimationEndKeepsTheFrameShowing) {
  play("*gra S444,4\n*bg_anim 5,BGA,BGB\n*sleep 150\n*bg_anim end\n",
       "250 shot @s.png\n250 dump @d.json\n");
  EXPECT_EQ(pixel_at(shot("s.png"), 400, 300), (Rgb{0, 200, 0}));
  EXPECT_EQ(dump("d.json")["layers"]["background"], "BGB");
}

// Transition 5 with the mask: where the mask is white the new picture is there at
// once (255 x 255 >> 8); where it is black the wipe is where the all-black
// default mask would have it.
TEST_F(Effects, WipesetGivesTransitionFiveItsMask) {
  play("*gra S000,4\n*gra SGGG,5\n", "604 shot @s.png\n");
  const Rgb plain = pixel_at(shot("s.png"), 100, 300);
  EXPECT_EQ(pixel_at(shot("s.png"), 700, 300), plain);
  EXPECT_NE(plain, (Rgb{254, 254, 254}));
  // wipeset ends the step: everything after it comes one idle call (20 ms) later.
  play("*wipeset WM\n*gra S000,4\n*gra SGGG,5\n", "624 shot @s.png\n");
  EXPECT_EQ(pixel_at(shot("s.png"), 100, 300), plain);
  EXPECT_EQ(pixel_at(shot("s.png"), 700, 300), (Rgb{254, 254, 254}));
}

// Saving and loading while something plays over the story. The slot is saved at
// the first page (S444 behind it, V001 0); the player loads it while the next
// line plays, each time by a way the player has then. The loaded game waits at
// its page: nothing of the left game draws over it or runs on after it.
TEST_F(Effects, ALoadEndsWhatPlaysOverTheLeftGame) {
  std::string once = "*bg_anim 2,BGA,BGB,>";  // 100 frames of 60 ms
  for (int i = 0; i < 50; ++i) once += "01";
  struct Case {
    const char* what;
    std::string line, load;
  } cases[] = {
      // The rest of the hold would end at 4020 ms and the left game go on.
      {"direct, loaded with L", "*direct BGB,3000", "1500 key l\n"},
      {"a background animation played once, loaded from the tool strip", once,
       "1500 item SpeedButton4\n"},
      {"a running background animation, loaded with F2", "*bg_anim 5,BGA,BGB", "1500 key F2\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    play("!S000=0\n!S028=1\n*gra S444,4\nまえ▼\n" + c.line + "\n!V001=V001+1\nあと▼\n",
         "300 key s\n400 item ListView1 0\n500 item Button1\n1000 click 400 300\n" + c.load +
             "1600 item ListView1 0\n1700 item Button1\n2500 shot @loaded.png\n8000 shot @late.png\n"
             "8000 dump @late.json\n");
    EXPECT_EQ(pixel_at(shot("loaded.png"), 400, 100), (Rgb{64, 64, 64}));
    EXPECT_EQ(pixel_at(shot("late.png"), 400, 100), (Rgb{64, 64, 64}));
    const auto late = dump("late.json");
    EXPECT_EQ(late["ui"]["dialog"], "");
    EXPECT_EQ(late["V"][1], 0) << "the left game went on";
    EXPECT_EQ(late["script"]["wait_state"], 1);
    EXPECT_NE(late["text"]["page"].dump().find("ま"), std::string::npos) << "the saved page";
    EXPECT_TRUE(late["text"]["shown"]);
  }
}

// The right-click menu left up while the story goes on into a scroll: like the
// tool strip's buttons, its save and load items do nothing while the scroll (a
// transition) runs, and work again once it is over.
TEST_F(Effects, TheMenuSavesAndLoadsNothingWhileATransitionRuns) {
  struct Case {
    const char* item;
    std::string dialog;
    int confirmation;
    bool quick_slot;
  } cases[] = {{"N9", "TForm9", 0, false},
               {"N10", "TForm9", 0, false},
               {"N5", "", 1, false},
               {"N8", "", 0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    const std::string item = c.item;
    // The scroll runs from about 820 to 3820 ms.
    play("!S000=0\n!S028=1\n*gra S444,4\nまえ▼\n*direct BGA,500\n*scroll TALL,0,15,4\nあと▼\n",
         "300 click 400 300\n500 click 400 300 right\n1500 item " + item +
             "\n1600 dump @during.json\n5000 click 400 300 right\n5100 item " + item +
             "\n5200 dump @after.json\n");
    const auto during = dump("during.json"), after = dump("after.json");
    ASSERT_EQ(during["script"]["screen_type"], 7) << "during the scroll";
    EXPECT_EQ(during["ui"]["dialog"], "");
    EXPECT_EQ(during["ui"]["confirmation"], 0);
    EXPECT_EQ(during["ui"]["popup"], "") << "the item closed the menu";
    EXPECT_EQ(after["ui"]["dialog"], c.dialog);
    EXPECT_EQ(after["ui"]["confirmation"], c.confirmation);
    EXPECT_EQ(std::filesystem::exists(*dir_ / "save/save99.dat"), c.quick_slot);
  }
}

}  // namespace
}  // namespace vestra::test
