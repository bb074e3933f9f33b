#pragma once
// The families of the installed fonts, as a font list shows them.
#include <string>
#include <vector>

namespace vestra::font {

// Every family name of every installed face (a face may carry several, such as
// its Latin and its Japanese name), UTF-8, sorted, each once.
std::vector<std::string> installed_families();

}  // namespace vestra::font
