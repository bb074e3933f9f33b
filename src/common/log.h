#pragma once
// One-line reports of file and device faults on standard error. Script errors are
// never reported: they are silent by design.
#include <sstream>
#include <string>
#include <string_view>

namespace vestra {

void log_line(std::string_view line);

// log("archive ", name, ": index truncated") writes the pieces as one line.
template <typename... Args>
void log(const Args&... args) {
  std::ostringstream s;
  (s << ... << args);
  log_line(s.str());
}

}  // namespace vestra
