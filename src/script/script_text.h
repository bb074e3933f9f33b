#pragma once
// Small readers over the line buffer and the script image shared by the stepper
// and the commands. A position past the end reads as the line's NUL.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vestra::script_text {

inline char at(std::string_view t, size_t i) { return i < t.size() ? t[i] : '\0'; }
inline std::string_view from(std::string_view t, size_t i) {
  return i < t.size() ? t.substr(i) : std::string_view{};
}
inline std::string_view up_to(std::string_view t, char stop) {
  size_t n = t.find(stop);
  return n == std::string_view::npos ? t : t.substr(0, n);
}
inline std::string_view cut(std::string_view t, size_t max) {
  return t.size() > max ? t.substr(0, max) : t;
}

// Where a read offset goes when a search finds nothing: past any script, so the
// next read ends it.
inline constexpr int32_t kNowhere = 16777215;

// Offset of the first place at or after `from` where `marker` (":" or "}:") is
// followed by `name` (compared without regard to case) and a NUL; -1 if none.
int32_t find_named_line(std::string_view image, size_t from, std::string_view marker,
                        std::string_view name);

// Offset of the first line at or after the line starting at `from` whose first
// byte is `first`; -1 if none.
int32_t find_line_starting(std::string_view image, size_t from, char first);

// Offset of the line after the one starting at `from`; image.size() at the end.
size_t next_line(std::string_view image, size_t from);

}  // namespace vestra::script_text
