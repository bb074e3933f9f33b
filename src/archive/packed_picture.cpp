#include "archive/packed_picture.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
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

inline void copy8(uint8_t* to, const uint8_t* from) { std::memcpy(to, from, 8); }
inline void copy16(uint8_t* to, const uint8_t* from) { std::memcpy(to, from, 16); }
// The same where the two may overlap: all 16 bytes are read before any is written.
inline void move16(uint8_t* to, const uint8_t* from) {
  uint8_t bytes[16];
  std::memcpy(bytes, from, 16);
  std::memcpy(to, bytes, 16);
}

// A group of eight tokens reads at most 1 + 8 x 41 bytes (with the over-reads,
// less than kGroupIn) and, leaving out matches longer than 32 bytes, writes at
// most 8 x 40 bytes plus 16 of over-copy: far from both ends a group is decoded
// without bounds checks.
constexpr ptrdiff_t kGroupIn = 1 + 8 * 48, kGroupOut = 8 * 48 + 64;
// The longest distance: this far into the output every match lies inside it,
// and what lies further back is never read again.
constexpr ptrdiff_t kMaxDistance = 16384;

// A match one byte at a time, so that short distances repeat: cut at the
// output's end, zeros for what lies before its start.
uint8_t* copy_match(uint8_t* op, size_t distance, size_t length, uint8_t* base, uint8_t* oend) {
  length = std::min(length, static_cast<size_t>(oend - op));
  const size_t before = static_cast<size_t>(op - base);
  if (distance > before) {
    const size_t zeros = std::min(length, distance - before);
    std::memset(op, 0, zeros);
    op += zeros;
    length -= zeros;
  }
  const uint8_t* from = op - distance;
  for (size_t i = 0; i < length; ++i) op[i] = from[i];
  return op + length;
}

// A match inside the output with room for 16 bytes of over-copy after it.
inline void copy_match_fast(uint8_t* op, size_t distance, size_t length) {
  if (distance >= 16) {
    for (size_t i = 0; i < length; i += 16) copy16(op + i, op + i - distance);
    return;
  }
  // A repeating pattern: 8-byte steps back by a whole number of periods of at
  // least 8 bytes, so that each step reads only bytes already written.
  size_t step = distance;
  if (distance < 8) {
    static constexpr uint8_t kPeriods[8] = {0, 8, 8, 9, 8, 10, 12, 14};
    for (size_t i = 0; i < 8; ++i) op[i] = *(op + i - distance);
    step = kPeriods[distance];
    op += 8;
    if (length <= 8) return;
    length -= 8;
  }
  for (size_t i = 0; i < length; i += 8) copy8(op + i, op + i - step);
}

#if defined(__x86_64__) || defined(__i386__)
// Byte orders that make 16 bytes of a pattern of period d (1 to 15) from its
// first d bytes (repeat[d]), and the next 16 bytes of it from the last 16 (next[d]).
struct PatternShuffles {
  alignas(16) uint8_t repeat[16][16];
  alignas(16) uint8_t next[16][16];
  constexpr PatternShuffles() : repeat{}, next{} {
    for (int d = 1; d < 16; ++d)
      for (int i = 0; i < 16; ++i) {
        repeat[d][i] = static_cast<uint8_t>(i % d);
        next[d][i] = static_cast<uint8_t>((16 + i) % d);
      }
  }
};
constexpr PatternShuffles kPatterns;

// The same, with a pattern shorter than 16 bytes made in a register from its
// one period and stored 16 bytes at a time: byte moves and 8-byte moves that
// read back what the last ones wrote each wait for those writes. The first
// load reads up to 15 bytes past the match's start, inside the room left for
// over-copies; only its first `distance` bytes are used.
__attribute__((target("ssse3"))) inline void copy_match_fast_ssse3(uint8_t* op, size_t distance,
                                                                   size_t length) {
  if (distance >= 16) {
    for (size_t i = 0; i < length; i += 16) copy16(op + i, op + i - distance);
    return;
  }
  const auto* period = reinterpret_cast<const __m128i*>(op - distance);
  const auto* repeat = reinterpret_cast<const __m128i*>(kPatterns.repeat[distance]);
  __m128i v = _mm_shuffle_epi8(_mm_loadu_si128(period), _mm_load_si128(repeat));
  const __m128i next = _mm_load_si128(reinterpret_cast<const __m128i*>(kPatterns.next[distance]));
  for (size_t i = 0; i < length; i += 16) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(op + i), v);
    v = _mm_shuffle_epi8(v, next);
  }
}
#endif

// A match inside the output, in the form the decoder's processor runs.
template <bool kBmi>
[[gnu::always_inline]] inline void copy_match_in(uint8_t* op, size_t distance, size_t length) {
#if defined(__x86_64__) || defined(__i386__)
  if constexpr (kBmi) return copy_match_fast_ssse3(op, distance, length);
#endif
  copy_match_fast(op, distance, length);
}

// The distance and length fields of medium (low half) and long matches (high
// half) in the token read as a big-endian word f g h x, each as its first bit
// and its width (first | width << 8): medium 10dddddd ddddllll, long
// 11dddddd dddddddd llllllll. Bit 6 of f picks the half.
constexpr uint64_t kMatchFields =
    (20 | 10 << 8) | (16 | 4 << 8) << 16 | uint64_t{(16 | 14 << 8) | (8 | 8 << 8) << 16} << 32;

template <bool kBmi>
[[gnu::always_inline]] inline uint32_t bit_field(uint32_t w, uint32_t field) {
#if defined(__x86_64__) || defined(__i386__)
  if constexpr (kBmi) {
    uint32_t v;
    asm("bextr %2, %1, %0" : "=r"(v) : "r"(w), "r"(field));
    return v;
  }
#endif
  return (w >> (field & 0xFF)) & ((1u << ((field >> 8) & 0xFF)) - 1);
}

// The first byte and the big-endian word of the token at p + i. On x86 the
// loads add the index themselves: a separate add would lengthen the chain from
// one token's first byte to the next, which is what the decoder waits on. The
// compiler would fold the index into an add of its own, so the loads are
// spelled out; the clobber keeps them after any write to the stream.
template <bool kBmi>
[[gnu::always_inline]] inline void token_at(const uint8_t* p, size_t i, uint32_t& f, uint32_t& w) {
#if defined(__x86_64__) || defined(__i386__)
  if constexpr (kBmi) {
    asm("movzbl (%1,%2), %0" : "=r"(f) : "r"(p), "r"(i) : "memory");
    asm("movl (%1,%2), %0" : "=r"(w) : "r"(p), "r"(i) : "memory");
    w = __builtin_bswap32(w);
    return;
  }
#endif
  f = p[i];
  std::memcpy(&w, p + i, 4);
  w = __builtin_bswap32(w);
}

struct LzState {
  const uint8_t* ip;
  uint8_t* op;
  unsigned control;  // the tokens left in the group, the next at bit 7
  int left;
};

// Applies the delta stage to the output as it goes, a chunk at a time well
// behind the last bytes a match can still read, while they are in the cache.
struct DeltaBehind {
  uint8_t* base = nullptr;  // none: no delta stage
  size_t done = 0;
};
constexpr size_t kDeltaChunk = 4096;
void delta_range(uint8_t* p, size_t from, size_t to);

// Whole groups far from both ends. The control byte sits at the top of a word
// with a stop bit below it: its leading zeros count the literals before the
// next coded token, all copied with one 8-byte move. Medium and long matches
// are told apart by arithmetic, not by a branch that would miss at every other
// token. From kMaxDistance into the output on (kFar) no distance is checked
// against the start. A group starts below two limits, one in the stream and
// one in the output; the output's is also where the far part starts and where
// the delta stage next has a chunk to do, so that a group checks only two.
template <bool kFar, bool kBmi>
[[gnu::always_inline]] inline LzState lz_groups(LzState s, const uint8_t* iend, uint8_t* base,
                                                uint8_t* oend, DeltaBehind& delta) {
  const uint8_t* ip = s.ip;
  uint8_t* op = s.op;
  if (iend - ip < kGroupIn || oend - op < kGroupOut) return {ip, op, 0, 0};
  const uint8_t* const ilimit = iend - kGroupIn + 1;
  const size_t out_room = static_cast<size_t>(oend - base - kGroupOut) + 1;
  for (;;) {
    size_t limit = out_room;
    if (!kFar)
      limit = std::min<size_t>(limit, kMaxDistance);
    else if (delta.base)
      limit = std::min(limit, delta.done + kMaxDistance + kDeltaChunk);
    uint8_t* const olimit = base + limit;
    while (ip < ilimit && op < olimit) {
      const uint32_t control = *ip;
      // 2c + 1 has 23 leading zeros more than c has within its byte, 8 for c = 0
      uint32_t literals = static_cast<uint32_t>(__builtin_clz(control * 2 + 1)) - 23;
      copy8(op, ip + 1);
      op += literals;
      uint32_t bits = ((control << 24) | 0x00800000u) << literals;
      if (bits == 0x80000000u) {  // eight literals
        ip += 9;
        continue;
      }
      ++ip;
      for (;;) {
        // The token is at ip + literals; its literals are copied.
        uint32_t f, w;
        token_at<kBmi>(ip, literals, f, w);
        ip += literals;
        bits <<= 1;
        literals = static_cast<uint32_t>(__builtin_clz(bits));  // after this token
        uint32_t distance, length;
        if (f >= 0x80) [[likely]] {
          const uint32_t fields = static_cast<uint32_t>(kMatchFields >> ((f >> 1) & 32));
          distance = bit_field<kBmi>(w, fields) + 1;
          length = bit_field<kBmi>(w, fields >> 16) + 3;
          ip += f >> 6;
        } else if ((f & 3) == 3) {
          copy16(op, ip + 1);
          copy16(op + 16, ip + 17);
          copy16(op + 32, ip + 33);
          const uint32_t n = (f >> 2) + 9;
          op += n;
          ip += n + 1;
          goto literals_after;
        } else {
          distance = (f >> 2) + 1;
          length = (f & 3) + 2;
          ip += 1;
        }
        // The 16-byte steps read only bytes the match does not make itself when
        // it lies at least its length back, or 16 (the second step then reads
        // what the first wrote).
        if ((length > 32) | (distance < std::min<uint32_t>(length, 16)) |
            (!kFar && distance > static_cast<size_t>(op - base))) [[unlikely]] {
          if (length >= 0xFD + 3)
            length = length == 0xFF + 3 ? 4096 : length == 0xFE + 3 ? 1024 : 256;
          if (oend - op < static_cast<ptrdiff_t>(length) + kGroupOut) {
            // Too near the end for the rest of the group: finish it token by token.
            op = copy_match(op, distance, length, base, oend);
            return {ip, op, bits >> 24, 31 - __builtin_ctz(bits)};
          }
          if (distance <= static_cast<size_t>(op - base))
            copy_match_in<kBmi>(op, distance, length);
          else
            copy_match(op, distance, length, base, oend);
          op += length;
        } else {
          // 16-byte steps may write past the match's end: later tokens overwrite
          // that. Few matches are longer than 16 bytes: the second step is left
          // to a branch rather than taken by every match.
          const uint8_t* from = op - distance;
          move16(op, from);  // from less than 16 back it overlaps what it writes
          if (length > 16) [[unlikely]]
            copy16(op + 16, from + 16);
          op += length;
        }
      literals_after:
        copy8(op, ip);
        op += literals;
        bits <<= literals;
        if (bits == 0x80000000u) {
          ip += literals;
          break;
        }
      }
    }
    if (kFar && delta.base && ip < ilimit && static_cast<size_t>(op - base) < out_room &&
        static_cast<size_t>(op - base) - delta.done >= kMaxDistance + kDeltaChunk) {
      delta_range(base, delta.done, delta.done + kDeltaChunk);
      delta.done += kDeltaChunk;
      continue;
    }
    return {ip, op, 0, 0};
  }
}

template <bool kBmi>
[[gnu::always_inline]] inline LzState lz_fast(LzState s, const uint8_t* iend, uint8_t* base,
                                              uint8_t* oend, DeltaBehind& delta) {
  s = lz_groups<false, kBmi>(s, iend, base, oend, delta);
  if (s.left == 0 && s.op - base >= kMaxDistance)
    s = lz_groups<true, kBmi>(s, iend, base, oend, delta);
  return s;
}

#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("lzcnt,bmi,bmi2,ssse3"))) LzState lz_fast_bmi(LzState s, const uint8_t* iend,
                                                                    uint8_t* base, uint8_t* oend,
                                                                    DeltaBehind& delta) {
  return lz_fast<true>(s, iend, base, oend, delta);
}
#endif
LzState lz_fast_plain(LzState s, const uint8_t* iend, uint8_t* base, uint8_t* oend,
                      DeltaBehind& delta) {
  return lz_fast<false>(s, iend, base, oend, delta);
}

// The LZ stage into `out`, with the delta stage applied behind it when asked.
size_t lz_stage(std::span<const uint8_t> in, std::span<uint8_t> out, bool with_delta) {
  const uint8_t* ip = in.data();
  const uint8_t* const iend = ip + in.size();
  uint8_t* const base = out.data();
  uint8_t* op = base;
  uint8_t* const oend = base + out.size();
  DeltaBehind delta;
  if (with_delta) delta.base = base;
#if defined(__x86_64__) || defined(__i386__)
  static const bool bmi = [] {
    // LZCNT is bit 5 of ECX in the extended leaf; BMI1 and BMI2 are asked by name.
    unsigned a = 0, b = 0, c = 0, d = 0;
    const bool lzcnt = __get_cpuid(0x80000001, &a, &b, &c, &d) && (c & (1u << 5));
    return lzcnt && __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2") &&
           __builtin_cpu_supports("ssse3");
  }();
  LzState s = (bmi ? lz_fast_bmi : lz_fast_plain)({ip, op, 0, 0}, iend, base, oend, delta);
#else
  LzState s = lz_fast_plain({ip, op, 0, 0}, iend, base, oend, delta);
#endif
  ip = s.ip;
  op = s.op;
  unsigned control = s.control;
  int left = s.left;
  // Near the ends, token by token with every bound checked.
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
    size_t distance, length;
    if (f < 0x80) {
      if ((f & 3) == 3) {
        size_t n = (f >> 2) + 9;
        n = std::min<size_t>({n, static_cast<size_t>(iend - ip), static_cast<size_t>(oend - op)});
        std::memcpy(op, ip, n);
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
    op = copy_match(op, distance, length, base, oend);
  }
  // A short stream leaves the rest zero, not what the fast copies put there.
  if (op < oend) std::memset(op, 0, static_cast<size_t>(oend - op));
  if (with_delta) delta_range(base, delta.done, out.size());
  return static_cast<size_t>(op - base);
}

}  // namespace

size_t lz_decode(std::span<const uint8_t> in, std::span<uint8_t> out) {
  return lz_stage(in, out, false);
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

void delta_scalar(uint8_t* p, size_t from, size_t to) {
  for (size_t i = from; i < to; ++i) p[i] = static_cast<uint8_t>(p[i] + (i >= 3 ? p[i - 3] : 0));
}

#if defined(__x86_64__) || defined(__i386__)
// Sixteen bytes a step: the running sums within the step by shifting in the
// bytes 3, 6 and 12 places back, then the last sum of each lane before it.
__attribute__((target("ssse3"))) void delta_ssse3(uint8_t* p, size_t from, size_t to) {
  if (from > 0 && from < 16) {
    const size_t head = std::min<size_t>(16, to);
    delta_scalar(p, from, head);
    from = head;
  }
  const __m128i spread =
      _mm_setr_epi8(13, 14, 15, 13, 14, 15, 13, 14, 15, 13, 14, 15, 13, 14, 15, 13);
  // The sums so far end in the 16 bytes before `from`.
  __m128i prev = from == 0 ? _mm_setzero_si128()
                           : _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + from - 16));
  size_t i = from;
  for (; i + 16 <= to; i += 16) {
    __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    x = _mm_add_epi8(x, _mm_slli_si128(x, 3));
    x = _mm_add_epi8(x, _mm_slli_si128(x, 6));
    x = _mm_add_epi8(x, _mm_slli_si128(x, 12));
    prev = _mm_add_epi8(x, _mm_shuffle_epi8(prev, spread));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i), prev);
  }
  delta_scalar(p, i, to);
}
#endif

// The delta stage over [from, to) of a raster whose bytes before `from` are done.
void delta_range(uint8_t* p, size_t from, size_t to) {
  if (from >= to) return;
#if defined(__x86_64__) || defined(__i386__)
  static const bool ssse3 = __builtin_cpu_supports("ssse3");
  if (ssse3) return delta_ssse3(p, from, to);
#endif
  delta_scalar(p, from, to);
}

}  // namespace

void delta_decode(std::span<uint8_t> raster) { delta_range(raster.data(), 0, raster.size()); }

namespace {

// The stages after the header, into a raster of exactly R bytes.
void decode_stages(const PackedHeader& h, std::span<const uint8_t> data,
                   std::span<uint8_t> raster) {
  const size_t raw = raster.size();
  if (!(h.flags & kPackedRle)) {
    // No stage needs the whole LZ output first: the delta follows right behind.
    lz_stage(data, raster, h.flags & kPackedDelta);
    return;
  }
  // Beyond twice the raster the RLE stage never reads (each token of its input
  // yields at least half its size), so a larger claim is not allocated.
  size_t t = h.lz_length > 0 ? static_cast<size_t>(h.lz_length) : 0;
  t = std::min(t, raw * 2 + 64);
  Bytes lz(t);
  size_t produced = lz_decode(data, lz);
  rle_decode(std::span<const uint8_t>(lz).first(produced), raster);
  if (h.flags & kPackedDelta) delta_decode(raster);
}

// The pages of a new picture that is about to be written whole, taken from the
// system in one call: taken one at a time as the decode first writes each, every
// page stops the decode and evicts what it was reading back. Pictures small
// enough to come from the heap, and systems without the call, are left alone.
void take_pages(uint8_t* data, size_t size) {
#ifdef MADV_POPULATE_WRITE
  constexpr size_t kPage = 4096;
  if (size >= 64 * 1024 && reinterpret_cast<uintptr_t>(data) % kPage == 0)
    madvise(data, size, MADV_POPULATE_WRITE);  // if refused, the writes take them as before
#else
  (void)data;
  (void)size;
#endif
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
  if (target.width() != h.width || target.height() != h.height) {
    target.resize(h.width, h.height);
    take_pages(target.data(), target.size_bytes());
  }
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
