#pragma once
// Movie files decoded with FFmpeg: pictures scaled to the game picture at the
// time they are due, and the whole sound track ahead for a sound slot.
#include <cstdint>
#include <filesystem>
#include <memory>

#include "common/surface.h"
#include "sound/pcm.h"

namespace vestra::sound {

class Movie {
 public:
  // Nothing (one line on standard error) when the file cannot be opened as a
  // movie or holds no pictures. Only the file itself is read: no other protocol,
  // and no format that refers to further files.
  static std::unique_ptr<Movie> open(const std::filesystem::path& file, uint32_t audio_rate);
  ~Movie();
  Movie(const Movie&) = delete;
  Movie& operator=(const Movie&) = delete;

  // The sound track as stereo at the rate open() was given; null without one.
  std::shared_ptr<const Pcm> sound() const { return sound_; }

  // Draws the latest picture due `ms` after the start into `out`, scaled to its
  // size; false when no new picture is due.
  bool draw_due(uint32_t ms, Surface& out);
  // Every picture has been drawn.
  bool pictures_done() const { return done_; }

  struct Impl;

 private:
  Movie();
  std::unique_ptr<Impl> impl_;
  std::shared_ptr<const Pcm> sound_;
  bool done_ = false;
};

}  // namespace vestra::sound
