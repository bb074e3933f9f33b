// The right-click menu, the tool strip and their enabling, driven by the headless runner.
#include <gtest/gtest.h>

#include "support/game_builder.h"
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

// While the right-click menu is up, the next click anywhere but on an item, or
// Esc, only closes it: the page waiting for a click stays, and the click after
// it turns the page. A second right click opens the menu again.
TEST(Menus, APopupTakesTheClickOrEscThatClosesIt) {
  struct Case {
    const char* name;
    std::string dismiss;  // the input at 400
  };
  const Case cases[] = {
      {"Esc", "400 key Escape\n"},
      {"a left click elsewhere", "400 click 100 500\n"},
      {"a second right click", "400 click 300 200 right\n"},
      {"a middle click", "400 click 100 500 middle\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    ASSERT_TRUE(build_game(dir.path(), {{"vs_data", {{"_config", "TITLE:t\nGAME_ID:t\n"},
                                                     {"main", "いちページ\n\\\nにページ\n\\\nさんページ\n\\\n"}}}}));
    auto r = run_headless(dir.path(), "300 click 300 200 right\n" + dump_at(320, dir, "open.json") +
                                          c.dismiss + dump_at(450, dir, "closed.json") +
                                          "500 click 300 200\n" + dump_at(550, dir, "turned.json") +
                                          "600 click 300 200 right\n" + dump_at(620, dir, "again.json") +
                                          "700 quit\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const auto open = read_json(dir / "open.json"), closed = read_json(dir / "closed.json"),
               turned = read_json(dir / "turned.json");
    EXPECT_EQ(open["ui"]["popup"], "PopupMenu3");
    EXPECT_EQ(closed["ui"]["popup"], "");
    const std::string before = closed["text"]["page"].dump(), after = turned["text"]["page"].dump();
    EXPECT_EQ(before, open["text"]["page"].dump());
    // The pages' first characters: "い" of the first page, "に" of the second.
    EXPECT_NE(before.find("い"), std::string::npos) << before;
    EXPECT_NE(after.find("に"), std::string::npos) << after;
    EXPECT_EQ(after.find("い"), std::string::npos) << after;
    EXPECT_EQ(read_json(dir / "again.json")["ui"]["popup"], "PopupMenu3");
  }
}

// The menu under "終了" closes on a click outside it as well, and the click does
// not reach the game behind.
TEST(Menus, TheQuitMenuClosesOnAClickOutsideIt) {
  TempDir dir;
  fs::path game = empty_game(dir);
  auto r = run_headless(game, "100 item SpeedButton1\n" + dump_at(120, dir, "menu.json") +
                                  "200 click 400 300\n" + dump_at(220, dir, "after.json") +
                                  "300 item N7\n"
                                  "400 quit\n");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(read_json(dir / "menu.json")["ui"]["popup"], "PopupMenu1");
  EXPECT_EQ(read_json(dir / "after.json")["ui"]["popup"], "");
  EXPECT_EQ(count_lines_with(r.err, "input: N7 is not available"), 1) << r.err;
}

}  // namespace
}  // namespace vestra::test
