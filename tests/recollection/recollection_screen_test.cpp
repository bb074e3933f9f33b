// The recollection screen played by the headless runner: scenes unlocked by
// their story scripts, the grid and the slot panel at their places, dragging
// into the slots, the slot names of TForm6 kept in kaiso.dat, replays of one
// scene and of a slot coming back to the screen, and the preview.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/bytes.h"
#include "common/files.h"
#include "common/sjis.h"
#include "screens/screens_game.h"

namespace vestra::test {
namespace {

constexpr Rgb kBase{30, 40, 90}, kLit{200, 120, 20}, kPageNormal{60, 60, 60},
    kPageSelected{250, 250, 0};
constexpr Rgb kPreview1{200, 0, 0}, kPreview2{0, 200, 0};

// The list's lines by number: 0 :P1, 1 *春, 2 桜, 3 夜, 4 *夏, 5 海, 6 :P2, 7 *, 8 秋,
// 9 :P3, 10 *冬, 11 雪, 12 :END. Tab 1 names a page P9 that has no label.
const char* kSceneList =
    ":setting\np1,p2\np3,p9\n\n"
    ":p1\n*春\n桜の場面,s_a\n夜の場面,s_b\n*夏\n海の場面:s_c\n"
    ":p2\n*\n秋の場面,s_d\n"
    ":p3\n*冬\n雪の場面,s_e\n"
    ":end\n後の場面,s_f\n";

// The grid cells of page P1: 0 the heading 春, 3 桜 (scene 2), 4 夜 (3), 6 the
// heading 夏, 9 海 (5).
struct Cell {
  int x, y;
};
Cell cell(int k) { return {25 + (k % 3) * 166, 155 + (k / 3) * 15}; }

bool all_of_colour(const Surface& s, int x, int y, int w, int h, Rgb c) {
  for (int j = y; j < y + h; ++j)
    for (int i = x; i < x + w; ++i)
      if (!(pixel_at(s, i, j) == c)) return false;
  return true;
}
bool any_of_colour(const Surface& s, int x, int y, int w, int h, Rgb c) {
  for (int j = y; j < y + h; ++j)
    for (int i = x; i < x + w; ++i)
      if (pixel_at(s, i, j) == c) return true;
  return false;
}
bool cell_written(const Surface& s, int k) {
  return any_of_colour(s, cell(k).x, cell(k).y, 166, 15, {255, 255, 255});
}
// The third column's right edge lies under the page buttons.
bool cell_empty(const Surface& s, int k) { return all_of_colour(s, cell(k).x, cell(k).y, 160, 15, kBase); }
bool row_written(const Surface& s, int r) {
  return any_of_colour(s, 568, 155 + 14 * r, 208, 14, {255, 255, 255});
}

struct Kaiso {
  std::vector<std::vector<int32_t>> entries;  // each up to its first 0
  std::vector<std::string> names;             // UTF-8
};

Kaiso read_kaiso(const std::filesystem::path& file) {
  Kaiso k;
  auto bytes = read_file(file);
  EXPECT_TRUE(bytes && bytes->size() == 2640u) << file;
  if (!bytes || bytes->size() != 2640u) return k;
  for (size_t s = 0; s < 10; ++s) {
    std::vector<int32_t> e;
    for (size_t i = 0; i < 50; ++i) {
      const int32_t v = read_i32le(*bytes, s * 200 + i * 4);
      if (v == 0) break;
      e.push_back(v);
    }
    k.entries.push_back(e);
    const char* name = reinterpret_cast<const char*>(bytes->data() + 2000 + 64 * s);
    k.names.push_back(sjis::to_utf8(std::string(name, strnlen(name, 64))));
  }
  return k;
}

std::string kaiso_bytes(const std::vector<std::vector<int32_t>>& slots) {
  std::string out(2640, '\0');
  for (size_t s = 0; s < slots.size(); ++s)
    for (size_t i = 0; i < slots[s].size(); ++i) {
      const auto v = static_cast<uint32_t>(slots[s][i]);
      for (size_t b = 0; b < 4; ++b) out[s * 200 + i * 4 + b] = static_cast<char>(v >> (8 * b));
    }
  return out;
}

class RecollectionGame : public ::testing::Test {
 protected:
  TempDir dir;
  GameSources game;

  RecollectionGame() {
    auto& data = game["vs_data"];
    data["_config"] =
        "TITLE:kaiso\nGAME_ID:kaiso\nMAKER_REG:Software\\VestraKaiso\n"
        "TXW_OFS_X:0\nTXW_OFS_Y:420\nTXW_SIZE_X:800\nTXW_SIZE_Y:180\n"
        "TX_OFS_X:40\nTX_OFS_Y:12\nTX_PITCH_X:13\nTX_PITCH_Y:32\nMOJI_MAX_X:40\nMOJI_MAX_Y:5\n";
    data["sys_flashbak"] = kSceneList;
    // The screen is opened one call deep: coming back must find the caller.
    data["main"] = "!S000=0\n*call s_a\n*call s_c\n*call s_f\n*call menu\n!V009=1\nおわり\n\\\n";
    data["menu"] = "*kaisou\n!V008=1\n*end\n";
    data["s_a"] = "*bg PV1\n*bg PV2\n*end\n";
    data["s_c"] = "*end\n";
    data["s_f"] = "*end\n";
    data["k_s_a"] = "!V002=1\n桜の思い出。\n\\\n*vend\n";
    data["k_s_c"] = "!V003=1\n*select\n{浜へ\n{家へ\n}\n*vend\n";
    auto& gra = game["vs_gra"];
    gra["ss_kaiso.png"] = png(solid_picture(800, 600, kBase));
    gra["ss_kaiso2.png"] = png(solid_picture(800, 600, kLit));
    Surface pages(50, 116);
    pages.fill(kPageNormal.r | kPageNormal.g << 8 | kPageNormal.b << 16);
    pages.copy_from(solid_picture(25, 116, kPageSelected), 25, 0);
    gra["ss_kaiso_p.png"] = png(pages);
    gra["PV1.png"] = png(solid_picture(800, 600, kPreview1));
    gra["PV2.png"] = png(solid_picture(800, 600, kPreview2));
  }

  // The game, with kaiso.dat holding `slots` when any are given.
  void build(const std::vector<std::vector<int32_t>>& slots = {}) {
    ASSERT_TRUE(build_game(dir / "game", game));
    if (!slots.empty()) write_text(dir / "game/kaiso.dat", kaiso_bytes(slots));
  }

  // Input lines may name files as "@name": they go into the test's folder.
  RunResult run(const std::string& input) {
    std::string in = input;
    for (size_t at; (at = in.find('@')) != std::string::npos;)
      in.replace(at, 1, dir.path().string() + "/");
    auto r = run_headless(dir / "game", in + "60000 quit\n",
                          {"--seed", "5", "--config-dir", (dir / "store").string()});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    return r;
  }
  nlohmann::json dump(const std::string& name) { return read_json(dir / name); }
  Surface shot(const std::string& name) { return read_shot(dir / name); }
  Kaiso kaiso() { return read_kaiso(dir / "game/kaiso.dat"); }
};

// The screen opens by 3 s; every step after it leaves 500 ms so that no press
// falls inside the double-click window of the one before.
TEST_F(RecollectionGame, SeenScenesTheirHeadingsAndTheSlotPanelStandAtTheirPlaces) {
  build();
  run("3000 dump @open.json\n"
      "3000 shot @open.png\n"
      "3500 move 30 175\n"
      "3600 shot @hover_cell.png\n"
      "3700 move 700 560\n"
      "3800 shot @hover_button.png\n"
      "3900 move 300 400\n"
      "4000 shot @hover_none.png\n"
      "4500 click 140 80\n"  // tab 1: page P3
      "4600 shot @tab1.png\n"
      "5000 click 530 230\n"  // its page P9, which has no label
      "5100 shot @tab1_p9.png\n");
  const auto open = dump("open.json");
  EXPECT_EQ(open["script"]["screen_type"], 8);
  EXPECT_EQ(open["script"]["name"], "menu");
  // Loading s_a and s_c unlocked their scenes and headings; s_f lies after :END.
  EXPECT_EQ(open["flags"]["scene"], nlohmann::json::array({1, 2, 4, 5}));

  const Surface s = shot("open.png");
  EXPECT_TRUE(all_of_colour(s, 18, 63, 80, 50, kLit)) << "the current tab is lit";
  EXPECT_TRUE(all_of_colour(s, 100, 63, 80, 50, kBase));
  EXPECT_TRUE(all_of_colour(s, 519, 159, 25, 58, kPageSelected)) << "page 0 selected";
  EXPECT_TRUE(all_of_colour(s, 519, 217, 25, 58, kPageNormal));
  EXPECT_TRUE(all_of_colour(s, 519, 275, 25, 20, kBase)) << "no third page";
  EXPECT_TRUE(cell_written(s, 0)) << "heading 春";
  EXPECT_TRUE(cell_written(s, 3)) << "桜 (s_a loaded)";
  EXPECT_TRUE(cell_empty(s, 4)) << "夜 stays empty: s_b never loaded";
  EXPECT_TRUE(cell_empty(s, 5));
  EXPECT_TRUE(cell_written(s, 6)) << "heading 夏 on a row of its own";
  EXPECT_TRUE(cell_empty(s, 7));
  EXPECT_TRUE(cell_written(s, 9)) << "海 (s_c loaded)";
  EXPECT_TRUE(cell_empty(s, 10));
  EXPECT_TRUE(all_of_colour(s, 568, 155, 208, 348, kBase)) << "an empty slot panel";
  EXPECT_TRUE(all_of_colour(s, 72, 514, 44, 43, kLit)) << "slot tab 0 lit";
  EXPECT_TRUE(all_of_colour(s, 116, 514, 396, 43, kBase));
  EXPECT_TRUE(any_of_colour(s, 84, 562, 316, 21, {255, 255, 255})) << "the slot's name";

  const Surface cellhover = shot("hover_cell.png");
  EXPECT_TRUE(any_of_colour(cellhover, cell(3).x, cell(3).y, 166, 15, {0, 255, 0})) << "lime name";
  const Surface button = shot("hover_button.png");
  EXPECT_TRUE(all_of_colour(button, 674, 547, 110, 42, kLit)) << "play button lit";
  EXPECT_FALSE(any_of_colour(button, cell(3).x, cell(3).y, 166, 15, {0, 255, 0}));
  const Surface none = shot("hover_none.png");
  EXPECT_TRUE(all_of_colour(none, 674, 547, 110, 42, kBase)) << "the screen restored";

  const Surface tab1 = shot("tab1.png");
  EXPECT_TRUE(all_of_colour(tab1, 100, 63, 80, 50, kLit));
  EXPECT_TRUE(all_of_colour(tab1, 18, 63, 80, 50, kBase));
  EXPECT_TRUE(cell_empty(tab1, 0)) << "heading 冬: none of its scenes was seen";
  EXPECT_TRUE(cell_empty(tab1, 3));
  const Surface p9 = shot("tab1_p9.png");
  EXPECT_TRUE(all_of_colour(p9, 519, 217, 25, 58, kPageSelected));
  EXPECT_TRUE(all_of_colour(p9, 25, 155, 494, 345, kBase)) << "a missing page is an empty grid";
}

TEST_F(RecollectionGame, DragsFillSlotsAndRenamedSlotsOutliveARestart) {
  std::vector<std::vector<int32_t>> prefilled(2);
  for (int32_t v = 101; v <= 125; ++v) prefilled[1].push_back(v);  // slot 1 full
  build(prefilled);
  run(
      // 桜 (grabbed 5, 5 into its cell) to label (600, 175): row 2, after the end.
      "3000 down 30 175\n"
      "3100 move 605 180\n"
      "3150 shot @dragging.png\n"
      "3200 up 605 180\n"
      "3300 shot @one.png\n"
      // 海 onto row 0: inserted before 桜.
      "3800 down 30 205\n"
      "3900 up 605 160\n"
      "4000 shot @two.png\n"
      "4100 move 600 160\n"
      "4200 shot @row_hover.png\n"
      // Row 1 (桜), grabbed at (32, 5), to label (568, 155): row 0.
      "4700 down 600 174\n"
      "4800 up 600 160\n"
      "4900 dump @moved.json\n"
      // Row 1 (now 海) dropped outside the panel.
      "5400 down 600 174\n"
      "5500 up 300 300\n"
      "5600 shot @removed.png\n"
      // Slot 1, full: 桜 onto row 3.
      "6100 click 126 530\n"
      "6600 down 30 175\n"
      "6700 up 605 197\n"
      // Rename slot 1: 30 letters keep 24; a cancelled rename keeps the name.
      "7200 click 420 570\n"
      "7300 dump @dialog.json\n"
      "7400 item Edit1 ABCDEFGHIJKLMNOPQRSTUVWXYZabcd\n"
      "7500 item Button1\n"
      "7600 shot @renamed.png\n"
      "8100 click 420 570\n"
      "8200 item Edit1 zzz\n"
      "8300 item Button2\n"
      "8400 dump @cancelled.json\n"
      // Slot 2 is empty: playing it does nothing.
      "8900 click 170 530\n"
      "9400 click 700 560\n"
      "9500 dump @empty_play.json\n"
      // Typing goes to the end of the name the dialog was given.
      "9600 click 420 570\n"
      "9700 text ab\n"
      "9800 item Button1\n"
      "10000 close\n");

  const Surface dragging = shot("dragging.png");
  EXPECT_TRUE(all_of_colour(dragging, 700, 176, 50, 3, {128, 128, 128})) << "grey label at (600, 175)";
  EXPECT_TRUE(row_written(shot("one.png"), 0));
  EXPECT_FALSE(row_written(shot("one.png"), 1));
  const Surface two = shot("two.png");
  EXPECT_TRUE(row_written(two, 0) && row_written(two, 1));
  EXPECT_FALSE(row_written(two, 2));
  EXPECT_TRUE(any_of_colour(shot("row_hover.png"), 568, 155, 208, 14, {0, 0, 255})) << "blue row";
  const Surface removed = shot("removed.png");
  EXPECT_TRUE(row_written(removed, 0));
  EXPECT_TRUE(all_of_colour(removed, 568, 169, 208, 334, kBase)) << "one row left";

  const auto dialog = dump("dialog.json");
  EXPECT_EQ(dialog["ui"]["dialog"], "TForm6");
  EXPECT_EQ(dump("cancelled.json")["ui"]["dialog"], "");
  const auto empty_play = dump("empty_play.json");
  EXPECT_EQ(empty_play["script"]["screen_type"], 8);
  EXPECT_EQ(empty_play["script"]["name"], "menu");

  const Kaiso k = kaiso();
  ASSERT_EQ(k.entries.size(), 10u);
  EXPECT_EQ(k.entries[0], (std::vector<int32_t>{2})) << "海 moved up, then dropped outside";
  std::vector<int32_t> full{101, 102, 103, 2};
  for (int32_t v = 104; v <= 124; ++v) full.push_back(v);
  EXPECT_EQ(k.entries[1], full) << "rows 3-24 moved down, the 25th lost";
  EXPECT_EQ(k.names[0], "Record Slot 1");
  EXPECT_EQ(k.names[1], "ABCDEFGHIJKLMNOPQRSTUVWX");
  EXPECT_EQ(k.names[2], "Record Slot 3ab") << "shown, stored, then typed after";
  EXPECT_EQ(k.names[3], "") << "never shown";

  // A second start reads the slots back and shows the same name.
  run("3000 click 126 530\n3500 shot @restarted.png\n4000 close\n");
  const Surface before = shot("renamed.png"), after = shot("restarted.png");
  bool same = true;
  for (int y = 562; y < 583; ++y)
    for (int x = 84; x < 400; ++x) same = same && pixel_at(before, x, y) == pixel_at(after, x, y);
  EXPECT_TRUE(same) << "the name area of slot 1 as it was drawn before the restart";
  const Kaiso again = kaiso();
  ASSERT_EQ(again.names.size(), 10u);
  EXPECT_EQ(again.names[1], "ABCDEFGHIJKLMNOPQRSTUVWX");
  EXPECT_EQ(again.entries[1], full);
}

TEST_F(RecollectionGame, ReplaysComeBackToTheScreenAndThePreviewStopsAtARightClick) {
  build({{2, 5}});
  const auto r = run(
      "3000 dump @open.json\n"
      // Preview of 桜's story script s_a: PV1 for 500 ms, then PV2; stopped after 300.
      "3500 click 30 175 right\n"
      "3700 shot @preview.png\n"
      "3800 click 30 175 right\n"
      "4200 shot @stopped.png\n"
      // A double click plays 桜 alone.
      "5000 click 30 175\n"
      "5100 click 30 175\n"
      "5600 dump @replay.json\n"
      "5700 click 400 300 right\n"  // the menu: loading is not offered in a replay
      "5800 item N9\n"
      "5900 click 400 300 right\n"
      "6500 click 400 300\n"  // the page ends; vend
      "7000 dump @back.json\n"
      // Slot 0 holds 桜 and 海: the first is skipped from the menu.
      "7500 click 700 560\n"
      "8000 dump @slot_first.json\n"
      "8100 item SpeedButton1\n"
      "8200 item N1\n"
      "8700 dump @slot_second.json\n"
      "8800 item SpeedButton1\n"
      "8900 item N1\n"  // not offered for the last scene
      "9000 item N2\n"
      "9500 dump @slot_back.json\n"
      // シーン選択に戻る in the first scene of two comes back at once.
      "10000 click 700 560\n"
      "10500 item SpeedButton1\n"
      "10600 item N2\n"
      "11000 dump @slot_abort.json\n"
      // Leaving: the script goes on after kaisou, and the menus are back.
      "11500 click 600 560\n"
      "12500 click 400 300 right\n"
      "12600 item N9\n"
      "13000 dump @left.json\n");

  const Surface preview = shot("preview.png");
  // (PV1 x 80 + base x 176) >> 8.
  EXPECT_EQ(pixel_at(preview, 700, 40), (Rgb{(200 * 80 + 30 * 176) >> 8, (40 * 176) >> 8, (90 * 176) >> 8}));
  EXPECT_EQ(pixel_at(shot("stopped.png"), 700, 40), kBase) << "PV2 never came; no new preview";

  const auto open = dump("open.json");
  const auto replay = dump("replay.json");
  EXPECT_EQ(replay["script"]["screen_type"], 0);
  EXPECT_EQ(replay["script"]["name"], "k_S_A");
  EXPECT_EQ(replay["script"]["call_depth"], 0);
  EXPECT_EQ(replay["V"][2], 1);
  EXPECT_EQ(count_lines_with(r.err, "input: N9 is not available"), 1) << r.err;

  const auto back = dump("back.json");
  EXPECT_EQ(back["script"]["screen_type"], 8);
  EXPECT_EQ(back["script"]["name"], "menu");
  EXPECT_EQ(back["script"]["read_offset"], open["script"]["read_offset"]);
  EXPECT_EQ(back["script"]["call_stack"], open["script"]["call_stack"]);
  EXPECT_EQ(back["script"]["call_depth"], 1);
  EXPECT_EQ(back["sound"]["music"]["requested"], 11);
  EXPECT_FALSE(back["text"]["shown"]);

  EXPECT_EQ(dump("slot_first.json")["script"]["name"], "k_S_A");
  const auto second = dump("slot_second.json");
  EXPECT_EQ(second["script"]["name"], "k_S_C");
  EXPECT_EQ(second["V"][3], 1);
  EXPECT_EQ(second["choices"]["items"].size(), 2u);
  EXPECT_EQ(count_lines_with(r.err, "input: N1 is not available"), 1) << r.err;
  const auto slot_back = dump("slot_back.json");
  EXPECT_EQ(slot_back["script"]["screen_type"], 8) << "シーン選択に戻る";
  EXPECT_EQ(slot_back["script"]["name"], "menu");
  EXPECT_EQ(slot_back["script"]["input_mode"], 0);
  EXPECT_EQ(slot_back["choices"]["items"], nlohmann::json::array()) << "the choice went with its scene";

  const auto slot_abort = dump("slot_abort.json");
  EXPECT_EQ(slot_abort["script"]["screen_type"], 8);
  EXPECT_EQ(slot_abort["script"]["name"], "menu");
  EXPECT_EQ(slot_abort["V"][3], 1);

  const auto left = dump("left.json");
  EXPECT_EQ(left["script"]["screen_type"], 0);
  EXPECT_EQ(left["V"][8], 1);
  EXPECT_EQ(left["V"][9], 1) << "back in main after the call";
  EXPECT_EQ(left["ui"]["dialog"], "TForm9") << "loading offered again";
}

// A replayed scene runs its own script: no key may save it over the player's
// slots or load a game into it (the replay would go on around the loaded story).
// The story allowed saving and loading (S000 = 0, S028 = 1) before the screen opened.
TEST_F(RecollectionGame, KeysThatSaveOrLoadAreRefusedDuringAReplay) {
  game["vs_data"]["main"] = "!S028=1\n" + game["vs_data"]["main"];
  build();
  for (const char* key : {"F12", "F9", "F2", "F3", "q", "s", "l"}) {
    SCOPED_TRACE(key);
    std::filesystem::remove(dir / "game/save/save99.dat");
    run("3500 click 30 175\n3600 click 30 175\n4100 dump @replay.json\n"
        "4200 key " + std::string(key) + "\n4800 dump @after.json\n");
    const auto replay = dump("replay.json"), after = dump("after.json");
    EXPECT_EQ(replay["script"]["name"], "k_S_A");
    EXPECT_EQ(replay["S"][0], 0);
    EXPECT_EQ(replay["S"][28], 1);
    EXPECT_FALSE(std::filesystem::exists(dir / "game/save/save99.dat")) << "quick-saved";
    EXPECT_EQ(after["ui"]["dialog"], "");
    EXPECT_EQ(after["ui"]["confirmation"], 0);
    EXPECT_EQ(after["script"]["screen_type"], 0);
    EXPECT_EQ(after["script"]["name"], "k_S_A");
    EXPECT_EQ(after["script"]["replay_mode"], 2);
  }
}

// A game loaded during a replay ends the replay: the loaded story's `exit` is
// the story's again, not the end of a scene that throws the player back into
// the screen. The replayed script allows loading, as story scripts do.
TEST_F(RecollectionGame, ALoadDuringAReplayEndsIt) {
  auto& data = game["vs_data"];
  data["main"] = "!S000=0\n!S028=1\nまえ\n\\\n*exit\n!V007=1\nあと\n\\\n" + data["main"];
  data["k_s_a"] = "!S000=0\n!V002=1\n桜の思い出。\n\\\n*vend\n";
  build();
  run("300 key s\n400 item ListView1 0\n500 item Button1\n1000 click 400 300\n"
      "2000 click 400 300\n4500 click 30 175\n4600 click 30 175\n5100 dump @replay.json\n"
      "5200 item SpeedButton4\n5300 item ListView1 0\n5400 item Button1\n6000 dump @loaded.json\n"
      "6100 click 400 300\n6600 dump @after.json\n");
  const auto replay = dump("replay.json"), loaded = dump("loaded.json"), after = dump("after.json");
  EXPECT_EQ(replay["script"]["replay_mode"], 2);
  EXPECT_EQ(replay["script"]["name"], "k_S_A");
  EXPECT_EQ(loaded["script"]["name"], "main");
  EXPECT_EQ(loaded["script"]["replay_mode"], 0);
  EXPECT_EQ(after["script"]["screen_type"], 0) << "the story's exit went back to the screen";
  EXPECT_EQ(after["V"][7], 1);
}

}  // namespace
}  // namespace vestra::test
