/*
 * Turns the page's byte grid into one string a line, cutting trailing zeros and putting blanks for
 * zeros that lie between written bytes.
 */
#include "text/text_page.h"

namespace vestra {

std::array<std::string, kPageLines> TextPage::lines() const {
  std::array<std::string, kPageLines> out;
  for (int l = 0; l < kPageLines; ++l) {
    int last = kPageColumns;
    while (last > 0 && at(l, last - 1) == 0) --last;
    std::string& s = out[static_cast<size_t>(l)];
    for (int c = 0; c < last; ++c) {
      const uint8_t b = at(l, c);
      s.push_back(b ? static_cast<char>(b) : ' ');
    }
  }
  return out;
}

}  // namespace vestra
