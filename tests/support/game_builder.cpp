#include "support/game_builder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string_view>

#include "support/test_support.h"

namespace vestra::test {

namespace fs = std::filesystem;

namespace {

// Packing is the larger part of most scenario tests, and most tests pack the
// same pictures and sounds as others: vsa's archive for the same sources is
// kept in the build and copied. vsa's output depends on nothing but its
// sources and its own program, so a key made of both is enough.
uint64_t fnv1a(std::string_view bytes, uint64_t h = 14695981039346656037ull) {
  for (const unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
  return h;
}

fs::path kept_archive(bool scripts, const ArchiveSources& members) {
  std::error_code ec;
  std::string framed = std::to_string(fs::last_write_time(VSA_BIN, ec).time_since_epoch().count());
  framed += scripts ? "A" : "B";
  for (const auto& [member, content] : members)
    framed += std::to_string(member.size()) + ':' + member + std::to_string(content.size()) + ':' + content;
  char name[40];
  std::snprintf(name, sizeof name, "%016llx%016zx.vsa", static_cast<unsigned long long>(fnv1a(framed)),
                std::hash<std::string>{}(framed));
  return fs::path(VESTRA_TEST_GAME_CACHE) / name;
}

// Kept under a name of its own first, so a test reading it never sees half a file.
void keep(const fs::path& archive, const fs::path& kept) {
  std::error_code ec;
  fs::create_directories(kept.parent_path(), ec);
  const fs::path part = kept.string() + "." + std::to_string(::getpid()) + ".part";
  if (fs::copy_file(archive, part, fs::copy_options::overwrite_existing, ec)) fs::rename(part, kept, ec);
  if (ec) fs::remove(part, ec);
}

}  // namespace

bool build_game(const fs::path& dir, const GameSources& archives) {
  GameSources all = archives;
  all.try_emplace("vs_gra");
  for (const auto& [archive, members] : all) {
    const bool scripts = archive == "vs_data" || archive == "vs_data2";
    fs::path sources = dir / "sources" / archive;
    fs::create_directories(sources);
    for (const auto& [member, content] : members)
      write_text(sources / (scripts ? member + ".txt" : member), content);
    const fs::path packed = dir / (archive + ".vsa");
    const fs::path kept = kept_archive(scripts, members);
    std::error_code ec;
    if (fs::copy_file(kept, packed, fs::copy_options::overwrite_existing, ec)) continue;
    auto r = run_program(VSA_BIN, {"pack", "--layout", scripts ? "A" : "B", sources.string(),
                                   packed.string()});
    if (r.exit_code != 0) {
      ADD_FAILURE() << "vsa pack " << archive << " failed (" << r.exit_code << "): " << r.err;
      return false;
    }
    keep(packed, kept);
  }
  return true;
}

}  // namespace vestra::test
