// The command texts of effect, sprmv and bg_anim taken apart.
#include <gtest/gtest.h>

#include <string>

#include "common/bytes.h"
#include "graphics/effects.h"

namespace vestra {
namespace {

// Builds the input form of a definition member: each line's characters followed by one NUL, so an
// empty line adds a lone NUL. The lines ":A" and "F,10" give eight bytes.
Bytes block(std::initializer_list<std::string_view> lines) {
  Bytes b;
  for (std::string_view l : lines) {
    b.insert(b.end(), l.begin(), l.end());
    b.push_back(0);
  }
  return b;
}

using K = EffectStep::Kind;

// The name is matched without regard to case, and the steps come from the lines between ":Flash"
// and ":next"; the empty line does not end them. The pair "x,9" and the Q line add nothing.
TEST(EffectDefinition, LinesAddStepsByTheirFirstLetter) {
  const Bytes b = block({":other", "F,10", ":Flash", "", "f808,100,F,50,FG008,30,x,9",
                         "N,100,100,100", "S,40,5,-6,0,3", "Q,1,2", ":next", "F,999"});
  const auto steps = parse_effect_definition(b, "flash");
  ASSERT_TRUE(steps);
  struct Want {
    int32_t kind;
    uint32_t ms;
    int32_t a, b;
  };
  // Colour digits run red, green, blue, with G as 255 and 8 as 128; a fourth digit makes a Tint
  // and supplies its level in b. N alternates Negative and Frame over its times, so three times
  // give three steps. S reads one time, then offset pairs that share it, hence 40 ms twice.
  const Want want[] = {
      {K::Colour, 100, 0x800080, 0},   // red 128, green 0, blue 128 (red low)
      {K::Frame, 50, 0, 0},
      {K::Tint, 30, 0x0000FF, 128},    // colour G00 (red 255), level 8 -> 128
      {K::Negative, 100, 0, 0}, {K::Frame, 100, 0, 0}, {K::Negative, 100, 0, 0},
      {K::Offset, 40, 5, -6}, {K::Offset, 40, 0, 3},
  };
  // A length mismatch has to stop the test here, since the loop indexes the steps by the length of
  // the expected table.
  ASSERT_EQ(steps->size(), std::size(want));
  for (size_t i = 0; i < std::size(want); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ((*steps)[i].kind, want[i].kind);
    EXPECT_EQ((*steps)[i].ms, want[i].ms);
    EXPECT_EQ((*steps)[i].a, want[i].a);
    EXPECT_EQ((*steps)[i].b, want[i].b);
  }
}

TEST(EffectDefinition, MissingNamesAndStepLimits) {
  EXPECT_FALSE(parse_effect_definition(block({":A", "F,10"}), "B"));
  EXPECT_FALSE(parse_effect_definition({}, "A"));
  // An empty definition exists and does nothing.
  const auto empty = parse_effect_definition(block({":A", ":B"}), "a");
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->empty());
  // Three lines of 100 pairs: the F line stops at 100 pairs, the list at 200 steps.
  std::string line = "F";
  // The first round adds only ",1" because the F is already there, so the line reads "F,1,F,1,..."
  // with 120 pairs.
  for (int i = 0; i < 120; ++i) line += (i ? ",F" : "") + std::string(",1");
  const std::string l = line;
  const auto many = parse_effect_definition(block({":A", l, l, l}), "A");
  ASSERT_TRUE(many);
  EXPECT_EQ(many->size(), kEffectSteps);
  const auto one = parse_effect_definition(block({":A", l}), "A");
  ASSERT_TRUE(one);
  EXPECT_EQ(one->size(), kEffectPairs);
  // The block's last line may lack its NUL.
  Bytes open = block({":A"});
  // Appended by hand because block() would close the line with a NUL.
  for (char c : std::string_view("N,5")) open.push_back(static_cast<uint8_t>(c));
  const auto last = parse_effect_definition(open, "A");
  ASSERT_TRUE(last);
  EXPECT_EQ(last->size(), 1u);
}

TEST(SpriteMove, FieldsInFours) {
  const auto c = parse_sprite_move("B01,100,50,10:B02,700,0,0");
  ASSERT_EQ(c.moves.size(), 2u);
  EXPECT_EQ(c.moves[0].name, "B01");
  EXPECT_EQ(c.moves[0].x, 100);
  EXPECT_EQ(c.moves[0].y, 50);
  EXPECT_EQ(c.moves[0].frames, 10);
  EXPECT_EQ(c.moves[1].name, "B02");
  EXPECT_EQ(c.moves[1].frames, 0);
  EXPECT_EQ(parse_sprite_move("B01,-40,0,5").moves.at(0).x, -40);
  EXPECT_TRUE(parse_sprite_move("init").init);
  // A leftover field or a fifth group refuses the whole command: "B01,1,2,3,B02" does not even
  // keep its complete first move.
  for (const char* none : {"", "B01,1,2", "B01,1,2,3,B02",
                           "A,1,1,1,B,1,1,1,C,1,1,1,D,1,1,1,E,1,1,1"}) {
    SCOPED_TRACE(none);
    const auto n = parse_sprite_move(none);
    EXPECT_TRUE(n.moves.empty());
    EXPECT_FALSE(n.init);
  }
}

TEST(BackgroundAnimationCommand, PictureAndSceneForms) {
  using C = BackgroundAnimationCommand;
  EXPECT_EQ(parse_background_animation("end").kind, C::End);
  EXPECT_EQ(parse_background_animation("Release").kind, C::Release);
  const auto period = parse_background_animation("7");
  EXPECT_EQ(period.kind, C::Period);
  EXPECT_EQ(period.period, 7);

  // Names are raised to upper case, and the empty field ends the list, so bgc is dropped.
  const auto pictures = parse_background_animation("3,bga,bgb,,bgc");
  EXPECT_EQ(pictures.kind, C::Start);
  EXPECT_EQ(pictures.period, 3);
  EXPECT_EQ(pictures.pictures, (std::vector<std::string>{"BGA", "BGB"}));
  EXPECT_TRUE(pictures.sequence.empty());

  // Digits stand for 0 to 9 and letters of either case for 10 to 35; the "-" ends the sequence,
  // and D after it is no picture. Entries 10 and 35 survive with three pictures named, so the
  // parser does not check them against the picture count.
  const auto sequence = parse_background_animation("2,A,B,C,#01aZ2-1,D");
  EXPECT_EQ(sequence.pictures.size(), 3u);
  EXPECT_EQ(sequence.sequence, (std::vector<uint8_t>{0, 1, 10, 35, 2}));
  EXPECT_FALSE(sequence.play_once);
  const auto once = parse_background_animation("2,A,B,>0101");
  EXPECT_TRUE(once.play_once);
  EXPECT_EQ(once.sequence.size(), 4u);

  // After the period come triples of weight, dx and dy, one for each frame.
  const auto scene = parse_background_animation("OFS,4,0,0,0,128,-8,3,#0110A");
  EXPECT_TRUE(scene.from_scene);
  EXPECT_EQ(scene.period, 4);
  ASSERT_EQ(scene.scene.size(), 2u);
  EXPECT_EQ(scene.scene[1].weight, 128);
  EXPECT_EQ(scene.scene[1].dx, -8);
  EXPECT_EQ(scene.scene[1].dy, 3);
  EXPECT_EQ(scene.sequence, (std::vector<uint8_t>{0, 1, 1, 0}));  // letters end it

  // At most 32 pictures and 128 sequence entries.
  std::string many = "1";
  for (int i = 0; i < 40; ++i) many += ",P" + std::to_string(i);
  EXPECT_EQ(parse_background_animation(many).pictures.size(), kAnimationFrames);
  EXPECT_EQ(parse_background_animation("1,A,#" + std::string(300, '0')).sequence.size(), kAnimationSequence);
}

}  // namespace
}  // namespace vestra
