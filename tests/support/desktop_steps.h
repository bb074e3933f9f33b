#pragma once
// Stepping an engine that runs on the real desktop, for the desktop tests.
#include <chrono>
#include <string>
#include <string_view>

#include "common/sjis.h"
#include "shell/engine.h"

namespace vestra::test {

// The engine stepped until `done` holds or ninety seconds pass (a loaded
// machine may be slow to bring the window up).
template <typename F>
bool run_until(TForm1& engine, F done) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(90);
  while (!done() && std::chrono::steady_clock::now() < end && !engine.closed()) {
    engine.process_messages();
    engine.AppIdle();
  }
  return done();
}

inline bool page_shows(const TForm1& engine, std::string_view utf8) {
  for (const auto& line : engine.text.lines())
    if (line.find(sjis::lit(std::string(utf8).c_str())) != std::string::npos) return true;
  return false;
}

}  // namespace vestra::test
