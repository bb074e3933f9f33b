// The selection tree: the "seltree" member read into trees, the hit regions, and
// a game played by the headless runner through both columns, the confirmation,
// the cancel paths and the return button.
#include "screens/selection_tree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screens/screens_game.h"

namespace vestra::test {
namespace {

// Decoded member bytes: each line ends at a NUL.
std::vector<uint8_t> member(const std::vector<std::string>& lines) {
  std::vector<uint8_t> out;
  for (const std::string& l : lines) {
    out.insert(out.end(), l.begin(), l.end());
    out.push_back(0);
  }
  return out;
}

TEST(SelectionTreeMember, EntriesTakeDepthTextNumberAndValue) {
  const TreeTable trees = selection_tree::parse(member({
      "Fruit,1,10", " Apple,2,11", "  Deep,3,", "           Ten,4,5", "Colon:7:8,9", "",
      "Bare", "end", "B,0,2", "END", "ALLEND", "C,0,3", "END",
  }));
  struct Expected {
    int depth;
    std::string text;
    int32_t number, value;
  };
  const std::vector<Expected> first = {
      {0, "Fruit", 1, 10}, {1, "Apple", 2, 11}, {2, "Deep", 3, 0},
      {9, "Ten", 4, 5},  // eleven spaces count as nine
      // Text and number end at colons too; the value is after the second comma.
      {0, "Colon", 7, 0}, {0, "Bare", 0, 0},
  };
  ASSERT_EQ(trees[0].size(), first.size());
  for (size_t i = 0; i < first.size(); ++i) {
    SCOPED_TRACE(first[i].text);
    EXPECT_EQ(trees[0][i].depth, first[i].depth);
    EXPECT_EQ(trees[0][i].text, first[i].text);
    EXPECT_EQ(trees[0][i].number, first[i].number);
    EXPECT_EQ(trees[0][i].value, first[i].value);
  }
  ASSERT_EQ(trees[1].size(), 1u) << "a lower-case end ends the tree too";
  EXPECT_EQ(trees[1][0].value, 2);
  EXPECT_TRUE(trees[2].empty()) << "nothing after ALLEND is read";
}

TEST(SelectionTreeMember, TreesAndLinesStopAtTheirLimits) {
  std::vector<std::string> lines;
  for (int i = 0; i < kTreeLinesMax + 5; ++i) lines.push_back("E," + std::to_string(i) + ",1");
  lines.push_back("END");
  for (int t = 1; t < kTreeCount + 2; ++t) lines.insert(lines.end(), {"T,0," + std::to_string(t), "END"});
  const TreeTable trees = selection_tree::parse(member(lines));
  ASSERT_EQ(trees[0].size(), static_cast<size_t>(kTreeLinesMax));
  EXPECT_EQ(trees[0].back().number, kTreeLinesMax - 1);
  EXPECT_EQ(trees[kTreeCount - 1].at(0).value, kTreeCount - 1) << "the last of twelve trees";
  // A member with no END at the end still gives its last tree.
  EXPECT_EQ(selection_tree::parse(member({"A,0,4"}))[0].at(0).value, 4);
}

TEST(SelectionTreeRegions, RowsButtonsAndReturnAreHitAtTheirEdges) {
  struct Case {
    int x, y, left, right;
  } rows[] = {
      {84, 131, 0, -1},   {363, 162, 0, -1}, {83, 140, -1, -1}, {364, 140, -1, -1},
      {100, 130, -1, -1}, {100, 163, -1, -1}, {100, 168, -1, -1}, {100, 169, 1, -1},
      {440, 169, -1, 1},  {719, 200, -1, 1}, {439, 169, -1, -1}, {720, 169, -1, -1},
      // Only as many rows as the column has (three here).
      {100, 207, 2, -1},  {100, 245, -1, -1},
  };
  for (const Case& c : rows) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    EXPECT_EQ(selection_tree::left_row_at(c.x, c.y, 3), c.left);
    EXPECT_EQ(selection_tree::right_row_at(c.x, c.y, 3), c.right);
  }
  struct Button {
    int x, y, button;
  } buttons[] = {{239, 362, 1}, {382, 401, 1}, {238, 380, 0}, {383, 380, 0}, {300, 361, 0},
                 {300, 402, 0}, {422, 362, 2}, {565, 401, 2}, {566, 380, 0}, {421, 380, 0}};
  for (const Button& b : buttons)
    EXPECT_EQ(selection_tree::confirmation_button_at(b.x, b.y), b.button) << b.x << "," << b.y;
  EXPECT_TRUE(selection_tree::on_return_button(616, 552));
  EXPECT_TRUE(selection_tree::on_return_button(759, 579));
  EXPECT_FALSE(selection_tree::on_return_button(615, 560));
  EXPECT_FALSE(selection_tree::on_return_button(760, 560));
  EXPECT_FALSE(selection_tree::on_return_button(700, 551));
  EXPECT_FALSE(selection_tree::on_return_button(700, 580));
}

// Every picture under a full mask: drawn as (colour x 255) >> 8.
constexpr Rgb kTreeStory{64, 96, 128};
constexpr Rgb kPanel{0, 0, 199}, kPanelLit{0, 199, 0}, kTitle0{199, 199, 0}, kTitle1{199, 0, 199};
constexpr Rgb kReturn{99, 0, 0}, kReturnLit{249, 0, 0}, kPlate{0, 99, 99}, kPlateLit{0, 249, 249};
constexpr Rgb kConfirmBase{149, 149, 149}, kYes{0, 0, 99}, kYesLit{0, 0, 249}, kNo{99, 99, 0},
              kNoLit{249, 249, 0};
// A column of each plate clear of its centred text, and the rows' middles.
constexpr int kLeftColumn = 100, kRightColumn = 456;
constexpr int kRow0 = 140, kRow1 = 178, kRow2 = 216, kRow3 = 254;

class SelectionTreeGame : public ScreensGame {
 protected:
  SelectionTreeGame() {
    game["vs_data"]["seltree"] =
        "果物,1,10\n"
        " りんご,2,11\n"
        " みかん,3,\n"
        "  深い,9,99\n"
        " ぶどう,4,13\n"
        "野菜,5,20\n"
        " にんじん,6,21\n"
        "肉,7,30\n"
        "END\n"
        "A,0,1\nB,0,2\nC,0,3\n"
        "END\n"
        "ALLEND\n";
    // The panel covers the left half only: the story shows on the right.
    const struct {
      const char* name;
      int w, h;
      Rgb colour;
    } pictures[] = {
        {"tree_base1", 400, 600, {0, 0, 200}},  {"tree_base2", 400, 600, {0, 200, 0}},
        {"trlvl0", 100, 20, {200, 200, 0}},     {"trlvl1", 100, 20, {200, 0, 200}},
        {"tr_ret1", 144, 28, {100, 0, 0}},      {"tr_ret2", 144, 28, {250, 0, 0}},
        {"tr_plate1", 280, 32, {0, 100, 100}},  {"tr_plate2", 280, 32, {0, 250, 250}},
        {"tr_cf_base", 408, 280, {150, 150, 150}},
        {"tr_cf_y1", 144, 40, {0, 0, 100}},     {"tr_cf_y2", 144, 40, {0, 0, 250}},
        {"tr_cf_n1", 144, 40, {100, 100, 0}},   {"tr_cf_n2", 144, 40, {250, 250, 0}},
    };
    for (const auto& p : pictures)
      game["vs_gra"][std::string(p.name) + ".png"] = png(picture_and_mask(p.w, p.h, p.colour, 255));
  }
  std::vector<std::string> items(const nlohmann::json& d) {
    std::vector<std::string> out;
    for (const auto& i : d["choices"]["items"]) out.push_back(i.get<std::string>());
    return out;
  }
};

// The script waits behind each tree and records what it chose (expressions go
// from left to right).
constexpr const char* kMain =
    "*gra S468,4\n"
    "*seltree 0\n"
    "!V500=S115*100+S116\n"
    "*seltree 1\n"
    "!V501=S115*100+S116+7\n"
    "*seltree 5\n"
    "!V502=1\n"
    "おわり\\\n";

TEST_F(SelectionTreeGame, ColumnsHoverConfirmationAndTheWayBack) {
  play(kMain,
       "200 shot @open.png\n200 dump @open.json\n"
       "300 move 100 178\n340 shot @hover_row.png\n"
       "400 move 700 565\n440 shot @hover_return.png\n"
       "500 move 300 450\n540 shot @off.png\n"
       // Fruit: its sub-entries one level deeper, the deeper one left out.
       "600 click 100 140\n700 shot @right.png\n700 dump @right.json\n"
       "800 move 456 178\n840 shot @hover_right.png\n"
       "900 click 100 450 right\n1000 dump @back1.json\n1000 shot @back1.png\n"
       "1100 click 100 140\n"
       // Tangerine: its value is empty.
       "1300 click 456 178\n1400 shot @confirm.png\n1400 dump @confirm.json\n"
       "1500 move 250 380\n1540 shot @yes_lit.png\n"
       "1600 move 430 380\n1640 shot @no_lit.png\n"
       "1700 click 430 380\n1800 shot @no.png\n1800 dump @no.json\n"
       // Meat, the last entry: nothing follows it, the left column stays.
       "1900 click 100 216\n2000 dump @last.json\n"
       "2100 click 100 178\n2300 click 456 140\n2500 click 250 380\n"
       "2700 dump @tree1.json\n2700 shot @tree1.png\n");
  const Surface open = shot("open.png");
  EXPECT_EQ(pixel_at(open, 60, 60), kTitle0) << "the title of tree 0 at (50, 54)";
  EXPECT_EQ(pixel_at(open, 20, 20), kPanel);
  EXPECT_EQ(pixel_at(open, 45, 300), kPanelLit) << "the panel frame in its lit look";
  EXPECT_EQ(pixel_at(open, 200, 95), kPanelLit);
  EXPECT_EQ(pixel_at(open, 200, 450), kPanel) << "the inner area in its normal look";
  for (int row : {kRow0, kRow1, kRow2}) EXPECT_EQ(pixel_at(open, kLeftColumn, row), kPlate) << row;
  EXPECT_EQ(pixel_at(open, kLeftColumn, kRow3), kPanel) << "three top-level entries, three rows";
  EXPECT_EQ(pixel_at(open, 600, 300), kTreeStory) << "the tree lies over the current scene";
  EXPECT_EQ(pixel_at(open, kRightColumn, kRow0), kTreeStory);
  EXPECT_EQ(pixel_at(open, 700, 565), kReturn);
  const auto d_open = dump("open.json");
  EXPECT_EQ(d_open["script"]["input_mode"], 6);
  EXPECT_EQ(items(d_open), (std::vector<std::string>{"果物", "野菜", "肉"}));
  EXPECT_EQ(d_open["V"][500], 0) << "the script waits";

  const Surface hover_row = shot("hover_row.png"), hover_return = shot("hover_return.png");
  EXPECT_EQ(pixel_at(hover_row, kLeftColumn, kRow1), kPlateLit);
  EXPECT_EQ(pixel_at(hover_row, kLeftColumn, kRow0), kPlate);
  EXPECT_EQ(pixel_at(hover_return, 700, 565), kReturnLit);
  EXPECT_EQ(pixel_at(hover_return, kLeftColumn, kRow1), kPlate);
  EXPECT_EQ(pixel_at(shot("off.png"), 700, 565), kReturn);

  const Surface right = shot("right.png");
  EXPECT_EQ(pixel_at(right, kLeftColumn, kRow0), kPlateLit) << "the chosen row stays lit";
  for (int row : {kRow0, kRow1, kRow2}) EXPECT_EQ(pixel_at(right, kRightColumn, row), kPlate) << row;
  EXPECT_EQ(pixel_at(right, kRightColumn, kRow3), kTreeStory);
  const auto d_right = dump("right.json");
  EXPECT_EQ(items(d_right), (std::vector<std::string>{"りんご", "みかん", "ぶどう"}));
  EXPECT_EQ(d_right["S"][115], 10);
  const Surface hover_right = shot("hover_right.png");
  EXPECT_EQ(pixel_at(hover_right, kRightColumn, kRow1), kPlateLit);
  EXPECT_EQ(pixel_at(hover_right, kRightColumn, kRow0), kPlate);

  // The right button in the right column only goes back.
  const auto back1 = dump("back1.json");
  EXPECT_EQ(back1["script"]["input_mode"], 6);
  EXPECT_EQ(back1["S"][115], 10);
  EXPECT_EQ(items(back1), (std::vector<std::string>{"果物", "野菜", "肉"}));
  EXPECT_EQ(pixel_at(shot("back1.png"), kRightColumn, kRow0), kTreeStory);
  EXPECT_EQ(pixel_at(shot("back1.png"), kLeftColumn, kRow0), kPlate);

  const Surface confirm = shot("confirm.png");
  EXPECT_EQ(pixel_at(confirm, 200, 160), kConfirmBase) << "the box at (196, 157)";
  EXPECT_EQ(pixel_at(confirm, 270, 210), kPlateLit) << "the chosen entry's plate at (260, 202)";
  EXPECT_EQ(pixel_at(confirm, 270, 276), kPlateLit) << "the chosen sub-entry's at (260, 268)";
  EXPECT_EQ(pixel_at(confirm, 250, 380), kYes);
  EXPECT_EQ(pixel_at(confirm, 430, 380), kNo);
  EXPECT_EQ(dump("confirm.json")["S"][116], 0) << "an empty value is 0";
  EXPECT_EQ(pixel_at(shot("yes_lit.png"), 250, 380), kYesLit);
  EXPECT_EQ(pixel_at(shot("yes_lit.png"), 430, 380), kNo);
  EXPECT_EQ(pixel_at(shot("no_lit.png"), 430, 380), kNoLit);
  EXPECT_EQ(pixel_at(shot("no_lit.png"), 250, 380), kYes);

  const Surface no = shot("no.png");
  EXPECT_EQ(pixel_at(no, 500, 300), kTreeStory) << "no takes the confirmation down";
  EXPECT_EQ(pixel_at(no, kRightColumn, kRow0), kTreeStory);
  EXPECT_EQ(pixel_at(no, kLeftColumn, kRow0), kPlate);
  const auto d_no = dump("no.json");
  EXPECT_EQ(d_no["script"]["input_mode"], 6);
  EXPECT_EQ(d_no["S"][115], 10) << "the values chosen so far stay";

  const auto last = dump("last.json");
  EXPECT_EQ(last["S"][115], 30);
  EXPECT_EQ(items(last), (std::vector<std::string>{"果物", "野菜", "肉"}));

  // Vegetables, carrot, yes: the tree closes and the script reads 20 and 21.
  const auto tree1 = dump("tree1.json");
  EXPECT_EQ(tree1["V"][500], 2021);
  EXPECT_EQ(tree1["script"]["input_mode"], 6) << "the next tree is open";
  EXPECT_EQ(items(tree1), (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(pixel_at(shot("tree1.png"), 60, 60), kTitle1);
}

TEST_F(SelectionTreeGame, CancelPathsAndAnEmptyTree) {
  play(kMain,
       "200 click 100 140\n300 click 456 216\n400 click 250 380\n"  // tree 0: fruit, grape, yes
       // Tree 1 has no sub-entries: A lists the entries after it.
       "600 click 100 140\n700 dump @a.json\n"
       "800 click 456 140\n900 dump @b.json\n"
       "1000 click 456 140 right\n1100 dump @stage0.json\n"
       "1200 click 300 450 right\n1300 dump @closed.json\n"
       // Tree 5 is empty: a click where a row would be does nothing.
       "1500 click 100 140\n1600 dump @empty.json\n1600 shot @empty.png\n"
       "1700 move 700 565\n1800 click 700 565\n2600 dump @done.json\n2600 shot @done.png\n");
  const auto a = dump("a.json");
  EXPECT_EQ(a["V"][500], 1013);
  EXPECT_EQ(a["S"][115], 1);
  EXPECT_EQ(items(a), (std::vector<std::string>{"B", "C"}));
  EXPECT_EQ(dump("b.json")["S"][116], 2);
  const auto stage0 = dump("stage0.json");
  EXPECT_EQ(stage0["script"]["input_mode"], 6) << "the right button while confirming goes back";
  EXPECT_EQ(stage0["S"][115], 1);
  EXPECT_EQ(stage0["S"][116], 2);
  const auto closed = dump("closed.json");
  EXPECT_EQ(closed["S"][115], 0);
  EXPECT_EQ(closed["S"][116], 0);
  EXPECT_EQ(closed["V"][501], 7) << "the right button on the left column closes with 0 and 0";

  const auto empty = dump("empty.json");
  EXPECT_EQ(empty["script"]["input_mode"], 6);
  EXPECT_TRUE(empty["choices"]["items"].empty());
  EXPECT_EQ(pixel_at(shot("empty.png"), kLeftColumn, kRow0), kPanel) << "no rows";
  const auto done = dump("done.json");
  EXPECT_EQ(done["script"]["input_mode"], 0);
  EXPECT_EQ(done["V"][502], 1) << "the return button closes the tree";
  EXPECT_EQ(done["S"][115], 0);
  // The text after the tree is drawn over the story again, not over the panel.
  EXPECT_EQ(pixel_at(shot("done.png"), 20, 20), kTreeStory);
}

// A load while the tree shows closes it first: the tree opened again by the
// loaded story keeps the loaded layers, not those from before the load, and
// gives them back when it closes. G0 is no part of a slot: it tells the first
// pass, which changes the background before the tree, from the loaded one.
TEST_F(SelectionTreeGame, ALoadWhileTheTreeShowsClosesIt) {
  constexpr Rgb kSaved{128, 0, 0}, kBeforeLoad{0, 128, 0};
  play("!S000=0\n*gra S800,4\nいち\n\\\n*if (G0=0) *gra S080,4\n!G0=1\n*seltree 0\n*clrb 4\n!V001=1\n\\\n",
       "500 key s\n600 item ListView1 0\n700 item Button1\n"
       "1000 click 400 300\n1500 dump @tree.json\n"
       "1600 key l\n1700 item ListView1 0\n1800 item Button1\n2500 dump @loaded.json\n"
       "2600 click 400 300\n3000 move 700 565\n3100 click 700 565\n3600 dump @after.json\n3600 shot @after.png\n");
  const auto tree = dump("tree.json"), loaded = dump("loaded.json"), after = dump("after.json");
  EXPECT_EQ(tree["script"]["input_mode"], 6);
  EXPECT_EQ(tree["layers"]["background"], "S080");
  EXPECT_EQ(loaded["layers"]["background"], "S800");
  EXPECT_EQ(loaded["script"]["input_mode"], 0);
  EXPECT_EQ(after["V"][1], 1) << "the tree opened by the loaded story did not close";
  EXPECT_EQ(after["layers"]["background"], "S800");
  EXPECT_EQ(pixel_at(shot("after.png"), 600, 100), kSaved) << "not the loaded background";
  EXPECT_NE(pixel_at(shot("after.png"), 600, 100), kBeforeLoad);
}

}  // namespace
}  // namespace vestra::test
