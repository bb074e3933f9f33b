/*
 * Keeps the outcome of a face lookup as a line-based text file and gives it back only while what
 * the choice rested on is unchanged. A caller builds a key, hashes it into a file path and tries
 * to read; on a miss it makes the lookup itself and writes the result under the same key. Reader
 * and writer share the hex form of strings and the file-state text, so a change to either form
 * must suit both. Nothing is held in memory between calls.
 */
#include "text/face_cache.h"

#include <fontconfig/fontconfig.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace vestra::font {

namespace fs = std::filesystem;

namespace {

// Must change whenever the line layout does, so that files in the former layout are refused and
// not misread.
constexpr const char* kMagic = "vestra-faces 1";

// Hex keeps spaces and line breaks in names and paths from splitting a field or a line: "J"
// becomes "x4a", empty text "x".
std::string hex(const std::string& s) {
  static const char digits[] = "0123456789abcdef";
  std::string out = "x";  // never empty, so that a field is always there
  for (unsigned char c : s) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

bool unhex(const std::string& s, std::string& out) {
  // The "x" plus two digits a byte always makes an odd length.
  if (s.empty() || s[0] != 'x' || s.size() % 2 != 1) return false;
  out.clear();
  auto value = [](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  for (size_t i = 1; i < s.size(); i += 2) {
    const int hi = value(s[i]), lo = value(s[i + 1]);
    if (hi < 0 || lo < 0) return false;
    out += static_cast<char>(hi * 16 + lo);
  }
  return true;
}

// A file's state as far as a change of it matters: missing, or its inode,
// size and modification time.
std::string file_state(const std::string& path) {
  struct stat st {};
  // Any failure of stat counts as missing, a folder without access rights included.
  if (::stat(path.c_str(), &st) != 0) return "missing";
  std::ostringstream s;
  s << st.st_ino << ' ' << st.st_size << ' ' << st.st_mtim.tv_sec << ' ' << st.st_mtim.tv_nsec;
  return s.str();
}

// The "=" keeps a variable set to empty text ("=") apart from one that is not set ("unset").
std::string env_or_unset(const char* name) {
  const char* v = std::getenv(name);
  return v ? "=" + std::string(v) : "unset";
}

}  // namespace

bool covers(const std::vector<CoveragePage>& pages, char32_t c) {
  // Binary search, so the pages must be sorted by base. For U+3042 the base is 0x3000 and the bit
  // 0x42 = 66, which is bit 2 of word 2.
  const uint32_t base = static_cast<uint32_t>(c) & ~0xFFu;
  auto it = std::lower_bound(pages.begin(), pages.end(), base,
                             [](const CoveragePage& p, uint32_t b) { return p.base < b; });
  if (it == pages.end() || it->base != base) return false;
  const uint32_t bit = static_cast<uint32_t>(c) & 0xFFu;
  return (it->bits[bit >> 5] >> (bit & 31)) & 1u;
}

std::string face_cache_key(const std::string& utf8_name, bool bold) {
  std::ostringstream k;
  // The key must stay on one line, because the reader compares it with a single line of the file;
  // hex sees to that for the name and the variables.
  k << "name " << hex(utf8_name) << " bold " << (bold ? 1 : 0) << " fontconfig " << FcGetVersion();
  // What fontconfig reads from the environment to find its configuration and
  // to fill in a pattern's language.
  for (const char* name : {"FONTCONFIG_FILE", "FONTCONFIG_PATH", "FONTCONFIG_SYSROOT", "HOME",
                           "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "FC_LANG",
                           "LC_ALL", "LC_CTYPE", "LANG", "LANGUAGE"})
    k << ' ' << name << ' ' << hex(env_or_unset(name));
  return k.str();
}

fs::path face_cache_folder() {
  // A relative or empty value is passed over, and HOME is tried next.
  if (const char* x = std::getenv("XDG_CACHE_HOME"); x && *x == '/') return fs::path(x) / "vestra";
  if (const char* h = std::getenv("HOME"); h && *h == '/') return fs::path(h) / ".cache" / "vestra";
  return {};
}

fs::path face_cache_file(const fs::path& folder, const std::string& key) {
  uint64_t h = 1469598103934665603ull;  // FNV-1a
  // Two keys may share a hash. The full key inside the file tells them apart, so a collision costs
  // a new lookup and never gives wrong faces.
  for (unsigned char c : key) h = (h ^ c) * 1099511628211ull;
  char name[32];
  std::snprintf(name, sizeof name, "faces-%016llx", static_cast<unsigned long long>(h));
  return folder / name;
}

std::optional<FaceLookup> read_face_cache(const fs::path& file, const std::string& key) {
  std::ifstream in(file);
  if (!in) return std::nullopt;
  std::string line;
  if (!std::getline(in, line) || line != kMagic) return std::nullopt;
  if (!std::getline(in, line) || line != "key " + key) return std::nullopt;
  FaceLookup lookup;
  bool ended = false;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    std::string what;
    s >> what;
    if (what == "watch") {
      std::string path_hex, path;
      s >> path_hex;
      std::string state;
      // The state holds spaces itself, so it is the whole rest of the line. A path recorded as
      // "missing" fails here once it exists.
      std::getline(s >> std::ws, state);
      if (!unhex(path_hex, path) || file_state(path) != state) return std::nullopt;
    } else if (what == "named") {
      int n = -1;
      if (!(s >> n) || (n != 0 && n != 1)) return std::nullopt;
      lookup.named_found = n == 1;
    } else if (what == "face") {
      FaceRecord f;
      std::string file_hex, family_hex;
      int has = -1;
      if (!(s >> file_hex >> family_hex >> f.index >> has) || !unhex(file_hex, f.file) ||
          !unhex(family_hex, f.family) || (has != 0 && has != 1))
        return std::nullopt;
      f.has_coverage = has == 1;
      lookup.faces.push_back(std::move(f));
    } else if (what == "page") {
      // A page belongs to the latest face line, so the order of lines carries meaning.
      if (lookup.faces.empty() || !lookup.faces.back().has_coverage) return std::nullopt;
      CoveragePage p;
      // The hex setting stays on for the words below. It ends with this line's stream, so face
      // indices are read as decimal.
      s >> std::hex >> p.base;
      for (auto& b : p.bits) s >> b;
      auto& pages = lookup.faces.back().coverage;
      // Bases must be multiples of 256 and strictly rising, as the binary search in covers()
      // needs.
      if (!s || (p.base & 0xFF) || (!pages.empty() && pages.back().base >= p.base))
        return std::nullopt;
      pages.push_back(p);
    } else if (what == "end") {
      ended = true;
      break;
    } else {
      return std::nullopt;
    }
  }
  // Without the closing line the file was cut short, and a partial list of faces must not pass for
  // the whole.
  if (!ended) return std::nullopt;
  return lookup;
}

bool write_face_cache(const fs::path& file, const std::string& key, const FaceLookup& lookup,
                      const std::vector<std::string>& watched) {
  std::error_code ec;
  fs::create_directories(file.parent_path(), ec);
  // Lies in the target's folder, so the rename stays within one file system; the process id keeps
  // two running programs from writing the same file.
  const fs::path temp = file.string() + ".new-" + std::to_string(::getpid());
  {
    std::ofstream out(temp, std::ios::trunc);
    if (!out) return false;
    out << kMagic << '\n' << "key " << key << '\n';
    for (const auto& path : watched) out << "watch " << hex(path) << ' ' << file_state(path) << '\n';
    out << "named " << (lookup.named_found ? 1 : 0) << '\n';
    for (const auto& f : lookup.faces) {
      out << "face " << hex(f.file) << ' ' << hex(f.family) << ' ' << f.index << ' '
          << (f.has_coverage ? 1 : 0) << '\n';
      out << std::hex;
      for (const auto& p : f.coverage) {
        out << "page " << p.base;
        for (uint32_t b : p.bits) out << ' ' << b;
        out << '\n';
      }
      // Back to decimal before the next face's index is written.
      out << std::dec;
    }
    out << "end\n";
    // Brings out a full disk or other write error before the rename could put a damaged file in
    // place.
    out.flush();
    if (!out) {
      out.close();
      fs::remove(temp, ec);
      return false;
    }
  }
  // Readers see either the former file or the complete new one.
  fs::rename(temp, file, ec);
  if (ec) {
    fs::remove(temp, ec);
    return false;
  }
  return true;
}

}  // namespace vestra::font
