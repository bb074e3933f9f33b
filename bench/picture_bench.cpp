// Decoding an 800x600 photo-like picture as a packed picture, beside
// libjpeg-turbo decoding the same picture as a quality-90 baseline JPEG.
#include <benchmark/benchmark.h>
#include <sys/mman.h>

#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <immintrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "archive/jpeg_picture.h"
#include "archive/packed_picture.h"
#include "archive/packed_picture_encoder.h"
#include "ratio_report.h"

namespace {

using namespace vestra;

// Soft gradients, shaded shapes, flat areas and fine grain, as a drawn scene has.
Surface photo_like() {
  Surface s(800, 600);
  std::mt19937 rng(11);
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x) {
      uint8_t* p = s.row(y) + x * 3;
      double sky = 0.5 + 0.5 * std::sin(x * 0.004 + y * 0.002);
      double dx = x - 520, dy = y - 330;
      bool disc = dx * dx + dy * dy < 150 * 150;
      bool wall = y > 420 && x < 300;
      int grain = static_cast<int>(rng() % 7) - 3;
      int b = wall ? 90 : disc ? 60 + static_cast<int>(dy / 3) : static_cast<int>(120 + 100 * sky);
      int g = wall ? 80 : disc ? 140 - static_cast<int>(dx / 4) : static_cast<int>(90 + 60 * sky);
      int r = wall ? 70 : disc ? 200 : static_cast<int>(40 + 40 * sky);
      if (!wall) b += grain, g += grain, r += grain;
      p[0] = static_cast<uint8_t>(std::clamp(b, 0, 255));
      p[1] = static_cast<uint8_t>(std::clamp(g, 0, 255));
      p[2] = static_cast<uint8_t>(std::clamp(r, 0, 255));
    }
  return s;
}

struct Encoded {
  Surface picture = photo_like();
  Bytes packed = *encode_packed_picture(picture);
  Bytes jpeg = encode_jpeg(picture, 90);
};

const Encoded& encoded() {
  static const Encoded e;
  return e;
}

// A fresh 800x600 target whose pages are taken from the system in one call,
// as the decoder takes them for a new picture it is about to write whole.
Surface fresh_target() {
  Surface target(800, 600);
#ifdef MADV_POPULATE_WRITE
  madvise(target.data(), target.size_bytes(), MADV_POPULATE_WRITE);
#endif
  return target;
}

// Both decoders into a fresh picture each time: the JPEG decoder always builds
// its picture anew, so the packed decoder gets a target that it has to size.
void JpegDecode(benchmark::State& state) {
  const Encoded& e = encoded();
  for (auto _ : state) {
    Surface target;
    decode_jpeg(e.jpeg, target);
    benchmark::DoNotOptimize(target.data());
  }
  state.counters["bytes"] = static_cast<double>(e.jpeg.size());
}
BENCHMARK(JpegDecode);

void PackedDecode(benchmark::State& state) {
  const Encoded& e = encoded();
  for (auto _ : state) {
    Surface target;
    decode_packed_picture(e.packed, target);
    benchmark::DoNotOptimize(target.data());
  }
  state.counters["bytes"] = static_cast<double>(e.packed.size());
  state.counters["flags"] = e.packed[2];
}
BENCHMARK(PackedDecode);

// Into a picture that already has the size, as the engine's backgrounds have.
void PackedDecodeSized(benchmark::State& state) {
  const Encoded& e = encoded();
  Surface target(800, 600);
  for (auto _ : state) {
    decode_packed_picture(e.packed, target);
    benchmark::DoNotOptimize(target.data());
  }
}
BENCHMARK(PackedDecodeSized);

// The stages on their own: the LZ stream into the raster, then the delta stage
// over it, which is what the encoder chooses for this picture.
void PackedLzStage(benchmark::State& state) {
  const Encoded& e = encoded();
  Bytes raster(e.picture.size_bytes());
  const auto data = std::span<const uint8_t>(e.packed).subspan(kPackedHeaderSize);
  for (auto _ : state) {
    lz_decode(data, raster);
    benchmark::DoNotOptimize(raster.data());
  }
}
BENCHMARK(PackedLzStage);

void PackedDeltaStage(benchmark::State& state) {
  Bytes raster(encoded().picture.size_bytes(), 3);
  for (auto _ : state) {
    delta_decode(raster);
    benchmark::DoNotOptimize(raster.data());
  }
}
BENCHMARK(PackedDeltaStage);

// Only the walk from token to token that every decoder of the stream has to
// make one step after another, nothing copied: what the LZ stage cannot go below.
// With LZCNT as the decoder has it (BSR would make the count of literals the
// longer chain).
#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("lzcnt")))
#endif
size_t walk_tokens(const uint8_t* ip, const uint8_t* iend) {
  size_t tokens = 0;
  while (iend - ip > 1 + 8 * 41) {
    uint32_t bits = (uint32_t{*ip++} << 24) | 0x00800000u;
    for (;;) {
      const int literals = __builtin_clz(bits);
      ip += literals;
      bits <<= literals;
      if (bits == 0x80000000u) break;
      bits <<= 1;
      const unsigned f = *ip;
      // branches, as a decoder has them: a select would lengthen each step
      if (f >= 0x80)
        ip += f >> 6;
      else if ((f & 3) == 3)
        ip += (f >> 2) + 10;
      else
        ip += 1;
      ++tokens;
    }
  }
  return tokens;
}

void PackedTokenWalk(benchmark::State& state) {
  const Encoded& e = encoded();
#if defined(__x86_64__) || defined(__i386__)
  unsigned a = 0, b = 0, c = 0, d = 0;
  if (!__get_cpuid(0x80000001, &a, &b, &c, &d) || !(c & (1u << 5))) {
    state.SkipWithError("no LZCNT");
    return;
  }
#endif
  for (auto _ : state) {
    size_t tokens = walk_tokens(e.packed.data() + kPackedHeaderSize, e.packed.data() + e.packed.size());
    benchmark::DoNotOptimize(tokens);
  }
}
BENCHMARK(PackedTokenWalk);

// The work each piece of the stream asks for, and no more: the decoder's
// loop over the tokens, with the stream trusted instead of checked. No bound
// is checked but the output's end once a group, the stream is read from a copy
// with room for the over-reads, no distance is checked against the start, and
// the last bytes of the picture are left to a plain loop. Each piece is copied
// as the decoder copies it: the literals after a token 8 bytes at once, a match
// of up to 16 bytes (32 in a second step) at least its length or 16 back in one
// 16-byte move, a longer one 16 bytes a step, one shorter back from its pattern
// in a register. Its pages are taken as the decoder takes them; the delta stage
// is measured apart (PackedDeltaStage).
#if defined(__x86_64__) || defined(__i386__)
struct Shuffles {
  alignas(16) uint8_t repeat[16][16];
  alignas(16) uint8_t next[16][16];
  constexpr Shuffles() : repeat{}, next{} {
    for (int d = 1; d < 16; ++d)
      for (int i = 0; i < 16; ++i) {
        repeat[d][i] = static_cast<uint8_t>(i % d);
        next[d][i] = static_cast<uint8_t>((16 + i) % d);
      }
  }
};
constexpr Shuffles kShuffles;

__attribute__((target("ssse3"))) inline void pattern(uint8_t* to, size_t distance, size_t length) {
  __m128i v = _mm_shuffle_epi8(
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(to - distance)),
      _mm_load_si128(reinterpret_cast<const __m128i*>(kShuffles.repeat[distance])));
  const __m128i n = _mm_load_si128(reinterpret_cast<const __m128i*>(kShuffles.next[distance]));
  for (size_t i = 0; i < length; i += 16, v = _mm_shuffle_epi8(v, n))
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), v);
}

__attribute__((target("lzcnt,bmi,bmi2,ssse3")))
void decode_pieces(const uint8_t* ip, uint8_t* const base, uint8_t* const oend) {
  uint8_t* op = base;
  auto copy8 = [](uint8_t* to, const uint8_t* from) { std::memcpy(to, from, 8); };
  auto copy16 = [](uint8_t* to, const uint8_t* from) { std::memcpy(to, from, 16); };
  auto move16 = [](uint8_t* to, const uint8_t* from) {  // the two may overlap
    uint8_t bytes[16];
    std::memcpy(bytes, from, 16);
    std::memcpy(to, bytes, 16);
  };
  unsigned control = 0;
  int left = 0;
  while (oend - op >= 8 * 48 + 64) {
    control = *ip;
    uint32_t literals = static_cast<uint32_t>(__builtin_clz(control * 2 + 1)) - 23;
    copy8(op, ip + 1);
    op += literals;
    uint32_t bits = ((control << 24) | 0x00800000u) << literals;
    ++ip;
    if (bits == 0x80000000u) {
      ip += 8;
      continue;
    }
    for (;;) {
      const uint32_t f = ip[literals];
      uint32_t w;
      std::memcpy(&w, ip + literals, 4);
      w = __builtin_bswap32(w);
      ip += literals;
      bits <<= 1;
      literals = static_cast<uint32_t>(__builtin_clz(bits));
      uint32_t distance, length;
      if (f >= 0x80) [[likely]] {
        // the fields of a medium (low half) or long match (high half), each as
        // its first bit and width, picked without a branch
        constexpr uint64_t kFields = (20 | 10 << 8) | (16 | 4 << 8) << 16 |
                                     uint64_t{(16 | 14 << 8) | (8 | 8 << 8) << 16} << 32;
        const uint32_t fields = static_cast<uint32_t>(kFields >> ((f >> 1) & 32));
        distance = __bextr_u32(w, fields & 0xFFFF) + 1;
        length = __bextr_u32(w, fields >> 16) + 3;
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
        distance = (f >> 2) + 1, length = (f & 3) + 2;
        ip += 1;
      }
      if ((length > 32) | (distance < std::min<uint32_t>(length, 16))) [[unlikely]] {
        if (length >= 0xFD + 3) length = length == 0xFF + 3 ? 4096 : length == 0xFE + 3 ? 1024 : 256;
        if (oend - op < static_cast<ptrdiff_t>(length) + 8 * 48 + 64) {
          // the end of the picture in the plain loop below, from this match on
          left = 31 - __builtin_ctz(bits);
          control = bits >> 24;
          for (size_t i = 0; i < length && op < oend; ++i, ++op) *op = *(op - distance);
          goto tail;
        }
        if (distance >= 16) {
          for (size_t i = 0; i < length; i += 16) copy16(op + i, op + i - distance);
        } else {
          pattern(op, distance, length);
        }
      } else {
        const uint8_t* from = op - distance;
        move16(op, from);
        if (length > 16) [[unlikely]] copy16(op + 16, from + 16);
      }
      op += length;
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
tail:
  while (op < oend) {
    if (left == 0) {
      control = *ip++;
      left = 8;
    }
    const bool coded = control & 0x80;
    control <<= 1;
    --left;
    if (!coded) {
      *op++ = *ip++;
      continue;
    }
    const unsigned f = *ip++;
    size_t distance, length;
    if (f < 0x80 && (f & 3) == 3) {
      for (size_t n = (f >> 2) + 9; n > 0 && op < oend; --n) *op++ = *ip++;
      continue;
    }
    if (f < 0x80) {
      distance = (f >> 2) + 1, length = (f & 3) + 2;
    } else if (!(f & 0x40)) {
      const unsigned g = *ip++;
      distance = ((f & 0x3F) << 4) + (g >> 4) + 1, length = (g & 0x0F) + 3;
    } else {
      const unsigned g = ip[0], h = ip[1];
      ip += 2;
      distance = ((f & 0x3F) << 8) + g + 1;
      length = h == 0xFF ? 4096 : h == 0xFE ? 1024 : h == 0xFD ? 256 : h + 3;
    }
    for (size_t i = 0; i < length && op < oend; ++i, ++op) *op = *(op - distance);
  }
}

void PackedPieces(benchmark::State& state) {
  const Encoded& e = encoded();
  unsigned a = 0, b = 0, c = 0, d = 0;
  if (!__get_cpuid(0x80000001, &a, &b, &c, &d) || !(c & (1u << 5)) ||
      !__builtin_cpu_supports("bmi2") || !__builtin_cpu_supports("ssse3")) {
    state.SkipWithError("no LZCNT, BMI2 or SSSE3");
    return;
  }
  // The stream with room after it for the over-reads of its last group.
  Bytes stream(e.packed.begin() + kPackedHeaderSize, e.packed.end());
  stream.resize(stream.size() + 512);
  // The picture the decoder makes, as a check that the same work is done.
  {
    Surface target(800, 600);
    decode_pieces(stream.data(), target.data(), target.data() + target.size_bytes());
    delta_decode({target.data(), target.size_bytes()});
    if (std::memcmp(target.data(), e.picture.data(), target.size_bytes()) != 0) {
      state.SkipWithError("the pieces do not make the picture");
      return;
    }
  }
  for (auto _ : state) {
    Surface target = fresh_target();
    decode_pieces(stream.data(), target.data(), target.data() + target.size_bytes());
    benchmark::DoNotOptimize(target.data());
  }
}
BENCHMARK(PackedPieces);
#endif

// A fresh 800x600 target written once: the pages a decode into a new picture
// must take from the system and fill.
void FreshTarget(benchmark::State& state) {
  for (auto _ : state) {
    Surface target = fresh_target();
    std::memset(target.data(), 0, target.size_bytes());
    benchmark::DoNotOptimize(target.data());
  }
}
BENCHMARK(FreshTarget);

// The copies the stream asks for, read from it once beforehand: each literal
// run of a group (literals one after another in the stream, no control byte
// between them) and each match, with its length and where its bytes come from.
struct Copy {
  uint32_t from;  // offset in the stream for a literal run, distance back for a match
  uint32_t length;
  bool match;
};

std::vector<Copy> stream_copies(std::span<const uint8_t> in, size_t out_size) {
  std::vector<Copy> copies;
  size_t ip = 0, op = 0;
  while (op < out_size && ip < in.size()) {
    unsigned control = in[ip++];
    bool run_open = false;  // the last copy is a literal run that this group may extend
    for (int t = 0; t < 8 && op < out_size && ip < in.size(); ++t, control <<= 1) {
      if (!(control & 0x80)) {
        if (run_open) {
          ++copies.back().length;
        } else {
          copies.push_back({static_cast<uint32_t>(ip), 1, false});
          run_open = true;
        }
        ++ip, ++op;
        continue;
      }
      const unsigned f = in[ip++];
      uint32_t distance = 0, length = 0;
      if (f < 0x80 && (f & 3) == 3) {
        length = (f >> 2) + 9;
        if (run_open) {
          copies.back().length += length;  // its bytes follow the earlier literals'
        } else {
          copies.push_back({static_cast<uint32_t>(ip), length, false});
          run_open = true;
        }
        ip += length, op += length;
        continue;
      }
      run_open = false;
      if (f < 0x80) {
        distance = (f >> 2) + 1, length = (f & 3) + 2;
      } else if (!(f & 0x40)) {
        const unsigned g = in[ip++];
        distance = ((f & 0x3F) << 4) + (g >> 4) + 1, length = (g & 0x0F) + 3;
      } else {
        const unsigned g = in[ip], h = in[ip + 1];
        ip += 2;
        distance = ((f & 0x3F) << 8) + g + 1;
        length = h == 0xFF ? 4096 : h == 0xFE ? 1024 : h == 0xFD ? 256 : h + 3;
      }
      copies.push_back({distance, length, true});
      op += length;
    }
  }
  return copies;
}

// The bytes the stream's copies move, moved in bulk into a fresh target: its
// literal bytes from the stream in one piece, then its match bytes from the
// output 4 KB behind, 4 KB at a time, as a decoder reads matches from what it
// has just written. The same bytes and pages as the decode, none of its pieces.
void PackedBulkCopies(benchmark::State& state) {
  const Encoded& e = encoded();
  const uint8_t* stream = e.packed.data() + kPackedHeaderSize;
  const std::vector<Copy> copies =
      stream_copies({stream, e.packed.size() - kPackedHeaderSize}, e.picture.size_bytes());
  size_t literal_bytes = 0, match_bytes = 0;
  for (const Copy& c : copies) (c.match ? match_bytes : literal_bytes) += c.length;
  const size_t size = e.picture.size_bytes();
  // The picture is made by the stream's copies and nothing else; a long last
  // match may reach past its end.
  if (literal_bytes + match_bytes < size || literal_bytes < 4096) {
    state.SkipWithError("the stream's copies do not fill the picture");
    return;
  }
  for (auto _ : state) {
    Surface target = fresh_target();
    uint8_t* const base = target.data();
    std::memcpy(base, stream, literal_bytes);
    for (size_t op = literal_bytes; op < size; op += 4096)
      std::memcpy(base + op, base + op - 4096, std::min<size_t>(4096, size - op));
    benchmark::DoNotOptimize(target.data());
  }
  state.counters["literal_bytes"] = static_cast<double>(literal_bytes);
  state.counters["match_bytes"] = static_cast<double>(match_bytes);
  state.counters["copies"] = static_cast<double>(copies.size());
}
BENCHMARK(PackedBulkCopies);

}  // namespace

int main(int argc, char** argv) {
  auto ns = vestra::bench::run_repeated_with_ratios(argc, argv, 7,
                                          {{"PackedDecode", "JpegDecode"},
                                           {"PackedDecodeSized", "JpegDecode"},
                                           {"PackedLzStage", "JpegDecode"},
                                           {"PackedDeltaStage", "JpegDecode"},
                                           {"PackedTokenWalk", "JpegDecode"}});
  // The decode beside its floor: the walk no decoder of the stream avoids, the
  // delta stage and a fresh target.
  auto floor = [&](const char* kind) {
    return ns[std::string("PackedTokenWalk") + kind] + ns[std::string("PackedDeltaStage") + kind] +
           ns[std::string("FreshTarget") + kind];
  };
  if (ns.count("PackedDecode") && floor("") > 0 && floor("#fastest") > 0)
    std::printf("PackedDecode/vs_floor ratio=%.3f fastest_ratio=%.3f\n", ns["PackedDecode"] / floor(""),
                ns["PackedDecode#fastest"] / floor("#fastest"));
  // Beside the floor that also moves the bytes of the stream's copies: the
  // walk, the delta stage and the copies' bytes moved in bulk into a fresh target.
  auto copy_floor = [&](const char* kind) {
    return ns[std::string("PackedTokenWalk") + kind] + ns[std::string("PackedDeltaStage") + kind] +
           ns[std::string("PackedBulkCopies") + kind];
  };
  if (ns.count("PackedDecode") && ns.count("PackedBulkCopies") && copy_floor("") > 0 &&
      copy_floor("#fastest") > 0)
    std::printf("PackedDecode/vs_copy_floor ratio=%.3f fastest_ratio=%.3f\n",
                ns["PackedDecode"] / copy_floor(""),
                ns["PackedDecode#fastest"] / copy_floor("#fastest"));
  // Beside the floor of the work each piece asks for: the loop over the pieces
  // with the stream trusted, into a fresh target, and the delta stage.
  auto piece_floor = [&](const char* kind) {
    return ns[std::string("PackedPieces") + kind] + ns[std::string("PackedDeltaStage") + kind];
  };
  if (ns.count("PackedDecode") && ns.count("PackedPieces") && piece_floor("") > 0 &&
      piece_floor("#fastest") > 0)
    std::printf("PackedDecode/vs_piece_floor ratio=%.3f fastest_ratio=%.3f\n",
                ns["PackedDecode"] / piece_floor(""),
                ns["PackedDecode#fastest"] / piece_floor("#fastest"));
}
