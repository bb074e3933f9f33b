#pragma once
// One-line reports of file and device faults on standard error. Script errors are
// never reported: they are silent by design.
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace vestra {

void log_line(std::string_view line);

// While one lives, the lines logged are kept in it instead of going to standard
// error: for a report that gathers the faults it meets. They nest; the newest
// takes the lines.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;
  // The lines kept so far, which are then forgotten.
  std::vector<std::string> take();

 private:
  friend void log_line(std::string_view line);
  std::vector<std::string> lines_;
  LogCapture* outer_;
};

// log("archive ", name, ": index truncated") writes the pieces as one line.
template <typename... Args>
void log(const Args&... args) {
  std::ostringstream s;
  (s << ... << args);
  log_line(s.str());
}

}  // namespace vestra
