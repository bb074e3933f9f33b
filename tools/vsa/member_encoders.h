#pragma once
// Turning a source file into an archive member. pack calls encode_member for
// every file; the dispatch picks an encoder by the archive's layout and the
// file's extension. A new source format is one more branch in encode_member.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "archive/archive.h"
#include "common/bytes.h"

namespace vestra::vsa {

struct PackOptions {
  ArchiveLayout layout = ArchiveLayout::B;
  int32_t width = 0;         // layout B name width; 0: chosen by pack
  std::string archive_name;  // the archive's file name, e.g. "vs_gjp.vsa"
};

struct EncodedMember {
  std::string name;  // Shift-JIS, as stored in the index
  Bytes data;        // as stored in the archive
};

// Nothing, with `error` set to one line naming the file (and line), when the
// file cannot be encoded.
std::optional<EncodedMember> encode_member(const std::filesystem::path& file,
                                           const PackOptions& options, std::string& error);

// The member name of a source file: its name without the last extension, in Shift-JIS.
std::optional<std::string> member_name(const std::filesystem::path& file, std::string& error);

// A PNG picture as a member: baseline JPEG (quality 90) for the JPEG archive
// (vs_gjp.vsa), a packed picture with its smallest stages for any other.
std::optional<Bytes> encode_picture(const std::filesystem::path& file, const PackOptions& options,
                                    std::string& error);

// How extract writes a member: the packed pictures of the graphics volumes
// (vs_gra*.vsa) become NAME.png, the WADY sounds of the music and effect
// archives NAME.wav (sound/sound_members.h); anything else stays as stored.
void extracted_form(const std::string& archive_name, std::string& file_name, std::string& data);

// A script source (UTF-8 or Shift-JIS text) as a script member: NUL-terminated
// Shift-JIS lines, every byte negated.
std::optional<Bytes> encode_script(const std::filesystem::path& file, std::string& error);

}  // namespace vestra::vsa
