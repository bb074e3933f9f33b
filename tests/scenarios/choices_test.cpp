// Choices, click maps and switch blocks played by the headless runner: what is
// offered, what a click or key chooses, and where the script goes on.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "archive/png_io.h"
#include "common/surface.h"
#include "support/pixels.h"
#include "support/game_builder.h"
#include "support/test_support.h"

namespace vestra::test {
namespace {

// A row 400 wide and 40 high (its picture 80 high with the mask); with
// SELECT_Y_POS 300 and a pitch of 40
// three rows cover y 240-360 and x 200-600, four rows y 220-380.
const std::string kChoicesConfig =
    "TITLE:choices\nGAME_ID:choices\nMAKER_REG:Software\\VestraTest\nFONT_SIZE:20\n"
    "SELECT_Y_POS:300\nSELECT_Y_PITCH:40\nSELECT_EXPAND:0\nMOJI_MAX_X:30\nMOJI_MAX_Y:4\n"
    "TX2_OFS_X:40\nTX2_OFS_Y:100\nTX2_PITCH_X:24\nTX2_PITCH_Y:60\nMOJI_MAX2_X:30\nMOJI_MAX2_Y:8\n";

constexpr uint32_t kNormal = 0x204060, kLit = 0x00C0F0;  // red in the low byte

// A choice row: the row of colour `colour` over its mask, opaque but for a
// transparent left edge of `clear` columns.
std::string row_png(int w, int h, uint32_t colour, int clear = 0) {
  Surface s(w, 2 * h);
  s.fill(colour);
  for (int y = h; y < 2 * h; ++y)
    for (int x = 0; x < w; ++x) std::fill_n(s.row(y) + 3 * x, 3, x < clear ? 0 : 255);
  return png(s);
}

// A row's colour as the screen shows it: blended by a full mask (255), each
// component comes out as c x 255 / 256.
constexpr uint32_t shown(uint32_t colour) {
  uint32_t out = 0;
  for (int shift : {0, 8, 16}) out |= (((colour >> shift) & 0xFF) * 255 >> 8) << shift;
  return out;
}

// Red, green, blue of a screenshot pixel, red in the low byte.
uint32_t pixel(const Surface& s, int x, int y) {
  const uint8_t* p = s.row(y) + x * 3;
  return p[2] | (p[1] << 8) | (p[0] << 16);
}

class Choices : public ::testing::Test {
 protected:
  // Plays `main` (and the other members) with the row pictures, then dumps
  // d.json at 60 s unless the input quits first.
  nlohmann::json play(ArchiveSources scripts, const std::string& input,
                      ArchiveSources pictures = {}) {
    scripts.emplace("_config", kChoicesConfig);
    pictures.emplace("sys_sw.png", row_png(400, 40, kNormal));
    pictures.emplace("sys_sw2.png", row_png(400, 40, kLit));
    pictures.emplace("sys_sww.png", row_png(600, 40, kNormal));
    pictures.emplace("sys_sww2.png", row_png(600, 40, kLit));
    EXPECT_TRUE(build_game(dir.path(), {{"vs_data", scripts}, {"vs_gra", pictures}}));
    std::string text = input;
    for (size_t at; (at = text.find('@')) != std::string::npos;)
      text.replace(at, 1, dir.path().string() + "/");
    auto r = run_headless(dir.path(), text + "60000 quit\n", {"--seed", "1"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    return read_json(dir / "d.json");
  }
  nlohmann::json dump(const std::string& name) { return read_json(dir / name); }
  Surface shot(const std::string& name) { return read_shot(dir / name); }

  TempDir dir;
};

const std::string kThreeRows =
    "*select\n{first\n!V001=1\n{second\n!V001=2\n{third\n!V001=3\n}\n!V002=V001+10\n\\\n";

TEST_F(Choices, ClickOnARowChoosesItsItem) {
  auto d = play({{"main", kThreeRows}},
                "500 dump @a.json\n600 move 300 300\n700 shot @b.png\n700 dump @b.json\n"
                "800 click 300 300\n2000 shot @c.png\n2000 dump @d.json\n");
  auto a = dump("a.json"), b = dump("b.json");
  EXPECT_EQ(a["choices"]["items"], (nlohmann::json{"first", "second", "third"}));
  EXPECT_EQ(a["choices"]["hovered"], 0) << "the mouse starts outside the list";
  EXPECT_EQ(a["script"]["input_mode"], 1);
  // Row 2 spans y 280-320: lit on the screen, the others in their normal look.
  EXPECT_EQ(b["choices"]["hovered"], 2);
  const Surface lit = shot("b.png");
  EXPECT_EQ(pixel(lit, 210, 300), shown(kLit));
  EXPECT_EQ(pixel(lit, 210, 250), shown(kNormal));
  EXPECT_EQ(pixel(lit, 210, 350), shown(kNormal));
  EXPECT_EQ(pixel(lit, 100, 300), 0u) << "outside the list the frame shows";
  EXPECT_EQ(d["V"][1], 2);
  EXPECT_EQ(d["V"][2], 12) << "the other items' lines are passed over to the block's end";
  EXPECT_EQ(d["script"]["input_mode"], 0);
  EXPECT_EQ(d["choices"]["items"], nlohmann::json::array());
  EXPECT_EQ(d["S"][152], 0) << "nothing is recorded before rec";
  EXPECT_EQ(pixel(shot("c.png"), 210, 300), 0u) << "the screen under the choices is back";
}

TEST_F(Choices, ClicksOutsideTheRowsChooseNothing) {
  auto d = play({{"main", kThreeRows}},
                "600 click 300 239\n900 click 199 300\n1200 click 600 300\n1500 click 300 360\n"
                "2000 dump @d.json\n");
  EXPECT_EQ(d["V"][1], 0);
  EXPECT_EQ(d["script"]["input_mode"], 1);
  EXPECT_EQ(d["choices"]["hovered"], 0);
}

TEST_F(Choices, TheMiddleButtonDoesNotChoose) {
  auto d = play({{"main", kThreeRows}},
                "500 click 400 250 middle\n700 click 400 300 middle\n"
                "1000 dump @d.json\n");
  EXPECT_EQ(d["script"]["input_mode"], 1);
  EXPECT_EQ(d["choices"]["hovered"], 2) << "the row under the mouse";
  EXPECT_EQ(d["V"][1], 0);
}

TEST_F(Choices, ReturnToTitleTakesTheRowsOffTheScreen) {
  // No text before the choice: the window is not shown and closing it redraws nothing.
  auto d = play({{"main", kThreeRows}, {"stitle", "!V050=1\n\\\n"}},
                "500 shot @rows.png\n"
                "600 click 100 100 right\n620 item N17\n"
                // The band's "はい" (the rows are below it).
                "640 click 320 200\n"
                "2000 shot @title.png\n2000 dump @d.json\n");
  EXPECT_EQ(pixel(shot("rows.png"), 250, 300), shown(kNormal));
  EXPECT_EQ(d["script"]["name"], "STITLE");
  EXPECT_EQ(d["V"][50], 1);
  EXPECT_EQ(d["script"]["input_mode"], 0);
  EXPECT_EQ(d["choices"]["items"].size(), 0u);
  EXPECT_EQ(pixel(shot("title.png"), 250, 300), 0u) << "the picture under the rows again";
}

TEST_F(Choices, ConditionsRegistersAndLongTexts) {
  const std::string text63(63, 'a'), text64(64, 'b');
  auto d = play({{"main",
                  "!V005=1\n*string 3,ぶどう\n*select\n{(V005=1)shown\n!V001=1\n"
                  "{(V005=2)hidden\n!V001=2\n{$3\n!V001=3\n{" +
                      text64 +
                      "\n!V001=4\n"
                      "{" +
                      text63 + "\n!V001=5\n}\n\\\n"}},
                "500 dump @a.json\n600 click 300 300\n2000 dump @d.json\n");
  auto a = dump("a.json");
  EXPECT_EQ(a["choices"]["items"], (nlohmann::json{"shown", "ぶどう", text63}));
  // Row 2 of three is the register's item.
  EXPECT_EQ(d["V"][1], 3);
}

TEST_F(Choices, NoTrueConditionOffersNothing) {
  auto d = play({{"main", "*select\n{(V001=1)one\n!V002=1\n{(V001=2)two\n!V002=2\n}\n!V003=1\n"}},
                "500 click 400 300\n800 click 400 250\n2000 dump @d.json\n");
  EXPECT_EQ(d["choices"]["items"], nlohmann::json::array());
  EXPECT_EQ(d["script"]["input_mode"], 1) << "only the title or a load leaves it";
  EXPECT_EQ(d["V"][3], 0);
}

TEST_F(Choices, UpAndDownMoveThePointerOntoTheRows) {
  // Down from no row goes to the last; Up from row 3 to row 2; Return clicks there.
  auto d = play(
      {{"main", kThreeRows}},
      "500 key Down\n700 dump @a.json\n800 key Up\n1000 dump @b.json\n"
      "1100 key Down\n1300 dump @c.json\n1400 key Up\n1500 key Up\n1600 key Up\n1700 dump @e.json\n"
      "1800 key Return\n3000 dump @d.json\n");
  EXPECT_EQ(dump("a.json")["choices"]["hovered"], 3);
  EXPECT_EQ(dump("b.json")["choices"]["hovered"], 2);
  EXPECT_EQ(dump("c.json")["choices"]["hovered"], 3);
  EXPECT_EQ(dump("e.json")["choices"]["hovered"], 1) << "Up stops at the first row";
  EXPECT_EQ(d["V"][1], 1);
}

TEST_F(Choices, RowsLieOverTheSceneThroughTheirMaskAndHoldTheirText) {
  // Rows whose left 20 columns are transparent, over a grey scene; three rows
  // cover y 240-360. Their pictures are twice as high, the mask below the row.
  constexpr uint32_t kScene = 0x808080;
  auto d = play({{"main", "*bg BGS\n" + kThreeRows}},
                "500 shot @a.png\n600 move 300 300\n700 shot @b.png\n800 click 300 300\n2000 dump @d.json\n",
                {{"sys_sw.png", row_png(400, 40, kNormal, 20)},
                 {"sys_sw2.png", row_png(400, 40, kLit, 20)},
                 {"BGS.png", png(800, 600, kScene)}});
  const Surface a = shot("a.png"), b = shot("b.png");
  EXPECT_EQ(pixel(a, 300, 300), shown(kNormal));
  EXPECT_EQ(pixel(a, 210, 300), kScene) << "where the mask is clear the scene shows";
  for (int y : {362, 380, 399}) EXPECT_EQ(pixel(a, 300, y), kScene) << "no mask below the last row, y " << y;
  EXPECT_EQ(pixel(b, 300, 300), shown(kLit));
  EXPECT_EQ(pixel(b, 210, 300), kScene) << "the lit row lies over the same scene";
  // The first row's text ("first", centred on x 400) is drawn inside its row.
  int top = 600, bottom = -1;
  for (int y = 220; y < 280; ++y)
    for (int x = 340; x < 460; ++x)
      if (pixel(a, x, y) != shown(kNormal) && pixel(a, x, y) != kScene) top = std::min(top, y), bottom = std::max(bottom, y);
  EXPECT_GE(top, 242);
  EXPECT_LE(bottom, 278);
  EXPECT_EQ(d["V"][1], 2);
}

TEST_F(Choices, NovelModeRowsFollowTheTextLine) {
  // Wide rows 600x80 centred at x 100-700; from text line 0 the rows start at
  // y = 100 + line * 60 and are hit in their upper half: row 2 is y 160-200.
  auto d = play({{"main", "!S150=1\n*select\n{one\n!V001=1\n{two\n!V001=2\n}\n\\\n"}},
                "500 move 400 150\n600 dump @a.json\n700 move 400 190\n800 shot @b.png\n"
                "800 dump @b.json\n900 click 400 190\n2000 dump @d.json\n");
  EXPECT_EQ(dump("a.json")["script"]["input_mode"], 2);
  EXPECT_EQ(dump("a.json")["choices"]["hovered"], 0) << "between the rows' hit halves";
  EXPECT_EQ(dump("b.json")["choices"]["hovered"], 2);
  EXPECT_EQ(pixel(shot("b.png"), 110, 170), shown(kLit));
  EXPECT_EQ(pixel(shot("b.png"), 110, 110), shown(kNormal));
  EXPECT_EQ(d["V"][1], 2);
}

TEST_F(Choices, RecordThenReplayAfterRec) {
  // The first pass records two choices; S151 = 2 then replays them by itself,
  // and recording resumes behind them.
  const std::string scene =
      "*select\n{a\n!V010=V010+1\n{b\n!V011=V011+1\n}\n"
      "*select\n{c\n!V012=V012+1\n{d\n!V013=V013+1\n}\n";
  auto d = play({{"main", "*rec\n" + scene + "!S151=2\n*rec\n" + scene +
                              "*select\n{e\n!G1=1\n{f\n!G1=2\n}\n\\\n"}},
                // Two rows: y 260-300 and 300-340. The replayed rows blink 1.4 s each.
                "500 click 300 310\n1500 click 300 280\n1550 dump @a.json\n"
                "6000 dump @b.json\n6100 click 300 280\n7000 dump @d.json\n");
  auto a = dump("a.json"), b = dump("b.json");
  EXPECT_EQ(a["S"][152], 2);
  EXPECT_EQ(a["S"][151], 1);
  // rec clears V: the replayed pass counts from zero again.
  EXPECT_EQ(b["V"][11], 1) << "the second item of the first choice replayed";
  EXPECT_EQ(b["V"][12], 1);
  EXPECT_EQ(b["V"][10], 0);
  EXPECT_EQ(b["script"]["input_mode"], 1) << "the choice after the record waits for the player";
  EXPECT_EQ(b["S"][151], 1);
  EXPECT_EQ(b["S"][152], 2);
  EXPECT_EQ(b["S"][153], 2);
  EXPECT_EQ(d["G"][1], 1);
  EXPECT_EQ(d["S"][152], 3) << "the player's choice after the replay is recorded behind it";
}

TEST_F(Choices, RecordPositionsOutsideTheRecord) {
  // A full record takes no more; a replay position past the record resumes
  // recording at the record's end and leaves the choice to the player.
  auto d = play({{"main",
                  "!S151=1\n!S152=4096\n*select\n{a\n!V001=1\n{b\n!V001=2\n}\n!V010=S152\n"
                  "!S151=2\n!S152=9000\n!S153=5000\n*select\n{c\n!V002=1\n{d\n!V002=2\n}\n"
                  "!S151=2\n!S152=1\n!S153=-3\n*select\n{e\n!V003=1\n{f\n!V003=2\n}\n\\\n"}},
                "500 click 300 310\n1500 dump @a.json\n1600 click 300 310\n2500 dump @b.json\n"
                "2600 click 300 280\n3500 dump @d.json\n");
  auto a = dump("a.json"), b = dump("b.json");
  EXPECT_EQ(a["V"][1], 2);
  EXPECT_EQ(a["V"][10], 4096) << "nothing stored past the record";
  EXPECT_EQ(a["script"]["input_mode"], 1) << "the second choice waits for the player";
  EXPECT_EQ(a["S"][151], 1);
  EXPECT_EQ(a["S"][152], 4096);
  EXPECT_EQ(b["V"][2], 2);
  EXPECT_EQ(b["S"][151], 1);
  EXPECT_EQ(b["S"][152], 0) << "recording resumes from the start";
  EXPECT_EQ(d["V"][3], 1);
  EXPECT_EQ(d["S"][152], 1);
}

TEST(Switch, PicksTheFirstTrueAlternative) {
  struct Case {
    const char* name;
    std::string script;
    int v1;
  };
  const Case cases[] = {
      {"first true", "!V005=2\n*switch\n{(V005=1)\n!V001=1\n{(V005=2)\n!V001=2\n{\n!V001=3\n}\n",
       2},
      {"bare line", "*switch\n{(V005=1)\n!V001=1\n{\n!V001=3\n{(V005=0)\n!V001=4\n}\n", 3},
      {"text lines pass", "*switch\n{text\n!V001=1\n}\n", 0},
      {"nothing true", "!V005=7\n*switch\n{(V005=1)\n!V001=1\n}\n", 0},
      {"named",
       "*switch Outer\n{(V005=0)\n!V001=9\n{:OUTER(V005=1)\n!V001=1\n{:outerx\n!V001=5\n"
       "{:outer\n!V001=2\n}:Outer\n",
       2},
      {"named, letter case",
       "!V005=1\n*switch outer\n{:OUTER(V005=1)\n!V001=1\n{:outer\n!V001=2\n}:outer\n", 1},
      {"named none", "!V005=4\n*switch k\n{:k(V005=1)\n!V001=1\n}\n!V001=V001+50\n}:k\n", 0},
  };
  for (const Case& c : cases) {
    TempDir dir;
    ASSERT_TRUE(build_game(
        dir.path(),
        {{"vs_data", {{"_config", kChoicesConfig}, {"main", c.script + "!V002=V001+100\n\\\n"}}}}));
    run_headless(dir.path(), "1000 dump " + (dir / "d.json").string() + "\n1100 quit\n");
    auto d = read_json(dir / "d.json");
    EXPECT_EQ(d["V"][1], c.v1) << c.name;
    EXPECT_EQ(d["V"][2], c.v1 + 100) << c.name << ": the script goes on after the block";
  }
}

// The "map" block: a lit rectangle, a colour region of the parts image and a
// "#" region with its picture. The parts image is 800x600: green at x < 400,
// blue beyond, a yellow square at (100,100)-(200,200) that lights "*door",
// and a red square at (600,500)-(650,550) that is the colour key "$F00".
class ClickMaps : public Choices {
 protected:
  static ArchiveSources parts() {
    Surface p(800, 600);
    p.fill(0x00FF00);
    for (int y = 0; y < 600; ++y)
      for (int x = 400; x < 800; ++x) p.row(y)[x * 3] = 0xFF, p.row(y)[x * 3 + 1] = 0;
    for (int y = 100; y < 200; ++y)
      for (int x = 100; x < 200; ++x)
        p.row(y)[x * 3] = 0, p.row(y)[x * 3 + 1] = 0xFF, p.row(y)[x * 3 + 2] = 0xFF;
    for (int y = 500; y < 550; ++y)
      for (int x = 600; x < 650; ++x)
        p.row(y)[x * 3] = 0, p.row(y)[x * 3 + 1] = 0, p.row(y)[x * 3 + 2] = 0xF3;
    return {{"parts.png", png(p)}};
  }
  static constexpr const char* kMap =
      ":other\n1\n*x,0,0,800,600\n"
      ":room\n4\n*door,200,200,100,100\n$F00,3\n#desk,300,300,380,380,100,100,150,150,10,20\n"
      "plain,500,100,700,200\n";
};

TEST_F(ClickMaps, RectanglesAndColourRegions) {
  auto d = play({{"map", kMap},
                 {"main",
                  "*partsload parts\n*clickmap ROOM\n{\n!V001=1\n{\n!V001=2\n{\n!V001=3\n"
                  "{(V009=1)never\n!V001=4\n}\n!V002=V001+10\n\\\n"}},
                "500 move 150 150\n600 shot @a.png\n600 dump @a.json\n"
                "700 move 620 520\n800 dump @b.json\n900 move 340 340\n1000 shot @c.png\n"
                "1000 dump @c.json\n1100 move 600 150\n1200 dump @e.json\n"
                "1300 click 620 520\n2000 dump @d.json\n",
                parts());
  auto a = dump("a.json"), b = dump("b.json"), c = dump("c.json"), e = dump("e.json");
  EXPECT_EQ(a["script"]["input_mode"], 4);
  EXPECT_EQ(a["choices"]["items"], (nlohmann::json{"*door", "$F00", "#desk", "plain"}));
  EXPECT_EQ(a["choices"]["hovered"], 1) << "corners are put in order";
  EXPECT_EQ(a["ui"]["cursor"], 0);
  const Surface lit = shot("a.png");
  EXPECT_EQ(pixel(lit, 150, 150), 0x00FFFFu) << "the door lights from the parts image";
  EXPECT_EQ(pixel(lit, 250, 150), 0u) << "only its rectangle";
  EXPECT_EQ(b["choices"]["hovered"], 2);
  EXPECT_EQ(b["ui"]["cursor"], 3);
  // The desk lights its rectangle and shows the parts' (100,100)-(150,150) at (10,20).
  EXPECT_EQ(c["choices"]["hovered"], 3);
  EXPECT_EQ(c["ui"]["cursor"], 0) << "back to the default off the colour region";
  const Surface desk = shot("c.png");
  EXPECT_EQ(pixel(desk, 340, 340), 0x00FF00u);
  EXPECT_EQ(pixel(desk, 30, 40), 0x00FFFFu);
  EXPECT_EQ(pixel(desk, 150, 150), 0u) << "the door is dark again";
  EXPECT_EQ(e["choices"]["hovered"], 0) << "a false condition disables its region";
  EXPECT_EQ(d["V"][1], 2);
  EXPECT_EQ(d["V"][2], 12);
  EXPECT_EQ(d["script"]["input_mode"], 0);
  EXPECT_EQ(d["ui"]["cursor"], 0);
}

TEST_F(ClickMaps, AutoChoiceAfterItsTicks) {
  // {@1 is 20 ticks of 55 ms: chosen by itself about 1.1 s after the map shows.
  auto d = play({{"map", kMap}, {"main", "*clickmap room\n{\n!V001=1\n{@1\n!V001=2\n}\n\\\n"}},
                "500 move 150 150\n700 dump @a.json\n700 click 620 520\n800 dump @b.json\n"
                "3000 dump @d.json\n");
  EXPECT_EQ(dump("a.json")["choices"]["hovered"], 1);
  EXPECT_EQ(dump("b.json")["V"][1], 0) << "the auto item cannot be clicked";
  EXPECT_EQ(dump("b.json")["script"]["input_mode"], 4);
  EXPECT_EQ(d["V"][1], 2);
  EXPECT_EQ(d["script"]["input_mode"], 0);
}

TEST_F(ClickMaps, ItemTextRenamesTheRegion) {
  // "plain" would not light; renamed "*lit" it lights from the parts image.
  auto d = play({{"map", kMap},
                 {"main", "*partsload parts\n*clickmap room\n{\n{\n{\n{*lit\n!V001=4\n}\n\\\n"}},
                "500 move 600 150\n600 shot @a.png\n600 dump @a.json\n700 click 600 150\n"
                "2000 dump @d.json\n",
                parts());
  EXPECT_EQ(dump("a.json")["choices"]["items"][3], "*lit");
  EXPECT_EQ(pixel(shot("a.png"), 600, 150), 0xFF0000u) << "blue, red in the low byte";
  EXPECT_EQ(d["V"][1], 4);
}

}  // namespace
}  // namespace vestra::test
