// Movies played by the headless runner: the picture over the game, its sound in
// the mixer, the script held until the end, the click that skips, and files that
// are missing, undecodable or outside the game folder.
#include "archive/png_io.h"
#include "scenarios/sound_game.h"
#include "support/test_support.h"

namespace vestra::test {
namespace {

// The films are made by the tool, so that this program need not load FFmpeg.
bool write_movie(const std::filesystem::path& file, double seconds, int fps, int r, int g, int b,
                 bool with_sound) {
  std::vector<std::string> args = {file.string(), std::to_string(seconds), std::to_string(fps),
                                   std::to_string(r), std::to_string(g), std::to_string(b)};
  if (with_sound) args.push_back("--sound");
  const RunResult made = run_program(MAKE_MOVIE_BIN, args);
  EXPECT_EQ(made.exit_code, 0) << made.err;
  return made.exit_code == 0;
}

class MovieGame : public SoundGame {
 protected:
  // The centre pixel of a shot, as red, green, blue.
  std::array<int, 3> centre(const std::string& shot);
};

std::array<int, 3> MovieGame::centre(const std::string& shot) {
  auto png = read_png(dir / shot);
  if (!png || png->width() != 800) return {-1, -1, -1};
  const uint8_t* p = png->row(300) + 400 * 3;  // blue, green, red
  return {p[2], p[1], p[0]};
}

TEST_F(MovieGame, PlaysOverThePictureAndHoldsTheScriptTillItEnds) {
  ASSERT_TRUE(write_movie(dir / "op.avi", 2.0, 10, 250, 20, 20, true));
  play("*movie op.avi\n!V001=1\n\\\n",
       "500 shot @a.png\n500 dump @a.json\n600 click 400 300\n700 dump @b.json\n3000 dump @c.json\n");
  auto a = whole("a.json"), b = whole("b.json"), c = whole("c.json");
  EXPECT_TRUE(a["script"]["modal_busy"]);
  EXPECT_EQ(a["V"][1], 0);
  EXPECT_TRUE(slot(a["sound"], 7)["playing"]) << "the sound track goes through the mixer";
  EXPECT_EQ(slot(a["sound"], 7)["name"], "OP.AVI");
  const auto px = centre("a.png");
  EXPECT_GT(px[0], 200);
  EXPECT_LT(px[1], 70);
  EXPECT_LT(px[2], 70);
  // A click before the countdown of 20 ticks (1.1 s) has run out does nothing.
  EXPECT_EQ(b["V"][1], 0);
  EXPECT_TRUE(b["script"]["modal_busy"]);
  EXPECT_FALSE(c["script"]["modal_busy"]);
  EXPECT_EQ(c["V"][1], 1);
  EXPECT_FALSE(slot(c["sound"], 7)["playing"]);
}

TEST_F(MovieGame, AClickAfterTheCountdownEndsItAtOnce) {
  ASSERT_TRUE(write_movie(dir / "long.avi", 6.0, 5, 20, 20, 250, false));
  play("*movie long.avi\n!V001=1\n\\\n", "1500 click 400 300\n1600 dump @a.json\n");
  auto a = whole("a.json");
  EXPECT_FALSE(a["script"]["modal_busy"]);
  EXPECT_EQ(a["V"][1], 1);
}

// A film copied from a disc keeps the disc's capitals, in its folder's name too.
TEST_F(MovieGame, AFileInAnotherLetterCaseIsFound) {
  std::filesystem::create_directory(dir / "MOVIE");
  ASSERT_TRUE(write_movie(dir / "MOVIE" / "Op.AVI", 1.0, 5, 250, 20, 20, false));
  play("*movie movie\\op.avi\n!V001=1\n\\\n", "300 dump @a.json\n");
  auto a = whole("a.json");
  EXPECT_TRUE(a["script"]["modal_busy"]);
  EXPECT_EQ(a["V"][1], 0);
  EXPECT_EQ(slot(a["sound"], 7)["name"], "MOVIE\\OP.AVI");
}

TEST_F(MovieGame, FilesThatCannotPlayLeaveTheScriptGoingOn) {
  write_text(dir / "bad.avi", "RIFF this is not a movie at all");
  TempDir other;
  ASSERT_TRUE(write_movie(other / "outside.avi", 1.0, 5, 0, 250, 0, false));
  std::filesystem::create_directory(dir / "sub");
  std::filesystem::create_symlink(other / "outside.avi", dir / "sub" / "link.avi");
  const std::string up = "..\\" + other.path().filename().string() + "\\outside.avi";
  auto r = play("*movie none.avi\n*movie bad.avi\n*movie " + up + "\n*movie sub\\link.avi\n"
                "!V001=1\n\\\n",
                "300 dump @a.json\n");
  EXPECT_EQ(whole("a.json")["V"][1], 1);
  EXPECT_FALSE(whole("a.json")["script"]["modal_busy"]);
  EXPECT_EQ(count_lines_with(r.err, "bad.avi"), 1) << r.err;
  EXPECT_EQ(count_lines_with(r.err, "none.avi"), 0) << "a missing file is ignored:\n" << r.err;
  EXPECT_EQ(slot(dump("a.json"), 7)["name"], "") << "nothing outside the folder played";
}

}  // namespace
}  // namespace vestra::test
