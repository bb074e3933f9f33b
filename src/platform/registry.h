#pragma once
// The per-user key-value store that stands in for the registry: a key such as
// "Software\Brinmoor" holds sections ("oryx"), each holding named integer or
// string values. Texts cross this interface as Shift-JIS, as the engine holds them.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "common/file_lookup.h"

namespace vestra::platform {

class Registry {
 public:
  virtual ~Registry() = default;
  virtual std::optional<int32_t> read_int(std::string_view key, std::string_view section,
                                          std::string_view name) = 0;
  virtual std::optional<std::string> read_string(std::string_view key, std::string_view section,
                                                 std::string_view name) = 0;
  // False when the value could not be stored (a refused key, a failed write).
  virtual bool write_int(std::string_view key, std::string_view section, std::string_view name,
                         int32_t value) = 0;
  virtual bool write_string(std::string_view key, std::string_view section,
                            std::string_view name, std::string_view value) = 0;
};

// Section and value names compare without regard to the case of ASCII letters,
// as the registry compares them; a map keeps the spelling it was given first.
// For UTF-8 names: the bytes of other characters are all 0x80 or above.
struct NameLess {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const;
};

// One section's values, as text.
using IniSection = std::map<std::string, std::string, NameLess>;
using IniFile = std::map<std::string, IniSection, NameLess>;

// The store in memory: headless runs without a settings folder.
class MemoryRegistry : public Registry {
 public:
  std::optional<int32_t> read_int(std::string_view key, std::string_view section,
                                  std::string_view name) override;
  std::optional<std::string> read_string(std::string_view key, std::string_view section,
                                         std::string_view name) override;
  bool write_int(std::string_view key, std::string_view section, std::string_view name,
                 int32_t value) override;
  bool write_string(std::string_view key, std::string_view section, std::string_view name,
                    std::string_view value) override;

 private:
  // By key, section and value name, each upper-cased as Shift-JIS.
  std::map<std::string, std::string> values_;
};

// The store on disk: "<root>/<key with '\' as folder separator>.ini", one INI
// section per sub-key. Strings are kept as UTF-8 so the files can be read and
// edited by hand.
class IniRegistry : public Registry {
 public:
  explicit IniRegistry(std::filesystem::path root) : root_(std::move(root)) {}

  std::optional<int32_t> read_int(std::string_view key, std::string_view section,
                                  std::string_view name) override;
  std::optional<std::string> read_string(std::string_view key, std::string_view section,
                                         std::string_view name) override;
  bool write_int(std::string_view key, std::string_view section, std::string_view name,
                 int32_t value) override;
  bool write_string(std::string_view key, std::string_view section, std::string_view name,
                    std::string_view value) override;

  // The file a key is kept in; nothing for a key that would leave the root
  // (an empty, "." or ".." component, or one holding '/'). A folder or file
  // already there under another case of the same letters is the one used.
  std::optional<std::filesystem::path> file_for(std::string_view key) const;
  const std::filesystem::path& root() const { return root_; }

 private:
  std::optional<std::string> read_raw(std::string_view key, std::string_view section,
                                      std::string_view name);
  bool write_raw(std::string_view key, std::string_view section, std::string_view name,
                 std::string_view text);

  std::filesystem::path root_;
  // A key's folders and file are found on disk in any letter case.
  FileLookup files_;
  // The folders whose stale temporary files have been removed.
  std::set<std::filesystem::path> cleaned_;
  // Files that are there but cannot be read: never written over, reported once.
  std::set<std::filesystem::path> unreadable_;
};

// INI text <-> sections. Lines that are neither "[section]", "name=value", blank
// nor a ";" or "#" comment are skipped, each with one line on standard error
// naming the origin and line number.
IniFile parse_ini(std::string_view text, std::string_view origin);
std::string format_ini(const IniFile& file);

// Whether a section or value name (UTF-8) can be stored: not empty, no "[]=" or
// line breaks, no blanks at either end.
bool valid_ini_name(std::string_view utf8);

// Parses a whole decimal integer (optional sign); nothing for anything else or
// a value outside 32 bits.
std::optional<int32_t> parse_int(std::string_view text);

}  // namespace vestra::platform
