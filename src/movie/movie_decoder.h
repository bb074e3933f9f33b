#pragma once
// Movie files decoded with FFmpeg, in the movie player's own process: pictures
// scaled to the game picture at the time they are due, and the sound track
// decoded piece by piece as it plays.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "common/surface.h"
#include "sound/movie.h"

namespace vestra::movie {

using sound::MovieBudget;


class MovieDecoder {
 public:
  // Nothing, with the reason in `why`, when the file open as `fd` cannot be
  // read as a movie, holds no pictures or FFmpeg cannot be loaded. Only that
  // file is read, never another file or protocol; `name` is what messages and
  // the format probe see. The descriptor stays the caller's.
  static std::unique_ptr<MovieDecoder> open(int fd, const std::string& name, uint32_t audio_rate,
                                            const MovieBudget& budget, std::string& why);
  // The same for a file by its path, saying why on standard error.
  static std::unique_ptr<MovieDecoder> open(const std::filesystem::path& file, uint32_t audio_rate,
                                            const MovieBudget& budget = {});
  ~MovieDecoder();
  MovieDecoder(const MovieDecoder&) = delete;
  MovieDecoder& operator=(const MovieDecoder&) = delete;

  bool has_sound() const;
  // Fills up to `frames` stereo frames at the rate open() was given with the
  // next part of the sound track; fewer once it has ended.
  size_t read_sound(int16_t* out, size_t frames);

  // Draws the latest picture due `ms` after the start into `out`, scaled to its
  // size; false when no new picture is due.
  bool draw_due(uint32_t ms, Surface& out);
  // Every picture has been drawn.
  bool pictures_done() const { return done_; }

  // Bytes read from the file so far, by the pictures and the sound together.
  uint64_t bytes_read() const;

  struct Impl;

 private:
  MovieDecoder();
  std::unique_ptr<Impl> impl_;
  int own_fd_ = -1;  // the descriptor open() made from a path
  bool done_ = false;
};

}  // namespace vestra::movie
