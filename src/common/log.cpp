#include "common/log.h"

#include <cstdio>

namespace vestra {

void log_line(std::string_view line) {
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
}

}  // namespace vestra
