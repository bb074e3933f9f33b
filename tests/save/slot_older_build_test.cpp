// A quick save made two calls deep (main calls sub1, which calls sub2) is loaded
// into a later build of the game whose scripts changed. A slot whose script or
// a caller it returns to is gone, or whose saved place lies past the end of a
// script that became shorter, is refused as a damaged one: one line on standard
// error, the notice, and nothing of the running game changed. Where every
// script is there and long enough, it loads.
#include <gtest/gtest.h>

#include "common/bytes.h"
#include "common/files.h"
#include "platform/headless/headless_platform.h"
#include "platform/registry.h"
#include "shell/engine.h"
#include "support/game_builder.h"
#include "support/pixels.h"
#include "support/test_support.h"
#include "support/window_config.h"

namespace vestra::test {
namespace {

namespace fs = std::filesystem;

const std::string kConfig =
    "TITLE:x\nGAME_ID:olderbuild\nMAKER_REG:Software\\VestraX\n" + kTestWindowDefinition;
const std::string kMain = "!S000=0\n*call sub1\nおわり\n\\\n";
// The call of sub2 ends at byte 18 (a two-byte character is two bytes), where
// sub1 goes on when sub2 returns.
const std::string kSub1 = "いち\n\\\n*call sub2\nに\n\\\n";
// The saved page ends at byte 13.
const std::string kSub2 = "さんの文章\n\\\nよん\n\\\n";

struct Build {
  const char* name;
  std::map<std::string, std::string> scripts;  // "" leaves the script out
  const char* reason;                          // nothing when the slot loads
};

void PrintTo(const Build& b, std::ostream* out) { *out << b.name; }

class SlotFromAnOlderBuild : public ::testing::TestWithParam<Build> {
 protected:
  // An engine over the game built from `scripts`, saving into the one save folder.
  std::unique_ptr<TForm1> start(const std::map<std::string, std::string>& scripts, const std::string& folder) {
    GameSources::mapped_type data{{"_config", kConfig}};
    for (const auto& [name, text] : scripts)
      if (!text.empty()) data[name] = text;
    Surface tw(800, 400);
    tw.fill(0x404040);
    EXPECT_TRUE(build_game(dir / folder, {{"vs_data", data},
                                          {"vs_gra", {{"sys_tw.png", png(tw)}, {"sys_tw1.png", png(tw)}}}}));
    EngineOptions options;
    options.game_dir = dir / folder;
    options.save_dir = dir / "save";
    auto f = std::make_unique<TForm1>(platform, registry, options);
    f->FormCreate();
    return f;
  }
  void idle(TForm1& f, int calls) {
    for (int i = 0; i < calls; ++i) {
      f.process_messages();
      f.AppIdle();
    }
  }
  void click(TForm1& f) {
    f.dispatch({.kind = platform::InputEvent::Kind::MouseDown, .x = 400, .y = 300});
    f.dispatch({.kind = platform::InputEvent::Kind::MouseUp, .x = 400, .y = 300});
  }
  // What a refused load must leave as it was.
  static nlohmann::json game_state(TForm1& f) {
    nlohmann::json d = f.dump_state();
    return {d["script"], d["V"], d["S"], d["flags"], d["text"], d["layers"], d["log"]};
  }

  TempDir dir;
  headless::HeadlessPlatform platform{headless::Options{}};
  platform::MemoryRegistry registry;
};

TEST_P(SlotFromAnOlderBuild, LoadsOnlyWhereItsScriptsAndPlacesAreThere) {
  {
    auto older = start({{"main", kMain}, {"sub1", kSub1}, {"sub2", kSub2}}, "older");
    for (int i = 0; i < 400 && !(older->script.call_stack.size() == 2 && older->modes.wait_state == 1); ++i) {
      idle(*older, 1);
      if (i % 10 == 9) click(*older);
    }
    ASSERT_EQ(older->script.call_stack.size(), 2u) << "the save is made inside sub2";
    older->save_slot(99, true);
  }
  const Build& build = GetParam();
  auto later = start(build.scripts, "later");
  idle(*later, 20);
  const nlohmann::json before = game_state(*later);
  ::testing::internal::CaptureStderr();
  const bool loaded = later->load_slot(99, false);
  const std::string err = ::testing::internal::GetCapturedStderr();
  if (build.reason == nullptr) {
    EXPECT_TRUE(loaded) << err;
    EXPECT_EQ(later->script.call_stack.size(), 2u);
    EXPECT_EQ(count_lines_with(err, "not loaded"), 0) << err;
    return;
  }
  EXPECT_FALSE(loaded);
  EXPECT_EQ(count_lines_with(err, "not loaded"), 1) << err;
  EXPECT_EQ(count_lines_with(err, build.reason), 1) << err;
  EXPECT_EQ(game_state(*later), before) << "a refused slot changes nothing";
  idle(*later, 50);
  EXPECT_FALSE(later->closed());
}

INSTANTIATE_TEST_SUITE_P(
    LaterBuilds, SlotFromAnOlderBuild,
    ::testing::Values(
        Build{"the_same_scripts", {{"main", kMain}, {"sub1", kSub1}, {"sub2", kSub2}}, nullptr},
        Build{"longer_scripts",
              {{"main", kMain + "あと\n\\\n"}, {"sub1", kSub1 + "あと\n\\\n"}, {"sub2", kSub2 + "あと\n\\\n"}},
              nullptr},
        Build{"the_saved_script_gone", {{"main", kMain}, {"sub1", kSub1}, {"sub2", ""}},
              "its script \"sub2\" is not in the game"},
        Build{"a_caller_gone", {{"main", kMain}, {"sub1", ""}, {"sub2", kSub2}},
              "its script \"sub1\" is not in the game"},
        // 18 past the 5 bytes of "いち" and its NUL.
        Build{"a_caller_shorter", {{"main", kMain}, {"sub1", "いち\n"}, {"sub2", kSub2}},
              "offset 18 lies past the end of the 5-byte script \"sub1\""},
        // 13 past the 5 bytes of "さん" and its NUL.
        Build{"the_saved_script_shorter", {{"main", kMain}, {"sub1", kSub1}, {"sub2", "さん\n"}},
              "lies past the end of the 5-byte script \"sub2\""}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace vestra::test
