/*
 * Walks through a game's start-up without playing it and turns what it meets into report lines.
 * Check::run sets the order: the script archives open first because the definition is read from
 * them, and the definition then leads to the settings, the media folder and the remaining
 * archives. Findings gather in separate lists of archive lines and problems, which run joins to
 * the report once they are complete. After the folder test, the blocker alone settles the verdict;
 * problems are listed but do not stop the game.
 */
#include "shell/game_check.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <set>

#include "archive/archives.h"
#include "common/file_lookup.h"
#include "common/files.h"
#include "common/log.h"
#include "common/sjis.h"
#include "platform/registry.h"
#include "save/save_root.h"
#include "save/slot_file.h"
#include "save/system_file.h"
#include "script/definition_block.h"
#include "script/script_state.h"
#include "shell/settings.h"
#include "text/font_faces.h"

namespace vestra {

namespace fs = std::filesystem;

namespace {

// The pictures that start-up loads for the text window, the quick buttons and
// the choices, with the panel's when the definition asks for it.
std::vector<std::string> startup_pictures(const GameDefinition& d) {
  // Ten names are wanted in every game, two more with SELECT_EXPAND and five more with PANEL_USE,
  // so the total that tell_pictures reports is 10, 12, 15 or 17.
  std::vector<std::string> out = {"sys_tw",  "sys_tw1",     "sys_clickw", "sys_gaiji", "sys_qbtn",
                                  "sys_qbtn2", "sys_autobar", "sys_auto",   "sys_sw",    "sys_sw2"};
  if (d.SELECT_EXPAND != 0) out.insert(out.end(), {"sys_sww", "sys_sww2"});
  if (d.PANEL_USE != 0)
    out.insert(out.end(), {"sys_panel", "sys_panel_y1", "sys_panel_n1", "sys_panel_y2", "sys_panel_n2"});
  return out;
}

// Only 1 takes the singular: 0 gives "0 members".
std::string plural(size_t n, std::string_view one, std::string_view many) {
  return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

std::string joined(const std::vector<std::string>& items) {
  std::string out;
  for (const auto& s : items) out += (out.empty() ? "" : ", ") + s;
  return out;
}

// Gives -1 for a missing path, an empty path or anything but a regular file. An empty file gives
// 0, so callers test the sign and not for zero.
int64_t regular_size(const fs::path& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? st.st_size : -1;
}

// Why a file cannot be read, or empty when it can.
std::string unreadable(const fs::path& path) {
  // Opening is not enough of a test: a directory opens for reading too, and only the read fails.
  // An empty file reads 0 bytes and counts as readable.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::strerror(errno);
  char byte;
  const ssize_t n = ::read(fd, &byte, 1);
  // Kept before close, which may overwrite errno.
  const int error = errno;
  ::close(fd);
  if (n < 0) return std::strerror(error);
  return {};
}

// Good for one run: the lists, the blocker and the opened archives build up in the members and are
// never reset.
class Check {
 public:
  Check(const fs::path& game, const CheckEnvironment& env) : game_(game), env_(env) {}
  CheckReport run();

 private:
  void line(std::string text) { report_.lines.push_back(std::move(text)); }
  void archive_line(std::string text) { archive_lines_.push_back(std::move(text)); }
  void problem(std::string text) { problems_.push_back(std::move(text)); }
  // Opens one archive as start-up does and tells what it holds.
  void open_archive(const ArchiveFile& file, const ArchiveLocation& location);
  void read_definition();
  void tell_definition();
  void tell_settings();
  void tell_pictures();
  void tell_font();
  void tell_saves();
  void tell_unused_files(const std::set<std::string>& known);
  std::string shown(const fs::path& path) const;

  fs::path game_;
  CheckEnvironment env_;
  CheckReport report_;
  FileLookup files_;
  // The index pointers of the archive tables can lead into this object, as open_archive's
  // comparison with the graphics volumes shows, so it must stay in place while archives are
  // opened.
  Archives archives_;
  // Keeps its default values when there is no _config, and the later steps then work from those.
  GameDefinition definition_;
  // Made by run once the folder is known to exist; tell_settings and tell_font use it without a
  // test, so they must come after.
  std::unique_ptr<platform::IniRegistry> registry_;
  std::vector<std::string> archive_lines_, problems_;
  std::map<std::string, std::string> unreadable_;  // family file name -> why
  // The first reason found stays, since later tests look only while this is empty. Empty at the
  // end means the game will start.
  std::string blocker_;
};

// Paths in the game folder are shown relative to it.
std::string Check::shown(const fs::path& path) const {
  // Compares the paths as text, without the disk. With the game in /games/a, /games/a/vs_data.vsa
  // is shown as vs_data.vsa, while /media/b/vs_gra.vsa would become ../../media/b/vs_gra.vsa and
  // is shown in full instead.
  const fs::path relative = path.lexically_relative(game_);
  return relative.empty() || *relative.begin() == ".." ? path.string() : relative.string();
}

void Check::open_archive(const ArchiveFile& f, const ArchiveLocation& location) {
  const std::string path = archive_path(location, f.file_name, f.media_fallback, files_);
  // An absent archive is no problem in itself; run decides which ones the game cannot do without.
  if (path.empty()) return;
  if (std::string why = unreadable(path); !why.empty()) {
    problem(shown(path) + ": cannot be read: " + why);
    // Kept by file name as well as in the problems, so that run can give this as the blocker
    // instead of saying that the archive is not there.
    unreadable_[f.file_name] = shown(path) + " cannot be read (" + why + ")";
    return;
  }
  // Must stand before the index is read: what the reader logs is caught here and joins the
  // problems below.
  LogCapture faults;
  *f.index = read_archive_index(path, f.layout);
  const ArchiveIndex& index = *f.index;
  const int64_t size = regular_size(path);
  // Packed pictures carry their own lengths: only where they start must lie in the file.
  const auto& volumes = archives_.graphics;
  const bool whole = std::none_of(volumes.begin(), volumes.end(), [&](const ArchiveIndex& v) { return &v == f.index; });
  size_t outside = 0;
  for (int32_t i = 0; i < index.count(); ++i) {
    const int64_t at = index.offsets[static_cast<size_t>(i)], length = index.sizes[static_cast<size_t>(i)];
    // In a file of 1000 bytes, a member at 900 with length 200 would end at 1100 and is counted,
    // unless the archive is a graphics volume, where the start at 900 is enough. A start at
    // exactly 1000 passes, so an empty member may sit at the very end.
    if (at < 0 || at > size || (whole && (length < 0 || at + length > size))) ++outside;
  }
  std::string layout = f.layout == ArchiveLayout::A ? "layout A" : "layout B, names of " + std::to_string(index.width) + " bytes";
  archive_line("  " + f.family + ": " + shown(path) + ", " + layout + ", " +
               plural(static_cast<size_t>(index.count()), "member", "members"));
  for (const std::string& fault : faults.take()) problem(fault);
  if (outside > 0)
    problem(shown(path) + ": " + plural(outside, "member lies", "members lie") + " past the end of the file");
}

void Check::read_definition() {
  Bytes buffer(kScriptBufferSize);
  LogCapture faults;
  auto n = load_script_member(archives_, "_config", buffer);
  // A problem and not a blocker: run carries on with the default definition.
  if (!n) {
    problem("no _config in the script archives: the game runs without a title or a settings key");
    return;
  }
  // Only the bytes that were loaded are parsed; the rest of the buffer is not part of the member.
  definition_ = parse_game_definition(std::span<const uint8_t>(buffer).first(*n));
  for (const std::string& fault : faults.take()) problem(fault);
}

void Check::tell_definition() {
  // The definition holds Shift-JIS and the report is UTF-8, so its strings are converted before
  // they are shown.
  const std::string key = sjis::to_utf8(definition_.MAKER_REG), section = sjis::to_utf8(definition_.GAME_ID);
  line("Title: " + (definition_.TITLE.empty() ? std::string("(none)") : sjis::to_utf8(definition_.TITLE)));
  line("Settings key: " + (key.empty() ? std::string("(none)") : key) + ", section " +
       (section.empty() ? std::string("(none)") : section));
}

void Check::tell_settings() {
  const std::string section = sjis::to_utf8(definition_.GAME_ID);
  // The key must lead to a file and the section must be a valid name; if either fails, the player
  // is told that settings are not kept.
  auto file = registry_->file_for(definition_.MAKER_REG);
  if (file && platform::valid_ini_name(section))
    line("Settings go to: " + file->string() + " [" + section + "]");
  else
    problem("the definition names no usable settings key and section: settings are not kept");
}

void Check::tell_pictures() {
  std::vector<std::string> missing;
  const auto wanted = startup_pictures(definition_);
  // All the missing names are gathered first, so one line tells them together. It is an ordinary
  // line, not a problem.
  for (const std::string& name : wanted)
    if (!find_image(archives_, name)) missing.push_back(name);
  if (missing.empty())
    line("System pictures: the " + std::to_string(wanted.size()) + " that start-up loads are all there");
  else
    line("System pictures missing: " + joined(missing) + " (drawn without them)");
}

void Check::tell_font() {
  SettingsStore store(*registry_, definition_);
  const PlayerSettings s = store.read_settings({1920, 1080});
  // A font the player has chosen goes before the one in the definition.
  const std::string face = s.FontName.empty() ? definition_.FONT_NAME : s.FontName;
  const std::string name = sjis::to_utf8(face);
  font::FaceChain chain(face, s.FONTBold != 0);
  if (chain.empty()) {
    problem("no font is installed for the text (fontconfig found none): the text is not drawn");
    return;
  }
  const std::string found = chain.primary_family() + " (" + chain.primary_file() + ")";
  // Tested before the search result, so that a blank name is never reported as not installed.
  if (name.empty())
    line("Font: the definition names none; " + found + " is used");
  else if (chain.named_face_found())
    line("Font: " + name + ", " + found);
  else
    line("Font: " + name + " is not installed; " + found + " stands in");
}

void Check::tell_saves() {
  const SaveRoot root = choose_save_root(env_.save_dir, game_, definition_.GAME_ID);
  std::string where = "Saves go to: " + root.folder.string();
  if (root.game_folder_read_only) where += " (the game folder cannot be written)";
  line(where);
  std::vector<std::string> slots;
  for (int slot = 1; slot <= 99; ++slot) {
    const fs::path path = files_.find(root.folder, slot_file_name(slot));
    // A slot without a file is passed over silently. One that exists is listed even when it does
    // not parse, so a damaged slot shows both in the slot list and among the problems.
    if (regular_size(path) < 0) continue;
    slots.push_back(std::to_string(slot));
    // An empty reason is the sign of success; the parser's own result is not looked at. Parsing a
    // slot needs the archives, so run opens them first.
    std::string reason;
    auto bytes = read_file(path);
    if (!bytes) reason = "cannot be read";
    else parse_slot_of(archives_, *bytes, reason);
    if (!reason.empty()) problem(shown(path) + ": " + reason + ": it will not load");
  }
  line("Save slots: " + (slots.empty() ? std::string("none yet") : joined(slots)));
  const fs::path system = files_.find(root.folder, "save0.dat");
  if (regular_size(system) >= 0) {
    std::string reason;
    auto bytes = read_file(system);
    if (!bytes) reason = "cannot be read";
    else parse_system(*bytes, reason);
    if (!reason.empty())
      problem(shown(system) + ": " + reason + ": it will be set aside and the game's progress started afresh");
  }
  const fs::path recollection = files_.find(root.folder, "kaiso.dat");
  // Only the length is compared here, not the contents. A missing file gives -1 and is not
  // reported.
  if (const int64_t size = regular_size(recollection); size >= 0 && size != static_cast<int64_t>(system_layout::kKaisoSize))
    problem(shown(recollection) + ": " + std::to_string(size) + " bytes, not " +
            std::to_string(system_layout::kKaisoSize) + ": what is missing counts as empty");
}

// Archives in the folder that no family opens: misnamed, or meant for another runtime.
void Check::tell_unused_files(const std::set<std::string>& known) {
  std::vector<std::string> unused;
  std::error_code ec;
  // An error ends the loop quietly, leaving the names found so far.
  for (fs::directory_iterator it(game_, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    const std::string folded = fold_ascii_case(name);
    // The folded name is compared with the tables' own spelling, so VS_GRA.VSA matches a table
    // entry only if that is in lower case. A file called just ".vsa" is left out.
    if (folded.size() > 4 && folded.ends_with(".vsa") && !known.contains(folded)) unused.push_back(name);
  }
  // Directory order is not fixed; sorting keeps the report the same from run to run.
  std::sort(unused.begin(), unused.end());
  if (!unused.empty()) archive_line("  not opened by the game: " + joined(unused));
}

CheckReport Check::run() {
  std::error_code ec;
  if (!fs::is_directory(game_, ec)) {
    report_.lines.push_back("The game will not start: no game folder " + game_.string());
    return report_;
  }
  // Done before any archive is opened, because shown compares the archive paths with this one.
  game_ = fs::absolute(game_, ec).lexically_normal();
  registry_ = std::make_unique<platform::IniRegistry>(env_.config_dir);
  std::set<std::string> known;
  // The script archives are sought without a media folder, since that is known only after the
  // definition has been read from them.
  const ArchiveLocation local{game_, {}, false};
  for (const ArchiveFile& f : script_archive_files(archives_)) {
    // Noted before opening, so an archive that cannot be read is not also listed as unused.
    known.insert(f.file_name);
    open_archive(f, local);
  }
  if (!archives_.script.present())
    blocker_ = "cannot read the game data: " +
               (unreadable_.contains("vs_data.vsa") ? unreadable_["vs_data.vsa"] : "no vs_data.vsa in " + game_.string());
  // Read even when the game is already blocked, so the report still tells as much as it can.
  read_definition();

  SettingsStore store(*registry_, definition_);
  ArchiveLocation location{game_, sjis::to_file_name(store.read_media_folder()), false};
  // A stored "NULL" counts as no media folder, just as an empty value does.
  const bool media = !location.media_folder.empty() && location.media_folder != "NULL";
  if (media) location.media_is_optical = on_optical_disc(files_.resolve(location.media_folder));
  for (const ArchiveFile& f : remaining_archive_files(archives_, definition_, location.media_is_optical)) {
    known.insert(f.file_name);
    open_archive(f, location);
  }
  if (!archives_.graphics[0].present() && blocker_.empty())
    blocker_ = "cannot read the game data: " +
               (unreadable_.contains("vs_gra.vsa")
                    ? unreadable_["vs_gra.vsa"]
                    : "no vs_gra.vsa in " + game_.string() +
                          (media && definition_.VSD_GRA >= 1 ? " or " + location.media_folder : ""));
  // Looked for only when both needed archives are present; otherwise the earlier reason is the one
  // to tell.
  if (blocker_.empty() && !find_script(archives_, "main"))
    blocker_ = "the script archives hold no script main";
  // Needs the names from both loops, and adds to the archive lines, so it belongs before they are
  // moved into the report.
  tell_unused_files(known);

  line("Game folder: " + game_.string());
  tell_definition();
  line(archive_lines_.empty() ? "Archives: none" : "Archives:");
  for (std::string& l : archive_lines_) line(std::move(l));
  if (media)
    line("Media folder: " + location.media_folder + (location.media_is_optical ? " (an optical disc)" : ""));
  tell_pictures();
  tell_font();
  line("Sound device: " + (env_.sound_device.empty() ? std::string("none; the game plays silently") : env_.sound_device));
  tell_settings();
  tell_saves();

  // Comes after every tell_ method, since several of them add problems.
  if (!problems_.empty()) {
    line("Problems:");
    for (const std::string& p : problems_) line("  " + p);
  }
  report_.will_start = blocker_.empty();
  line(report_.will_start ? "The game will start." : "The game will not start: " + blocker_);
  return report_;
}

}  // namespace

CheckReport check_game(const fs::path& game, const CheckEnvironment& environment) {
  return Check(game, environment).run();
}

}  // namespace vestra
