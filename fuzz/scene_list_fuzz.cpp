// "sys_flashbak" over arbitrary bytes: the tabs and the two lists, then drops
// into a slot whose entries and rows come from the same bytes.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "screens/recollection.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vestra;
  const SceneList l = recollection::parse_scene_list(std::span<const uint8_t>(data, size));
  if (l.display.size() != l.scripts.size() || l.tabs.size() > kRecollectionTabs) __builtin_trap();
  std::array<int32_t, kRecollectionEntries> entries{};
  for (size_t i = 0; i < entries.size() && i < size; ++i) entries[i] = static_cast<int8_t>(data[i]);
  for (size_t i = 0; i + 1 < size && i < 64; i += 2) {
    const int from = static_cast<int8_t>(data[i]) % 30;
    const int target = static_cast<int8_t>(data[i + 1]) % 30;
    recollection::drop(entries, from, data[i] + 1, target < 0 ? std::nullopt : std::optional<int>(target));
    if (recollection::entry_count(entries) > kRecollectionRows) __builtin_trap();
  }
  return 0;
}
