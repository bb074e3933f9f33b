/*
 * Copies the picture row by row into a libpng stream with red and blue exchanged, and reports
 * success only once the file has closed without error.
 */
#include "platform/headless/png_writer.h"

#include <png.h>

#include <cstdio>
#include <vector>

#include "common/log.h"

namespace vestra::headless {

bool write_png(const std::filesystem::path& path, const Surface& picture) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    log("shot: cannot write ", path.string());
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    log("shot: cannot encode ", path.string());
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, picture.width(), picture.height(), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // The lowest zlib level above none: larger files for less encoding time.
  png_set_compression_level(png, 1);
  png_write_info(png, info);
  std::vector<uint8_t> rgb(static_cast<size_t>(picture.width()) * 3);
  for (int y = 0; y < picture.height(); ++y) {
    const uint8_t* src = picture.row(y);
    for (int x = 0; x < picture.width(); ++x) {
      // Surface rows hold blue, green, red and PNG wants red first, so source bytes 10 20 30 go
      // out as 30 20 10.
      rgb[x * 3] = src[x * 3 + 2];
      rgb[x * 3 + 1] = src[x * 3 + 1];
      rgb[x * 3 + 2] = src[x * 3];
    }
    png_write_row(png, rgb.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Buffered bytes may reach the disk only here, so a failed close counts as a failed write.
  return std::fclose(f) == 0;
}

}  // namespace vestra::headless
