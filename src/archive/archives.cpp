/*
 * Finds, opens and searches the archive families. Two tables pair each file name with the index it
 * fills and with its media folder rule; the open functions walk a table, resolve each path and
 * store the index that was read. The find functions then search those indexes in priority order
 * and return a reference, which the read functions turn into bytes. References and table entries
 * point into the caller's Archives object, so it must stay in place while they are used.
 */
#include "archive/archives.h"

#include <string>

namespace vestra {

namespace fs = std::filesystem;

namespace {

// The error code overload keeps a missing or unreadable path from throwing; it simply counts as no
// file.
bool is_file(const fs::path& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

bool has_media_folder(const ArchiveLocation& location) {
  return !location.media_folder.empty() && location.media_folder != "NULL";
}

// A file found nowhere is not an error here: the result is an index that carries only its layout.
ArchiveIndex open_one(const ArchiveLocation& location, const FileLookup& files,
                      const std::string& file_name, ArchiveLayout layout, bool fallback) {
  std::string path = archive_path(location, file_name, fallback, files);
  if (path.empty()) {
    ArchiveIndex empty;
    empty.layout = layout;
    return empty;
  }
  return read_archive_index(path, layout);
}

std::string numbered(std::string_view stem, int n) {
  return std::string(stem) + std::to_string(n) + ".vsa";
}

}  // namespace

// The media folder is resolved only after the local file is missing, so a local copy takes
// precedence even when fallback is allowed.
std::string archive_path(const ArchiveLocation& location, std::string_view file_name,
                         bool fallback, const FileLookup& files) {
  fs::path local = files.find(location.folder, file_name);
  if (is_file(local)) return local.string();
  if (!fallback || !has_media_folder(location)) return {};
  // The folder and the name are joined as a path: there are no drive-relative
  // names here, so a bare concatenation would only ever name a wrong file.
  fs::path media = files.find(files.resolve(location.media_folder), file_name);
  return is_file(media) ? media.string() : std::string();
}

std::vector<ArchiveFile> script_archive_files(Archives& a) {
  return {{"script archive", "vs_data.vsa", ArchiveLayout::A, false, &a.script},
          {"script patch archive", "vs_data2.vsa", ArchiveLayout::A, false, &a.script_patch}};
}

// The numbered families compare the volume number with the definition's count: with VSD_GRA = 2,
// graphics volumes 1 and 2 may come from the media folder and volume 3 only from the game folder.
std::vector<ArchiveFile> remaining_archive_files(Archives& a, const GameDefinition& d,
                                                 bool media_is_optical) {
  const auto B = ArchiveLayout::B;
  std::vector<ArchiveFile> out;
  auto add = [&](std::string family, std::string file, bool fallback, ArchiveIndex& index) {
    out.push_back({std::move(family), std::move(file), B, fallback, &index});
  };
  auto volume = [](std::string_view family, int k) { return std::string(family) + " " + std::to_string(k); };
  for (int k = 1; k <= 3; ++k)
    add(volume("graphics volume", k), k == 1 ? "vs_gra.vsa" : numbered("vs_gra", k), k <= d.VSD_GRA,
        a.graphics[static_cast<size_t>(k - 1)]);
  add("JPEG archive", "vs_gjp.vsa", d.VSD_GJP != 0, a.jpeg);
  for (int k = 1; k <= 5; ++k)
    add(volume("wave archive", k), numbered("vs_wav", k), k <= d.VSD_WAV, a.wave[static_cast<size_t>(k - 1)]);
  // Effect archives count from 0, hence the strict comparison: VSD_SE = 2 covers vs_se0 and
  // vs_se1.
  for (int k = 0; k <= 2; ++k)
    add(volume("effect archive", k), numbered("vs_se", k), k < d.VSD_SE, a.effect[static_cast<size_t>(k)]);
  // Voice archives need both a sufficient count and an optical media folder.
  for (int k = 1; k <= 3; ++k)
    add(volume("voice archive", k), numbered("vs_ogg", k), k <= d.VSD_OGG && media_is_optical,
        a.voice[static_cast<size_t>(k - 1)]);
  add("music archive", "vs_bgm.vsa", true, a.music);
  add("animation archive 1", "vs_anim.vsa", d.VSD_ANIM >= 1, a.animation[0]);
  add("animation archive 2", "vs_anim2.vsa", d.VSD_ANIM >= 2, a.animation[1]);
  return out;
}

void open_script_archives(Archives& archives, const fs::path& folder, const FileLookup& files) {
  // With no media folder here and fallback false in both table entries, scripts come from the game
  // folder alone.
  const ArchiveLocation location{folder, {}, false};
  for (const ArchiveFile& f : script_archive_files(archives))
    *f.index = open_one(location, files, f.file_name, f.layout, f.media_fallback);
}

void open_remaining_archives(Archives& archives, const GameDefinition& d,
                             const ArchiveLocation& location, const FileLookup& files) {
  for (const ArchiveFile& f : remaining_archive_files(archives, d, location.media_is_optical))
    *f.index = open_one(location, files, f.file_name, f.layout, f.media_fallback);
}

namespace {

// The comma fold visits the indexes in argument order and look does nothing after the first hit,
// so the order of the arguments is the search priority.
template <typename... Index>
std::optional<MemberRef> first_holding(std::string_view name, const Index&... indexes) {
  std::optional<MemberRef> found;
  auto look = [&](const ArchiveIndex& index) {
    if (found) return;
    int32_t n = index.find_member(name);
    if (n >= 0) found = MemberRef{&index, n};
  };
  (look(indexes), ...);
  return found;
}

}  // namespace

// A name held by both archives resolves to the patch, which is how a patched script replaces the
// original.
std::optional<MemberRef> find_script(const Archives& a, std::string_view name) {
  return first_holding(name, a.script_patch, a.script);
}

std::optional<MemberRef> find_image(const Archives& a, std::string_view name) {
  return first_holding(name, a.jpeg, a.graphics[2], a.graphics[1], a.graphics[0]);
}

std::optional<size_t> read_script_member(const MemberRef& ref, std::span<uint8_t> buffer) {
  if (!ref.archive) return std::nullopt;
  auto n = read_member_into(*ref.archive, ref.member, buffer);
  // Only the bytes just read are negated; the rest of the buffer keeps its contents. Negating them
  // a second time would undo this.
  if (n) negate_bytes(buffer.first(*n));
  return n;
}

std::optional<size_t> load_script_member(const Archives& archives, std::string_view name,
                                         std::span<uint8_t> buffer) {
  auto ref = find_script(archives, name);
  if (!ref) return std::nullopt;
  return read_script_member(*ref, buffer);
}

}  // namespace vestra
