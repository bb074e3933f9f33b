// The "seltree" member reader over arbitrary decoded blocks, and the rows each
// tree offers.
#include <cstdlib>

#include "screens/selection_tree.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const vestra::TreeTable trees = vestra::selection_tree::parse({data, size});
  for (const auto& tree : trees) {
    if (tree.size() > static_cast<size_t>(vestra::kTreeLinesMax)) std::abort();
    for (const vestra::TreeEntry& e : tree)
      if (e.depth < 0 || e.depth > vestra::kTreeDepthMax) std::abort();
  }
  return 0;
}
