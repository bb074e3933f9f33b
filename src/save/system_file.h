#pragma once
// The system save files: save0.dat (the global bit banks and the play counter,
// with a checksum) and kaiso.dat (the recollection slots).
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "common/bytes.h"
#include "save/save_data.h"

namespace vestra {

namespace system_layout {
inline constexpr size_t kE = 0, kESize = 128;
inline constexpr size_t kCG = 128, kCGSize = 512, kCGBits = 500, kCounter = 508;
inline constexpr size_t kScene = 640, kSceneSize = 256, kSceneBits = 250;
inline constexpr size_t kRead = 896, kReadSize = 10240;
inline constexpr size_t kChecksum = 11136, kFileSize = 11140;

inline constexpr size_t kKaisoNames = 2000, kKaisoNameSize = 64, kKaisoSize = 2640;
}  // namespace system_layout

// The register's fixed starting value; the same for every write and check.
inline constexpr uint32_t kChecksumSeed = 0x56455354;

// CRC-32 (reflected IEEE 802.3 polynomial, no final inversion) from kChecksumSeed.
uint32_t system_checksum(std::span<const uint8_t> bytes);

struct SystemRecord {
  std::array<uint8_t, system_layout::kESize> E{};
  std::array<uint8_t, system_layout::kCGSize> CG{};  // the play counter in its last four bytes
  std::array<uint8_t, system_layout::kSceneSize> scene{};
  std::array<uint8_t, system_layout::kReadSize> read{};

  int32_t play_counter() const;
  void set_play_counter(int32_t n);
};

Bytes serialize_system(const SystemRecord& record);
// Nothing, with the reason, for a file of another size or a checksum that does
// not match.
std::optional<SystemRecord> parse_system(std::span<const uint8_t> image, std::string& reason);

// ORs `from` into `into` byte by byte over the first `count` bytes of both.
void merge_bits(std::span<uint8_t> into, std::span<const uint8_t> from, size_t count);

Bytes serialize_recollection(const RecollectionSlots& slots);
// A short file reads as zeros where it has no bytes.
RecollectionSlots parse_recollection(std::span<const uint8_t> image);

}  // namespace vestra
