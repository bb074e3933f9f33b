#pragma once
// A small game run in this process on the headless platform, so that a test can
// look at what the window would show between events: the developer band, the
// variable editor's picture and the watcher list.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/headless/headless_platform.h"
#include "platform/registry.h"
#include "shell/engine.h"
#include "support/game_builder.h"
#include "support/test_support.h"

namespace vestra::test {

inline const char* const kDevtoolsConfig =
    "TITLE:devtools\nGAME_ID:devgame\nMAKER_REG:Software\\VestraDevtools\n"
    "TXW_OFS_X:0\nTXW_OFS_Y:420\nTXW_SIZE_X:800\nTXW_SIZE_Y:180\n"
    "TX_OFS_X:40\nTX_OFS_Y:12\nTX_PITCH_X:13\nTX_PITCH_Y:32\nMOJI_MAX_X:40\nMOJI_MAX_Y:5\n";

class DevtoolsGame : public ::testing::Test {
 protected:
  ~DevtoolsGame() override {
    engine.reset();
    std::error_code ec;
    std::filesystem::current_path(start_dir, ec);  // the engine enters the game folder
  }

  // Builds the game once and starts a fresh engine on it with `input` (the
  // headless runner's input lines); the settings store is kept across starts.
  void start(const std::string& main, const std::string& input, bool developer = true) {
    if (!built) {
      game["vs_data"]["_config"] = kDevtoolsConfig;
      game["vs_data"]["main"] = main;
      ASSERT_TRUE(build_game(dir / "game", game));
      built = true;
    }
    auto parsed = headless::parse_input(input);
    ASSERT_FALSE(parsed.error) << parsed.error->message;
    headless::Options o;
    o.events = std::move(parsed.events);
    engine.reset();
    platform = std::make_unique<headless::HeadlessPlatform>(std::move(o));
    EngineOptions options{dir / "game", dir / "saves", 3, developer};
    engine = std::make_unique<TForm1>(*platform, registry, options);
    engine->FormCreate();
  }

  // Runs the message loop and the idle handler until the clock reaches `ms`.
  void until(uint32_t ms) {
    while (platform->now_ms() < ms && !engine->closed()) {
      engine->process_messages();
      if (!engine->closed()) engine->AppIdle();
    }
  }

  static const platform::UiDialogControl* find(const platform::UiDialog& d, const std::string& name) {
    for (const auto& c : d.controls)
      if (c.name == name) return &c;
    return nullptr;
  }
  const platform::UiDialogControl& developer(const std::string& name) {
    const auto* c = find(platform->ui().developer, name);
    EXPECT_NE(c, nullptr) << name;
    static const platform::UiDialogControl none;
    return c ? *c : none;
  }
  const platform::UiDialogControl& tool(const std::string& name) {
    const auto* c = find(platform->ui().tool, name);
    EXPECT_NE(c, nullptr) << name;
    static const platform::UiDialogControl none;
    return c ? *c : none;
  }

  std::filesystem::path start_dir = std::filesystem::current_path();
  TempDir dir;
  GameSources game;
  bool built = false;
  platform::MemoryRegistry registry;
  std::unique_ptr<headless::HeadlessPlatform> platform;
  std::unique_ptr<TForm1> engine;
};

}  // namespace vestra::test
