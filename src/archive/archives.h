#pragma once
// The game's archive families, their file names and the order in which they
// are searched. Every index is read once at start-up.
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "archive/archive.h"
#include "common/file_lookup.h"
#include "script/game_definition.h"

namespace vestra {

// Where archives are looked for: the game folder (empty: the current folder)
// and the media folder that stands in for missing volumes. Both, and the files
// in them, are found in any letter case.
struct ArchiveLocation {
  std::filesystem::path folder;
  std::string media_folder;  // CDDir without its trailing separator, UTF-8; "NULL" or empty: none
  bool media_is_optical = false;
};

struct Archives {
  ArchiveIndex script_patch;              // vs_data2.vsa, searched first for scripts
  ArchiveIndex script;                    // vs_data.vsa
  std::array<ArchiveIndex, 3> graphics;   // vs_gra.vsa, vs_gra2.vsa, vs_gra3.vsa
  ArchiveIndex jpeg;                      // vs_gjp.vsa, searched first for images
  std::array<ArchiveIndex, 5> wave;       // vs_wav1.vsa ... vs_wav5.vsa
  std::array<ArchiveIndex, 3> effect;     // vs_se0.vsa ... vs_se2.vsa
  std::array<ArchiveIndex, 3> voice;      // vs_ogg1.vsa ... vs_ogg3.vsa
  ArchiveIndex music;                     // vs_bgm.vsa
  std::array<ArchiveIndex, 2> animation;  // vs_anim.vsa, vs_anim2.vsa
};

struct MemberRef {
  const ArchiveIndex* archive = nullptr;
  int32_t member = -1;
};

// One archive file the engine opens: its family, its file name, its index
// layout, whether a missing file is looked for in the media folder, and the
// index in `Archives` it fills.
struct ArchiveFile {
  std::string family;  // "script archive", "graphics volume 2", ...
  std::string file_name;
  ArchiveLayout layout;
  bool media_fallback;
  ArchiveIndex* index;
};

// The script archive and the patch archive, which are read before the definition.
std::vector<ArchiveFile> script_archive_files(Archives& archives);
// Every other archive in start-up order; the definition's volume counts and
// whether the media folder is an optical disc decide the media fallbacks.
std::vector<ArchiveFile> remaining_archive_files(Archives& archives, const GameDefinition& definition,
                                                 bool media_is_optical);

// The script archive, then the patch archive; never from the media folder.
void open_script_archives(Archives& archives, const std::filesystem::path& folder,
                          const FileLookup& files);
// Everything else, in the start-up order; the definition's volume counts decide
// which missing volumes are looked for in the media folder.
void open_remaining_archives(Archives& archives, const GameDefinition& definition,
                             const ArchiveLocation& location, const FileLookup& files);

// The path an archive is read from: the game folder's file, else the media
// folder's when `fallback` allows it, else empty.
std::string archive_path(const ArchiveLocation& location, std::string_view file_name,
                         bool fallback, const FileLookup& files);

// Scripts: the patch archive first, then the script archive.
std::optional<MemberRef> find_script(const Archives& archives, std::string_view name);
// Pictures: the JPEG archive, then graphics volumes 3, 2 and 1.
std::optional<MemberRef> find_image(const Archives& archives, std::string_view name);

// Reads a script member found by find_script into `buffer` and undoes the byte
// negation; gives the member's length, or nothing when it cannot be read whole.
std::optional<size_t> read_script_member(const MemberRef& ref, std::span<uint8_t> buffer);
// find_script and read_script_member together; nothing, reading nothing, when
// neither script archive has the name.
std::optional<size_t> load_script_member(const Archives& archives, std::string_view name,
                                         std::span<uint8_t> buffer);

}  // namespace vestra
