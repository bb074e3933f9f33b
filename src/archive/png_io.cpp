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
  auto fail = [&]() -> std::optional<Surface> {
    if (error) *error = image.message[0] ? image.message : "not a PNG";
    png_image_free(&image);
    return std::nullopt;
  };
  if (!png_image_begin_read_from_memory(&image, data.data(), data.size())) return fail();
  // Transparent pixels come out over black: pictures carry no alpha.
  image.format = PNG_FORMAT_BGR;
  if (uint64_t{image.width} * image.height > (64u << 20)) {
    std::snprintf(image.message, sizeof image.message, "%ux%u is too large", image.width,
                  image.height);
    return fail();
  }
  Surface s(static_cast<int>(image.width), static_cast<int>(image.height));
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

Bytes encode_png(const Surface& picture) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(picture.width());
  image.height = static_cast<png_uint_32>(picture.height());
  image.format = PNG_FORMAT_BGR;
  png_alloc_size_t size = 0;
  if (picture.empty() ||
      !png_image_write_get_memory_size(image, size, 0, picture.data(), picture.stride(), nullptr))
    return {};
  Bytes out(size);
  if (!png_image_write_to_memory(&image, out.data(), &size, 0, picture.data(), picture.stride(),
                                 nullptr))
    return {};
  out.resize(size);
  return out;
}

bool write_png_file(const std::filesystem::path& path, const Surface& picture) {
  Bytes png = encode_png(picture);
  if (png.empty()) {
    log("png: cannot encode ", path.string());
    return false;
  }
  return write_file_atomic(path, {reinterpret_cast<const char*>(png.data()), png.size()});
}

}  // namespace vestra
