#pragma once
// Movie files decoded with FFmpeg: pictures scaled to the game picture at the
// time they are due, and the sound track decoded piece by piece as it plays.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>

#include "common/surface.h"

namespace vestra::sound {

// What one step of reading a movie may cost: a step is the opening, one
// picture, or one piece of sound. A damaged or enormous file then stops playing
// instead of holding the game while it is read through.
struct MovieBudget {
  uint64_t open_bytes = 64u << 20;
  uint64_t step_bytes = 16u << 20;
  uint32_t open_ms = 4000;  // real time, not the game's clock
  uint32_t step_ms = 1000;
};

class Movie {
 public:
  // Nothing (one line on standard error) when the file cannot be opened as a
  // movie, holds no pictures or FFmpeg cannot be loaded. Only the file itself
  // is read: no other file or protocol.
  static std::unique_ptr<Movie> open(const std::filesystem::path& file, uint32_t audio_rate,
                                     const MovieBudget& budget = {});
  ~Movie();
  Movie(const Movie&) = delete;
  Movie& operator=(const Movie&) = delete;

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
  Movie();
  std::unique_ptr<Impl> impl_;
  bool done_ = false;
};

}  // namespace vestra::sound
