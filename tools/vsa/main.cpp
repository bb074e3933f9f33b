// vsa: lists, extracts and packs the engine's archives.
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "archive/archive.h"
#include "archive/archive_writer.h"
#include "common/files.h"
#include "common/sjis.h"
#include "member_encoders.h"
#include "script_text.h"

namespace fs = std::filesystem;
using namespace vestra;

namespace {

// Kept by hand, so a change to the options in parse_args or to the extensions in pick_encoder has
// to be repeated here.
constexpr const char* kUsage = R"(usage:
  vsa list [--layout A|B] ARCHIVE
      one line per member: name, offset and size, separated by tabs
  vsa extract [--layout A|B] [--text] ARCHIVE DIR
      writes every member to DIR under its name (as the engine sees it, upper
      case); scripts come out with their byte negation undone, as NUL-terminated
      Shift-JIS lines, or with --text as UTF-8 text in NAME.txt
  vsa pack --layout A|B [--width W] DIR ARCHIVE
      packs the files directly in DIR (not its subfolders, not names starting
      with "."), in name order; a member is named after its file without the
      extension. In layout A (the script archives vs_data.vsa and vs_data2.vsa)
      every file is a script source: UTF-8 or Shift-JIS text, any line ends,
      stored as NUL-terminated Shift-JIS lines with every byte negated. In
      layout B a PNG file becomes a picture (JPEG in vs_gjp.vsa, a packed
      picture elsewhere), a WAV file (16-bit PCM) a sound (WADY music in
      vs_bgm.vsa, looping from the first loop of its "smpl" chunk or else from
      the start; Ogg Vorbis in vs_ogg*.vsa; the WADY effect coding elsewhere),
      a .vanim recipe an animation (lines "period MS", "size W H", "full F.png",
      "partial X Y F.png", "hold", "sound S.wav"; files relative to the recipe,
      so keep its pictures in a subfolder) and every other file is stored as it is; extract writes the pictures of
      vs_gra*.vsa back as PNG and WADY sounds as WAV. W is the name-field width of
      layout B (default: 32, or more when a name needs it).

  vsa --help | --version

Scripts are the members of layout-A archives. Without --layout, list and
extract take layout A for files named vs_data.vsa and vs_data2.vsa, B for any
other. Bad input ends vsa with one line on standard error and exit code 2.
)";

// Returns the exit code so that a caller can end with "return fail(...)", while extract stores it
// in its status and goes on with the next member.
int fail(const std::string& message) {
  std::fprintf(stderr, "vsa: %s\n", message.c_str());
  return 2;
}

// An empty error means that parsing succeeded. layout and width stay unset unless given, which
// lets pack insist on a layout while list and extract fall back on the archive's name.
struct Args {
  std::vector<std::string> positional;
  std::optional<ArchiveLayout> layout;
  std::optional<int32_t> width;
  bool text = false;
  std::string error;
};

// Starts at 2 because argv[1] is the command, and stops at the first error. Options and positional
// arguments may be mixed, and a repeated option overrides the earlier one. The number of
// positional arguments is checked by each command, not here.
Args parse_args(int argc, char** argv) {
  Args a;
  for (int i = 2; i < argc && a.error.empty(); ++i) {
    std::string_view arg = argv[i];
    // Advances i, so the loop does not see the value again as an argument. When nothing follows,
    // it sets the error and returns an empty view; the branches below therefore test a.error
    // before writing a message of their own, or "needs a value" would be lost.
    auto value = [&]() -> std::string_view {
      if (i + 1 >= argc) {
        a.error = std::string(arg) + " needs a value";
        return {};
      }
      return argv[++i];
    };
    if (arg == "--layout") {
      std::string_view v = value();
      if (v == "A" || v == "a")
        a.layout = ArchiveLayout::A;
      else if (v == "B" || v == "b")
        a.layout = ArchiveLayout::B;
      else if (a.error.empty())
        a.error = "--layout takes A or B, not '" + std::string(v) + "'";
    } else if (arg == "--width") {
      std::string_view v = value();
      int32_t w = 0;
      auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), w);
      // Comparing end with the end of the text rejects trailing characters: for "32x" from_chars
      // reads 32 without an error but stops at the "x".
      if (ec != std::errc() || end != v.data() + v.size() || w < 2 || w > 4096) {
        if (a.error.empty())
          a.error = "--width takes a number from 2 to 4096, not '" + std::string(v) + "'";
      } else {
        a.width = w;
      }
    } else if (arg == "--text") {
      a.text = true;
    } else if (arg.starts_with("--")) {
      a.error = "unknown option " + std::string(arg);
    } else {
      a.positional.emplace_back(arg);
    }
  }
  return a;
}

// An explicit --layout wins. Otherwise only the last path component counts, in any letter case, so
// "old/vs_Data.vsa" is taken as layout A.
ArchiveLayout layout_for(const fs::path& archive, const std::optional<ArchiveLayout>& given) {
  if (given) return *given;
  std::string name = sjis::upper(archive.filename().string());
  return (name == "VS_DATA.VSA" || name == "VS_DATA2.VSA") ? ArchiveLayout::A : ArchiveLayout::B;
}

// Reads an archive's index and refuses one that does not fit its file; the
// engine reads such an archive as far as it goes, the tool reports it.
std::optional<ArchiveIndex> open_archive(const fs::path& path, ArchiveLayout layout,
                                         std::string& error) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) {
    error = path.string() + ": not a readable file";
    return std::nullopt;
  }
  const auto file_size = static_cast<int64_t>(fs::file_size(path, ec));
  uint8_t head[8] = {};
  std::ifstream in(path, std::ios::binary);
  in.read(reinterpret_cast<char*>(head), sizeof head);
  // A file shorter than head sets the stream's fail and end-of-file bits but not the bad bit, so
  // it gets past this test and is reported by the length check below. ec still holds the outcome
  // of file_size.
  if (ec || in.bad()) {
    error = path.string() + ": cannot read";
    return std::nullopt;
  }
  // Layout A starts with the member count alone, layout B with the count and the name width, four
  // bytes each.
  const int64_t header = layout == ArchiveLayout::A ? 4 : 8;
  if (file_size < header) {
    error = path.string() + ": too short for an index (" + std::to_string(file_size) + " bytes)";
    return std::nullopt;
  }
  const int64_t count = read_i32le(head, 0);
  // The name field of layout A has a fixed 56 bytes, so its records take 64 bytes with offset and
  // size.
  const int64_t width = layout == ArchiveLayout::A ? 56 : read_i32le(head, 4);
  if (count < 0 || width < 1) {
    error = path.string() + ": member count " + std::to_string(count) + " and name width " +
            std::to_string(width) + " make no index";
    return std::nullopt;
  }
  // Done in 64 bits, where even the largest 32-bit count times the largest width cannot overflow.
  // Ten members in layout A need 4 + 10 * 64 = 644 bytes. The test has to come before
  // read_archive_index, so that a wild count is refused before the index is loaded.
  if (header + count * (width + 8) > file_size) {
    error = path.string() + ": an index of " + std::to_string(count) +
            " members runs past the end of the file";
    return std::nullopt;
  }
  ArchiveIndex index = read_archive_index(path, layout);
  for (int32_t i = 0; i < index.count(); ++i) {
    // Widened to 64 bits so that the sum of a large offset and a large size cannot wrap round and
    // pass the test. A member that ends exactly at the end of the file is accepted.
    int64_t offset = index.offsets[static_cast<size_t>(i)];
    int64_t size = index.sizes[static_cast<size_t>(i)];
    if (offset < 0 || size < 0 || offset + size > file_size) {
      error = path.string() + ": member " + sjis::to_utf8(index.names[static_cast<size_t>(i)]) +
              " (offset " + std::to_string(offset) + ", size " + std::to_string(size) +
              ") lies outside the file";
      return std::nullopt;
    }
  }
  return index;
}

// Prints the records in index order and includes repeated names, which extract leaves out.
int list(const Args& a) {
  if (a.positional.size() != 1) return fail("list takes one ARCHIVE (see vsa --help)");
  std::string error;
  auto index = open_archive(a.positional[0], layout_for(a.positional[0], a.layout), error);
  if (!index) return fail(error);
  for (int32_t i = 0; i < index->count(); ++i)
    std::printf("%s\t%d\t%d\n", sjis::to_utf8(index->names[static_cast<size_t>(i)]).c_str(),
                index->offsets[static_cast<size_t>(i)], index->sizes[static_cast<size_t>(i)]);
  return 0;
}

// A member name taken as a file name must stay a plain name inside DIR.
bool safe_file_name(std::string_view name) {
  // The length 2 is needed because the literal holds a NUL; without it the view would end after
  // the slash, and names with a NUL byte would get through.
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

// A bad command line, archive or target folder ends the command at once, but trouble with one
// member only sets status, and the loop goes on. One failed member is thus enough for exit code 2,
// even though the others are written.
int extract(const Args& a) {
  if (a.positional.size() != 2) return fail("extract takes ARCHIVE and DIR (see vsa --help)");
  const fs::path archive = a.positional[0], dir = a.positional[1];
  const ArchiveLayout layout = layout_for(archive, a.layout);
  std::string error;
  auto index = open_archive(archive, layout, error);
  if (!index) return fail(error);
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (!fs::is_directory(dir, ec)) return fail(dir.string() + ": cannot create the folder");
  int status = 0;
  std::set<std::string> written;
  for (int32_t i = 0; i < index->count(); ++i) {
    const std::string& stored = index->names[static_cast<size_t>(i)];
    if (index->find_member(stored) != i) continue;  // a later record of a name is never read
    std::string name = sjis::to_utf8(stored);
    if (!safe_file_name(name)) {
      status = fail(archive.string() + ": member '" + name + "' is not a plain file name: skipped");
      continue;
    }
    auto data = read_member(*index, i);
    if (!data) {
      status = fail(archive.string() + ": member " + name + " cannot be read");
      continue;
    }
    std::string out(data->begin(), data->end());
    if (layout == ArchiveLayout::A) {
      // Negation modulo 256 undoes itself, so the step that packed a script also unpacks it: 0x41
      // is stored as 0xBF, and negating 0xBF gives 0x41 again. It has to come before
      // script_to_text, which expects plain Shift-JIS.
      negate_bytes(std::span<uint8_t>(reinterpret_cast<uint8_t*>(out.data()), out.size()));
      if (a.text) {
        bool lossy = false;
        out = vsa::script_to_text(out, lossy);
        name += ".txt";
        if (lossy)
          std::fprintf(stderr, "vsa: %s: bytes without a UTF-8 form became U+FFFD\n", name.c_str());
      }
    }
    // May change both name and out, so it has to run before the name is entered in written, which
    // must hold the final file names. An added extension can itself cause a clash: in a vs_gra
    // archive a picture X becomes X.png, the name that another member may already have.
    if (layout == ArchiveLayout::B) vsa::extracted_form(archive.filename().string(), name, out);
    // Names that differ only in bytes without a UTF-8 form would share a file.
    if (!written.insert(name).second) {
      status =
          fail(archive.string() + ": a second member would be written as " + name + ": skipped");
      continue;
    }
    if (!write_file_atomic(dir / name, out))
      status = fail((dir / name).string() + ": cannot write");
  }
  return status;
}

// Encodes every file and builds the whole archive in memory before anything is written, so a
// source that cannot be encoded leaves an archive already at that path untouched.
int pack(const Args& a) {
  if (a.positional.size() != 2) return fail("pack takes DIR and ARCHIVE (see vsa --help)");
  if (!a.layout) return fail("pack needs --layout A or --layout B");
  if (a.width && *a.layout == ArchiveLayout::A) return fail("--width is for layout B only");
  const fs::path dir = a.positional[0], archive = a.positional[1];
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return fail(dir.string() + ": not a folder");
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(dir, ec)) {
    std::string name = e.path().filename().string();
    if (!name.starts_with(".") && e.is_regular_file(ec)) files.push_back(e.path());
  }
  if (ec) return fail(dir.string() + ": cannot list the folder");
  // A directory is listed in no particular order; sorting makes the member order, and so the
  // archive, independent of the file system.
  std::sort(files.begin(), files.end());

  // Only the archive's file name is passed on, not its folder, because the encoders compare the
  // beginning of this string with prefixes such as "vs_gjp".
  vsa::PackOptions options{*a.layout, a.width.value_or(0), archive.filename().string()};
  std::vector<ArchiveMember> members;
  std::map<std::string, fs::path> seen;  // upper-cased name -> file
  size_t longest = 0;
  for (const auto& file : files) {
    std::string error;
    auto member = vsa::encode_member(file, options, error);
    if (!member) return fail(error);
    // The key is upper-cased, so "bg01.png" and "BG01.jpg" clash as BG01, while the member keeps
    // its name as written. On a clash emplace leaves the map alone and returns the earlier entry,
    // which lets the message name both files.
    auto [it, fresh] = seen.emplace(sjis::upper(member->name), file);
    if (!fresh)
      return fail(file.string() + " and " + it->second.string() + " both make member " +
                  sjis::to_utf8(member->name));
    // Has to be read before the next line moves the name away. The length is in Shift-JIS bytes,
    // not characters.
    longest = std::max(longest, member->name.size());
    members.push_back({std::move(member->name), std::move(member->data)});
  }
  // The extra byte leaves room after the longest name: 20 bytes still give the minimum of 32,
  // while 40 bytes give 41. A width from --width is used unchanged, whatever the longest name is.
  int32_t width = a.width.value_or(std::max<int32_t>(32, static_cast<int32_t>(longest) + 1));
  std::string error;
  auto bytes = build_archive(*a.layout, width, members, error);
  if (!bytes) return fail(archive.string() + ": " + sjis::to_utf8(error));
  // A bare file name has an empty parent path, for which there is nothing to create. ec is not
  // looked at here, since a folder that could not be made shows up as a failed write just below.
  if (archive.has_parent_path()) fs::create_directories(archive.parent_path(), ec);
  if (!write_file_atomic(
          archive, std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size())))
    return fail(archive.string() + ": cannot write");
  return 0;
}

}  // namespace

// Without a command the usage goes to standard error with exit code 2; when asked for, it goes to
// standard output with 0. Help and version are answered before parse_args, so whatever follows
// them is ignored. Options are parsed before the command is looked up, so a bad option is reported
// ahead of an unknown command.
int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  std::string_view command = argv[1];
  if (command == "--help" || command == "-h" || command == "help") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (command == "--version") {
    // The two strings are joined at compile time, so VESTRA_VERSION has to be defined as a string
    // literal.
    std::puts("vsa " VESTRA_VERSION);
    return 0;
  }
  Args args = parse_args(argc, argv);
  if (!args.error.empty()) return fail(args.error);
  if (command == "list") return list(args);
  if (command == "extract") return extract(args);
  if (command == "pack") return pack(args);
  return fail("unknown command '" + std::string(command) + "' (see vsa --help)");
}
