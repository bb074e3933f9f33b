/*
 * Checks the parser of timed input scripts, where a line holds a time in milliseconds, a verb and
 * its arguments. parse_input gives either events in the order of their lines or an error carrying
 * a line number, so the tests look at the error before they touch the events. One long script
 * covers the accepted forms, and tables of short ones cover refusals and pad buttons. key_by_name,
 * which maps a key's name to its code and character, is also tested directly.
 */
#include "platform/headless/input_script.h"

#include <gtest/gtest.h>

namespace vestra::headless {
namespace {

using Verb = ScriptedEvent::Verb;

TEST(InputScript, ParsesEveryVerb) {
  auto p = parse_input(
      "# comment\n"
      "\n"
      "0 move 10 20\n"
      "5 click 799 599 right\n"
      "5 down 1 2 middle\n"
      "6 up 1 2\n"
      "7 wheel down 3\n"
      "8 key a\n"
      "8 keydown Control\n"
      "9 keyup F12\n"
      "10 text こんにちは world\n"
      "11 answer no\n"
      "12 shot a.png\n"
      "13 dump b.json\n"
      "14 item TrackBar1 -1500\n"
      "14 item Edit1 two words\n"
      "15 focus out\n"
      "16 close\n"
      "17 quit\r\n");
  ASSERT_FALSE(p.error) << p.error->message;
  // The comment and the blank line make no events, so 19 lines give 17. This must be an ASSERT,
  // because the indexes below run to 16. Lines sharing a time, such as the two at 5, are accepted.
  ASSERT_EQ(p.events.size(), 17u);
  const auto& e = p.events;
  EXPECT_EQ(e[0].verb, Verb::Move);
  EXPECT_EQ(e[0].x, 10);
  EXPECT_EQ(e[0].y, 20);
  EXPECT_EQ(e[1].button, platform::MouseButton::Right);
  EXPECT_EQ(e[2].button, platform::MouseButton::Middle);
  // The line "up 1 2" names no button, and the left one is assumed.
  EXPECT_EQ(e[3].button, platform::MouseButton::Left);
  EXPECT_EQ(e[4].notches, -3);
  // The key code is that of the capital letter, while the character keeps the case written in the
  // script.
  EXPECT_EQ(e[5].key, 'A');
  EXPECT_EQ(e[5].character, 'a');
  EXPECT_EQ(e[6].key, platform::vk::Control);
  EXPECT_EQ(e[6].character, 0);
  EXPECT_EQ(e[7].key, platform::vk::F1 + 11);
  EXPECT_EQ(e[8].text, "こんにちは world");
  EXPECT_FALSE(e[9].flag);
  EXPECT_EQ(e[10].text, "a.png");
  EXPECT_EQ(e[11].verb, Verb::Dump);
  EXPECT_EQ(e[12].text, "TrackBar1");
  // An item's value stays text, whatever it looks like, and runs to the end of the line with its
  // spaces.
  EXPECT_EQ(e[12].value, "-1500");
  EXPECT_EQ(e[13].value, "two words");
  EXPECT_FALSE(e[14].flag);
  EXPECT_EQ(e[15].verb, Verb::Close);
  EXPECT_EQ(e[16].verb, Verb::Quit);
  // The last line ends in a carriage return and a line feed; the return must not become part of
  // the verb.
  EXPECT_EQ(e[16].at_ms, 17u);
}

TEST(InputScript, RefusesMalformedLinesWithTheirNumber) {
  struct Case {
    const char* text;
    int line;
  } cases[] = {
      {"0 move 10\n", 1},
      {"0 move 800 0\n", 1},
      {"0 click 1 1 left extra\n", 1},
      {"0 wheel sideways\n", 1},
      {"0 key Alt\n", 1},
      {"0 key F13\n", 1},
      {"0 answer maybe\n", 1},
      {"0 shot\n", 1},
      {"0 item\n", 1},
      {"0 focus\n", 1},
      {"0 close now\n", 1},
      {"0 pad\n", 1},
      {"0 pad Z\n", 1},
      {"0 pad a\n", 1},
      {"0 pad A sideways\n", 1},
      {"0 pad A down up\n", 1},
      {"0 jump\n", 1},
      {"x move 1 1\n", 1},
      {"-5 close\n", 1},
      {"10 close\n# fine\n5 close\n", 3},
      {"10\n", 1},
  };
  for (const auto& c : cases) {
    auto p = parse_input(c.text);
    ASSERT_TRUE(p.error) << c.text;
    EXPECT_EQ(p.error->line, c.line) << c.text;
  }
}

// Every button the harness names, pressed and released or one edge alone.
TEST(InputScript, PadButtonsAndEdges) {
  using B = platform::PadButton;
  // In edges, 1 is the press and 2 the release, so a line naming neither gives 3. Case separates
  // the button Down from the edge down: "pad Down up" is a release of Down.
  struct Case {
    const char* line;
    B button;
    int edges;
  } cases[] = {
      {"0 pad A", B::A, 3},          {"0 pad B down", B::B, 1},     {"0 pad X up", B::X, 2},
      {"0 pad Y", B::Y, 3},          {"0 pad LB", B::LB, 3},        {"0 pad RB down", B::RB, 1},
      {"0 pad Back", B::Back, 3},    {"0 pad Start", B::Start, 3},  {"0 pad Up", B::Up, 3},
      {"0 pad Down up", B::Down, 2}, {"0 pad Left", B::Left, 3},    {"0 pad Right", B::Right, 3},
  };
  for (const auto& c : cases) {
    auto p = parse_input(c.line);
    ASSERT_FALSE(p.error) << c.line << ": " << p.error->message;
    ASSERT_EQ(p.events.size(), 1u) << c.line;
    EXPECT_EQ(p.events[0].verb, Verb::Pad) << c.line;
    EXPECT_EQ(p.events[0].pad, c.button) << c.line;
    EXPECT_EQ(p.events[0].pad_edges, c.edges) << c.line;
  }
}

// Names are matched with their case, and keys that type nothing have the character 0. Function
// keys start at F1, so F0 is refused.
TEST(InputScript, KeyNames) {
  EXPECT_EQ(key_by_name("Return")->character, '\r');
  EXPECT_EQ(key_by_name("space")->key, platform::vk::Space);
  EXPECT_EQ(key_by_name("Z")->key, 'Z');
  EXPECT_EQ(key_by_name("Z")->character, 'Z');
  EXPECT_EQ(key_by_name("7")->key, '7');
  EXPECT_EQ(key_by_name("Down")->character, 0);
  EXPECT_FALSE(key_by_name("return"));
  EXPECT_FALSE(key_by_name("F0"));
  EXPECT_FALSE(key_by_name("ab"));
}

}  // namespace
}  // namespace vestra::headless
