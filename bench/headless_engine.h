#pragma once
// Engines over the headless platform for benchmarks: a virtual clock that never
// runs out and a settings store in memory.
#include <filesystem>
#include <memory>

#include "platform/headless/headless_platform.h"
#include "platform/headless/input_script.h"
#include "platform/registry.h"
#include "shell/engine.h"

namespace vestra::bench {

struct HeadlessEngine {
  HeadlessEngine() {
    headless::Options o;
    o.max_ms = 0xFFFFFFFF;
    platform = std::make_unique<headless::HeadlessPlatform>(o);
    engine = std::make_unique<TForm1>(*platform, registry, EngineOptions{});
  }
  platform::MemoryRegistry registry;
  std::unique_ptr<headless::HeadlessPlatform> platform;
  std::unique_ptr<TForm1> engine;
};

// The demo game started as a player starts it: its story begun from the title
// (はじめから) and played up to its first page of text, where it waits for a
// click with the mark blinking.
struct DemoEngine {
  explicit DemoEngine(const std::filesystem::path& game) {
    headless::Options o;
    o.max_ms = 0xFFFFFFFF;
    o.events = headless::parse_input("2400 click 400 350\n").events;
    platform = std::make_unique<headless::HeadlessPlatform>(o);
    engine = std::make_unique<TForm1>(*platform, registry, EngineOptions{game, {}, 1, false});
    engine->FormCreate();
    while (platform->now_ms() < 7000) {
      engine->process_messages();
      engine->AppIdle();
    }
  }
  platform::MemoryRegistry registry;
  std::unique_ptr<headless::HeadlessPlatform> platform;
  std::unique_ptr<TForm1> engine;
};

}  // namespace vestra::bench
