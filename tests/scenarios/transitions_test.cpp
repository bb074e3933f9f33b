// Transitions as the player sees them: the screen shot at chosen moments of the
// virtual clock, checked against what each transition's rule puts there.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "archive/png_io.h"
#include "shell/random.h"
#include "support/game_builder.h"
#include "support/pixels.h"
#include "support/test_support.h"

namespace vestra::test {
namespace {

const std::string kTransitionsConfig = "TITLE:tr\nGAME_ID:tr\nMAKER_REG:Software\\VestraTransitions\n";

// The first idle call starts the game; the second, at 20 ms, steps the script:
// every transition below starts then, right after a cut to the old picture.
constexpr int kStart = 20;


// AG1: red follows x, green follows y. AG2: green follows x, blue follows y.
Rgb gradient1(int x, int y) { return {x & 255, y & 255, 0}; }
Rgb gradient2(int x, int y) { return {0, x & 255, y & 255}; }

Surface picture(Rgb (*f)(int, int)) {
  Surface s(800, 600);
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x) {
      const Rgb c = f(x, y);
      uint8_t* p = s.row(y) + x * 3;
      p[0] = static_cast<uint8_t>(c.b), p[1] = static_cast<uint8_t>(c.g), p[2] = static_cast<uint8_t>(c.r);
    }
  return s;
}

Rgb grey(int v) { return {v, v, v}; }
const Rgb kBlack = grey(0), kWhite = grey(255);

class Transitions : public ::testing::Test {
 protected:
  // The pictures are packed once; every game gets a copy of their archive.
  static void SetUpTestSuite() {
    pictures_ = new TempDir();
    ASSERT_TRUE(build_game(pictures_->path(), {{"vs_data", {{"_config", kTransitionsConfig}, {"main", ""}}},
                                              {"vs_gra", {{"AG1.png", png(picture(gradient1))},
                                                          {"AG2.png", png(picture(gradient2))}}}}));
  }
  static void TearDownTestSuite() {
    delete pictures_;
    pictures_ = nullptr;
  }

  // Plays `main` with the given input; shots and dumps land in the game folder.
  // `settings` are lines of the player's settings store.
  void play(const std::string& main, const std::string& input, const std::string& settings = "") {
    dir_ = std::make_unique<TempDir>();
    ASSERT_TRUE(build_game(dir_->path(), {{"vs_data", {{"_config", kTransitionsConfig}, {"main", main}}}}));
    std::filesystem::copy_file(*pictures_ / "vs_gra.vsa", *dir_ / "vs_gra.vsa",
                               std::filesystem::copy_options::overwrite_existing);
    std::vector<std::string> args{"--seed", "3"};
    if (!settings.empty()) {
      write_text(*dir_ / "store/Software/VestraTransitions.ini", "[tr]\n" + settings);
      args.insert(args.end(), {"--config-dir", (*dir_ / "store").string()});
    }
    auto r = run_headless(dir_->path(), in_game(*dir_, input) + "8000 quit\n", args);
    ASSERT_EQ(r.exit_code, 0) << r.err;
  }
  Surface shot(const std::string& name) { return read_shot(*dir_ / name); }
  nlohmann::json dump(const std::string& name) { return read_json(*dir_ / name); }

  static inline TempDir* pictures_ = nullptr;
  std::unique_ptr<TempDir> dir_;  // a fresh game for every play
};

struct Probe {
  int x, y;
  Rgb expected;
};

struct ShotCase {
  const char* what;
  std::string main;
  int at;  // ms after the transition started
  std::vector<Probe> probes;
};

// Black to white unless a case says otherwise.
const std::string kBlackToWhite = "*gra S000,4\n*gra SGGG,";

TEST_F(Transitions, EachStepShowsWhatItsRuleDraws) {
  const std::vector<ShotCase> cases = {
      // Level 16 per 10 ms: 80 after 50 ms, white x 80 / 256.
      {"crossfade 1", kBlackToWhite + "1\n", 50, {{0, 0, grey(79)}, {799, 599, grey(79)}}},
      {"crossfade 1 ended", kBlackToWhite + "1\n", 170, {{400, 300, kWhite}}},
      // Level 8 per 15 ms: 40 after five steps, new x 40 + old x 216.
      {"crossfade 2", "*gra AG1,4\n*gra AG2,2\n", 5 * 15,
       {{100, 50, Rgb{100 * 216 / 256, (100 * 40 + 50 * 216) / 256, 50 * 40 / 256}},
        {300, 200, Rgb{44 * 216 / 256, (44 * 40 + 200 * 216) / 256, 200 * 40 / 256}}}},
      {"crossfade 2 late", kBlackToWhite + "2\n", 31 * 15, {{400, 300, grey(255 * 248 / 256)}}},
      {"crossfade 2 ended", kBlackToWhite + "2\n", 33 * 15 + 1, {{400, 300, kWhite}}},
      // The cut shows the whole new picture before the next message pump.
      {"cut 4", "*gra AG1,4\n*gra AG2,4\n", 1,
       {{0, 0, gradient2(0, 0)}, {400, 300, gradient2(400, 300)}, {799, 599, gradient2(799, 599)}}},
      // S016 = 5: step 16 every 12 ms.
      {"crossfade 3 at speed 5", "*gra S000,4\n!S016=5\n*gra SGGG,3\n", 36, {{10, 10, grey(47)}}},
      // The default wipe mask is all 0: phase 1 shows old for 63 steps of 8 ms,
      // then phase 2 raises the mask by 4 a step: 40 after ten more steps.
      {"mask wipe 5", kBlackToWhite + "5\n", 63 * 8 + 80, {{300, 300, grey(39)}}},
      // Step 20: column c (16 wide) has 20 - c + 1 pixels open.
      {"column sweep 6", kBlackToWhite + "6\n", 20 * 20,
       {{95, 300, kWhite}, {170, 0, kWhite}, {171, 599, kBlack}, {320, 300, kWhite},
        {321, 300, kBlack}, {336, 300, kBlack}, {799, 300, kBlack}}},
      {"column sweep 6 ended", kBlackToWhite + "6\n", 70 * 20, {{799, 599, kWhite}, {335, 0, kWhite}}},
      // Step 10: radius 105 around (400, 300).
      {"iris 7", kBlackToWhite + "7\n", 10 * 20,
       {{505, 300, kWhite}, {506, 300, kBlack}, {295, 300, kWhite}, {294, 300, kBlack},
        {400, 195, kWhite}, {400, 194, kBlack}, {400, 405, kWhite}, {400, 406, kBlack}}},
      // Step 10, 10 ms a step: even rows 0-108 and odd rows 491-599 are new.
      {"interlaced rows 9", kBlackToWhite + "9\n", 10 * 10,
       {{0, 108, kWhite}, {0, 110, kBlack}, {0, 109, kBlack}, {799, 491, kWhite}, {0, 489, kBlack}}},
      // Step time 20 / 3 = 6 ms; after step 10 the even columns 0-108 and the odd
      // columns 691-799 are new, full height.
      {"interlaced columns 10", kBlackToWhite + "10\n", 10 * 6,
       {{108, 0, kWhite}, {108, 599, kWhite}, {109, 300, kBlack}, {110, 300, kBlack},
        {691, 300, kWhite}, {690, 300, kBlack}, {689, 599, kBlack}, {400, 300, kBlack}}},
      // Steps 0-11 after five step times (two steps a step time): strip d, at
      // x + y from 20d, has 12 - d pixels open.
      {"diagonal strips 16", kBlackToWhite + "16\n", 5 * 20,
       {{0, 0, kWhite}, {11, 0, kWhite}, {12, 0, kBlack}, {30, 0, kWhite}, {31, 0, kBlack},
        {220, 0, kWhite}, {221, 0, kBlack}, {240, 0, kBlack}, {1, 10, kWhite}, {2, 10, kBlack},
        {1, 200, kWhite}, {2, 200, kBlack}, {0, 300, kBlack}}},
      // 48 shows, the last at 47 step times.
      {"diagonal strips 16 ended", kBlackToWhite + "16\n", 47 * 20 + 1,
       {{799, 599, kWhite}, {0, 599, kWhite}, {799, 0, kWhite}, {400, 300, kWhite}}},
      // Step 10 (20 ms a step): the top-left cell shows a square of half-size 10,
      // its neighbour on the next diagonal one of 9.
      {"growing squares 11", kBlackToWhite + "11\n", 10 * 20,
       {{22, 22, kWhite}, {41, 41, kWhite}, {21, 32, kBlack}, {42, 32, kBlack}, {87, 32, kWhite},
        {86, 32, kBlack}, {104, 32, kWhite}, {105, 32, kBlack}}},
      // Old mosaic: step 3 (60 ms a step) has block 6.
      {"mosaic 12 old", "*gra AG1,4\n*gra AG2,12\n", 3 * 60,
       {{10, 10, gradient1(6, 6)}, {11, 13, gradient1(6, 12)}, {5, 5, gradient1(0, 0)}}},
      // New mosaic: the first step of phase 2 has block 40.
      {"mosaic 12 new", "*gra AG1,4\n*gra AG2,12\n", 10 * 60,
       {{45, 85, gradient2(40, 80)}, {799, 599, gradient2(760, 560)}}},
      // v = -280 + 8 x 60 = 200: new up to 232, then the ramp, old from 488.
      {"soft wipe 13", kBlackToWhite + "13\n", 60 * 20,
       {{100, 300, grey(254)}, {231, 300, grey(254)}, {332, 300, grey(155 * 255 / 256)},
        {500, 300, kBlack}}},
      // Band top 36 after step 20; a row moves 16 a step while in the band.
      {"morph band 15", kBlackToWhite + "15\n", 20 * 20,
       {{400, 0, kWhite}, {400, 100, grey(128)}, {400, 160, grey(16)}, {400, 170, kBlack}}},
      // S016 = 200 means 16 levels; pass 4 (40 ms a pass) is level 2's first.
      {"ordered fade 17", "*gra S000,4\n!S016=200\n*gra SGGG,17\n", 4 * 40,
       {{0, 0, grey(255 * 2 / 16)}, {1, 0, grey(255 / 16)}, {1, 1, grey(255 / 16)}, {0, 1, grey(255 / 16)}}},
      // Width 32 more every 40 ms: 128 after three steps.
      {"split slide 18", kBlackToWhite + "18\n", 3 * 40,
       {{127, 300, kWhite}, {128, 300, kBlack}, {671, 300, kBlack}, {672, 300, kWhite}}},
      // Pushed by 200 after ten steps: new's last 200 columns, then old from its left edge.
      {"push right 19", "*gra AG1,4\n*gra AG2,19\n", 10 * 20,
       {{205, 10, gradient1(5, 10)}, {0, 10, gradient2(600, 10)}, {199, 10, gradient2(799, 10)}}},
      // a = 32: new shifted right by 224 and weighted 32 / 256.
      {"slide fade 21", kBlackToWhite + "21\n", 3 * 20, {{223, 300, kBlack}, {224, 300, grey(31)}}},
      // a = 32: new shifted left by 213, so it fills the row; old is black.
      {"slide fade 22", kBlackToWhite + "22\n", 3 * 20, {{0, 300, grey(31)}, {799, 300, grey(0)}}},
      // a = 64: old zoomed by 364/300 about the centre (the scale 300 x 256 / 364
      // = 210 in eighths of bits), weighted 192 / 256 over black. The centre
      // stays, column 500 shows old's column 400 + 100 x 210 / 256 = 482.
      {"zoom fade 20", "*gra AG1,4\n*gra S000,20\n", 7 * 20,
       {{400, 300, Rgb{144 * 192 / 256, 44 * 192 / 256, 0}},
        {500, 300, Rgb{(482 & 255) * 192 / 256, 44 * 192 / 256, 0}},
        {400, 400, Rgb{144 * 192 / 256, ((300 + 100 * 210 / 256) & 255) * 192 / 256, 0}}}},
  };
  for (const ShotCase& c : cases) {
    SCOPED_TRACE(c.what);
    play(c.main, std::to_string(kStart + c.at) + " shot @s.png\n");
    const Surface s = shot("s.png");
    for (const Probe& p : c.probes)
      EXPECT_EQ(pixel_at(s, p.x, p.y), p.expected) << c.what << " at " << p.x << "," << p.y;
  }
}

// The engine's generator as a transition of the plays below finds it: seeded
// with 3, after the one number the stepping idle call takes.
Random generator_at_transition() {
  Random random;
  random.seed(3);
  random.next();
  return random;
}

// The tile order is the permutation drawn from the seed.
TEST_F(Transitions, TileDissolveFollowsTheSeededOrder) {
  play(kBlackToWhite + "8\n", std::to_string(kStart + 20 * 20) + " shot @s.png\n");
  Random random = generator_at_transition();
  std::array<int, 100> order;
  for (int i = 0; i < 100; ++i) order[static_cast<size_t>(i)] = i;
  for (int i = 0; i < 100; ++i) std::swap(order[static_cast<size_t>(i)], order[static_cast<size_t>(random.below(100))]);
  const Surface s = shot("s.png");
  // Step 20: the tiles at sequence positions 16-19 are new, those at 20-36 are
  // (old x 16j + new x (256 - 16j)) / 256 with j = position - 20, the rest old.
  for (int q = 0; q < 100; ++q) {
    const int tile = order[static_cast<size_t>(q)];
    const int x = tile % 10 * 80 + 40, y = tile / 10 * 60 + 30;
    int expected = 0;
    if (q < 4) expected = 255;
    else if (q <= 20) expected = 255 * (256 - 16 * (q - 4)) / 256;
    EXPECT_EQ(pixel_at(s, x, y), grey(expected)) << "sequence entry " << q;
  }
}

// Each row is cut at 20 + rand() mod 600; the 1200 pieces are shuffled after the
// cuts are drawn, and 24 of them are shown a step.
TEST_F(Transitions, LinePiecesFollowTheSeededCutsAndOrder) {
  play(kBlackToWhite + "14\n", std::to_string(kStart + 10 * 20) + " shot @s.png\n");
  Random random = generator_at_transition();
  std::array<int, 600> cut;
  for (int& c : cut) c = 20 + random.below(600);
  std::array<int, 1200> pieces;
  for (int i = 0; i < 1200; ++i) pieces[static_cast<size_t>(i)] = i;
  for (int i = 0; i < 1200; ++i)
    std::swap(pieces[static_cast<size_t>(i)], pieces[static_cast<size_t>(2 * random.below(600))]);
  // Steps 0-10 are drawn: the first 264 pieces.
  std::array<bool, 1200> drawn{};
  for (int i = 0; i < 11 * 24; ++i) drawn[static_cast<size_t>(pieces[static_cast<size_t>(i)])] = true;
  const Surface s = shot("s.png");
  for (int y = 0; y < 600; ++y) {
    const int c = cut[static_cast<size_t>(y)];
    const Rgb left = drawn[static_cast<size_t>(2 * y)] ? kWhite : kBlack;
    const Rgb right = drawn[static_cast<size_t>(2 * y + 1)] ? kWhite : kBlack;
    EXPECT_EQ(pixel_at(s, 0, y), left) << "row " << y;
    EXPECT_EQ(pixel_at(s, c - 1, y), left) << "row " << y;
    EXPECT_EQ(pixel_at(s, c, y), right) << "row " << y;
    EXPECT_EQ(pixel_at(s, 799, y), right) << "row " << y;
  }
}

// With the GMode setting, or while skipping, every transition is a cut: the whole
// new picture at a moment when the transition itself would still show old parts.
TEST_F(Transitions, GModeMakesEveryTransitionACut) {
  const std::vector<Probe> white = {{0, 0, kWhite}, {200, 150, kWhite}, {400, 300, kWhite},
                                    {600, 450, kWhite}, {799, 599, kWhite}};
  for (const int t : {1, 5, 7, 8, 12, 13, 16, 17, 20, 22, 30}) {
    SCOPED_TRACE(t);
    play(kBlackToWhite + std::to_string(t) + "\n",
         std::to_string(kStart + 1) + " shot @s.png\n" + std::to_string(kStart + 1) + " dump @d.json\n",
         "GMode=1\n");
    const Surface s = shot("s.png");
    for (const Probe& p : white) EXPECT_EQ(pixel_at(s, p.x, p.y), p.expected) << t << " at " << p.x << "," << p.y;
    EXPECT_EQ(dump("d.json")["settings"]["GMode"], 1);
  }
  // Without the setting the same moment still shows the old picture.
  play(kBlackToWhite + "8\n", std::to_string(kStart + 1) + " shot @s.png\n", "GMode=0\n");
  EXPECT_EQ(pixel_at(shot("s.png"), 400, 300), kBlack);
}

TEST_F(Transitions, SkipModeMakesEveryTransitionACut) {
  // Control is held from 30 ms: the sleep ends while skipping, then each
  // transition is drawn at once. Played normally, each would still run at 1000 ms.
  for (const int t : {8, 14, 17}) {
    SCOPED_TRACE(t);
    play("*gra S000,4\n*sleep 300\n*gra SGGG," + std::to_string(t) + "\n",
         "30 keydown Control\n1000 shot @s.png\n1000 dump @d.json\n");
    EXPECT_EQ(dump("d.json")["script"]["skip_mode"], 1);
    const Surface s = shot("s.png");
    for (int tile = 0; tile < 100; ++tile)
      EXPECT_EQ(pixel_at(s, tile % 10 * 80 + 40, tile / 10 * 60 + 30), kWhite) << t << " tile " << tile;
  }
  play("*gra S000,4\n*sleep 300\n*gra SGGG,8\n", "1000 shot @s.png\n");
  const Surface s = shot("s.png");
  int old_tiles = 0;
  for (int tile = 0; tile < 100; ++tile) old_tiles += pixel_at(s, tile % 10 * 80 + 40, tile / 10 * 60 + 30) == kBlack;
  EXPECT_GT(old_tiles, 20);
}

TEST_F(Transitions, AClickCutsTheTransitionShortAndMarksS019ForTheDissolveOnly) {
  // Transition 8 is clicked at its step 5.
  play(kBlackToWhite + "8\n!V001=1\n",
       std::to_string(kStart + 100) + " click 10 10\n" + std::to_string(kStart + 101) +
           " shot @s.png\n" + std::to_string(kStart + 101) + " dump @d.json\n");
  EXPECT_EQ(pixel_at(shot("s.png"), 400, 300), kWhite);
  EXPECT_EQ(pixel_at(shot("s.png"), 0, 0), kWhite);
  EXPECT_EQ(dump("d.json")["S"][19], 1);
  EXPECT_EQ(dump("d.json")["V"][1], 0);  // the click ended the step: the next line waits
}

TEST_F(Transitions, AClickDuringTheCrossfadeShowsTheEndButLeavesS019) {
  play(kBlackToWhite + "1\n",
       std::to_string(kStart + 30) + " click 10 10\n" + std::to_string(kStart + 31) +
           " shot @s.png\n" + std::to_string(kStart + 31) + " dump @d.json\n");
  EXPECT_EQ(pixel_at(shot("s.png"), 400, 300), kWhite);
  EXPECT_EQ(dump("d.json")["S"][19], 0);
}

TEST_F(Transitions, SpeedIsResetAfterEveryTransitionAndUnknownNumbersDrawNothing) {
  play("*gra S000,4\n!S016=5\n*gra SGGG,30\n", "1000 shot @s.png\n1000 dump @d.json\n");
  EXPECT_EQ(pixel_at(shot("s.png"), 400, 300), kBlack);
  EXPECT_EQ(dump("d.json")["S"][16], 0);
}

// The window's own question is refused while the transition runs; the picture
// command then asks again, and its OK ends the game.
TEST_F(Transitions, ACloseDuringATransitionIsAskedAgainAfterIt) {
  const std::string close = std::to_string(kStart + 30) + " answer no\n" + std::to_string(kStart + 30);
  play(kBlackToWhite + "8\n!V001=1\n", close + " answer no\n" + close + " close\n" +
                                           std::to_string(kStart + 60) + " shot @s.png\n1000 dump @d.json\n");
  // The cut-short transition's end is on the screen again after the question.
  const Surface s = shot("s.png");
  for (int tile = 0; tile < 100; ++tile)
    EXPECT_EQ(pixel_at(s, tile % 10 * 80 + 40, tile / 10 * 60 + 30), kWhite) << "tile " << tile;
  const auto d = dump("d.json");
  EXPECT_EQ(d["V"][1], 1);
  EXPECT_FALSE(d["script"]["close_request"]);
  EXPECT_EQ(d["S"][19], 1);

  dir_ = std::make_unique<TempDir>();
  ASSERT_TRUE(build_game(dir_->path(), {{"vs_data", {{"_config", kTransitionsConfig}, {"main", kBlackToWhite + "8\n"}}}}));
  auto r = run_headless(dir_->path(), close + " answer yes\n" + close + " close\n5000 quit\n");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(count_lines_with(r.err, "message: 確認: ゲームを終了しますか？"), 1) << r.err;
  EXPECT_EQ(count_lines_with(r.err, "headless: time limit"), 0) << r.err;
}

}  // namespace
}  // namespace vestra::test
