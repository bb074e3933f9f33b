// The text window as a player sees it: the window over the scene, characters at
// their pace, name plates, the waits and the click-wait mark, novel mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "archive/png_io.h"
#include "support/pixels.h"
#include "support/game_builder.h"
#include "support/test_support.h"
#include "support/window_config.h"

namespace vestra::test {
namespace {

// Window over the lower third; the grid 12 px a byte, 36 px a line.
const std::string kTextWindowConfig =
    "TITLE:text\nGAME_ID:tx\nMAKER_REG:Software\\VestraText\n" + kTestWindowDefinition +
    "NAME:1,美咲,G00\nNAME:2,健太,0G0\n";

struct Bgr {
  int b, g, r;
};
// The skin's colour and the opacity it is laid over the scene with.
constexpr Bgr kSkin{200, 100, 40};
constexpr int kOpacity = 128;
// The click-wait mark's four frames, each a solid colour.
constexpr Bgr kMarkFrames[4] = {{0, 0, 255}, {0, 255, 0}, {255, 0, 0}, {255, 255, 255}};

void fill(Surface& s, int x, int y, int w, int h, Bgr c) {
  for (int j = y; j < y + h; ++j)
    for (int i = x; i < x + w; ++i) {
      uint8_t* p = s.row(j) + i * 3;
      p[0] = static_cast<uint8_t>(c.b), p[1] = static_cast<uint8_t>(c.g),
      p[2] = static_cast<uint8_t>(c.r);
    }
}

ArchiveSources window_pictures() {
  Surface tw(800, 400), tw1(800, 200), clickw(96, 48);
  fill(tw, 0, 0, 800, 200, kSkin);
  fill(tw, 0, 200, 800, 200, {kOpacity, kOpacity, kOpacity});
  fill(tw1, 0, 0, 800, 200, {255, 255, 255});
  for (int f = 0; f < 4; ++f) fill(clickw, f * 24, 0, 24, 24, kMarkFrames[f]);
  fill(clickw, 0, 24, 96, 24, {255, 255, 255});
  return {{"sys_tw.png", png(tw)}, {"sys_tw1.png", png(tw1)}, {"sys_clickw.png", png(clickw)}};
}

class TextWindow : public ::testing::Test {
 protected:
  // Plays `main` with the window pictures; `ini` is the player's settings file.
  void play(const std::string& main, const std::string& input, const std::string& ini = "") {
    ASSERT_TRUE(build_game(dir.path(), {{"vs_data", {{"_config", kTextWindowConfig}, {"main", main}}},
                                        {"vs_gra", window_pictures()}}));
    std::vector<std::string> args{"--seed", "3"};
    if (!ini.empty()) {
      write_text(dir / "store/Software/VestraText.ini", "[tx]\n" + ini);
      args.insert(args.end(), {"--config-dir", (dir / "store").string()});
    }
    auto r = run_headless(dir.path(), in_game(dir, input) + "30000 quit\n", args);
    ASSERT_EQ(r.exit_code, 0) << r.err;
  }
  nlohmann::json dump(const std::string& name) { return read_json(dir / name); }
  Surface shot(const std::string& name) { return read_shot(dir / name); }
  TempDir dir;
};

Bgr pixel(const Surface& s, int x, int y) {
  const uint8_t* p = s.row(y) + x * 3;
  return {p[0], p[1], p[2]};
}

// The window over a black scene: (scene x (255 - a) + skin x a) >> 8.
Bgr window_colour() {
  return {kSkin.b * kOpacity >> 8, kSkin.g * kOpacity >> 8, kSkin.r * kOpacity >> 8};
}

bool same(Bgr a, Bgr b) { return a.b == b.b && a.g == b.g && a.r == b.r; }

// Some pixel of the 32x36 cell at (x, y) is within 6 of `ink` in every component.
bool has_ink(const Surface& s, int x, int y, Bgr ink) {
  for (int j = y; j < y + 36 && j < s.height(); ++j)
    for (int i = x; i < x + 32 && i < s.width(); ++i) {
      const Bgr p = pixel(s, i, j);
      if (std::abs(p.b - ink.b) <= 6 && std::abs(p.g - ink.g) <= 6 && std::abs(p.r - ink.r) <= 6)
        return true;
    }
  return false;
}

// Top-left of the cell of (line, column) in window mode.
int cell_x(int column) { return column * 12 + 0 + 20; }
int cell_y(int line) { return line * 36 + 400 + 10; }

TEST_F(TextWindow, WindowOverTheSceneAndASpeakersColouredMessage) {
  play(">美咲\n「おはよう」\n\\\n今日も晴れ。\n\\\n",
       "2000 shot @a.png\n2000 dump @a.json\n2100 click 400 300\n3000 shot @b.png\n3000 dump "
       "@b.json\n");
  const Surface a = shot("a.png");
  // Outside the text, the skin at its opacity over the black scene.
  EXPECT_TRUE(same(pixel(a, 790, 590), window_colour()));
  EXPECT_TRUE(same(pixel(a, 400, 100), Bgr{0, 0, 0})) << "the scene above the window is untouched";
  // 「 starts at column 0 of line 1; the speaker's colour is pure red.
  const Bgr red{0, 0, 254};
  EXPECT_TRUE(has_ink(a, cell_x(0), cell_y(1), red));
  EXPECT_TRUE(has_ink(a, cell_x(2), cell_y(1), red));
  EXPECT_FALSE(has_ink(a, cell_x(0), cell_y(1), Bgr{254, 254, 254}));
  // The plate: the name drawn from x 4 + TX_PITCH_X inside the plate, in the same colour.
  EXPECT_TRUE(has_ink(a, 10 + 4 + 12, 400 + 6, red));
  const auto da = dump("a.json");
  EXPECT_EQ(da["text"]["colour"], 0x0000FF);
  EXPECT_EQ(da["text"]["page"][0], "美咲");
  EXPECT_EQ(da["script"]["wait_state"], 1);

  // The click began a new page: the old text is gone, the next message is white
  // and starts one full-width space in.
  const Surface b = shot("b.png");
  const Bgr white{254, 254, 254};
  EXPECT_TRUE(has_ink(b, cell_x(2), cell_y(1), white));
  EXPECT_FALSE(has_ink(b, cell_x(0), cell_y(1), red));
  EXPECT_FALSE(has_ink(b, 10 + 4 + 12, 400 + 6, red)) << "no plate on a page without a name";
  const auto db = dump("b.json");
  EXPECT_EQ(db["text"]["colour"], 0xFFFFFF);
  EXPECT_EQ(db["text"]["page"][1], "  今日も晴れ。");
}

TEST_F(TextWindow, AnUnknownSpeakerIsWhite) {
  play(">誰か\n「はい」\n\\\n", "2000 shot @a.png\n2000 dump @a.json\n");
  EXPECT_EQ(dump("a.json")["text"]["colour"], 0xFFFFFF);
  EXPECT_TRUE(has_ink(shot("a.png"), cell_x(2), cell_y(1), Bgr{254, 254, 254}));
}

// Normal speed with delay 1: one character per idle call of 20 ms.
TEST_F(TextWindow, CharactersAppearOneAnIdleCallAtNormalSpeed) {
  const std::string line(200, 'A');
  play(line + "\n\\\n", "1500 dump @a.json\n1600 dump @b.json\n1600 shot @b.png\n");
  const int a = dump("a.json")["text"]["characters"];
  const int b = dump("b.json")["text"]["characters"];
  EXPECT_GT(a, 0);
  EXPECT_LT(b, 200) << "the line is still being typed";
  EXPECT_EQ(b - a, 5);
}

TEST_F(TextWindow, FastSpeedShowsTheLineAtOnceButAutoModeStillPaces) {
  const std::string line(40, 'A');
  play(line + "\n\\\n", "1000 dump @a.json\n", "Delay=1\n");
  EXPECT_EQ(dump("a.json")["text"]["characters"], 40);
  EXPECT_EQ(dump("a.json")["script"]["wait_state"], 1);
}

TEST_F(TextWindow, AutoModePacesCharactersEvenAtFastSpeed) {
  const std::string line(200, 'A');
  // S026 = 10: the idle loop steps every 10 x 4 + 15 = 55 ms.
  play("!S026=10\n" + line + "\n\\\n", "1000 dump @a.json\n1550 dump @b.json\n", "Delay=1\n");
  const int a = dump("a.json")["text"]["characters"];
  const int b = dump("b.json")["text"]["characters"];
  EXPECT_EQ(b - a, 10);
}

// Pictures and page waits without any text: auto mode ends each wait, but the
// window, never shown, stays closed over the picture.
TEST_F(TextWindow, AutoModeEndsPageWaitsWithoutOpeningAHiddenWindow) {
  play("!S026=1\n*gra S800,4\n\\\n*gra S080,4\n\\\n!V001=1\n\\\n",
       "2000 dump @a.json\n2000 shot @a.png\n");
  const auto d = dump("a.json");
  EXPECT_EQ(d["V"][1], 1) << "auto mode did not go through both waits";
  EXPECT_FALSE(d["text"]["shown"]);
  EXPECT_TRUE(same(pixel(shot("a.png"), 790, 590), Bgr{0, 128, 0})) << "the window skin is over the picture";
}

TEST_F(TextWindow, AClickWhileTypingFlushesTheRestOfTheMessage) {
  const std::string line(60, 'A');
  play(line + "\n\\\nB\n\\\n", "300 click 400 300\n400 dump @a.json\n");
  const auto d = dump("a.json");
  EXPECT_EQ(d["text"]["characters"], 60);
  EXPECT_EQ(d["script"]["wait_state"], 1) << "the flush stops at the page-end wait";
}

TEST_F(TextWindow, WaitKindsAndWhatEndsThem) {
  // = keeps the page and goes on below; + and ~ and \ begin a new page.
  play("あ\n=\nい\n+\nう\n~\nえ\n\\\nお\n\\\n",
       "1000 dump @w2.json\n1100 click 400 300\n2000 dump @w5.json\n2100 click 400 300\n"
       "3000 dump @w4.json\n3100 click 400 300\n4000 dump @w1.json\n4100 click 400 300\n"
       "5000 dump @end.json\n");
  auto page = [&](const std::string& n) { return dump(n)["text"]["page"]; };
  EXPECT_EQ(dump("w2.json")["script"]["wait_state"], 2);
  EXPECT_EQ(dump("w5.json")["script"]["wait_state"], 5);
  EXPECT_EQ(page("w5.json"), (nlohmann::json{"", "  あ", "  い"}))
      << "the in-page wait kept the page";
  EXPECT_EQ(dump("w4.json")["script"]["wait_state"], 4);
  EXPECT_EQ(page("w4.json"), (nlohmann::json{"", "  う"}));
  EXPECT_EQ(dump("w1.json")["script"]["wait_state"], 1);
  EXPECT_EQ(page("w1.json"), (nlohmann::json{"", "  え"}));
  EXPECT_EQ(page("end.json"), (nlohmann::json{"", "  お"}));
}

TEST_F(TextWindow, SkipModeRunsThroughWaitsWithoutAMark) {
  play("あ\n\\\nい\n=\nう\n\\\n!V001=1\nえ\n\\\n",
       "500 keydown Control\n900 dump @a.json\n900 shot @a.png\n");
  const auto d = dump("a.json");
  EXPECT_EQ(d["V"][1], 1);
  EXPECT_EQ(d["text"]["pages_recorded"], 3) << "the in-page wait records no page while skipping";
  EXPECT_TRUE(same(pixel(shot("a.png"), 770, 570), window_colour()));
}

// The mark's frame f = (n >> 1) mod 4 for the n-th tick of a wait: each frame is
// shown for two ticks, in order.
TEST_F(TextWindow, ClickWaitMarkCyclesThroughItsFrames) {
  std::string input;
  std::vector<std::string> shots;
  for (int i = 0; i < 12; ++i) {
    const int t = 55 * (40 + i) + 27;
    shots.push_back("m" + std::to_string(i) + ".png");
    input += std::to_string(t) + " shot @" + shots.back() + "\n";
  }
  play("あ\n\\\n", input);
  std::vector<int> frames;
  for (const auto& s : shots) {
    const Surface p = shot(s);
    int found = -1;
    for (int f = 0; f < 4; ++f) {
      // A full mask gives c x 255 >> 8.
      const Bgr c = kMarkFrames[f];
      const Bgr want{c.b * 255 >> 8, c.g * 255 >> 8, c.r * 255 >> 8};
      if (same(pixel(p, 770, 570), want) && same(pixel(p, 760, 560), want) &&
          same(pixel(p, 783, 583), want))
        found = f;
    }
    ASSERT_GE(found, 0) << s;
    EXPECT_TRUE(same(pixel(p, 759, 570), window_colour())) << "the mark stays in its 24 x 24 cell";
    frames.push_back(found);
  }
  // Runs of two, each the next frame.
  std::vector<std::pair<int, int>> runs;
  for (int f : frames) {
    if (runs.empty() || runs.back().first != f)
      runs.push_back({f, 1});
    else
      ++runs.back().second;
  }
  ASSERT_GE(runs.size(), 5u);
  for (size_t i = 1; i < runs.size(); ++i) {
    EXPECT_EQ(runs[i].first, (runs[i - 1].first + 1) % 4);
    if (i + 1 < runs.size()) {
      EXPECT_EQ(runs[i].second, 2);
    }
  }
}

TEST_F(TextWindow, NoMarkForPlusWaitsOrInAutoMode) {
  play("あ\n+\n", "3000 shot @plus.png\n");
  EXPECT_TRUE(same(pixel(shot("plus.png"), 770, 570), window_colour()));
  TempDir other;
  ASSERT_TRUE(build_game(other.path(),
                         {{"vs_data", {{"_config", kTextWindowConfig}, {"main", "!S026=250\nあ\n\\\n"}}},
                          {"vs_gra", window_pictures()}}));
  auto r = run_headless(other.path(), in_game(other, "1500 shot @auto.png\n1600 quit\n"));
  ASSERT_EQ(r.exit_code, 0) << r.err;
  auto s = read_png(other / "auto.png");
  ASSERT_TRUE(s);
  EXPECT_TRUE(same(pixel(*s, 770, 570), window_colour()));
}

TEST_F(TextWindow, WrapAndHangingIndentPositions) {
  // 19 full-width characters fill columns 2-39; the 20th at column 40 wraps to
  // column 2 of line 2. "。" at column 40 hangs instead, and a full-width space
  // that would begin the wrapped line is dropped.
  const std::string nineteen = "あいうえおかきくけこさしすせそたちつて";
  play(nineteen + "と\n\\\n" + nineteen + "。　な\n\\\n「" + nineteen + "と\n\\\n",
       "1500 dump @a.json\n1500 shot @a.png\n1600 click 400 300\n"
       "2500 dump @b.json\n2500 shot @b.png\n2600 click 400 300\n3500 dump @c.json\n");
  const auto a = dump("a.json")["text"];
  EXPECT_EQ(a["page"][2], "  と");
  EXPECT_TRUE(has_ink(shot("a.png"), cell_x(2), cell_y(2), Bgr{254, 254, 254}));
  const auto b = dump("b.json")["text"];
  EXPECT_EQ(b["page"][1], "  " + nineteen + "。");
  EXPECT_EQ(b["page"][2], "  な");
  EXPECT_TRUE(has_ink(shot("b.png"), cell_x(40), cell_y(1), Bgr{254, 254, 254}));
  // A speech in brackets starts at column 0; its continuation lines up behind the bracket.
  const auto c = dump("c.json")["text"];
  EXPECT_EQ(c["page"][1], "「" + nineteen);
  EXPECT_EQ(c["page"][2], "  と");
}

TEST_F(TextWindow, NovelModeDarkensTheSceneAndUsesTheFullGrid) {
  play("*mode 1\n>美咲\n「おはよう」\n=\n", "2000 dump @a.json\n2000 shot @a.png\n");
  const auto t = dump("a.json")["text"];
  EXPECT_TRUE(t["novel"]);
  EXPECT_TRUE(t["shown"]);
  // No reserved name line and no indent: the name is line 0, the speech line 1.
  EXPECT_EQ(t["page"][0], "美咲");
  EXPECT_EQ(t["page"][1], "「おはよう」");
  const Surface a = shot("a.png");
  // Line 1, column 0 of the novel grid: (30, 66).
  // A name printed as text takes no speaker colour.
  EXPECT_TRUE(has_ink(a, 30, 30 + 36, Bgr{254, 254, 254}));
  EXPECT_TRUE(has_ink(a, 30, 30, Bgr{254, 254, 254})) << "the name line is drawn in the grid";
  EXPECT_TRUE(same(pixel(a, 790, 590), Bgr{0, 0, 0})) << "no window skin in novel mode";
}

// win_close fades from the window to the scene in steps of 8 per 10 ms; a click
// during the fade ends it at once.
TEST_F(TextWindow, CloseFadeAndAClickThatCutsItShort) {
  const std::string main = "あ\n\\\n*win_close\n!V001=1\n\\\n";
  play(main, "1000 click 400 300\n1100 shot @mid.png\n1100 dump @mid.json\n");
  const Bgr mid = pixel(shot("mid.png"), 790, 590), full = window_colour();
  EXPECT_EQ(dump("mid.json")["V"][1], 0) << "the fade is still running";
  EXPECT_LT(mid.r, full.r);
  EXPECT_GT(mid.r, 0);
  TempDir other;
  ASSERT_TRUE(build_game(other.path(), {{"vs_data", {{"_config", kTextWindowConfig}, {"main", main}}},
                                        {"vs_gra", window_pictures()}}));
  auto r =
      run_headless(other.path(), in_game(other,
                                         "1000 click 400 300\n1100 click 400 300\n"
                                         "1150 dump @cut.json\n1150 shot @cut.png\n1200 quit\n"));
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const auto cut = read_json(other / "cut.json");
  EXPECT_EQ(cut["V"][1], 1);
  EXPECT_FALSE(cut["text"]["shown"]);
  auto s = read_png(other / "cut.png");
  ASSERT_TRUE(s);
  EXPECT_TRUE(same(pixel(*s, 790, 590), Bgr{0, 0, 0})) << "the scene alone after the close";
}

TEST_F(TextWindow, OpenFadeShowsTheWindowOverThePicture) {
  play("*win_open\n!V001=1\n\\\n", "100 shot @mid.png\n1000 dump @a.json\n1000 shot @a.png\n");
  EXPECT_EQ(dump("a.json")["V"][1], 1);
  EXPECT_TRUE(dump("a.json")["text"]["shown"]);
  EXPECT_TRUE(same(pixel(shot("a.png"), 790, 590), window_colour()));
  const Bgr mid = pixel(shot("mid.png"), 790, 590);
  EXPECT_LT(mid.r, window_colour().r);
  EXPECT_GT(mid.r, 0);
}

// Ruby goes 7 rows above the cell and 3 pixels in, at column 2 when the line has
// not begun (where the indented character will go).
TEST_F(TextWindow, RubyAboveTheCharacterItBelongsTo) {
  play("<かん>漢字\n\\\n漢字\n\\\n",
       "1000 shot @ruby.png\n1100 click 400 300\n2000 shot @plain.png\n");
  auto ruby_ink = [](const Surface& s) {
    for (int y = cell_y(1) - 7; y < cell_y(1) - 1; ++y)
      for (int x = cell_x(2) + 3; x < cell_x(2) + 3 + 24; ++x) {
        const Bgr p = pixel(s, x, y);
        if (p.r > 150 && p.g > 150 && p.b > 150) return true;
      }
    return false;
  };
  EXPECT_TRUE(ruby_ink(shot("ruby.png")));
  EXPECT_FALSE(ruby_ink(shot("plain.png")));
}

// The demo's text scene: its first wait is the in-page wait of a speaker's line,
// with the speaker's colour; later the scene goes to novel mode. The story starts
// from the title's "はじめから" and asks for the player's name first.
TEST(DemoText, SpeakerLinesWaitsAndNovelMode) {
  TempDir dir;
  const auto at = [&](const std::string& n) { return (dir / n).string(); };
  std::string input = "2400 click 400 350\n5100 click 400 300\n7000 click 400 300\n8100 item Button1\n";
  for (int t : {10100, 12600, 15100}) input += std::to_string(t) + " click 400 300\n";
  input += "17500 dump " + at("wait.json") + "\n";
  for (int t : {17600, 20100, 22600, 25100, 27600}) input += std::to_string(t) + " click 400 300\n";
  input += "30000 dump " + at("novel.json") + "\n30100 quit\n";
  auto r = run_headless(VESTRA_DEMO_GAME, input, {"--save-dir", dir.path().string()});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const auto wait = read_json(dir / "wait.json");
  EXPECT_EQ(wait["script"]["name"], "text_demo");
  EXPECT_EQ(wait["script"]["wait_state"], 2);
  EXPECT_EQ(wait["text"]["page"][0], "美咲");
  EXPECT_EQ(wait["text"]["page"][1], "「見て、桜が咲いてる。今年は少し早いね」")
      << "ruby is not kept in the page";
  // NAME:1,美咲,GAC: red 255, green 10 x 16, blue 12 x 16.
  EXPECT_EQ(wait["text"]["colour"], 255 | (160 << 8) | (192 << 16));
  const auto novel = read_json(dir / "novel.json");
  EXPECT_TRUE(novel["text"]["novel"]);
  EXPECT_EQ(novel["text"]["page"][0], "車窓の外を、春の景色が流れていく。");
}

}  // namespace
}  // namespace vestra::test
