// Any bytes as a movie file and as a movie name from a script: the file is
// opened by the movie player's decoder and its pictures and sound played into a
// small surface and a buffer; the name is resolved. The file lives in memory, so no run leaves one behind.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/surface.h"
#include "movie/movie_decoder.h"
#include "sound/sound_rules.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (auto p = vestra::sound::movie_file(bytes.substr(0, 256))) {
    // A resolved name stays inside the game folder: relative, and never a step
    // up (names such as "..." or "a..b" are legal).
    if (p->is_absolute()) __builtin_trap();
    for (const auto& part : *p)
      if (part == "..") __builtin_trap();
  }
  if (size > 65536) return 0;
  static const int fd = memfd_create("vestra_movie_fuzz", MFD_CLOEXEC);
  if (fd < 0 || ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != static_cast<ssize_t>(size))
    return 0;
  static const std::string path = "/proc/self/fd/" + std::to_string(fd);
  if (auto movie = vestra::movie::MovieDecoder::open(path, 44100)) {
    vestra::Surface out(80, 60);
    std::vector<int16_t> sound(2 * 4410);
    for (uint32_t ms = 0; ms < 4000 && !movie->pictures_done(); ms += 100) {
      movie->draw_due(ms, out);
      movie->read_sound(sound.data(), 4410);
    }
  }
  return 0;
}
