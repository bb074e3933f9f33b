#pragma once
// Files found by the names the engine builds as the system the games were made
// for finds them: the letter case of ASCII letters does not matter. A game copied
// from a Windows installation or a disc holds VS_DATA.VSA or SAVE\SAVE07.DAT as
// often as vs_data.vsa.
//
// A name that exists as given is taken as it stands. Otherwise its folder is
// listed once and the listing is kept: later lookups in that folder read it again
// only when the folder has changed since (its modification time, or forget()).
#include <cstddef>
#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <unordered_map>

namespace vestra {

class FileLookup {
 public:
  // The path of `relative` (components separated by '/') under `base` (empty: the
  // current folder). Each component is taken as given when an entry of that name
  // exists; else the entry of its folder that equals it ignoring the case of
  // ASCII letters (the first in byte order if several do); else it stays as given,
  // and so do the components after it. So the result is the file to read when it
  // exists, and otherwise the one to create: in the folders found, under the
  // engine's own name.
  std::filesystem::path find(const std::filesystem::path& base, std::string_view relative) const;
  std::filesystem::path find(std::string_view relative) const { return find({}, relative); }

  // A whole path looked up the same way: from the root when it is absolute, else
  // from the current folder.
  std::filesystem::path resolve(const std::filesystem::path& path) const;

  // The engine removed or renamed an entry of `folder`: its listing is read
  // again at the next lookup that needs it. (Outside changes are seen by the
  // folder's modification time; the engine's own can fall within one tick of it.)
  void forget(const std::filesystem::path& folder);

  // How many folder listings have been read.
  size_t listings_read() const { return listings_read_; }

 private:
  struct Listing {
    bool read = false;
    dev_t device = 0;
    ino_t inode = 0;
    timespec modified{};
    // Each name with its ASCII letters in lower case -> the entry's own name.
    std::unordered_map<std::string, std::string> names;
  };
  // The entry of `folder` named `name` in any letter case; empty when none is.
  std::string entry_named(const std::filesystem::path& folder, const std::string& name) const;

  mutable std::unordered_map<std::string, Listing> listings_;
  mutable size_t listings_read_ = 0;
};

// `name` with the ASCII letters A-Z in lower case and every other byte as it is.
std::string fold_ascii_case(std::string_view name);

}  // namespace vestra
