#include "archive/packed_picture.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "common/log.h"

namespace vestra {

std::optional<PackedHeader> parse_packed_header(std::span<const uint8_t> bytes) {
  if (bytes.size() < kPackedHeaderSize) return std::nullopt;
  PackedHeader h;
  h.flags = bytes[2];
  h.bytes_per_pixel = bytes[3];
  h.length = read_i32le(bytes, 4);
  h.lz_length = read_i32le(bytes, 8);
  h.width = read_u16le(bytes, 12);
  h.height = read_u16le(bytes, 14);
  return h;
}

void write_packed_header(const PackedHeader& h, uint8_t* out) {
  out[0] = 'V';  // not read by the decoder
  out[1] = 'P';
  out[2] = h.flags;
  out[3] = h.bytes_per_pixel;
  write_u32le(out + 4, static_cast<uint32_t>(h.length));
  write_u32le(out + 8, static_cast<uint32_t>(h.lz_length));
  write_u16le(out + 12, h.width);
  write_u16le(out + 14, h.height);
}

namespace {

inline void copy16(uint8_t* to, const uint8_t* from) { std::memcpy(to, from, 16); }

// Room for the largest token with the over-copy of the fast path.
constexpr ptrdiff_t kFastOut = 4096 + 32, kFastIn = 48;

}  // namespace

size_t lz_decode(std::span<const uint8_t> in, std::span<uint8_t> out) {
  const uint8_t* ip = in.data();
  const uint8_t* const iend = ip + in.size();
  uint8_t* const base = out.data();
  uint8_t* op = base;
  uint8_t* const oend = base + out.size();
  if (ip == iend) {
    if (!out.empty()) std::memset(base, 0, out.size());
    return 0;
  }
  unsigned control = *ip++;
  int left = 8;
  while (op < oend) {
    if (left == 0) {
      if (ip == iend) break;
      control = *ip++;
      left = 8;
    }
    const bool coded = control & 0x80;
    control <<= 1;
    --left;
    if (ip == iend) break;
    if (!coded) {
      *op++ = *ip++;
      continue;
    }
    const unsigned f = *ip++;
    // Far from both ends, copies run in 16-byte steps that may write past the
    // token's end: the following tokens overwrite those bytes.
    const bool fast = iend - ip >= kFastIn && oend - op >= kFastOut;
    size_t distance, length;
    if (f < 0x80) {
      if ((f & 3) == 3) {
        size_t n = (f >> 2) + 9;
        if (fast) {
          copy16(op, ip);
          copy16(op + 16, ip + 16);
          copy16(op + 32, ip + 32);
        } else {
          n = std::min<size_t>({n, static_cast<size_t>(iend - ip), static_cast<size_t>(oend - op)});
          std::memcpy(op, ip, n);
        }
        op += n;
        ip += n;
        continue;
      }
      distance = (f >> 2) + 1;
      length = (f & 3) + 2;
    } else if (!(f & 0x40)) {
      if (ip == iend) break;
      const unsigned g = *ip++;
      distance = ((f & 0x3F) << 4) + (g >> 4) + 1;
      length = (g & 0x0F) + 3;
    } else {
      if (iend - ip < 2) break;
      const unsigned g = ip[0], h = ip[1];
      ip += 2;
      distance = ((f & 0x3F) << 8) + g + 1;
      length = h == 0xFF ? 4096 : h == 0xFE ? 1024 : h == 0xFD ? 256 : h + 3;
    }
    const size_t before = static_cast<size_t>(op - base);
    if (fast && distance <= before) {
      size_t step = distance, i = 0;
      if (distance < 16) {
        // A repeating pattern: write one period of at least 16 bytes byte by
        // byte, then copy whole steps of that period.
        step = distance * ((15 + distance) / distance);
        for (; i < length && i < step; ++i) op[i] = op[i - distance];
      }
      for (; i < length; i += 16) copy16(op + i, op + i - step);
      op += length;
      continue;
    }
    length = std::min(length, static_cast<size_t>(oend - op));
    if (distance > before) {
      // The part that reaches before the output's start reads as zeros.
      size_t zeros = std::min(length, distance - before);
      std::memset(op, 0, zeros);
      op += zeros;
      length -= zeros;
      if (length == 0) continue;
    }
    const uint8_t* from = op - distance;
    for (size_t i = 0; i < length; ++i) op[i] = from[i];
    op += length;
  }
  // A short stream leaves the rest zero, not what the fast copies put there.
  if (op < oend) std::memset(op, 0, static_cast<size_t>(oend - op));
  return static_cast<size_t>(op - base);
}

size_t rle_decode(std::span<const uint8_t> in, std::span<uint8_t> out) {
  size_t ip = 0, op = 0;
  const size_t n = in.size(), r = out.size();
  while (op < r && ip < n) {
    const unsigned g = in[ip++];
    if (g < 0x80) {
      size_t k = std::min<size_t>({(g & 0x7F) + 1u, n - ip, r - op});
      std::memcpy(out.data() + op, in.data() + ip, k);
      op += k;
      ip += k;
      continue;
    }
    const size_t unit = ((g >> 5) & 3) + 1;
    if (n - ip < 1 + unit) break;
    size_t count = ((g & 0x1F) << 8) + in[ip++] + 1;
    const uint8_t* value = in.data() + ip;
    ip += unit;
    count = std::min(count, (r - op) / unit);
    uint8_t* o = out.data() + op;
    if (unit == 1) {
      std::memset(o, value[0], count);
    } else {
      for (size_t i = 0; i < count; ++i, o += unit) std::memcpy(o, value, unit);
    }
    op += count * unit;
  }
  if (op < r) std::memset(out.data() + op, 0, r - op);
  return op;
}

namespace {

void delta_scalar(uint8_t* p, size_t from, size_t n) {
  for (size_t i = from; i < n; ++i) p[i] = static_cast<uint8_t>(p[i] + (i >= 3 ? p[i - 3] : 0));
}

#if defined(__x86_64__) || defined(__i386__)
// Sixteen bytes a step: the running sums within the step by shifting in the
// bytes 3, 6 and 12 places back, then the last sum of each lane before it.
__attribute__((target("ssse3"))) void delta_ssse3(uint8_t* p, size_t n) {
  const __m128i spread =
      _mm_setr_epi8(13, 14, 15, 13, 14, 15, 13, 14, 15, 13, 14, 15, 13, 14, 15, 13);
  __m128i prev = _mm_setzero_si128();
  size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    x = _mm_add_epi8(x, _mm_slli_si128(x, 3));
    x = _mm_add_epi8(x, _mm_slli_si128(x, 6));
    x = _mm_add_epi8(x, _mm_slli_si128(x, 12));
    prev = _mm_add_epi8(x, _mm_shuffle_epi8(prev, spread));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i), prev);
  }
  delta_scalar(p, i, n);
}
#endif

}  // namespace

void delta_decode(std::span<uint8_t> raster) {
#if defined(__x86_64__) || defined(__i386__)
  static const bool ssse3 = __builtin_cpu_supports("ssse3");
  if (ssse3) return delta_ssse3(raster.data(), raster.size());
#endif
  delta_scalar(raster.data(), 0, raster.size());
}

namespace {

// The stages after the header, into a raster of exactly R bytes.
void decode_stages(const PackedHeader& h, std::span<const uint8_t> data,
                   std::span<uint8_t> raster) {
  const size_t raw = raster.size();
  if (!(h.flags & kPackedRle)) {
    lz_decode(data, raster);
  } else {
    // Beyond twice the raster the RLE stage never reads (each token of its input
    // yields at least half its size), so a larger claim is not allocated.
    size_t t = h.lz_length > 0 ? static_cast<size_t>(h.lz_length) : 0;
    t = std::min(t, raw * 2 + 64);
    Bytes lz(t);
    size_t produced = lz_decode(data, lz);
    rle_decode(std::span<const uint8_t>(lz).first(produced), raster);
  }
  if (h.flags & kPackedDelta) delta_decode(raster);
}

std::span<const uint8_t> compressed_data(const PackedHeader& h, std::span<const uint8_t> bytes) {
  std::span<const uint8_t> data = bytes.subspan(kPackedHeaderSize);
  if (h.length < 0) return {};
  if (static_cast<size_t>(h.length) < data.size()) data = data.first(h.length);
  return data;
}

}  // namespace

std::optional<Bytes> decode_packed_raster(std::span<const uint8_t> bytes, uint64_t max_pixels) {
  auto header = parse_packed_header(bytes);
  if (!header) return std::nullopt;
  const PackedHeader& h = *header;
  if (h.bytes_per_pixel != 3) return std::nullopt;
  if (uint64_t{h.width} * h.height > max_pixels) return std::nullopt;
  Bytes raster(h.raw_size());
  decode_stages(h, compressed_data(h, bytes), raster);
  return raster;
}

bool decode_packed_picture(std::span<const uint8_t> bytes, Surface& target, uint64_t max_pixels) {
  auto header = parse_packed_header(bytes);
  if (!header) {
    log("packed picture: shorter than its header");
    return false;
  }
  const PackedHeader& h = *header;
  if (h.bytes_per_pixel != 3) {
    log("packed picture: ", int{h.bytes_per_pixel}, " bytes a pixel is not supported");
    return false;
  }
  if (uint64_t{h.width} * h.height > max_pixels) {
    log("packed picture: ", h.width, "x", h.height, " is too large");
    return false;
  }
  if (target.width() != h.width || target.height() != h.height) target.resize(h.width, h.height);
  const size_t row = size_t{h.width} * 3, raw = h.raw_size();
  std::span<const uint8_t> data = compressed_data(h, bytes);
  if (static_cast<size_t>(target.stride()) == row) {
    // Unpadded rows: the raster is the surface itself.
    decode_stages(h, data, std::span<uint8_t>(target.data(), raw));
    return true;
  }
  Bytes raster(raw);
  decode_stages(h, data, raster);
  for (int y = 0; y < h.height; ++y) std::memcpy(target.row(y), raster.data() + y * row, row);
  return true;
}

}  // namespace vestra
