#pragma once
// Whole-file reads and the write-to-temporary-then-rename that protects the
// player's files from torn writes and from links planted in their folders.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/bytes.h"

namespace vestra {

std::optional<Bytes> read_file(const std::filesystem::path& path);

// All of `data` written to, or `size` bytes read from, a descriptor, through
// interrupted and short calls. False on an error or, reading, an early end
// (a full disk reads as ENOSPC).
bool write_all(int fd, std::string_view data);
bool read_all(int fd, void* data, size_t size);

// Writes data to a temporary file of a fresh name in path's folder (created
// exclusively, never through a link, mode 0644 before the umask), flushes it to
// the disk, renames it over path and flushes the folder. A path that is a link
// is replaced by the file, never written through. False (with one line on
// standard error) when any step fails; the old file then stays as it was.
bool write_file_atomic(const std::filesystem::path& path, std::string_view data);

// Whether a file can be created in `dir`: a probe made and removed by the same
// rules as the temporary files above.
bool folder_writable(const std::filesystem::path& dir);

// Removes the temporary files of our own naming that a process which is no
// longer running left in `dir` (a crash between the write and the rename).
// Links of that naming are removed, never followed; nothing else is touched.
void remove_stale_temporaries(const std::filesystem::path& dir);

// Renames a damaged file to the first free name of "NAME.bad", "NAME.bad.1",
// "NAME.bad.2", ..., never replacing an earlier copy. The name taken, or
// nothing (with one line on standard error) when the file stays where it is.
std::optional<std::filesystem::path> set_aside(const std::filesystem::path& path);

// The names of the folders directly in `folder`, in name order; none when it
// cannot be read.
std::vector<std::string> subfolder_names(const std::filesystem::path& folder);

}  // namespace vestra
