#pragma once
// Whole-file reads and the write-to-temporary-then-rename that protects the
// player's files from torn writes.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/bytes.h"

namespace vestra {

std::optional<Bytes> read_file(const std::filesystem::path& path);
// Writes data to "<path>.tmp" in the same folder, flushes it and renames it over
// path. False (with one line on standard error) when any step fails; the old file
// then stays as it was.
bool write_file_atomic(const std::filesystem::path& path, std::string_view data);

// The names of the folders directly in `folder`, in name order; none when it
// cannot be read.
std::vector<std::string> subfolder_names(const std::filesystem::path& folder);

}  // namespace vestra
