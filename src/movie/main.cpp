// vestra-movie: the movie player the game starts for each movie, so that
// FFmpeg and its many libraries are loaded, and can fail, only in a process of
// their own that ends with the movie.
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/files.h"
#include "common/surface.h"
#include "movie/movie_decoder.h"
#include "sound/movie_channel.h"

namespace {

using namespace vestra;
namespace ch = sound::movie_channel;

bool write_all(const void* data, size_t size) {
  return vestra::write_all(ch::kChannelFd, {static_cast<const char*>(data), size});
}

bool read_all(void* data, size_t size) { return vestra::read_all(ch::kChannelFd, data, size); }

// Text without leading digits gives 0.
uint64_t number(const char* s) { return std::strtoull(s, nullptr, 10); }

// The shared picture, mapped again whenever the game asks for another size.
struct SharedPicture {
  uint8_t* data = nullptr;
  size_t size = 0;
  // A failed size is remembered too: asking for it again returns false without another mmap. The
  // old mapping goes first, so `data` from before a size change must not be kept.
  bool map(size_t want) {
    if (want == size) return data != nullptr;
    if (data) munmap(data, size);
    data = nullptr;
    size = want;
    void* p = mmap(nullptr, want, PROT_READ | PROT_WRITE, MAP_SHARED, ch::kPictureFd, 0);
    if (p != MAP_FAILED) data = static_cast<uint8_t*>(p);
    return data != nullptr;
  }
};

}  // namespace

int main(int argc, char** argv) {
  // Six arguments: name, sound rate, then the byte limits for opening and for a step, then their
  // time limits in milliseconds.
  if (argc != 7) return 2;
  // With SIGPIPE ignored, writing to a closed channel fails as an ordinary error and ends the loop
  // below.
  signal(SIGPIPE, SIG_IGN);
  sound::MovieBudget budget;
  budget.open_bytes = number(argv[3]);
  budget.step_bytes = number(argv[4]);
  budget.open_ms = static_cast<uint32_t>(number(argv[5]));
  budget.step_ms = static_cast<uint32_t>(number(argv[6]));
  std::string why;
  // The movie file itself is expected on descriptor 0; argv[1] is only its name.
  auto movie = movie::MovieDecoder::open(0, argv[1], static_cast<uint32_t>(number(argv[2])), budget, why);
  const ch::Opened opened{movie ? 1u : 0u, movie && movie->has_sound() ? 1u : 0u,
                          static_cast<uint32_t>(why.size())};
  // The answer is the struct followed by why.size() bytes of text. A movie that cannot be opened
  // is reported there, so the exit status is still 0.
  if (!write_all(&opened, sizeof opened) || !write_all(why.data(), why.size()) || !movie) return 0;

  Surface picture;
  SharedPicture shared;
  std::vector<int16_t> samples;
  ch::Request r{};
  // Each known request gets one reply before the next is read; a failed read or an unknown op ends
  // the process.
  while (read_all(&r, sizeof r)) {
    if (r.op == ch::Op::Draw) {
      const int w = static_cast<int>(r.b), h = static_cast<int>(r.c);
      ch::Drawn d;
      // A size out of range skips the drawing but still gets its reply, so the other side is not
      // left waiting.
      if (w > 0 && h > 0 && w <= ch::kMaxPictureSide && h <= ch::kMaxPictureSide) {
        if (picture.width() != w || picture.height() != h) picture.resize(w, h);
        d.drawn = movie->draw_due(r.a, picture) && shared.map(picture.size_bytes());
        // The pixels are in the shared memory before the reply announces them.
        if (d.drawn) std::memcpy(shared.data, picture.data(), picture.size_bytes());
      }
      d.done = movie->pictures_done();
      d.bytes_read = movie->bytes_read();
      if (!write_all(&d, sizeof d)) break;
    } else if (r.op == ch::Op::Sound) {
      const uint32_t want = std::min(r.a, ch::kMaxSoundFrames);
      // Two samples per frame, left and right.
      samples.resize(static_cast<size_t>(want) * 2);
      ch::Sound s;
      s.frames = static_cast<uint32_t>(movie->read_sound(samples.data(), want));
      s.bytes_read = movie->bytes_read();
      // Only the frames obtained are sent, at 4 bytes each (two 16-bit samples): 100 frames are
      // 400 bytes.
      if (!write_all(&s, sizeof s) || !write_all(samples.data(), s.frames * 4u)) break;
    } else {
      break;
    }
  }
  return 0;
}
