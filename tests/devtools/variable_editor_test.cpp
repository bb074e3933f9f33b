// The variable editor (TForm4) beside the running game: marks set and cleared
// with the mouse and drawn where the grid's layout puts them, numbers stepped and
// typed, the empty T view, and the system data file removed on opening.
#include "devtools/variable_editor.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/sjis.h"
#include "devtools_game.h"

namespace vestra::test {
namespace {

namespace ve = variable_editor;

// White pixels (all three bytes above 200) in a rectangle of the picture.
int white_in(const Surface& s, int x0, int y0, int w, int h) {
  int n = 0;
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x) {
      const uint8_t* p = s.row(y) + x * 3;
      if (p[0] > 200 && p[1] > 200 && p[2] > 200) ++n;
    }
  return n;
}

// Flag n of a grid view is the mark in row n / 50, column n % 50: a 16 x 16
// cell at x 32 + 16 column, y 40 + 16 row.
struct Cell {
  int x, y;
};
Cell cell_of(int n) { return {32 + 16 * (n % 50), 40 + 16 * (n / 50)}; }
std::string at(const char* verb, int n, int dx = 5, int dy = 5) {
  const Cell c = cell_of(n);
  return std::string(verb) + " " + std::to_string(c.x + dx) + " " + std::to_string(c.y + dy);
}
// A filled mark has ink in the middle of its cell; an empty one only at its edge.
bool filled(const Surface& s, int n) {
  const Cell c = cell_of(n);
  return white_in(s, c.x + 5, c.y + 5, 5, 5) >= 20;
}

class VariableEditorGame : public DevtoolsGame {
 protected:
  const Surface& picture() { return tool("TForm4.PaintBox1").picture; }
  std::string pb(const std::string& value) { return "item TForm4.PaintBox1 " + value + "\n"; }
};

TEST_F(VariableEditorGame, GridMarksFollowTheMouseAndTheFileGoesOnOpening) {
  start("!F100=1\n!F101=1\n!F102=1\n!F103=1\n!F104=1\n!F105=1\nABC▼\n",
        "200 item Button2\n" +
            ("300 " + pb("down L " + at("", 57).substr(1))) + ("310 " + pb("up L")) +
            // a right-button drag from 100 along the row to 104
            ("400 " + pb("down R " + at("", 100).substr(1))) + ("410 " + pb(at("move", 101))) +
            ("420 " + pb(at("move", 102))) + ("430 " + pb(at("move", 103))) +
            ("440 " + pb(at("move", 104))) + ("450 " + pb("up R")) +
            ("500 " + pb(at("move", 105))) +  // no button: only the label
            ("600 " + pb("down L 40 365")) + ("610 " + pb("up L")));  // below the marks: F1000
  until(150);
  const std::filesystem::path system = dir / "saves" / "save0.dat";
  ASSERT_TRUE(std::filesystem::exists(system)) << "the start-up wrote the system data";
  EXPECT_TRUE(platform->ui().tool.name.empty());
  until(250);
  EXPECT_EQ(platform->ui().tool.name, "TForm4");
  EXPECT_EQ(platform->ui().tool.caption, "変数エディタ");
  EXPECT_FALSE(std::filesystem::exists(system)) << "opening the editor removes save0.dat";
  EXPECT_EQ(picture().width(), 832);
  EXPECT_EQ(picture().height(), 440);
  EXPECT_TRUE(filled(picture(), 100));
  EXPECT_FALSE(filled(picture(), 57));
  EXPECT_FALSE(tool("TForm4.Edit1").enabled);

  until(350);
  EXPECT_TRUE(engine->banks.F.test(57));
  EXPECT_TRUE(filled(picture(), 57)) << "the mark at row 1, column 7";
  EXPECT_FALSE(filled(picture(), 56));
  EXPECT_FALSE(filled(picture(), 58));
  EXPECT_FALSE(filled(picture(), 7));

  until(540);
  for (int n = 100; n <= 104; ++n) {
    EXPECT_FALSE(engine->banks.F.test(n)) << n;
    EXPECT_FALSE(filled(picture(), n)) << n;
  }
  EXPECT_TRUE(engine->banks.F.test(105)) << "moving without a button changes nothing";
  EXPECT_TRUE(filled(picture(), 105));
  EXPECT_EQ(tool("TForm4.Label1").caption, "F105");

  until(650);
  for (int n = 1000; n < 1024; ++n) EXPECT_FALSE(engine->banks.F.test(n)) << n;
  EXPECT_EQ(engine->banks.F.test(57), true);
}

TEST_F(VariableEditorGame, NumbersStepTypedValuesAndTheEmptyTView) {
  // V view, page +0: V021 is column 1 of row 1, a 40 x 16 cell at (72, 36).
  start("!V021=10\nABC▼\n",
        "100 item Button2\n110 item TForm4.RadioGroup1 1\n" + ("200 " + pb("down L 77 41")) +
            ("210 " + pb("up L")) + ("300 " + pb("down R 77 41")) + ("310 " + pb("down R 77 41")) +
            ("320 " + pb("move 77 41")) +
            "400 item TForm4.Edit1 -123\n"
            "500 item TForm4.RadioGroup2 1\n" +
            ("510 " + pb("down L 33 21")) +  // V500
            "600 item TForm4.RadioGroup1 2\n" + ("610 " + pb("down R 33 21")) +  // S500
            "620 item TForm4.Edit1 abc\n"  // not a number: S500 keeps its value
            "700 item TForm4.RadioGroup1 4\n" + ("710 " + pb("down L 100 100")) +
            "800 item TForm4.RadioGroup1 5\n" + ("810 " + pb(at("move", 3))) +
            "900 item TForm4\n");
  until(150);
  EXPECT_GT(white_in(picture(), 32, 20, 800, 400), 0) << "the V view shows its numbers";
  until(260);
  EXPECT_EQ(engine->banks.V(21), 11);
  EXPECT_TRUE(tool("TForm4.Edit1").enabled);
  EXPECT_EQ(tool("TForm4.Edit1").caption, "11");
  until(360);
  EXPECT_EQ(engine->banks.V(21), 9);
  EXPECT_EQ(tool("TForm4.Label1").caption, "V021");
  until(450);
  EXPECT_EQ(engine->banks.V(21), -123);
  until(560);
  EXPECT_EQ(engine->banks.V(500), 1);
  EXPECT_EQ(engine->banks.V(0), 0);
  until(660);
  EXPECT_EQ(engine->banks.S(500), -1);
  EXPECT_EQ(tool("TForm4.Edit1").caption, "abc");
  until(760);
  EXPECT_EQ(white_in(picture(), 0, 16, 832, 424), 0) << "the T view draws nothing but its header";
  EXPECT_GT(white_in(picture(), 0, 0, 832, 16), 0);
  EXPECT_EQ(engine->banks.S(500), -1) << "a press on the T view changes nothing";
  until(860);
  EXPECT_EQ(tool("TForm4.Label1").caption, "未登録");
  until(950);
  EXPECT_TRUE(platform->ui().tool.name.empty()) << "the close box";
}

TEST_F(VariableEditorGame, TheLabelNamesGalleryPicturesAndRecollectionScenes) {
  start("ABC▼\n", "100 item Button2\n"
                   "200 item TForm4.RadioGroup1 5\n210 " + pb(at("move", 3)) +  // G: CG flag 3
                   "300 item TForm4.RadioGroup1 7\n310 " + pb(at("move", 1)) +  // G2: CG flag 1001
                   "400 item TForm4.RadioGroup1 6\n410 " + pb(at("move", 2)) +  // R: scene 2
                   "460 " + pb(at("move", 4)) +                                // past the list
                   "500 item TForm4.RadioGroup1 3\n510 " + pb(at("move", 999)));
  until(50);
  engine->gallery.pictures = {"CG00", "CG01", "CG02", "CG03"};
  engine->gallery.pictures.resize(1002, "CGX");
  engine->gallery.pictures[1001] = "CG1001";
  engine->recollection.list.display = {":A", "*Spring", "Station", ":END"};
  until(250);
  EXPECT_EQ(tool("TForm4.Label1").caption, "CG03");
  until(350);
  EXPECT_EQ(tool("TForm4.Label1").caption, "CG1001") << "G2 starts at CG flag 1000";
  until(450);
  EXPECT_EQ(tool("TForm4.Label1").caption, "Station");
  until(490);
  EXPECT_EQ(tool("TForm4.Label1").caption, "未登録");
  until(550);
  EXPECT_EQ(tool("TForm4.Label1").caption, "E999");
}

TEST(VariableEditorLayout, CellsOfTheGridAndTheNumberTable) {
  // The number under (x, y): column (x - 32) / 40 plus 20 times row (y - 20) / 16.
  struct Case {
    int x, y;
    std::optional<int> grid, number;
  };
  for (const Case& c : {Case{32, 40, 0, 20}, {47, 55, 0, 40}, {48, 40, 1, 20}, {831, 359, 999, 439},
                        {31, 40, std::nullopt, std::nullopt}, {832, 100, std::nullopt, std::nullopt},
                        {100, 360, std::nullopt, 1 + 21 * 20}, {32, 20, std::nullopt, 0},
                        {831, 419, std::nullopt, 19 + 24 * 20}, {32, 420, std::nullopt, std::nullopt}}) {
    EXPECT_EQ(ve::grid_cell(c.x, c.y), c.grid) << c.x << "," << c.y;
    EXPECT_EQ(ve::number_cell(0, c.x, c.y), c.number) << c.x << "," << c.y;
  }
  EXPECT_EQ(ve::number_cell(500, 32, 20), 500);
}

TEST(VariableEditorLayout, GridViewsShowTheirBankFromItsBase) {
  Banks banks;
  banks.CG.set(1003);
  banks.CG.set(2999);
  banks.scene.set(3);
  banks.E.set(3);
  ve::FixedText text;
  Surface s;
  struct Case {
    int view;
    bool three, last;
  };
  for (const Case& c : {Case{ve::kG, false, false}, {ve::kG2, true, false}, {ve::kG3, false, true},
                        {ve::kR, true, false}, {ve::kE, true, false}, {ve::kF, false, false}}) {
    ve::draw_view(s, text, banks, c.view, 0);
    EXPECT_EQ(filled(s, 3), c.three) << ve::kViewNames[c.view];
    EXPECT_EQ(filled(s, 999), c.last) << ve::kViewNames[c.view];
  }
}

}  // namespace
}  // namespace vestra::test
