// The gallery viewer played by the headless runner: CG flags from the story and
// in the system data, locked and partly seen thumbnails, the completion digits,
// hover and its fading, full-screen pictures and their scrolling, page turns,
// view switching, scene replays and the music room.
#include <gtest/gtest.h>

#include <string>

#include "common/files.h"
#include "screens/screens_game.h"

namespace vestra::test {
namespace {

constexpr Rgb kNormal{40, 40, 40}, kLit{240, 200, 160};
constexpr Rgb kCg01{200, 10, 10}, kCg01b{10, 200, 10}, kCg02{10, 10, 200}, kCg03{100, 100, 0},
    kCg04{0, 100, 100};

// The masked draw: (under x (255 - m) + over x m) >> 8, per byte.
int masked(int under, int over, int m) { return (under * (255 - m) + over * m) >> 8; }
Rgb masked(Rgb under, Rgb over, int m) {
  return {masked(under.r, over.r, m), masked(under.g, over.g, m), masked(under.b, over.b, m)};
}
// A highlight at `level`: the normal look blended towards the lit one by level x 8 / 256.
Rgb lit_at(int level) {
  const int a = level * 8;
  auto mix = [&](int n, int l) { return (l * a + n * (256 - a)) >> 8; };
  return {mix(kNormal.r, kLit.r), mix(kNormal.g, kLit.g), mix(kNormal.b, kLit.b)};
}

constexpr Rgb kPlateColour{0, 0, 250}, kPlate2Colour{0, 250, 0};
constexpr int kPlate2Mask = 128;
const Rgb kPlated = masked(kNormal, kPlateColour, 255);
const Rgb kPlate2Normal = masked(kNormal, kPlate2Colour, kPlate2Mask);
const Rgb kPlate2Lit = masked(kLit, kPlate2Colour, kPlate2Mask);

// Digit d of the digit picture: (25 d + 5, 0, 200) under a full mask.
Rgb digit_colour(int d) { return masked(kNormal, {25 * d + 5, 0, 200}, 255); }
// Slot i of the percentage (0 hundreds, 1 tens, 2 ones) at (600 + 10 i, 500).
Rgb slot(const Surface& s, int i) { return pixel_at(s, 605 + 10 * i, 505); }

// Thumbnails 100 x 80 at (100, 100), (300, 100), (500, 100).
constexpr int kThumbY = 140;
int thumb_x(int n) { return 150 + 200 * (n - 1); }

// Full-screen pictures are small, shown at (0, 0) over black, and looked at here.
constexpr int kFullX = 50, kFullY = 50;

// Rows (or columns) numbered in their red and green bytes.
Surface numbered_rows(int w, int h, bool columns) {
  Surface s(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = s.row(y) + x * 3;
      const int n = columns ? x : y;
      p[0] = 100;
      p[1] = static_cast<uint8_t>(n >> 8);
      p[2] = static_cast<uint8_t>(n & 0xFF);
    }
  return s;
}
int number_at(const Surface& s, int x, int y) {
  const Rgb c = pixel_at(s, x, y);
  return c.r + 256 * c.g;
}

Surface digits() {
  Surface s(20, 100);
  for (int d = 0; d < 10; ++d) s.copy_from(picture_and_mask(10, 10, {25 * d + 5, 0, 200}, 255), 0, 10 * d);
  return s;
}

const std::string kViewMember =
    ":VIEW_0\n"
    "M1:700,10,790,40\n"
    "M2:700,50,790,80\n"
    "M3:700,90,790,120\n"
    "M4:700,130,790,160\n"
    "}\n"
    ":VIEW_1\n"
    "TYPE:0\nGRA:PAGE_N,PAGE_L\nPLATE:PLATE\nSET:2\nMUSIC:3\nTHM_SIZE:100,80\n"
    "1:100,100\n2:300,100\n3:500,100\n"
    "NEXT:600,550,700,590\nPREV:100,550,200,590\nEXIT:350,550,450,590\nP1:250,550,300,590\n"
    "PER_NUM:DIGITS\nPER_POS:600,500\n"
    "}\n"
    "1:CG01,CG01B\n2:CG02\n3:TALL\n"
    "}\n"
    "1:WIDE\n"
    "}\n"
    ":VIEW_2\n"
    "TYPE:0\nGRA:PAGE_N,PAGE_L\nPLATE:PLATE\nPLATE2:PLATE2\nSET:1\nMUSIC:3\nTHM_SIZE:100,80\n"
    "1:100,100\n2:300,100\nEXIT:350,550,450,590\nPER_NUM:DIGITS\nPER_POS:600,500\n"
    "}\n"
    "1:CG03,CG04\n2:CG02B\n"
    "}\n"
    ":VIEW_3\n"
    "TYPE:0\nGRA:PAGE_N,PAGE_L\nSET:1\nPER_NUM:DIGITS\nPER_POS:600,500\n"
    "}\n"
    "}\n"
    ":SCENES\n"
    "TYPE:1\nGRA:PAGE_N,PAGE_L\nPLATE:PLATE\nSET:1\nMUSIC:5\nTHM_SIZE:100,80\n"
    "1:100,100\n2:300,100\n3:500,100\nCAPTION:0,0,800,40\nEXIT:350,550,450,590\n"
    "}\n"
    "1:10,scene_a,First\n2:11,scene_b:part2,Second\n3:12,scene_c,Third\n"
    "}\n"
    ":MUSIC\n"
    "TYPE:3\nGRA:PAGE_N,PAGE_L\nSET:1\nTHM_SIZE:100,80\n1:100,100\n2:300,100\n"
    "NEXT:600,550,700,590\nPREV:100,550,200,590\nEXIT:350,550,450,590\n"
    "}\n"
    ":VIEW_4\n"
    "TYPE:2\nGRA:PAGE_N,PAGE_L\nSET:1\nTHM_SIZE:100,80\n3:500,100\nEXIT:350,550,450,590\n"
    "}\n"
    "3:ANY TEXT\n"
    "}\n";

class GalleryGame : public ScreensGame {
 protected:
  GalleryGame() {
    game["vs_data"]["view"] = kViewMember;
    auto& gra = game["vs_gra"];
    gra["PAGE_N.png"] = png(solid_picture(800, 600, kNormal));
    gra["PAGE_L.png"] = png(solid_picture(800, 600, kLit));
    gra["PLATE.png"] = png(picture_and_mask(100, 80, kPlateColour, 255));
    gra["PLATE2.png"] = png(picture_and_mask(100, 80, kPlate2Colour, kPlate2Mask));
    gra["DIGITS.png"] = png(digits());
    gra["CG01.png"] = png(solid_picture(100, 100, kCg01));
    gra["CG01B.png"] = png(solid_picture(100, 100, kCg01b));
    gra["CG02.png"] = png(solid_picture(100, 100, kCg02));
    gra["CG03.png"] = png(solid_picture(100, 100, kCg03));
    gra["CG04.png"] = png(solid_picture(100, 100, kCg04));
  }
};

std::vector<int> numbers(const nlohmann::json& list) { return list.get<std::vector<int>>(); }

// The story shows CG01: it and its partner on the thumbnail unlock (no PLATE2),
// CG02 and the tall picture stay locked; 2 of 5 seen.
TEST_F(GalleryGame, PictureGalleryFromTheStoryToExit) {
  play("*bg CG01,4\n*viewer VIEW_1\n!V500=1\nEND▼\n",
       "3000 dump @open.json\n"
       "3000 shot @open.png\n"
       "3020 move 350 140\n"
       "3040 shot @locked_hover.png\n"
       "3060 click 350 140\n"
       "3080 shot @locked_click.png\n"
       "3100 move 150 140\n"
       "3120 shot @hover.png\n"
       "3140 move 10 300\n"
       // one highlight step per 20 ms idle call after leaving
       "3220 shot @decay4.png\n"
       "3440 shot @decay15.png\n"
       "3460 shot @decay16.png\n"
       "3500 click 150 140\n"
       "3540 shot @full1.png\n"
       "3560 click 400 300\n"
       "3580 shot @full2.png\n"
       "3600 click 400 300\n"
       "3620 shot @full3.png\n"
       "3640 click 400 300 right\n"
       "3660 shot @back.png\n"
       "3700 click 150 570\n"  // PREV on page 0
       "3720 shot @last.png\n"
       "3740 click 650 570\n"  // NEXT on the last page
       "3760 shot @first.png\n"
       "3770 click 275 570\n"  // P1
       "3790 shot @p1.png\n"
       "3800 dump @inside.json\n"
       "3820 click 400 570\n"  // EXIT
       "3900 dump @exit.json\n"
       "4000 close\n");
  const auto open = dump("open.json");
  EXPECT_EQ(open["script"]["screen_type"], 6);
  EXPECT_EQ(numbers(open["flags"]["CG"]), (std::vector<int>{0, 1}));
  EXPECT_EQ(open["S"][0], 2) << "no saving or loading in the gallery";
  EXPECT_EQ(open["sound"]["music"]["requested"], 3);

  const Surface s = shot("open.png");
  EXPECT_EQ(pixel_at(s, thumb_x(1), kThumbY), kNormal);
  EXPECT_EQ(pixel_at(s, thumb_x(2), kThumbY), kPlated);
  EXPECT_EQ(pixel_at(s, thumb_x(3), kThumbY), kPlated);
  EXPECT_EQ(slot(s, 0), kNormal) << "40 %: no hundreds digit";
  EXPECT_EQ(slot(s, 1), digit_colour(4));
  EXPECT_EQ(slot(s, 2), digit_colour(0));

  for (const char* f : {"locked_hover.png", "locked_click.png"}) {
    SCOPED_TRACE(f);
    const Surface l = shot(f);
    EXPECT_EQ(pixel_at(l, thumb_x(2), kThumbY), kPlated) << "a locked thumbnail does not light";
    EXPECT_EQ(pixel_at(l, kFullX, kFullY), kNormal) << "nor opens";
  }
  EXPECT_EQ(pixel_at(shot("hover.png"), thumb_x(1), kThumbY), kLit);
  EXPECT_EQ(pixel_at(shot("hover.png"), thumb_x(2), kThumbY), kPlated);
  EXPECT_EQ(pixel_at(shot("decay4.png"), thumb_x(1), kThumbY), lit_at(12));
  EXPECT_EQ(pixel_at(shot("decay15.png"), thumb_x(1), kThumbY), lit_at(1));
  EXPECT_EQ(pixel_at(shot("decay16.png"), thumb_x(1), kThumbY), kNormal);

  EXPECT_EQ(pixel_at(shot("full1.png"), kFullX, kFullY), kCg01);
  EXPECT_EQ(pixel_at(shot("full2.png"), kFullX, kFullY), kCg01b);
  EXPECT_EQ(pixel_at(shot("full3.png"), kFullX, kFullY), kCg01) << "the list wraps";
  EXPECT_EQ(pixel_at(shot("back.png"), thumb_x(2), kThumbY), kPlated) << "right click: the page again";

  const Surface last = shot("last.png"), first = shot("first.png");
  EXPECT_EQ(pixel_at(last, thumb_x(1), kThumbY), kPlated) << "page 1: the wide picture is locked";
  EXPECT_EQ(pixel_at(last, thumb_x(2), kThumbY), kNormal) << "page 1 has no thumbnail 2";
  EXPECT_EQ(pixel_at(first, thumb_x(2), kThumbY), kPlated);
  EXPECT_EQ(pixel_at(first, thumb_x(1), kThumbY), kNormal);
  EXPECT_EQ(pixel_at(shot("p1.png"), thumb_x(2), kThumbY), kNormal) << "P1 goes to page 1";

  const auto inside = dump("inside.json"), out = dump("exit.json");
  EXPECT_EQ(inside["V"][500], 0) << "the script waits behind the gallery";
  EXPECT_EQ(out["script"]["screen_type"], 0);
  EXPECT_EQ(out["S"][0], 1) << "loading allowed again, saving not";
  EXPECT_EQ(out["V"][500], 1) << "the script goes on after viewer";
  EXPECT_EQ(out["sound"]["music"]["requested"], 0);

  // The CG flags live in the system data (bytes 128 on, bit n of byte n / 8) and
  // come back in the next run, which shows no picture.
  const auto file = read_file(dir / "game" / "save0.dat");
  ASSERT_TRUE(file);
  ASSERT_GT(file->size(), 128u);
  EXPECT_EQ((*file)[128], 0x03);
  play("END▼\n", "1000 dump @again.json\n");
  EXPECT_EQ(numbers(dump("again.json")["flags"]["CG"]), (std::vector<int>{0, 1}));
}

// VIEW_2 has PLATE2: one of two pictures seen leaves the other locked, and the
// thumbnail carries PLATE2 on both looks. Its pictures follow VIEW_1's five in
// the picture list.
TEST_F(GalleryGame, PartlySeenThumbnailsAndViewSwitching) {
  play("*bg CG03,4\n*viewer VIEW_2\nEND▼\n",
       "3000 dump @open.json\n"
       "3000 shot @open.png\n"
       "3020 move 150 140\n"
       "3040 shot @hover.png\n"
       "3060 click 150 140\n"
       "3080 shot @full.png\n"
       "3100 click 400 300\n"
       "3120 shot @full_again.png\n"
       "3140 click 400 300 right\n"
       "3200 click 745 65\n"  // M2: the view showing
       "3220 shot @own.png\n"
       "3240 click 745 105\n"  // M3
       "3260 shot @view3.png\n"
       "3280 dump @view3.json\n");
  const auto open = dump("open.json");
  EXPECT_EQ(numbers(open["flags"]["CG"]), std::vector<int>{5});
  const Surface s = shot("open.png");
  EXPECT_EQ(pixel_at(s, thumb_x(1), kThumbY), kPlate2Normal);
  EXPECT_EQ(pixel_at(s, thumb_x(2), kThumbY), kPlated);
  EXPECT_EQ(slot(s, 1), digit_colour(3)) << "1 of 3: 33 %";
  EXPECT_EQ(slot(s, 2), digit_colour(3));
  EXPECT_EQ(pixel_at(shot("hover.png"), thumb_x(1), kThumbY), kPlate2Lit);
  EXPECT_EQ(pixel_at(shot("full.png"), kFullX, kFullY), kCg03);
  EXPECT_EQ(pixel_at(shot("full_again.png"), kFullX, kFullY), kCg03) << "the unseen CG04 is passed over";
  EXPECT_EQ(pixel_at(shot("own.png"), thumb_x(1), kThumbY), kPlate2Normal)
      << "the button of the view showing does nothing";

  const Surface v3 = shot("view3.png");
  EXPECT_EQ(slot(v3, 0), digit_colour(1)) << "0 of 0 pictures is complete";
  EXPECT_EQ(slot(v3, 1), digit_colour(0));
  EXPECT_EQ(slot(v3, 2), digit_colour(0));
  EXPECT_EQ(pixel_at(v3, thumb_x(1), kThumbY), kNormal);
  EXPECT_EQ(dump("view3.json")["script"]["screen_type"], 6);
}

// cgfull unlocks every listed picture; a tall picture first shows its bottom,
// then scrolls up 20 rows a 30 ms frame, then down again; a wide one starts at
// its right end and scrolls 20 columns a 20 ms frame. Clicks while it scrolls
// do nothing.
TEST_F(GalleryGame, CgfullAndScrollingPictures) {
  game["vs_gra"]["TALL.png"] = png(numbered_rows(100, 1200, false));
  game["vs_gra"]["WIDE.png"] = png(numbered_rows(1200, 100, true));
  play("*cgfull\n*viewer VIEW_1\nEND▼\n",
       "3000 dump @open.json\n"
       "3000 shot @open.png\n"
       "3020 click 550 140\n"
       "3040 shot @bottom.png\n"
       "3100 click 400 300\n"
       "3130 shot @up1.png\n"
       "3400 shot @up10.png\n"
       "3450 click 400 300\n"
       "3700 shot @up20.png\n"
       "4100 shot @top.png\n"
       "4200 click 400 300\n"
       "4350 shot @down5.png\n"
       "5200 click 400 300 right\n"
       "5300 click 650 570\n"
       "5400 click 150 140\n"
       "5420 shot @right.png\n"
       "5500 click 400 300\n"
       "5640 shot @left7.png\n"
       "6000 shot @left.png\n");
  EXPECT_EQ(numbers(dump("open.json")["flags"]["CG"]), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}))
      << "five pictures of VIEW_1 and three of VIEW_2";
  const Surface s = shot("open.png");
  EXPECT_EQ(slot(s, 0), digit_colour(1));
  EXPECT_EQ(slot(s, 1), digit_colour(0));
  EXPECT_EQ(slot(s, 2), digit_colour(0));
  EXPECT_EQ(pixel_at(s, thumb_x(2), kThumbY), kNormal);

  EXPECT_EQ(number_at(shot("bottom.png"), 0, 0), 600);
  EXPECT_EQ(number_at(shot("bottom.png"), 0, 599), 1199);
  EXPECT_EQ(number_at(shot("up1.png"), 0, 0), 580);
  EXPECT_EQ(number_at(shot("up10.png"), 0, 0), 400);
  EXPECT_EQ(number_at(shot("up20.png"), 0, 0), 200) << "the click at 3450 changed nothing";
  EXPECT_EQ(number_at(shot("top.png"), 0, 0), 0);
  EXPECT_EQ(number_at(shot("down5.png"), 0, 0), 100);
  EXPECT_EQ(number_at(shot("right.png"), 0, 0), 400);
  EXPECT_EQ(number_at(shot("right.png"), 799, 0), 1199);
  EXPECT_EQ(number_at(shot("left7.png"), 0, 0), 260);
  EXPECT_EQ(number_at(shot("left.png"), 0, 0), 0);
}

// Scenes entered in the story set their E flags; a replay runs the scene (from
// its label when one is given), and vend or the menu come back to the page with
// the view's music; EXIT goes on after viewer.
TEST_F(GalleryGame, SceneReplaysComeBackToThePage) {
  // In the story vend does nothing and end goes back to the caller.
  game["vs_data"]["scene_a"] = "!V502=V502+1\nA▼\n*vend\n*end\n";
  game["vs_data"]["scene_b"] = "!V503=V503+1\n*vend\n*end\n:part2\n!V504=V504+10\n*vend\n*end\n";
  play("*call scene_a\n*call scene_b\n*music 7\n*viewer SCENES\n!V500=1\nEND▼\n",
       "1000 click 400 300\n"  // the story's page of scene_a
       "3000 dump @open.json\n"
       "3000 shot @open.png\n"
       "3020 move 150 140\n"
       "3040 shot @caption.png\n"
       "3060 move 10 300\n"
       "3080 shot @no_caption.png\n"
       "3100 click 150 140\n"
       "4000 dump @replay.json\n"
       "4100 click 400 300\n"  // A: the scene's vend
       "5000 dump @back.json\n"
       "5000 shot @back.png\n"
       "5100 click 350 140\n"  // scene_b from part2
       "6000 dump @label.json\n"
       "6100 click 150 140\n"
       "7000 item SpeedButton1\n"
       "7050 item N2\n"
       "7500 dump @menu.json\n"
       "7600 click 400 570\n"
       "8000 dump @exit.json\n");
  const auto open = dump("open.json");
  EXPECT_EQ(numbers(open["flags"]["E"]), (std::vector<int>{10, 11}));
  EXPECT_EQ(open["V"][502], 1);
  EXPECT_EQ(open["sound"]["music"]["requested"], 5);
  const Surface s = shot("open.png");
  EXPECT_EQ(pixel_at(s, thumb_x(1), kThumbY), kNormal);
  EXPECT_EQ(pixel_at(s, thumb_x(3), kThumbY), kPlated) << "scene_c was never entered";

  // The caption is drawn in the caption area while a thumbnail is hovered.
  auto caption_drawn = [&](const Surface& c) {
    for (int y = 0; y < 40; ++y)
      for (int x = 300; x < 500; ++x)
        if (pixel_at(c, x, y) != kNormal) return true;
    return false;
  };
  EXPECT_TRUE(caption_drawn(shot("caption.png")));
  EXPECT_FALSE(caption_drawn(shot("no_caption.png")));

  const auto replay = dump("replay.json");
  EXPECT_EQ(replay["script"]["screen_type"], 0);
  EXPECT_EQ(replay["script"]["replay_mode"], 1);
  EXPECT_EQ(replay["S"][28], 1);
  EXPECT_EQ(replay["V"][502], 2);

  const auto back = dump("back.json");
  EXPECT_EQ(back["script"]["screen_type"], 6);
  EXPECT_EQ(back["script"]["replay_mode"], 0);
  EXPECT_EQ(back["S"][28], 0);
  EXPECT_EQ(back["script"]["name"], open["script"]["name"]);
  EXPECT_EQ(back["script"]["call_depth"], 0);
  EXPECT_EQ(back["sound"]["music"]["requested"], 5) << "the view's music again";
  EXPECT_EQ(pixel_at(shot("back.png"), thumb_x(3), kThumbY), kPlated);

  const auto label = dump("label.json");
  EXPECT_EQ(label["V"][503], 1) << "the replay started at the label";
  EXPECT_EQ(label["V"][504], 10);
  EXPECT_EQ(label["script"]["screen_type"], 6);

  const auto menu = dump("menu.json");
  EXPECT_EQ(menu["script"]["screen_type"], 6) << "シーン選択に戻る came back";
  EXPECT_EQ(menu["V"][502], 3);

  const auto out = dump("exit.json");
  EXPECT_EQ(out["script"]["screen_type"], 0);
  EXPECT_EQ(out["V"][500], 1);
  EXPECT_EQ(out["S"][0], 1);
}

// A game loaded during a scene replay ends the replay and lets the view go: the
// loaded story's `exit` is the story's again, not a way back to the gallery.
// The replayed scene allows loading (S000 = 0), as story scripts do.
TEST_F(GalleryGame, ALoadDuringASceneReplayEndsIt) {
  game["vs_data"]["scene_a"] = "!S000=0\n!V502=V502+1\nA▼\n*vend\n*end\n";
  play("!S000=0\nまえ▼\n*exit\n!V507=1\n*call scene_a\n*viewer SCENES\n!V500=1\nEND▼\n",
       "300 key s\n400 item ListView1 0\n500 item Button1\n1000 click 400 300\n2000 click 400 300\n"
       "4000 dump @open.json\n4100 click 150 140\n5000 dump @replay.json\n"
       "5100 item SpeedButton4\n5200 item ListView1 0\n5300 item Button1\n6000 dump @loaded.json\n"
       "6100 click 400 300\n7000 dump @after.json\n");
  EXPECT_EQ(dump("open.json")["script"]["screen_type"], 6);
  const auto replay = dump("replay.json"), loaded = dump("loaded.json"), after = dump("after.json");
  EXPECT_EQ(replay["script"]["replay_mode"], 1);
  EXPECT_EQ(loaded["script"]["replay_mode"], 0);
  EXPECT_EQ(loaded["script"]["screen_type"], 0);
  EXPECT_EQ(after["script"]["screen_type"], 0) << "the story's exit went back to the gallery";
  EXPECT_EQ(after["V"][507], 1);
}

// The music room plays thumbnail numbers; NEXT resumes the last music only when
// nothing plays, PREV stops it; the playing thumbnail pulses.
TEST_F(GalleryGame, MusicRoomNextAndPrev) {
  play("*music 7\n*viewer MUSIC\n!V500=1\nEND▼\n",
       "3000 dump @d0.json\n"
       "3020 click 650 570\n"  // NEXT while 7 plays, nothing chosen yet
       "3040 dump @d1.json\n"
       "3060 click 350 140\n"  // thumbnail 2
       "3080 dump @d2.json\n"
       "3100 click 150 570\n"  // PREV
       "3120 dump @d3.json\n"
       "3140 click 650 570\n"  // NEXT: 2 again
       "3160 dump @d4.json\n"
       "3180 click 150 140\n"  // thumbnail 1
       "3200 click 650 570\n"  // NEXT while 1 plays
       "3220 dump @d5.json\n"
       "3240 move 10 300\n"
       "4000 shot @pulse.png\n"
       "4050 click 745 145\n"  // M4: a numbered selection
       "4070 click 550 140\n"
       "4090 dump @numbered.json\n"
       "4100 click 400 570\n"
       "4200 dump @exit.json\n");
  auto playing = [&](const char* f) { return dump(f)["sound"]["music"]["requested"].get<int>(); };
  EXPECT_EQ(dump("d0.json")["script"]["screen_type"], 6);
  EXPECT_EQ(playing("d0.json"), 7) << "the music room starts no music";
  EXPECT_EQ(playing("d1.json"), 7);
  EXPECT_EQ(playing("d2.json"), 2);
  EXPECT_EQ(playing("d3.json"), 0);
  EXPECT_EQ(playing("d4.json"), 2);
  EXPECT_EQ(playing("d5.json"), 1);
  const Surface pulse = shot("pulse.png");
  EXPECT_NE(pixel_at(pulse, thumb_x(1), kThumbY), kNormal) << "the playing thumbnail pulses";
  EXPECT_EQ(pixel_at(pulse, thumb_x(2), kThumbY), kNormal);
  EXPECT_EQ(playing("numbered.json"), 3) << "a numbered selection plays its thumbnail's number";
  EXPECT_EQ(dump("numbered.json")["script"]["screen_type"], 6);
  const auto out = dump("exit.json");
  EXPECT_EQ(out["script"]["screen_type"], 0);
  EXPECT_EQ(out["sound"]["music"]["requested"], 0);
  EXPECT_EQ(out["V"][500], 1);
  EXPECT_EQ(out["S"][0], 1);
}

}  // namespace
}  // namespace vestra::test
