// A quick save made two calls deep, in window and in novel mode, is loaded
// again with one element of its engine state block pushed to INT32_MIN or
// INT32_MAX, every element in turn, and the game is played on for a while. An
// element the engine cannot act on at that value makes the slot a damaged one
// (refused with one line, nothing of the game changed); any other loads and
// plays. Nothing crashes: run under the sanitizer build, nothing reads or
// writes outside its buffers and no arithmetic overflows either.
#include <gtest/gtest.h>

#include "common/bytes.h"
#include "common/files.h"
#include "platform/headless/headless_platform.h"
#include "platform/registry.h"
#include "save/slot_file.h"
#include "shell/engine.h"
#include "support/game_builder.h"
#include "support/pixels.h"
#include "support/test_support.h"
#include "support/window_config.h"

namespace vestra::test {
namespace {

namespace fs = std::filesystem;

struct Extreme {
  bool novel;
  int32_t value;
};

std::string name_of(const Extreme& e) {
  return std::string(e.novel ? "novel" : "window") + (e.value < 0 ? "_min" : "_max");
}
void PrintTo(const Extreme& e, std::ostream* out) { *out << name_of(e); }

// Saved two calls deep, so elements 1 and 2 are caller offsets in use and 3-9 not.
bool refused(size_t element) {
  switch (element) {
    case 0: case 1: case 2:                      // call stack
    case 11: case 12: case 13: case 14:          // waits, delay, wait kind, screen type
    case 17: case 18:                            // the cursor
    case 21: case 22:                            // the text log's position
    case 25: case 26: case 27: case 28:          // offsets into the script and the line
    case 30:                                     // backlog pages
      return true;
    default:
      return false;
  }
}

class SlotStateExtremes : public ::testing::TestWithParam<Extreme> {
 protected:
  void SetUp() override {
    Surface tw(800, 400), clickw(96, 48);
    tw.fill(0x404040);
    clickw.fill(0xFFFFFF);
    const std::string mode = GetParam().novel ? "*mode 1\n" : "";
    ASSERT_TRUE(build_game(dir / "game",
                           {{"vs_data",
                             {{"_config", "TITLE:x\nGAME_ID:extremes\nMAKER_REG:Software\\VestraX\n" +
                                              kTestWindowDefinition},
                              {"main", "!S000=0\n" + mode + "*call sub1\nおわり\n\\\n"},
                              {"sub1", "いち\n\\\n*call sub2\nに\n\\\n"},
                              {"sub2", "さんの文章\n\\\nよん\n\\\nご\n\\\n"}}},
                            {"vs_gra",
                             {{"sys_tw.png", png(tw)}, {"sys_tw1.png", png(tw)},
                              {"sys_clickw.png", png(clickw)},
                              {"BG01.png", png(solid_picture(800, 600, {0, 0, 200}))}}}}));
    EngineOptions options;
    options.game_dir = dir / "game";
    options.save_dir = dir / "save";
    f = std::make_unique<TForm1>(platform, registry, options);
    f->FormCreate();
    // Into sub2, where its first page waits for a click.
    for (int i = 0; i < 400 && !(f->script.call_stack.size() == 2 && f->modes.wait_state == 1); ++i) {
      idle();
      if (i % 10 == 9) click();
    }
    ASSERT_EQ(f->script.call_stack.size(), 2u);
    f->save_slot(99, true);
    auto bytes = read_file(f->slot_path(99));
    ASSERT_TRUE(bytes);
    saved = *bytes;
  }

  void idle() {
    f->process_messages();
    f->AppIdle();
  }
  void click() {
    f->dispatch({.kind = platform::InputEvent::Kind::MouseDown, .x = 400, .y = 300});
    f->dispatch({.kind = platform::InputEvent::Kind::MouseUp, .x = 400, .y = 300});
  }
  // Three seconds of play with a click every half second.
  void play() {
    for (int i = 0; i < 150 && !f->closed(); ++i) {
      idle();
      if (i % 25 == 24) click();
    }
  }
  bool load(const Bytes& slot) {
    EXPECT_TRUE(write_file_atomic(f->slot_path(99), {reinterpret_cast<const char*>(slot.data()), slot.size()}));
    return f->load_slot(99, false);
  }
  // What a refused load must leave as it was.
  nlohmann::json game_state() {
    nlohmann::json d = f->dump_state();
    return {d["script"], d["V"], d["S"], d["flags"], d["text"], d["layers"], d["log"]};
  }

  TempDir dir;
  headless::HeadlessPlatform platform{headless::Options{}};
  platform::MemoryRegistry registry;
  std::unique_ptr<TForm1> f;
  Bytes saved;
};

TEST_P(SlotStateExtremes, EveryElementLoadsOrIsRefusedAndNothingCrashes) {
  const int32_t value = GetParam().value;
  for (size_t element = 0; element < slot_layout::kStateCount; ++element) {
    ASSERT_TRUE(load(saved)) << "the slot as saved loads";
    Bytes slot = saved;
    write_u32le(slot.data() + slot_layout::kState + 4 * element, static_cast<uint32_t>(value));
    const nlohmann::json before = game_state();
    ::testing::internal::CaptureStderr();
    const bool loaded = load(slot);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(loaded, !refused(element)) << "element " << element << " = " << value << ": " << err;
    if (!loaded) {
      EXPECT_EQ(count_lines_with(err, "not loaded"), 1) << element << ": " << err;
      EXPECT_EQ(game_state(), before) << "element " << element << ": a refused slot changes nothing";
    }
    play();
    ASSERT_FALSE(f->closed()) << element;
    EXPECT_TRUE(f->dump_state().is_object()) << element;
  }
}

INSTANTIATE_TEST_SUITE_P(BothModesBothExtremes, SlotStateExtremes,
                         ::testing::Values(Extreme{false, INT32_MIN}, Extreme{false, INT32_MAX},
                                           Extreme{true, INT32_MIN}, Extreme{true, INT32_MAX}),
                         [](const auto& p) { return name_of(p.param); });

}  // namespace
}  // namespace vestra::test
