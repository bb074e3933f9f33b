/*
 * Packs a picture raster through optional delta and RLE stages, then an LZ stage that always runs,
 * behind a 16-byte header; without given flags, it tries the four combinations and keeps the
 * smallest. The LZ coder walks its input once: Finder proposes an earlier match, worth decides
 * whether it pays, and LzWriter emits tokens, while unmatched bytes wait as pending literals.
 * Positions must enter Finder in rising order and once each, because its chains run from newest to
 * oldest.
 */
#include "archive/packed_picture_encoder.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace vestra {

namespace {

// A distance minus one must fit the 14 bits of the long match token, hence 16384.
constexpr size_t kWindow = 16384, kMaxMatch = 4096;
constexpr int kHashBits = 16, kChainDepth = 24;

// Lengths a long match can state: 3..255, 256, 1024, 4096.
size_t long_length(size_t n) {
  // Rounding down leaves the rest for the next search: a match of 700 is coded as 256, and the
  // other 444 bytes are matched afresh.
  if (n >= 4096) return 4096;
  if (n >= 1024) return 1024;
  if (n >= 256) return 256;
  return std::min<size_t>(n, 255);
}

// Each control byte covers the next eight tokens, high bit first: 0 for a raw byte, 1 for a coded
// token. The first byte of a coded token tells its form: below 0x80 a short match or, with both
// low bits set, a literal run; 0x80 to 0xBF a medium match; from 0xC0 a long one.
class LzWriter {
 public:
  explicit LzWriter(Bytes& out) : out_(out) {}

  void literal(uint8_t b) {
    bit(false);
    out_.push_back(b);
  }
  void literal_run(const uint8_t* p, size_t n) {  // 9..40
    bit(true);
    out_.push_back(static_cast<uint8_t>(((n - 9) << 2) | 3));
    out_.insert(out_.end(), p, p + n);
  }
  // Emits one token for a match at `distance` and gives the length it covers.
  size_t match(size_t distance, size_t length) {
    bit(true);
    const size_t d = distance - 1;
    if (distance <= 32 && length <= 4) {
      // The length field takes 0 to 2 here, which keeps 3 free to mark a literal run.
      out_.push_back(static_cast<uint8_t>((d << 2) | (length - 2)));
      return length;
    }
    if (distance <= 1024 && length <= 18) {
      // Ten bits of distance and four of length: distance 100 with length 10 gives 0x86, 0x37.
      out_.push_back(static_cast<uint8_t>(0x80 | (d >> 4)));
      out_.push_back(static_cast<uint8_t>(((d & 15) << 4) | (length - 3)));
      return length;
    }
    length = long_length(length);
    out_.push_back(static_cast<uint8_t>(0xC0 | (d >> 8)));
    out_.push_back(static_cast<uint8_t>(d & 0xFF));
    // The longest plainly stated length, 255, is stored as 0xFC, so the three values above it can
    // stand for the fixed lengths.
    out_.push_back(static_cast<uint8_t>(length == 4096   ? 0xFF
                                        : length == 1024 ? 0xFE
                                        : length == 256  ? 0xFD
                                                         : length - 3));
    return length;
  }

 private:
  // Must run before the token's own bytes are pushed, since a new control byte has to precede
  // them.
  void bit(bool coded) {
    if (left_ == 0) {
      // Kept as an index because push_back may move the buffer.
      control_ = out_.size();
      out_.push_back(0);
      left_ = 8;
    }
    --left_;
    if (coded) out_[control_] |= static_cast<uint8_t>(1u << left_);
  }

  Bytes& out_;
  size_t control_ = 0;
  int left_ = 0;
};

// Whether a match is worth its token: it must cost fewer bits than the literals.
bool worth(size_t distance, size_t length) {
  if (length < 2) return false;
  // Only the one-byte form can state length 2; in the others, length - 3 would go negative.
  if (length == 2) return distance <= 32;
  size_t bytes = distance <= 32 && length <= 4 ? 1 : distance <= 1024 && length <= 18 ? 2 : 3;
  // A literal costs nine bits with its control bit. Three bytes beyond distance 1024 still pay: 27
  // bits against 25.
  return length * 9 > bytes * 8 + 1;
}

// How many bytes the token for a match of `length` covers.
size_t covered(size_t distance, size_t length) {
  if (distance <= 32 && length <= 4) return length;
  if (distance <= 1024 && length <= 18) return length;
  return long_length(length);
}

// Hash chains over three-byte strings: head holds the newest position for a hash, prev links each
// position to the one before it, and -1 ends a chain.
struct Finder {
  std::span<const uint8_t> data;
  std::vector<int32_t> head, prev;
  std::vector<int32_t> pair;  // last position of each two-byte pair

  explicit Finder(std::span<const uint8_t> d)
      : data(d), head(size_t{1} << kHashBits, -1), prev(d.size(), -1), pair(65536, -1) {}

  static uint32_t hash(const uint8_t* p) {
    uint32_t v = p[0] | (p[1] << 8) | (p[2] << 16);
    return (v * 2654435761u) >> (32 - kHashBits);
  }

  void insert(size_t i) {
    if (i + 1 < data.size()) pair[data[i] | (data[i + 1] << 8)] = static_cast<int32_t>(i);
    if (i + 2 >= data.size()) return;
    uint32_t h = hash(&data[i]);
    prev[i] = head[h];
    head[h] = static_cast<int32_t>(i);
  }

  // The source may run on into the bytes being matched, so distance 1 describes a run of one
  // value.
  size_t length_at(size_t i, size_t from, size_t limit) const {
    size_t n = 0;
    while (n < limit && data[from + n] == data[i + n]) ++n;
    return n;
  }

  // The best match at i, preferring length and then nearness: {distance, length}.
  std::pair<size_t, size_t> best(size_t i) const {
    const size_t limit = std::min(kMaxMatch, data.size() - i);
    size_t best_len = 0, best_dist = 0;
    if (limit >= 3) {
      int depth = kChainDepth;
      for (int32_t c = head[hash(&data[i])]; c >= 0 && depth-- > 0; c = prev[c]) {
        size_t d = i - static_cast<size_t>(c);
        // Older candidates are farther still, so the walk can stop.
        if (d > kWindow) break;
        // A candidate that differs at this byte cannot beat the best length. The index stays in
        // range because a match reaching limit ends the loop.
        if (data[c + best_len] != data[i + best_len]) continue;
        size_t n = length_at(i, static_cast<size_t>(c), limit);
        if (n > best_len) {
          best_len = n;
          best_dist = d;
          if (n == limit) break;
        }
      }
    }
    if (best_len < 3 && limit >= 2) {
      int32_t c = pair[data[i] | (data[i + 1] << 8)];
      if (c >= 0 && i - static_cast<size_t>(c) <= 32) {
        size_t n = length_at(i, static_cast<size_t>(c), std::min<size_t>(limit, 4));
        if (n >= 2 && n > best_len) {
          best_len = n;
          best_dist = i - static_cast<size_t>(c);
        }
      }
    }
    return {best_dist, best_len};
  }
};

}  // namespace

Bytes lz_encode(std::span<const uint8_t> data) {
  Bytes out;
  out.reserve(data.size() / 2 + 64);
  LzWriter w(out);
  Finder f(data);
  size_t pending = 0;  // literals waiting before i
  auto flush = [&](size_t i) {
    const uint8_t* p = data.data() + i - pending;
    // Ten is the first length at which a run is cheaper: 89 bits against 90. With 45 pending, this
    // writes a run of 40 and leaves five single literals.
    while (pending >= 10) {
      size_t n = std::min<size_t>(pending, 40);
      w.literal_run(p, n);
      p += n;
      pending -= n;
    }
    for (; pending; --pending) w.literal(*p++);
  };
  size_t i = 0;
  while (i < data.size()) {
    auto [dist, len] = f.best(i);
    if (!worth(dist, len)) {
      f.insert(i);
      ++pending;
      ++i;
      continue;
    }
    // One step of lazy matching: a clearly longer match one byte on wins.
    if (i + 1 < data.size() && len < 64) {
      // Makes i available as a distance 1 source for the search at i + 1.
      f.insert(i);
      auto [d2, l2] = f.best(i + 1);
      if (worth(d2, l2) && l2 > len + 1) {
        // The skipped byte becomes a literal; pending and i move together because flush finds its
        // bytes at i - pending.
        ++pending;
        ++i;
        dist = d2;
        len = l2;
      } else {
        flush(i);
        size_t n = w.match(dist, covered(dist, len));
        // Starts at 1 because i is already in the chains; a second insert would link it to itself.
        for (size_t k = 1; k < n; ++k) f.insert(i + k);
        i += n;
        continue;
      }
    }
    flush(i);
    size_t n = w.match(dist, covered(dist, len));
    for (size_t k = 0; k < n; ++k) f.insert(i + k);
    i += n;
  }
  flush(i);
  return out;
}

Bytes rle_encode(std::span<const uint8_t> data) {
  Bytes out;
  out.reserve(data.size() + data.size() / 128 + 16);
  const size_t n = data.size();
  size_t literal_start = 0, i = 0;
  auto flush = [&](size_t end) {
    while (literal_start < end) {
      size_t k = std::min<size_t>(end - literal_start, 128);
      out.push_back(static_cast<uint8_t>(k - 1));
      out.insert(out.end(), data.begin() + literal_start, data.begin() + literal_start + k);
      literal_start += k;
    }
  };
  while (i < n) {
    // The unit whose run saves the most bytes here.
    size_t best_unit = 0, best_count = 0;
    long best_gain = 0;
    for (size_t unit = 1; unit <= 4 && i + unit <= n; ++unit) {
      size_t same = 0;
      // Caps the count at 8192 units, as count - 1 has 13 bits in the token.
      const size_t limit = std::min(n - i - unit, 8192 * unit - unit);
      while (same < limit && data[i + unit + same] == data[i + same]) ++same;
      size_t count = (unit + same) / unit;
      long gain = static_cast<long>(count * unit) - static_cast<long>(2 + unit);
      // A wider unit must save at least two bytes more than the best so far. Five equal bytes are
      // the shortest single-byte run taken: 5 - 3 = 2.
      if (count >= 2 && gain > best_gain + 1) {
        best_gain = gain;
        best_unit = unit;
        best_count = count;
      }
    }
    if (best_gain < 2) {
      ++i;
      continue;
    }
    flush(i);
    const size_t c = best_count - 1;
    // Three repeats of a three-byte unit give 0xC0, 0x02, then the unit once. Literal headers stay
    // below 0x80.
    out.push_back(static_cast<uint8_t>(0x80 | ((best_unit - 1) << 5) | (c >> 8)));
    out.push_back(static_cast<uint8_t>(c & 0xFF));
    out.insert(out.end(), data.begin() + i, data.begin() + i + best_unit);
    i += best_count * best_unit;
    literal_start = i;
  }
  flush(n);
  return out;
}

void delta_encode(std::span<uint8_t> raster) {
  uint8_t prev[3] = {0, 0, 0};
  for (size_t i = 0; i < raster.size(); ++i) {
    uint8_t v = raster[i];
    // Differences wrap modulo 256, so 250 followed by 10 stores 16. The lanes carry on across row
    // ends.
    raster[i] = static_cast<uint8_t>(v - prev[i % 3]);
    prev[i % 3] = v;
  }
}

std::optional<Bytes> encode_packed_picture(const Surface& picture, uint8_t flags) {
  if (picture.width() > 65535 || picture.height() > 65535) return std::nullopt;
  const size_t row = static_cast<size_t>(picture.width()) * 3;
  // Rows are copied one by one to drop any padding between them.
  Bytes raster(row * picture.height());
  for (int y = 0; y < picture.height(); ++y)
    if (row) std::memcpy(raster.data() + y * row, picture.row(y), row);
  if (flags & kPackedDelta) delta_encode(raster);
  PackedHeader h;
  h.flags = flags & (kPackedRle | kPackedDelta);
  h.width = static_cast<uint16_t>(picture.width());
  h.height = static_cast<uint16_t>(picture.height());
  Bytes lz;
  if (flags & kPackedRle) {
    Bytes rle = rle_encode(raster);
    h.lz_length = static_cast<int32_t>(rle.size());
    lz = lz_encode(rle);
  } else {
    h.lz_length = 0;
    lz = lz_encode(raster);
  }
  h.length = static_cast<int32_t>(lz.size());
  Bytes out(kPackedHeaderSize + lz.size());
  write_packed_header(h, out.data());
  std::copy(lz.begin(), lz.end(), out.begin() + kPackedHeaderSize);
  return out;
}

std::optional<Bytes> encode_packed_picture(const Surface& picture) {
  std::optional<Bytes> best;
  for (uint8_t flags : {uint8_t{0}, kPackedDelta, kPackedRle, uint8_t(kPackedRle | kPackedDelta)}) {
    auto e = encode_packed_picture(picture, flags);
    if (!e) return std::nullopt;
    // On a tie the earlier choice stays, so plain LZ wins over added stages.
    if (!best || e->size() < best->size()) best = std::move(e);
  }
  return best;
}

}  // namespace vestra
