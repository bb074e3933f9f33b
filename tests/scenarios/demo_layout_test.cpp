// The demo's layout as its game definition gives it: nothing a player sees is
// covered or cut. The quick-button panel lies at (682, 3) in the text window,
// 88 x 126; the hide button at (740, 165), 32 x 30; the auto gauge fills the
// screen's column x 776-800 from y 400 down.
#include <gtest/gtest.h>

#include "support/test_support.h"

namespace vestra::test {
namespace {

TEST(DemoLayout, TheTextLeavesRoomForTheQuickButtonsTheHideButtonAndTheGauge) {
  TempDir dir;
  auto r = run_headless(VESTRA_DEMO_GAME, "100 dump " + (dir / "d.json").string() + "\n200 quit\n",
                        {"--save-dir", dir.path().string()});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const auto d = read_json(dir / "d.json")["definition"];
  const int wx = d["TXW_OFS_X"], wy = d["TXW_OFS_Y"], ww = d["TXW_SIZE_X"], wh = d["TXW_SIZE_Y"];
  const int pitch_x = d["TX_PITCH_X"], pitch_y = d["TX_PITCH_Y"];
  // A line holds MOJI_MAX_X bytes and may hang two more (a 、 or 」 at its end).
  const int text_right = wx + int(d["TX_OFS_X"]) + (int(d["MOJI_MAX_X"]) + 2) * pitch_x;
  EXPECT_LE(text_right, wx + 682) << "the text runs under the quick buttons";
  const int text_bottom = wy + int(d["TX_OFS_Y"]) + int(d["MOJI_MAX_Y"]) * pitch_y;
  EXPECT_LE(text_bottom, wy + wh) << "the last line leaves the window";
  EXPECT_LE(wy + 165 + 30, 600) << "the hide button is cut at the bottom";
  EXPECT_LE(wx + 682 + 88, wx + ww) << "the panel leaves the window";
  EXPECT_TRUE(wx + ww <= 776 || wy + wh <= 400) << "the window reaches into the gauge's column";
  // The click-wait mark sits between the text and the panel, inside the window.
  const int mx = d["CLICK_WAIT_OFS_X"], my = d["CLICK_WAIT_OFS_Y"];
  EXPECT_GE(mx, wx + int(d["TX_OFS_X"]) + int(d["MOJI_MAX_X"]) * pitch_x);
  EXPECT_LE(mx + int(d["CLICK_WAIT_SIZE_X"]), wx + 682);
  EXPECT_LE(my + int(d["CLICK_WAIT_SIZE_Y"]), wy + wh);
  // The name plate lies inside the window, above the first line of text.
  const int nx = d["NP_OFS_X"], ny = d["NP_OFS_Y"];
  EXPECT_GE(nx, wx);
  EXPECT_GE(ny, wy);
  EXPECT_LE(ny + int(d["NP_SZ_Y"]), wy + int(d["TX_OFS_Y"]) + pitch_y);
  // The speaker's name is written 6 pixels down the plate at the text's size:
  // it ends above the plate's lower edge line instead of running into it.
  EXPECT_LT(6 + int(d["FONT_SIZE"]), int(d["NP_SZ_Y"]) - 1) << "the name is cut at the plate's foot";
  // Novel mode's text stays above the panel, which it keeps showing.
  const int novel_right = int(d["TX2_OFS_X"]) + (int(d["MOJI_MAX2_X"]) + 2) * int(d["TX2_PITCH_X"]);
  const int novel_bottom = int(d["TX2_OFS_Y"]) + int(d["MOJI_MAX2_Y"]) * int(d["TX2_PITCH_Y"]);
  EXPECT_TRUE(novel_right <= wx + 682 || novel_bottom <= wy + 3) << "novel text runs under the panel";
}

}  // namespace
}  // namespace vestra::test
