#pragma once
// The script's state: the variable array with its V, S and G banks, the bit
// banks, the string registers and the title text.
#include <array>
#include <cstdint>
#include <string>
#include <vector>
#include <algorithm>

namespace vestra {

class BitBank {
 public:
  explicit BitBank(int bits) : bits_(bits), bytes_((bits + 7) / 8, 0) {}
  int size() const { return bits_; }
  // Outside the range: setting does nothing, testing gives false.
  bool test(int n) const { return n >= 0 && n < bits_ && (bytes_[n >> 3] >> (n & 7)) & 1; }
  void set(int n, bool on = true) {
    if (n < 0 || n >= bits_) return;
    if (on) bytes_[n >> 3] |= static_cast<uint8_t>(1 << (n & 7));
    else bytes_[n >> 3] &= static_cast<uint8_t>(~(1 << (n & 7)));
  }
  void clear() { std::fill(bytes_.begin(), bytes_.end(), 0); }
  std::vector<uint8_t>& bytes() { return bytes_; }
  const std::vector<uint8_t>& bytes() const { return bytes_; }

 private:
  int bits_;
  std::vector<uint8_t> bytes_;
};

struct Banks {
  static constexpr int kVBase = 0, kPBase = 1000, kSBase = 2000, kGBase = 3000, kSize = 3010;

  std::array<int32_t, kSize> vars{};
  BitBank F{1024}, E{1024}, T{10000}, CG{4000}, scene{2000}, read{80001};
  std::array<std::string, 10> registers;  // $0-$9, at most 63 bytes each
  std::string title_text;                 // at most 63 bytes

  int32_t& V(int n) { return vars[kVBase + n]; }
  int32_t& S(int n) { return vars[kSBase + n]; }
  int32_t& G(int n) { return vars[kGBase + n]; }
  int32_t S(int n) const { return vars[kSBase + n]; }
};

}  // namespace vestra
