#pragma once
// Movies, played by the movie player `vestra-movie` in a process of its own:
// pictures scaled to the game picture at the time they are due, and the sound
// track decoded piece by piece as it plays. FFmpeg is never loaded into the
// game, and a movie that makes it fail or hang ends only the movie.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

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
  // movie, holds no pictures, or the player or FFmpeg cannot be started. Only
  // the file itself is read: no other file or protocol. `player` is the
  // program to start; empty: `vestra-movie` beside this program, or in
  // libexec/vestra beside its folder.
  static std::unique_ptr<Movie> open(const std::filesystem::path& file, uint32_t audio_rate,
                                     const MovieBudget& budget = {},
                                     const std::filesystem::path& player = {});
  ~Movie();
  Movie(const Movie&) = delete;
  Movie& operator=(const Movie&) = delete;

  bool has_sound() const { return has_sound_; }
  // Fills up to `frames` stereo frames at the rate open() was given with the
  // next part of the sound track; fewer once it has ended.
  size_t read_sound(int16_t* out, size_t frames);

  // Draws the latest picture due `ms` after the start into `out`, scaled to its
  // size; false when no new picture is due.
  bool draw_due(uint32_t ms, Surface& out);
  // Every picture has been drawn, or the player has stopped.
  bool pictures_done() const { return done_; }

  // Bytes read from the file so far, by the pictures and the sound together.
  uint64_t bytes_read() const { return bytes_read_; }

 private:
  Movie() = default;
  // Sends a request and waits, within the step's time, for the answer of
  // `size` bytes; false, with the player stopped, when none comes.
  bool ask(const void* request, size_t request_size, void* answer, size_t size, uint32_t ms);
  bool receive(void* data, size_t size, uint32_t ms);
  void stop(const char* why);

  std::string name_;
  MovieBudget budget_;
  int pid_ = -1, channel_ = -1, picture_ = -1;
  uint8_t* shared_ = nullptr;
  size_t shared_size_ = 0;
  bool opened_ = false, has_sound_ = false, done_ = false, sound_done_ = false, stopped_ = false;
  uint64_t bytes_read_ = 0;
};

}  // namespace vestra::sound
