// Headless input files of any content: the reader, and the events it gives
// delivered by the headless platform as its clock runs, with a dialog showing
// so that memo texts are unfolded. Shots and quit are left out: they write a
// file and end the process.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/headless/headless_platform.h"
#include "platform/headless/input_script.h"

using namespace vestra;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using Verb = headless::ScriptedEvent::Verb;
  headless::ParsedInput in = headless::parse_input({reinterpret_cast<const char*>(data), size});
  if (in.error) {
    if (in.error->line < 1 || in.error->message.empty()) std::abort();
    return 0;
  }
  headless::Options options;
  options.max_ms = UINT32_MAX;
  for (size_t i = 0; i < in.events.size(); ++i) {
    if (i > 0 && in.events[i].at_ms < in.events[i - 1].at_ms) std::abort();  // times never go back
    const Verb v = in.events[i].verb;
    if (v != Verb::Shot && v != Verb::Quit) options.events.push_back(in.events[i]);
  }
  headless::HeadlessPlatform platform(std::move(options));
  platform::UiState ui;
  ui.dialog.name = "TForm3";
  ui.dialog.controls.push_back({.kind = platform::UiDialogControl::Kind::Memo, .name = "Memo1"});
  platform.set_ui(ui);
  size_t delivered = 0;
  for (uint32_t step = 0; step < 4096 && platform.now_ms() < UINT32_MAX - 1000; ++step) {
    delivered += platform.pump().size();
    const uint32_t left = UINT32_MAX - 1000 - platform.now_ms();
    platform.sleep_ms(std::min<uint32_t>(left, 1u << (step % 24)));
  }
  if (delivered > 3 * in.events.size() + 64) std::abort();  // a click is at most three events
  return 0;
}
