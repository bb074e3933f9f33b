// The "view" member's reader over arbitrary decoded members: every view block,
// the fixed names and the lists built at start-up.
#include <cstddef>
#include <cstdint>

#include "screens/gallery.h"
#include "screens/gallery_view.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto lines = vestra::view_lines({data, size});
  for (const std::string& name : vestra::view_names(lines)) {
    auto v = vestra::parse_view(lines, name);
    if (v) v->normal_of(v->pages - 1).size();
  }
  for (const char* name : {"VIEW_1", "VIEW_2", ""}) vestra::parse_view(lines, name);
  vestra::Gallery g;
  vestra::gallery::build_lists(g, lines);
  return 0;
}
