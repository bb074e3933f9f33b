#pragma once
// Small games for the backlog viewers: a window over the lower third, the log's
// pictures in plain colours, and two voices.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/game_builder.h"
#include "support/pixels.h"
#include "support/test_support.h"
#include "support/tone_wav.h"
#include "support/window_config.h"

namespace vestra::test {

// The window as in the text window tests: 12 px a byte, 36 px a line.
inline const std::string kBacklogConfig =
    "TITLE:log\nGAME_ID:bl\nMAKER_REG:Software\\VestraLog\n" + kTestWindowDefinition;

// The skin: a grey of 100 at opacity 128, so the window over a scene colour c
// is (c x 127 + 100 x 128) >> 8.
inline constexpr int kSkinGrey = 100, kSkinOpacity = 128;
inline int over_window(int c) { return (c * (255 - kSkinOpacity) + kSkinGrey * kSkinOpacity) >> 8; }

// The bar's colours and its half-strength mask; the thumb and the marks are
// drawn with full masks, which give c x 255 >> 8.
inline constexpr Rgb kBarColour{0, 0, 200}, kBarHighlight{0, 200, 0};
inline constexpr int kBarMask = 128;
inline constexpr Rgb kThumb{255, 255, 0}, kMark{0, 255, 255}, kMarkHover{255, 0, 255};
inline constexpr int kThumbW = 10, kThumbH = 30, kMarkW = 30, kMarkH = 20;
inline Rgb full_mask(Rgb c) { return {c.r * 255 >> 8, c.g * 255 >> 8, c.b * 255 >> 8}; }

inline void fill_rect(Surface& s, int x, int y, int w, int h, Rgb c) {
  for (int j = y; j < y + h; ++j)
    for (int i = x; i < x + w; ++i) {
      uint8_t* p = s.row(j) + i * 3;
      p[0] = static_cast<uint8_t>(c.b), p[1] = static_cast<uint8_t>(c.g), p[2] = static_cast<uint8_t>(c.r);
    }
}

inline ArchiveSources backlog_pictures() {
  Surface tw(800, 400), tw1(800, 200), bar(128, 571), cur(2 * kThumbW, kThumbH),
      vr(kMarkW, 2 * kMarkH), vr2(kMarkW, 2 * kMarkH);
  fill_rect(tw, 0, 0, 800, 200, {kSkinGrey, kSkinGrey, kSkinGrey});
  fill_rect(tw, 0, 200, 800, 200, {kSkinOpacity, kSkinOpacity, kSkinOpacity});
  fill_rect(tw1, 0, 0, 800, 200, {255, 255, 255});
  fill_rect(bar, 0, 0, 32, 571, kBarColour);
  fill_rect(bar, 32, 0, 32, 571, kBarHighlight);
  fill_rect(bar, 96, 0, 32, 571, {kBarMask, kBarMask, kBarMask});
  fill_rect(cur, 0, 0, kThumbW, kThumbH, kThumb);
  fill_rect(cur, kThumbW, 0, kThumbW, kThumbH, {255, 255, 255});
  fill_rect(vr, 0, 0, kMarkW, kMarkH, kMark);
  fill_rect(vr, 0, kMarkH, kMarkW, kMarkH, {255, 255, 255});
  fill_rect(vr2, 0, 0, kMarkW, kMarkH, kMarkHover);
  fill_rect(vr2, 0, kMarkH, kMarkW, kMarkH, {255, 255, 255});
  return {{"sys_tw.png", png(tw)},         {"sys_tw1.png", png(tw1)},  {"sys_bl_bar.png", png(bar)},
          {"sys_bl_cur.png", png(cur)},    {"sys_blVR.png", png(vr)}, {"sys_blVR2.png", png(vr2)}};
}

// Some pixel of the w x h area at (x, y) is within 8 of `ink` in every component.
inline bool has_ink(const Surface& s, int x, int y, int w, int h, Rgb ink) {
  for (int j = std::max(0, y); j < y + h && j < s.height(); ++j)
    for (int i = std::max(0, x); i < x + w && i < s.width(); ++i) {
      const Rgb p = pixel_at(s, i, j);
      if (std::abs(p.r - ink.r) <= 8 && std::abs(p.g - ink.g) <= 8 && std::abs(p.b - ink.b) <= 8)
        return true;
    }
  return false;
}

class BacklogGame : public ::testing::Test {
 protected:
  void SetUp() override {
    game["vs_ogg1"]["V001.wav"] = tone_wav(0.5, 1, 22050);
    game["vs_ogg1"]["V002.wav"] = tone_wav(0.5, 1, 22050);
  }
  // Plays `main` (S028 is set first unless `viewers` is false); input lines may
  // name files as "@name": they go into the game folder.
  RunResult play(const std::string& main, std::string input, const std::string& ini = "",
                 bool viewers = true) {
    game["vs_data"]["_config"] = kBacklogConfig;
    game["vs_data"]["main"] = (viewers ? "!S028=1\n" : "") + main;
    for (auto& [name, bytes] : backlog_pictures()) game["vs_gra"].emplace(name, bytes);
    EXPECT_TRUE(build_game(dir.path(), game));
    std::vector<std::string> args{"--seed", "3"};
    if (!ini.empty()) {
      write_text(dir / "store/Software/VestraLog.ini", "[bl]\n" + ini);
      args.insert(args.end(), {"--config-dir", (dir / "store").string()});
    }
    for (size_t at; (at = input.find('@')) != std::string::npos;)
      input.replace(at, 1, dir.path().string() + "/");
    auto r = run_headless(dir.path(), input + "60000 quit\n", args);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    return r;
  }
  nlohmann::json dump(const std::string& name) { return read_json(dir / name); }
  Surface shot(const std::string& name) { return read_shot(dir / name); }

  TempDir dir;
  GameSources game;
};

}  // namespace vestra::test
