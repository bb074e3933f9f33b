/*
 * Hands each line to the newest living LogCapture or, without one, to standard error; captures
 * chain through outer_, so they must end in reverse order of creation.
 */
#include "common/log.h"

#include <cstdio>
#include <utility>

namespace vestra {

namespace {
LogCapture* capture = nullptr;
}

LogCapture::LogCapture() : outer_(capture) { capture = this; }
LogCapture::~LogCapture() { capture = outer_; }
std::vector<std::string> LogCapture::take() { return std::exchange(lines_, {}); }

void log_line(std::string_view line) {
  if (capture) {
    capture->lines_.emplace_back(line);
    return;
  }
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
}

}  // namespace vestra
