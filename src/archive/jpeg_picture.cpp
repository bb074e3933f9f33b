/*
 * Decodes and encodes JPEG pictures with libjpeg, turning its fatal errors into return values.
 * Both directions install the same error handlers, and on_error jumps back to the setjmp of the
 * running operation. Decoding goes through a scratch surface that replaces the target only on
 * success; encoding returns empty bytes on failure.
 */
#include "archive/jpeg_picture.h"

#include <jpeglib.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>

namespace vestra {

namespace {

// libjpeg reports fatal errors by calling error_exit; we jump back out of the
// library and turn it into a value. Only plain C state lives between the
// setjmp and the jump.
struct ErrorManager {
  // Must stay the first member: libjpeg holds a pointer to it, which on_error casts back to the
  // whole ErrorManager.
  jpeg_error_mgr pub;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

// libjpeg requires that error_exit does not return. The message is formatted before the jump,
// while the error details are still at hand.
void on_error(j_common_ptr cinfo) {
  auto* e = reinterpret_cast<ErrorManager*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, e->message);
  std::longjmp(e->jump, 1);
}

void on_message(j_common_ptr) {}  // warnings are counted, not printed

struct Decoder {
  jpeg_decompress_struct cinfo{};
  ErrorManager err{};
};

// Leaves cleanup to the caller, which owns the decoder and the scratch surface, so both outlive a
// jump.
bool run_decoder(Decoder& d, std::span<const uint8_t> data, Surface& scratch, uint64_t max_pixels) {
  if (setjmp(d.err.jump)) return false;
  jpeg_mem_src(&d.cinfo, data.data(), static_cast<unsigned long>(data.size()));
  jpeg_read_header(&d.cinfo, TRUE);
  // A libjpeg-turbo extension that yields the surface's byte order directly, without a swap per
  // pixel.
  d.cinfo.out_color_space = JCS_EXT_BGR;
  d.cinfo.scale_num = d.cinfo.scale_denom = 1;
  jpeg_start_decompress(&d.cinfo);
  const uint64_t pixels = uint64_t{d.cinfo.output_width} * d.cinfo.output_height;
  // Tested before the scratch surface takes its size from the picture's header.
  if (pixels > max_pixels || d.cinfo.output_components != 3) {
    std::snprintf(d.err.message, sizeof d.err.message, "%ux%u is too large", d.cinfo.output_width,
                  d.cinfo.output_height);
    return false;
  }
  scratch.resize(static_cast<int>(d.cinfo.output_width), static_cast<int>(d.cinfo.output_height));
  // Reading a row advances output_scanline, which ends the loop. Fetching each row's address
  // separately allows for padded rows.
  while (d.cinfo.output_scanline < d.cinfo.output_height) {
    JSAMPROW row = scratch.row(static_cast<int>(d.cinfo.output_scanline));
    jpeg_read_scanlines(&d.cinfo, &row, 1);
  }
  jpeg_finish_decompress(&d.cinfo);
  return true;
}

}  // namespace

bool decode_jpeg(std::span<const uint8_t> data, Surface& target, std::string* error,
                 uint64_t max_pixels) {
  Decoder d;
  d.cinfo.err = jpeg_std_error(&d.err.pub);
  d.err.pub.error_exit = on_error;
  d.err.pub.output_message = on_message;
  jpeg_create_decompress(&d.cinfo);
  Surface scratch;
  bool ok = !data.empty() && run_decoder(d, data, scratch, max_pixels);
  if (data.empty()) std::snprintf(d.err.message, sizeof d.err.message, "empty");
  jpeg_destroy_decompress(&d.cinfo);
  if (!ok) {
    if (error) *error = d.err.message;
    return false;
  }
  // Reached only after a complete decode, so a failure halfway leaves the target untouched.
  target = std::move(scratch);
  return true;
}

Bytes encode_jpeg(const Surface& picture, int quality) {
  jpeg_compress_struct cinfo{};
  ErrorManager err{};
  cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = on_error;
  err.pub.output_message = on_message;
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  Bytes out;
  jpeg_create_compress(&cinfo);
  // The first setjmp return is zero and enters the block; a jump returns 1 and goes to the
  // cleanup, as does an empty picture.
  if (!setjmp(err.jump) && picture.width() > 0 && picture.height() > 0) {
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(picture.width());
    cinfo.image_height = static_cast<JDIMENSION>(picture.height());
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_EXT_BGR;
    // Needs in_color_space set beforehand, since the defaults are derived from it.
    jpeg_set_defaults(&cinfo);
    // Quality is clamped, so 0 becomes 1 and 150 becomes 100; TRUE keeps the quantisation tables
    // within baseline limits.
    jpeg_set_quality(&cinfo, quality < 1 ? 1 : quality > 100 ? 100 : quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
      JSAMPROW row = const_cast<uint8_t*>(picture.row(static_cast<int>(cinfo.next_scanline)));
      jpeg_write_scanlines(&cinfo, &row, 1);
    }
    // Flushes the last output and sets the final buffer and size, so the copy has to follow it.
    jpeg_finish_compress(&cinfo);
    out.assign(buffer, buffer + size);
  }
  jpeg_destroy_compress(&cinfo);
  std::free(buffer);
  return out;
}

}  // namespace vestra
