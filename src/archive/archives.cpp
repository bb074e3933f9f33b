#include "archive/archives.h"

#include <string>

namespace vestra {

namespace fs = std::filesystem;

namespace {

bool is_file(const fs::path& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

bool has_media_folder(const ArchiveLocation& location) {
  return !location.media_folder.empty() && location.media_folder != "NULL";
}

ArchiveIndex open_one(const ArchiveLocation& location, const std::string& file_name,
                      ArchiveLayout layout, bool fallback) {
  std::string path = archive_path(location, file_name, fallback);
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

std::string archive_path(const ArchiveLocation& location, std::string_view file_name,
                         bool fallback) {
  fs::path local = location.folder.empty() ? fs::path(file_name) : location.folder / file_name;
  if (is_file(local)) return local.string();
  if (!fallback || !has_media_folder(location)) return {};
  // The folder and the name are joined as a path: there are no drive-relative
  // names here, so a bare concatenation would only ever name a wrong file.
  fs::path media = fs::path(location.media_folder) / file_name;
  return is_file(media) ? media.string() : std::string();
}

void open_script_archives(Archives& archives, const fs::path& folder) {
  ArchiveLocation location{folder, {}, false};
  archives.script = open_one(location, "vs_data.vsa", ArchiveLayout::A, false);
  archives.script_patch = open_one(location, "vs_data2.vsa", ArchiveLayout::A, false);
}

void open_remaining_archives(Archives& archives, const GameDefinition& d,
                             const ArchiveLocation& location) {
  const auto B = ArchiveLayout::B;
  for (int k = 1; k <= 3; ++k)
    archives.graphics[k - 1] =
        open_one(location, k == 1 ? "vs_gra.vsa" : numbered("vs_gra", k), B, k <= d.VSD_GRA);
  archives.jpeg = open_one(location, "vs_gjp.vsa", B, d.VSD_GJP != 0);
  for (int k = 1; k <= 5; ++k)
    archives.wave[k - 1] = open_one(location, numbered("vs_wav", k), B, k <= d.VSD_WAV);
  for (int k = 0; k <= 2; ++k)
    archives.effect[k] = open_one(location, numbered("vs_se", k), B, k < d.VSD_SE);
  for (int k = 1; k <= 3; ++k)
    archives.voice[k - 1] =
        open_one(location, numbered("vs_ogg", k), B, k <= d.VSD_OGG && location.media_is_optical);
  archives.music = open_one(location, "vs_bgm.vsa", B, true);
  archives.animation[0] = open_one(location, "vs_anim.vsa", B, d.VSD_ANIM >= 1);
  archives.animation[1] = open_one(location, "vs_anim2.vsa", B, d.VSD_ANIM >= 2);
}

namespace {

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

std::optional<MemberRef> find_script(const Archives& a, std::string_view name) {
  return first_holding(name, a.script_patch, a.script);
}

std::optional<MemberRef> find_image(const Archives& a, std::string_view name) {
  return first_holding(name, a.jpeg, a.graphics[2], a.graphics[1], a.graphics[0]);
}

std::optional<size_t> read_script_member(const MemberRef& ref, std::span<uint8_t> buffer) {
  if (!ref.archive) return std::nullopt;
  auto n = read_member_into(*ref.archive, ref.member, buffer);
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
