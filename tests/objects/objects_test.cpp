// Objects as a script's player sees them: stacked pictures blended onto the
// screen or into the frame, the back buffer, and the pacing wait.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/game_builder.h"
#include "support/pixels.h"
#include "support/test_support.h"

namespace vestra::test {
namespace {

const std::string kConfig = "TITLE:objects\nGAME_ID:ob\nMAKER_REG:Software\\VestraObjects\n";

// Over the red background A1 a picture byte 250 through mask 255 gives
// 250 x 255 >> 8 = 249; through mask 128 red 200 x 127 >> 8 = 99 and green
// 250 x 128 >> 8 = 125.
constexpr Rgb kBackground{200, 0, 0}, kFull{0, 249, 0}, kHalf{99, 125, 0};

// A stacked picture: `top` rows of picture over as many rows of mask, the
// mask grey by column.
Surface stacked(int w, int top, Rgb picture, int (*mask)(int column)) {
  Surface s = solid_picture(w, 2 * top, picture);
  for (int y = top; y < 2 * top; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = s.row(y) + x * 3;
      p[0] = p[1] = p[2] = static_cast<uint8_t>(mask(x));
    }
  return s;
}

ArchiveSources pictures() {
  // OB: 24x4 green; columns 0-7 opaque, 8-15 half, 16-23 clear.
  // ON: 13x2 blue, opaque: its 39 bytes make 4 whole groups of 8.
  return {{"A1.png", png(solid_picture(800, 600, kBackground))},
          {"A2.png", png(solid_picture(800, 600, {0, 0, 200}))},
          {"OB.png", png(stacked(24, 4, {0, 250, 0}, [](int x) { return x < 8 ? 255 : x < 16 ? 128 : 0; }))},
          {"ON.png", png(stacked(13, 2, {0, 0, 250}, [](int) { return 255; }))}};
}

// The story waits on a page end after `script`; the red background is up and
// objects 0 (OB) and 1 (ON) are loaded.
RunResult play(const TempDir& dir, const std::string& script, const std::string& input) {
  const std::string main = "*gra A1,4\n!S028=1\n*obj_load 0,OB\n*obj_load 1,ON\n" + script + "\\\n";
  EXPECT_TRUE(build_game(dir.path(), {{"vs_data", {{"_config", kConfig}, {"main", main}}}, {"vs_gra", pictures()}}));
  RunResult r = run_headless(dir.path(), in_game(dir, input) + "5000 quit\n", {"--seed", "1"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  return r;
}

struct Probe {
  int x, y;
  Rgb colour;
};

// The screen as the script left it, and after a repaint from the frame surface
// (the backlog opened and closed again). The click-wait mark in the top left
// corner repaints its own place from the frame, so objects only on the screen
// are looked for elsewhere.
const std::string kShot = "1000 shot @s.png\n";
const std::string kRepaint = "1000 key BackSpace\n1100 key BackSpace\n1200 shot @s.png\n";

struct ObjectCase {
  const char* what;
  std::string script, input;
  std::vector<Probe> probes;
};

TEST(Objects, DrawingOntoTheScreenAndIntoTheFrame) {
  const Rgb kOverHalf{49, 187, 0};  // half over half: 99 x 127 >> 8, (125 x 127 + 250 x 128) >> 8
  const std::vector<ObjectCase> cases = {
      {"set blends the picture half through the mask half",
       "*obj_set 0,100,50\n", kShot,
       {{100, 50, kFull}, {107, 53, kFull}, {108, 50, kHalf}, {115, 53, kHalf}, {116, 50, kBackground},
        {123, 50, kBackground}, {100, 54, kBackground}, {99, 50, kBackground}, {124, 50, kBackground}}},
      {"set is gone at the next repaint", "*obj_set 0,100,50\n", kRepaint,
       {{100, 50, kBackground}, {108, 50, kBackground}}},
      {"fix stays at the next repaint", "*obj_fix 0,100,50\n", kRepaint,
       {{100, 50, kFull}, {108, 50, kHalf}, {116, 50, kBackground}}},
      {"the fix command takes the screen into the frame", "*obj_set 0,100,50\n*fix\n", kRepaint,
       {{100, 50, kFull}, {108, 50, kHalf}}},
      {"sub-commands in any case, numbers from variables, blanks between them",
       "!V001=300\n!V002=20\n*OBJ_Set 0,V001 V002\n", kShot, {{300, 20, kFull}, {308, 23, kHalf}}},
      {"a second object blends over the fixed one", "*obj_fix 0,100,50\n*obj_set 0,104,50\n", kShot,
       {{104, 50, kFull}, {112, 50, kOverHalf}, {116, 50, kHalf}, {120, 50, kBackground}}},
      {"era shows the frame where the object stood",
       "*obj_fix 0,100,50\n*obj_set 0,104,50\n*obj_era 0,104,50\n", kShot,
       {{104, 50, kFull}, {112, 50, kHalf}, {120, 50, kBackground}, {127, 53, kBackground}}},
      {"a deleted object draws nothing", "*obj_del 0\n*obj_set 0,100,50\n*obj_fix 0,100,50\n", kRepaint,
       {{100, 50, kBackground}}},
      {"a missing picture keeps the one loaded before", "*obj_load 0,NONE\n*obj_set 0,100,50\n", kShot,
       {{100, 50, kFull}, {108, 50, kHalf}}},
      {"numbers outside 0-31 are not objects",
       "*obj_load 32,OB\n*obj_set 32,100,50\n*obj_load -1,OB\n*obj_fix -1,100,50\n*obj_set 0,300,300\n",
       kShot, {{100, 50, kBackground}, {300, 300, kFull}}},
      {"sub-commands that are not in the table do nothing",
       "*obj_sets 0,100,50\n*obj_put 0,100,50\n*obj_\n", kShot, {{100, 50, kBackground}}},
      // 4 groups of 8 bytes: pixels 0-9 and the blue and green bytes of pixel 10.
      {"a width that is not a multiple of 8 leaves its last bytes", "*obj_set 1,200,100\n", kShot,
       {{200, 100, {0, 0, 249}}, {209, 101, {0, 0, 249}}, {210, 100, {200, 0, 249}},
        {211, 100, kBackground}, {212, 100, kBackground}, {200, 102, kBackground}}},
      {"cut at the edges of the frame", "*obj_fix 0,-8,-2\n*obj_fix 0,790,590\n", kRepaint,
       {{0, 0, kHalf}, {7, 1, kHalf}, {8, 0, kBackground}, {0, 2, kBackground},
        {790, 590, kFull}, {799, 593, kHalf}, {790, 594, kBackground}}},
      {"back buffer sub-commands without b_make do nothing",
       "*obj_b_set 0,100,50\n*obj_b_show\n*obj_b_end\n*obj_b_reset\n", kRepaint,
       {{100, 50, kBackground}, {400, 300, kBackground}}},
      {"b_make with a name loads it into the frame", "*obj_b_make A2\n*obj_b_reset\n*obj_b_show\n", kShot,
       {{400, 300, {0, 0, 200}}}},
      {"b_make with a name: the frame shows it at a repaint", "*obj_b_make A2\n", kRepaint,
       {{400, 300, {0, 0, 200}}}},
      {"b_make while the buffer is active does nothing",
       "*obj_b_make\n*obj_b_make A2\n*obj_b_reset\n*obj_b_show\n", kShot, {{400, 300, kBackground}}},
      {"b_set blends over what the buffer holds",
       "*obj_b_make\n*obj_b_reset\n*obj_b_set 0,100,50\n*obj_b_set 0,104,50\n*obj_b_show\n", kShot,
       {{100, 50, kFull}, {108, 50, kFull}, {112, 50, kOverHalf}, {120, 50, kBackground}}},
  };
  for (const ObjectCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    play(dir, c.script, c.input);
    const Surface shot = read_shot(dir / "s.png");
    for (const Probe& p : c.probes) EXPECT_EQ(pixel_at(shot, p.x, p.y), p.colour) << p.x << "," << p.y;
  }
}

TEST(Objects, BackBufferIsShownByBShowAndAdoptedByBEnd) {
  TempDir dir;
  play(dir, "*obj_b_make\n*obj_b_reset\n*obj_b_set 0,100,50\n\\\n*obj_b_show\n\\\n*obj_b_end\n",
       "1000 shot @before_show.png\n1100 click 400 300\n1300 shot @shown.png\n"
       "1400 key BackSpace\n1500 key BackSpace\n1600 shot @repaint_before_end.png\n"
       "1700 click 400 300\n1900 key BackSpace\n2000 key BackSpace\n2100 shot @repaint_after_end.png\n");
  const struct {
    const char* shot;
    Rgb at_object;
  } stages[] = {{"before_show.png", kBackground},
                {"shown.png", kFull},
                {"repaint_before_end.png", kBackground},
                {"repaint_after_end.png", kFull}};
  for (const auto& s : stages) {
    SCOPED_TRACE(s.shot);
    const Surface shot = read_shot(dir / s.shot);
    EXPECT_EQ(pixel_at(shot, 100, 50), s.at_object);
    EXPECT_EQ(pixel_at(shot, 400, 300), kBackground);
  }
}

TEST(Objects, WaitHoldsTheScriptFromTheCommandsStart) {
  // The click at 500 lets the script reach the object command between 500 and
  // 540; a dump due at 1000 comes at the first pump after the command returned.
  const struct {
    const char* wait;
    int earliest, latest;
  } cases[] = {{"0", 1000, 1040}, {"700", 1200, 1260}, {"-5", 1000, 1040}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.wait);
    TempDir dir;
    play(dir, std::string("\\\n*obj_set 0,100,50,") + c.wait + "\n!V001=1\n",
         "500 click 400 300\n1000 dump @d.json\n1000 shot @s.png\n");
    const auto d = read_json(dir / "d.json");
    EXPECT_EQ(d["V"][1], 1);
    EXPECT_GE(d["time_ms"].get<int>(), c.earliest);
    EXPECT_LE(d["time_ms"].get<int>(), c.latest);
    EXPECT_EQ(pixel_at(read_shot(dir / "s.png"), 100, 50), kFull);
  }
}

}  // namespace
}  // namespace vestra::test
