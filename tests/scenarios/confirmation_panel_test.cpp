// The yes/no question drawn with the game's panel pictures (PANEL_USE): its
// look, the lit buttons under the mouse, and what each answer does.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include "archive/png_io.h"
#include "support/game_builder.h"
#include "support/pixels.h"
#include "support/test_support.h"

namespace vestra::test {
namespace {

// The panel is 400x160 at (200, 150); yes sits at (240, 250) and no at
// (460, 250), both 100x40.
const std::string kConfirmationPanelConfig =
    "TITLE:panel\nGAME_ID:panel\nMAKER_REG:Software\\VestraTest\nMOJI_MAX_X:40\nMOJI_MAX_Y:5\n"
    "PANEL_USE:1\nPANEL_BASE:200:150\nPANEL_YES:40:100\nPANEL_NO:260:100\n";

const Rgb kBase{0x20, 0x30, 0x40}, kYes{0xC0, 0, 0}, kYesLit{0xFF, 0x80, 0x80}, kNo{0, 0, 0xC0},
    kNoLit{0x80, 0x80, 0xFF};

std::string picture(int w, int h, Rgb c) {
  Surface s(w, h);
  s.fill(static_cast<uint32_t>(c.r | (c.g << 8) | (c.b << 16)));
  return png(s);
}

Rgb at(const Surface& s, int x, int y) {
  const uint8_t* p = s.row(y) + x * 3;
  return {p[2], p[1], p[0]};
}

// Points of the yes and no buttons and of the panel away from the message.
constexpr int kYesX = 290, kNoX = 510, kButtonY = 270, kPanelX = 210, kPanelY = 300;

class ConfirmationPanel : public ::testing::Test {
 protected:
  // Plays a story that waits on its first page, with `pictures` in vs_gra.
  RunResult play(const std::string& input, bool with_pictures = true) {
    ArchiveSources pictures;
    if (with_pictures) {
      pictures = {{"sys_panel.png", picture(400, 160, kBase)},
                  {"sys_panel_y1.png", picture(100, 40, kYes)},
                  {"sys_panel_y2.png", picture(100, 40, kYesLit)},
                  {"sys_panel_n1.png", picture(100, 40, kNo)},
                  {"sys_panel_n2.png", picture(100, 40, kNoLit)}};
    } else {
      pictures = {{"unrelated.png", picture(8, 8, kBase)}};
    }
    EXPECT_TRUE(build_game(
        dir->path() / "game",
        {{"vs_data",
          {{"_config", kConfirmationPanelConfig}, {"main", "!S000=0\nABC▼\nDEF▼\n"}, {"stitle", "!V050=1\n\\\n"}}},
         {"vs_gra", pictures}}));
    std::string text = input;
    for (size_t pos; (pos = text.find('@')) != std::string::npos;)
      text.replace(pos, 1, dir->path().string() + "/");
    auto r = run_headless(dir->path() / "game", text + "60000 quit\n", {"--seed", "2"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    return r;
  }
  Surface shot(const std::string& name) { return read_shot(*dir / name); }
  nlohmann::json dump(const std::string& name) { return read_json(*dir / name); }

  std::unique_ptr<TempDir> dir = std::make_unique<TempDir>();
};

// The right-click menu's "タイトルへ戻る" at `ms`: the question is up 40 ms later.
std::string ask_at(int ms) {
  return std::to_string(ms) + " click 100 100 right\n" + std::to_string(ms + 20) + " item N17\n";
}

TEST_F(ConfirmationPanel, PanelMessageAndButtonsLightUnderTheMouse) {
  play("1400 shot @before.png\n" + ask_at(1420) +
       "1460 shot @shown.png\n"
       "1480 move 290 270\n1500 shot @yes.png\n"
       "1520 move 510 270\n1540 shot @no.png\n"
       "1560 move 100 500\n1580 shot @none.png\n"
       "1600 click 510 270\n1620 shot @after.png\n1620 dump @after.json\n");
  const Surface before = shot("before.png"), shown = shot("shown.png");
  EXPECT_EQ(at(shown, kPanelX, kPanelY), kBase);
  EXPECT_EQ(at(shown, 599, 309), kBase) << "the panel's last pixel";
  EXPECT_EQ(at(shown, 600, 309), at(before, 600, 309)) << "nothing beyond it";
  EXPECT_EQ(at(shown, kYesX, kButtonY), kYes);
  EXPECT_EQ(at(shown, 240, 250), kYes) << "yes at the panel's place plus PANEL_YES";
  EXPECT_EQ(at(shown, 239, 250), kBase);
  EXPECT_EQ(at(shown, kNoX, kButtonY), kNo);
  EXPECT_EQ(at(shown, 460, 250), kNo);
  // The message: light glyphs in the panel's rows 13-48 (below y = 13 of the
  // panel), none between the message and the buttons.
  int light = 0, stray = 0;
  for (int y = 150; y < 250; ++y)
    for (int x = 200; x < 600; ++x) {
      const Rgb c = at(shown, x, y);
      const bool bright = c.r > 0xE0 && c.g > 0xE0 && c.b > 0xE0;
      if (y >= 163 && y < 199)
        light += bright;
      else
        stray += c != kBase;
    }
  EXPECT_GT(light, 50) << "the message in the current text colour";
  EXPECT_EQ(stray, 0);

  const Surface yes = shot("yes.png"), no = shot("no.png"), none = shot("none.png");
  EXPECT_EQ(at(yes, kYesX, kButtonY), kYesLit);
  EXPECT_EQ(at(yes, kNoX, kButtonY), kNo);
  EXPECT_EQ(at(no, kYesX, kButtonY), kYes);
  EXPECT_EQ(at(no, kNoX, kButtonY), kNoLit);
  EXPECT_EQ(at(none, kYesX, kButtonY), kYes);
  EXPECT_EQ(at(none, kNoX, kButtonY), kNo);

  // "No": the picture under the panel comes back and the story goes on.
  const Surface after = shot("after.png");
  for (auto [x, y] : {std::pair{kPanelX, kPanelY}, {kYesX, kButtonY}, {kNoX, kButtonY}, {400, 170}})
    EXPECT_EQ(at(after, x, y), at(before, x, y)) << x << "," << y;
  auto d = dump("after.json");
  EXPECT_EQ(d["ui"]["confirmation"], 0);
  EXPECT_FALSE(d["ui"]["menu_lock"]);
  EXPECT_EQ(d["script"]["name"], "main");
}

TEST_F(ConfirmationPanel, AnswersByButtonAndPlace) {
  struct Case {
    const char* name;
    std::string answer;
    bool yes;
  } cases[] = {
      {"left on yes", "1480 click 290 270\n", true},
      {"right on yes", "1480 click 290 270 right\n", false},
      {"left on no", "1480 click 510 270\n", false},
      {"left on the panel", "1480 click 210 300\n", false},
      // Where the band's "はい" would be: inside the panel, on no button.
      {"left where the band says yes", "1480 click 320 200\n", false},
      {"left outside the panel", "1480 click 700 500\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dir = std::make_unique<TempDir>();
    play(ask_at(1400) + "1460 dump @asked.json\n" + c.answer + "3000 dump @d.json\n");
    EXPECT_EQ(dump("asked.json")["ui"]["confirmation"], 3);
    auto d = dump("d.json");
    EXPECT_EQ(d["ui"]["confirmation"], 0);
    EXPECT_FALSE(d["ui"]["menu_lock"]);
    EXPECT_EQ(d["script"]["name"], c.yes ? "STITLE" : "main");
    EXPECT_EQ(d["V"][50], c.yes ? 1 : 0);
  }
}

TEST_F(ConfirmationPanel, KeysDoNotAnswerIt) {
  // Return and Z are left clicks and X a right click elsewhere; not here.
  play(ask_at(1400) +
       "1460 move 290 270\n1480 key Return\n1500 key z\n1520 key x\n1540 key space\n"
       "1560 dump @keys.json\n1600 click 290 270\n3000 dump @d.json\n");
  auto keys = dump("keys.json");
  EXPECT_EQ(keys["ui"]["confirmation"], 3);
  EXPECT_EQ(keys["S"][26], 0) << "space did not start auto mode";
  EXPECT_EQ(keys["script"]["name"], "main");
  EXPECT_EQ(dump("d.json")["script"]["name"], "STITLE") << "the click still answers";
}

TEST_F(ConfirmationPanel, WithoutThePanelPictureTheBandAsks) {
  auto r = play("1400 shot @before.png\n" + ask_at(1420) +
                    "1460 shot @asked.png\n1480 click 320 200\n3000 dump @d.json\n",
                false);
  EXPECT_EQ(count_lines_with(r.err, "sys_panel"), 1) << r.err;
  // The band's "いいえ" is yellow until "はい" is hovered.
  const Surface asked = shot("asked.png");
  int yellow = 0;
  for (int y = 194; y < 224; ++y)
    for (int x = 390; x < 480; ++x) {
      const Rgb c = at(asked, x, y);
      yellow += c.r > 0xE0 && c.g > 0xE0 && c.b < 0x40;
    }
  EXPECT_GT(yellow, 20);
  EXPECT_EQ(dump("d.json")["script"]["name"], "STITLE") << "the band's yes";
}

}  // namespace
}  // namespace vestra::test
