/*
 * Keeps settings by key, section and name, either in one map in memory or in one INI file per key.
 * Integers take the same path as text: written in decimal, read back through parse_int. On disk a
 * read parses the whole file afresh, and a write reads the file, changes one value and writes
 * everything back, so no parsed contents are held between calls. The disk store turns Shift-JIS
 * into UTF-8 on the way in and back on the way out.
 */
#include "platform/registry.h"

#include <algorithm>
#include <charconv>

#include "common/files.h"
#include "common/log.h"
#include "common/sjis.h"

namespace vestra::platform {

namespace {

// Folds ASCII letters only and ignores the locale, so the bytes of other UTF-8 characters pass
// unchanged.
char fold(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string memory_name(std::string_view key, std::string_view section, std::string_view name) {
  // The NUL between the parts keeps them distinct: key "ab" with section "c" would otherwise give
  // the same name as "a" with "bc".
  return sjis::upper(key) + '\0' + sjis::upper(section) + '\0' + sjis::upper(name);
}

}  // namespace

bool NameLess::operator()(std::string_view a, std::string_view b) const {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    // Compared as unsigned, so bytes from 0x80 up sort after ASCII whether or not char is signed.
    return static_cast<unsigned char>(fold(x)) < static_cast<unsigned char>(fold(y));
  });
}

std::optional<int32_t> parse_int(std::string_view text) {
  int32_t v = 0;
  const char* b = text.data();
  const char* e = b + text.size();
  // from_chars accepts a minus sign but not a plus, so a leading plus is stepped over first.
  if (b != e && *b == '+') ++b;
  auto [p, ec] = std::from_chars(b, e, v);
  // p != e refuses trailing text such as "12x"; a number outside 32 bits arrives as an error in
  // ec, not as a clipped value.
  if (ec != std::errc() || p != e || b == e) return std::nullopt;
  return v;
}

namespace {

// A carriage return is taken off the end only, which lets files with CR LF line ends parse like
// those with LF alone.
std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// Values are one line each: backslash, CR and LF are escaped.
std::string escape(std::string_view v) {
  std::string out;
  for (char c : v) {
    if (c == '\\') out += "\\\\";
    else if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else out += c;
  }
  return out;
}

std::string unescape(std::string_view v) {
  std::string out;
  for (size_t i = 0; i < v.size(); ++i) {
    // A backslash at the very end has nothing to escape and is kept. Before a character other than
    // n or r the backslash is dropped and the character stands for itself, which also undoes a
    // doubled backslash.
    if (v[i] == '\\' && i + 1 < v.size()) {
      char n = v[++i];
      out += n == 'n' ? '\n' : n == 'r' ? '\r' : n;
    } else {
      out += v[i];
    }
  }
  return out;
}

bool blank(char c) { return c == ' ' || c == '\t'; }

// A value with a blank at either end, or one that begins with a quote, is
// written between double quotes, so that reading it back keeps every byte.
std::string quote(std::string_view v) {
  // The reader trims around a value and strips one outer pair of quotes. A value that itself reads
  // "a" with its quotes is therefore written ""a"", and loses only the added pair.
  const bool quoted = !v.empty() && (blank(v.front()) || blank(v.back()) || v.front() == '"');
  return quoted ? '"' + escape(v) + '"' : escape(v);
}

std::string unquote(std::string_view v) {
  // The outer quotes come off before the escapes are undone; a single quote on its own is no pair
  // and stays.
  if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
  return unescape(v);
}

}  // namespace

bool valid_ini_name(std::string_view n) {
  // These characters would change how parse_ini splits the line, and blanks at the ends would be
  // trimmed on reading, so the name would not be found again.
  return !n.empty() && n.find_first_of("[]=\r\n") == std::string_view::npos &&
         trim(n).size() == n.size();
}

IniFile parse_ini(std::string_view text, std::string_view origin) {
  IniFile file;
  // Points into the map, whose nodes stay in place as sections are added. It is null until the
  // first section header, and values before that are skipped.
  IniSection* current = nullptr;
  int line_no = 0;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = trim(text.substr(pos, end - pos));
    pos = end + 1;
    ++line_no;
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    if (line.front() == '[' && line.back() == ']' && line.size() > 2) {
      // A header that appears again, in any letter case, goes on filling the section already
      // there; a repeated name within it takes the later value.
      current = &file[std::string(line.substr(1, line.size() - 2))];
      continue;
    }
    // Only the first '=' divides the line, so "a=b=c" gives a the value "b=c".
    size_t eq = line.find('=');
    if (eq == std::string_view::npos || eq == 0 || !current) {
      log(origin, ":", line_no, ": skipped malformed line");
      continue;
    }
    (*current)[std::string(trim(line.substr(0, eq)))] = unquote(trim(line.substr(eq + 1)));
  }
  return file;
}

std::string format_ini(const IniFile& file) {
  std::string out;
  // Sections and names come out in map order, not in the order of the file read. Comments and
  // skipped lines are not part of an IniFile, so rewriting a file drops them.
  for (const auto& [section, values] : file) {
    if (!out.empty()) out += '\n';
    out += '[' + section + "]\n";
    for (const auto& [name, value] : values) out += name + '=' + quote(value) + '\n';
  }
  return out;
}

// --- in memory ---

std::optional<int32_t> MemoryRegistry::read_int(std::string_view key, std::string_view section,
                                                std::string_view name) {
  auto s = read_string(key, section, name);
  // A stored text that is not a whole number reads as absent, the same as a value never written.
  return s ? parse_int(*s) : std::nullopt;
}

std::optional<std::string> MemoryRegistry::read_string(std::string_view key,
                                                       std::string_view section,
                                                       std::string_view name) {
  auto v = values_.find(memory_name(key, section, name));
  if (v == values_.end()) return std::nullopt;
  return v->second;
}

bool MemoryRegistry::write_int(std::string_view key, std::string_view section,
                               std::string_view name, int32_t value) {
  return write_string(key, section, name, std::to_string(value));
}

bool MemoryRegistry::write_string(std::string_view key, std::string_view section,
                                  std::string_view name, std::string_view value) {
  values_[memory_name(key, section, name)] = std::string(value);
  return true;
}

// --- on disk ---

std::optional<std::filesystem::path> IniRegistry::file_for(std::string_view key) const {
  std::filesystem::path path = root_;
  // Converted before the split: the second byte of a Shift-JIS character can be 0x5C, the
  // backslash, and would be taken for a separator.
  std::string utf8 = sjis::to_utf8(key);
  std::string_view rest = utf8;
  if (rest.empty()) return std::nullopt;
  while (true) {
    size_t cut = rest.find('\\');
    std::string_view part = rest.substr(0, cut);
    // The explicit length keeps the NUL in the set of refused characters; as a plain C string it
    // would end after the slash.
    if (part.empty() || part == "." || part == ".." ||
        part.find_first_of(std::string_view("/\0", 2)) != std::string_view::npos)
      return std::nullopt;
    if (cut == std::string_view::npos) {
      // Only the last component becomes a file: "Software\Brinmoor" gives Software/Brinmoor.ini
      // under the root.
      path = files_.find(path, std::string(part) + ".ini");
      break;
    }
    path = files_.find(path, std::string(part));
    rest.remove_prefix(cut + 1);
  }
  return path;
}

std::optional<std::string> IniRegistry::read_raw(std::string_view key, std::string_view section,
                                                 std::string_view name) {
  auto path = file_for(key);
  if (!path) return std::nullopt;
  auto data = read_file(*path);
  if (!data) return std::nullopt;
  IniFile file = parse_ini({reinterpret_cast<const char*>(data->data()), data->size()},
                           path->string());
  auto s = file.find(sjis::to_utf8(section));
  if (s == file.end()) return std::nullopt;
  auto v = s->second.find(sjis::to_utf8(name));
  if (v == s->second.end()) return std::nullopt;
  return v->second;
}

bool IniRegistry::write_raw(std::string_view key, std::string_view section,
                            std::string_view name, std::string_view text) {
  auto path = file_for(key);
  std::string sec = sjis::to_utf8(section), nm = sjis::to_utf8(name);
  // Refused before the disk is touched, so a bad name leaves no folder or file behind.
  if (!path || !valid_ini_name(sec) || !valid_ini_name(nm)) {
    log("settings: refused key '", sjis::to_utf8(key), "' section '", sec, "' value '", nm, "'");
    return false;
  }
  IniFile file;
  std::error_code ec;
  // A file that reads is merged into, one that is there but does not read is left alone, and a
  // missing one starts empty. symlink_status does not follow links, so a link to nothing also
  // counts as being there.
  if (auto data = read_file(*path)) {
    file = parse_ini({reinterpret_cast<const char*>(data->data()), data->size()}, path->string());
  } else if (std::filesystem::exists(std::filesystem::symlink_status(*path, ec))) {
    // Rewriting it would lose every other value it holds.
    if (unreadable_.insert(*path).second)
      log("settings ", path->string(), ": cannot be read: left as it is, changes are not kept");
    return false;
  }
  file[sec][nm] = std::string(text);
  std::filesystem::create_directories(path->parent_path(), ec);
  // insert reports whether the folder is new to this object, so the clean-up runs once per folder,
  // ahead of the first write there.
  if (cleaned_.insert(path->parent_path()).second) remove_stale_temporaries(path->parent_path());
  return write_file_atomic(*path, format_ini(file));
}

std::optional<int32_t> IniRegistry::read_int(std::string_view key, std::string_view section,
                                             std::string_view name) {
  auto s = read_raw(key, section, name);
  return s ? parse_int(*s) : std::nullopt;
}

std::optional<std::string> IniRegistry::read_string(std::string_view key,
                                                    std::string_view section,
                                                    std::string_view name) {
  auto s = read_raw(key, section, name);
  if (!s) return std::nullopt;
  // Text that does not convert to Shift-JIS is handed over as its stored bytes instead of being
  // reported as absent.
  return sjis::from_utf8(*s).value_or(*s);
}

bool IniRegistry::write_int(std::string_view key, std::string_view section,
                            std::string_view name, int32_t value) {
  return write_raw(key, section, name, std::to_string(value));
}

bool IniRegistry::write_string(std::string_view key, std::string_view section,
                               std::string_view name, std::string_view value) {
  return write_raw(key, section, name, sjis::to_utf8(value));
}

}  // namespace vestra::platform
