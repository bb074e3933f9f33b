// The right-click menu, the tool strip and their enabling, driven by the headless runner.
#include <gtest/gtest.h>

#include "support/test_support.h"

namespace vestra::test {
namespace {

namespace fs = std::filesystem;

std::string dump_at(int ms, const TempDir& dir, const std::string& name) {
  return std::to_string(ms) + " dump " + (dir / name).string() + "\n";
}

TEST(Menus, RightClickTogglesThePopupAndItsItemsWorkOnlyWhileItShows) {
  TempDir dir;
  fs::path game = empty_game(dir);
  auto r = run_headless(game, "100 click 300 200 right\n" + dump_at(120, dir, "open.json") +
                                  "200 click 300 200 right\n" + dump_at(220, dir, "closed.json") +
                                  "300 item N18\n"
                                  "400 click 300 200 right\n"
                                  "500 item N18\n"
                                  "600 quit\n");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(read_json(dir / "open.json")["ui"]["popup"], "PopupMenu3");
  EXPECT_EQ(read_json(dir / "closed.json")["ui"]["popup"], "");
  // At 300 the menu was not showing; at 500 "終了" asked and the answer let it close.
  EXPECT_EQ(count_lines_with(r.err, "input: N18 is not available"), 1) << r.err;
  EXPECT_EQ(count_lines_with(r.err, "ゲームを終了しますか？"), 1) << r.err;
}

TEST(Menus, TitleStateDisablesSavingAndLoadingButNotTheQuitMenu) {
  TempDir dir;
  fs::path game = empty_game(dir);
  // S000 is 3 after start-up: "読込" and "記録" are off, "終了" opens its menu.
  auto r = run_headless(game,
                        "100 item SpeedButton4\n"
                        "100 item SpeedButton3\n"
                        "100 item SpeedButton5\n"
                        "100 item SpeedButton1\n" +
                            dump_at(120, dir, "menu.json") +
                            "200 answer no\n"
                            "200 item N7\n" +
                            dump_at(220, dir, "after.json") + "300 quit\n");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(count_lines_with(r.err, "input: SpeedButton4 is not available"), 1) << r.err;
  EXPECT_EQ(count_lines_with(r.err, "input: SpeedButton3 is not available"), 1);
  EXPECT_EQ(count_lines_with(r.err, "input: SpeedButton5 is not available"), 1);
  EXPECT_EQ(read_json(dir / "menu.json")["ui"]["popup"], "PopupMenu1");
  // "ゲーム終了" asked, was refused, and the menu went away.
  EXPECT_EQ(count_lines_with(r.err, "ゲームを終了しますか？"), 1);
  EXPECT_EQ(read_json(dir / "after.json")["ui"]["popup"], "");
}

}  // namespace
}  // namespace vestra::test
