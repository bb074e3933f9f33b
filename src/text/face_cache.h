#pragma once
// The faces fontconfig chose for a face name, kept in a small file in the
// user's cache folder so that a later start takes the same faces without
// starting fontconfig. The file holds the state (existence, modification time,
// size, inode) of every configuration file, font folder and cache folder the
// choice came from; when any of them, the environment fontconfig reads, or the
// fontconfig version differs, the file is not used and the faces are looked up
// again.
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vestra::font {

// The characters of a face in pages of 256, as fontconfig reports them.
struct CoveragePage {
  uint32_t base = 0;  // first character of the page
  std::array<uint32_t, 8> bits{};
  bool operator==(const CoveragePage&) const = default;
};

struct FaceRecord {
  std::string file, family;
  int index = 0;
  // Without coverage every character is asked of the face itself.
  bool has_coverage = false;
  std::vector<CoveragePage> coverage;  // sorted by base
  bool operator==(const FaceRecord&) const = default;
};

struct FaceLookup {
  std::vector<FaceRecord> faces;
  bool named_found = false;
  bool operator==(const FaceLookup&) const = default;
};

bool covers(const std::vector<CoveragePage>& pages, char32_t c);

// What the choice for `utf8_name` depends on besides the files: the name, the
// weight, the fontconfig version and the environment fontconfig reads.
std::string face_cache_key(const std::string& utf8_name, bool bold);

// $XDG_CACHE_HOME/vestra (~/.cache/vestra when it is unset); empty when
// neither is known.
std::filesystem::path face_cache_folder();
std::filesystem::path face_cache_file(const std::filesystem::path& folder, const std::string& key);

// Nothing when the file is missing, damaged, holds another key, or any of the
// files it watches has changed.
std::optional<FaceLookup> read_face_cache(const std::filesystem::path& file,
                                          const std::string& key);
// Replaces the file in one step; false when it cannot be written.
bool write_face_cache(const std::filesystem::path& file, const std::string& key,
                      const FaceLookup& lookup, const std::vector<std::string>& watched);

}  // namespace vestra::font
