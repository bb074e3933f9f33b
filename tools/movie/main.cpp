// make_movie OUT SECONDS FPS R G B [--sound]: writes a movie of one colour.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "movie/movie_writer.h"

int main(int argc, char** argv) {
  // Either six arguments, or seven with the last exactly --sound. argv[7] is read only once argc
  // is known to be 8.
  if (argc != 7 && !(argc == 8 && std::string(argv[7]) == "--sound")) {
    std::fprintf(stderr, "usage: make_movie OUT SECONDS FPS R G B [--sound]\n");
    return 2;
  }
  // Text that is not a number converts to 0, so the range check below turns it away too, with exit
  // code 2.
  const double seconds = std::atof(argv[2]);
  const int fps = std::atoi(argv[3]);
  if (seconds <= 0 || seconds > 60 || fps <= 0 || fps > 60) {
    std::fprintf(stderr, "make_movie: SECONDS must be in (0, 60] and FPS in 1-60\n");
    return 2;
  }
  if (!vestra::movie_writer::write_movie(argv[1], seconds, fps, std::atoi(argv[4]), std::atoi(argv[5]),
                                         std::atoi(argv[6]), argc == 8)) {
    std::fprintf(stderr, "make_movie: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
