#pragma once
// Tiny movies for the tests and the demo game: MJPEG pictures of one colour in
// an AVI file, with a PCM tone as the sound track when asked for.
#include <filesystem>

namespace vestra::movie_writer {

// False when FFmpeg refuses any step. Colours are 0-255.
bool write_movie(const std::filesystem::path& file, double seconds, int fps, int r, int g,
                      int b, bool with_sound);

}  // namespace vestra::movie_writer
