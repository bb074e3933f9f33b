/*
 * Converts between PNG data and 24-bit surfaces with libpng. Reading goes through its simplified
 * png_image interface, which reports failure by return value and message; writing uses the row
 * interface, which reports errors by jumping back to a setjmp point. The file functions wrap the
 * in-memory ones, and an empty result from encode_png means failure.
 */
#include "archive/png_io.h"

#include <png.h>

#include <cstring>

#include "common/files.h"
#include "common/log.h"

namespace vestra {

std::optional<Surface> decode_png(std::span<const uint8_t> data, std::string* error) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  // Shared exit for failures: passes on the message held in image and releases what libpng
  // allocated.
  auto fail = [&]() -> std::optional<Surface> {
    if (error) *error = image.message[0] ? image.message : "not a PNG";
    png_image_free(&image);
    return std::nullopt;
  };
  if (!png_image_begin_read_from_memory(&image, data.data(), data.size())) return fail();
  // Transparent pixels come out over black: pictures carry no alpha.
  image.format = PNG_FORMAT_BGR;
  // Checked before the surface is allocated, with a 64-bit product so that large dimensions cannot
  // wrap. 8192 x 8192 is exactly the limit and passes.
  if (uint64_t{image.width} * image.height > (64u << 20)) {
    std::snprintf(image.message, sizeof image.message, "%ux%u is too large", image.width,
                  image.height);
    return fail();
  }
  Surface s(static_cast<int>(image.width), static_cast<int>(image.height));
  // On success this call also releases libpng's read state.
  if (!png_image_finish_read(&image, nullptr, s.data(), s.stride(), nullptr)) return fail();
  return s;
}

std::optional<Surface> read_png(const std::filesystem::path& path, std::string* error) {
  auto data = read_file(path);
  if (!data) {
    if (error) *error = "cannot read " + path.string();
    return std::nullopt;
  }
  return decode_png(*data, error);
}

namespace {

void append_to_bytes(png_structp png, png_bytep data, png_size_t size) {
  auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + size);
}

// Given explicitly because libpng's default flush would treat the io pointer as a FILE.
void no_flush(png_structp) {}

}  // namespace

Bytes encode_png(const Surface& picture, PngWrite how) {
  // PNG does not permit a zero width or height.
  if (picture.empty()) return {};
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  Bytes out;
  // A libpng error in the calls below returns here with a nonzero value, and partial output is
  // discarded. setjmp is reached only once both structures exist.
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(png, &out, append_to_bytes, no_flush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width()),
               static_cast<png_uint_32>(picture.height()), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (how == PngWrite::Fast) {
    // Each row against the one above it, lightly deflated: about a third of
    // the time of choosing a filter for every row, for files a little larger.
    png_set_compression_level(png, 1);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
  }
  // Surface rows hold blue first while the file stores RGB, so libpng swaps them as each row is
  // written.
  png_set_bgr(png);
  png_write_info(png, info);
  for (int y = 0; y < picture.height(); ++y) png_write_row(png, picture.row(y));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

bool write_png_file(const std::filesystem::path& path, const Surface& picture, PngWrite how) {
  Bytes png = encode_png(picture, how);
  if (png.empty()) {
    log("png: cannot encode ", path.string());
    return false;
  }
  return write_file_atomic(path, {reinterpret_cast<const char*>(png.data()), png.size()});
}

}  // namespace vestra
