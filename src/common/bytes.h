#pragma once
// Little-endian field access for the engine's fixed file layouts. Readers never
// step outside the span they are given: a field past the end reads as zero.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vestra {

using Bytes = std::vector<uint8_t>;

inline uint16_t read_u16le(std::span<const uint8_t> b, size_t at) {
  if (at > b.size() || b.size() - at < 2) return 0;
  return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}

inline uint32_t read_u32le(std::span<const uint8_t> b, size_t at) {
  if (at > b.size() || b.size() - at < 4) return 0;
  return static_cast<uint32_t>(b[at]) | (static_cast<uint32_t>(b[at + 1]) << 8) |
         (static_cast<uint32_t>(b[at + 2]) << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

inline int32_t read_i32le(std::span<const uint8_t> b, size_t at) {
  return static_cast<int32_t>(read_u32le(b, at));
}

inline void write_u16le(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

inline void write_u32le(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

inline void append_u32le(Bytes& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

inline void append_u16le(Bytes& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

// A fixed-length text field: the bytes up to the first NUL, or the whole field.
inline std::string_view fixed_text(std::span<const uint8_t> field) {
  size_t n = 0;
  while (n < field.size() && field[n] != 0) ++n;
  return {reinterpret_cast<const char*>(field.data()), n};
}

// Writes text into a fixed field, truncated so that a terminating NUL always fits,
// and zero-fills the rest.
inline void put_fixed_text(std::span<uint8_t> field, std::string_view text) {
  if (field.empty()) return;
  size_t n = std::min(text.size(), field.size() - 1);
  std::memcpy(field.data(), text.data(), n);
  std::memset(field.data() + n, 0, field.size() - n);
}

}  // namespace vestra
