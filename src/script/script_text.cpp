/*
 * Searches the script image, a run of NUL-terminated lines, for labels, block ends and line
 * starts. Offsets are returned as byte positions in the image.
 */
#include "script/script_text.h"

#include <cstring>

#include "common/sjis.h"

namespace vestra::script_text {

int32_t find_named_line(std::string_view image, size_t from, std::string_view marker,
                        std::string_view name) {
  // Marker, name and closing NUL: ":" with "start" needs 7 bytes. The NUL keeps "start" from
  // matching "start2".
  const size_t need = marker.size() + name.size() + 1;
  if (marker.empty() || image.size() < need) return -1;
  const char* base = image.data();
  size_t p = from;
  while (p + need <= image.size()) {
    // The length covers just the places where a full match still fits, so the tests below stay
    // inside the image.
    const void* hit = std::memchr(base + p, marker[0], image.size() - need + 1 - p);
    if (!hit) return -1;
    p = static_cast<size_t>(static_cast<const char*>(hit) - base);
    if (base[p + need - 1] == '\0' && image.substr(p, marker.size()) == marker &&
        sjis::equal_nocase(image.substr(p + marker.size(), name.size()), name))
      return static_cast<int32_t>(p);
    ++p;
  }
  return -1;
}

size_t next_line(std::string_view image, size_t from) {
  if (from >= image.size()) return image.size();
  const void* nul = std::memchr(image.data() + from, 0, image.size() - from);
  return nul ? static_cast<size_t>(static_cast<const char*>(nul) - image.data()) + 1 : image.size();
}

// `from` must itself be a line start, as its byte is tested first.
int32_t find_line_starting(std::string_view image, size_t from, char first) {
  for (size_t p = from; p < image.size(); p = next_line(image, p))
    if (image[p] == first) return static_cast<int32_t>(p);
  return -1;
}

}  // namespace vestra::script_text
