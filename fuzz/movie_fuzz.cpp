// Any bytes as a movie file and as a movie name from a script: the file is
// opened and its pictures drawn into a small surface; the name is resolved.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "common/surface.h"
#include "sound/movie.h"
#include "sound/sound_rules.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (auto p = vestra::sound::movie_file(bytes.substr(0, 256))) {
    if (p->is_absolute() || p->string().find("..") != std::string::npos) __builtin_trap();
  }
  if (size > 65536) return 0;
  static const std::string path = "/tmp/vestra_movie_fuzz_" + std::to_string(getpid()) + ".avi";
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  if (auto movie = vestra::sound::Movie::open(path, 44100)) {
    vestra::Surface out(80, 60);
    for (uint32_t ms = 0; ms < 4000 && !movie->pictures_done(); ms += 100) movie->draw_due(ms, out);
  }
  return 0;
}
