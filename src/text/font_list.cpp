/*
 * Asks fontconfig for the family names of the installed fonts and returns them sorted and without
 * repeats.
 */
#include "text/font_list.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>

namespace vestra::font {

std::vector<std::string> installed_families() {
  std::vector<std::string> names;
  FcPattern* pattern = FcPatternCreate();
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
  // An empty pattern matches every font. If either allocation fails, set stays null, the loop is
  // skipped and the result is empty.
  FcFontSet* set = pattern && objects ? FcFontList(nullptr, pattern, objects) : nullptr;
  for (int i = 0; set && i < set->nfont; ++i) {
    FcChar8* family = nullptr;
    // The strings belong to the set, so they are copied before it is destroyed.
    for (int n = 0; FcPatternGetString(set->fonts[i], FC_FAMILY, n, &family) == FcResultMatch; ++n)
      if (family) names.emplace_back(reinterpret_cast<const char*>(family));
  }
  if (set) FcFontSetDestroy(set);
  if (objects) FcObjectSetDestroy(objects);
  if (pattern) FcPatternDestroy(pattern);
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

}  // namespace vestra::font
