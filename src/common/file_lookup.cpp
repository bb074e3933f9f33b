/*
 * Walks a path component by component: a name that exists is kept, and otherwise entry_named looks
 * up its folded form in a map of the folder's entries. Those maps live in listings_, which const
 * lookups fill and renew, so even find may change shared state, and calls on one object must not
 * overlap.
 */
#include "common/file_lookup.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace vestra {

namespace fs = std::filesystem;

namespace {

bool entry_exists(const fs::path& path) {
  struct stat st {};
  // A link counts as an entry even when its target is gone, because the link itself is examined.
  return ::fstatat(AT_FDCWD, path.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

bool same_time(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// One key per folder however its path was spelled: "a/b/", "a/./b" and "a/b" are one.
std::string folder_key(const fs::path& folder) {
  std::string key = (folder.empty() ? fs::path(".") : folder).lexically_normal().string();
  while (key.size() > 1 && key.back() == '/') key.pop_back();
  return key;
}

}  // namespace

std::string fold_ascii_case(std::string_view name) {
  std::string out(name);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

std::string FileLookup::entry_named(const fs::path& folder, const std::string& name) const {
  const fs::path dir = folder.empty() ? fs::path(".") : folder;
  struct stat st {};
  if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return {};
  Listing& l = listings_[folder_key(dir)];
  // Device and inode catch another folder put in the same place, even if its modification time is
  // equal.
  if (!l.read || l.device != st.st_dev || l.inode != st.st_ino || !same_time(l.modified, st.st_mtim)) {
    l = Listing{true, st.st_dev, st.st_ino, st.st_mtim, {}};
    ++listings_read_;
    if (DIR* d = ::opendir(dir.c_str())) {
      while (const dirent* e = ::readdir(d)) {
        const std::string own = e->d_name;
        if (own == "." || own == "..") continue;
        auto [at, added] = l.names.try_emplace(fold_ascii_case(own), own);
        // readdir gives no fixed order, so the smaller name wins: of Save and SAVE, both filed
        // under save, SAVE stays because A sorts before a.
        if (!added && own < at->second) at->second = own;
      }
      ::closedir(d);
    } else {
      // Not readable: nothing is found in it, and it is tried again next time.
      l.read = false;
    }
  }
  auto it = l.names.find(fold_ascii_case(name));
  return it == l.names.end() ? std::string() : it->second;
}

fs::path FileLookup::find(const fs::path& base, std::string_view relative) const {
  fs::path out = base;
  bool searching = true;
  size_t start = 0;
  // For "a/b" start goes 0, 2, 4 and the walk ends past size 3; an empty text makes one pass and
  // returns base.
  while (start <= relative.size()) {
    size_t end = relative.find('/', start);
    if (end == std::string_view::npos) end = relative.size();
    const std::string part(relative.substr(start, end - start));
    start = end + 1;
    if (part.empty()) continue;
    const fs::path exact = out / part;
    if (!searching || part == "." || part == ".." || entry_exists(exact)) {
      out = exact;
      continue;
    }
    const std::string own = entry_named(out, part);
    searching = !own.empty();
    out /= searching ? own : part;
  }
  return out;
}

fs::path FileLookup::resolve(const fs::path& path) const {
  // The root is split off first, since find skips empty parts and would lose a leading slash.
  if (path.is_absolute()) return find(path.root_path(), path.relative_path().string());
  return find({}, path.string());
}

void FileLookup::forget(const fs::path& folder) {
  listings_.erase(folder_key(folder));
}

}  // namespace vestra
