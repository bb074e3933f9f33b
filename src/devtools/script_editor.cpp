/*
 * Runs the script editor as a modal dialog: source text, picture browser, preview and filter
 * presets share one EditorDialog, which control changes and ui turns into a layout. show scans the
 * script folder, lets open load the source and the scene's pictures, then waits in run_modal until
 * a button closes the dialog. The preview draws through the game's own layers and surfaces, so
 * open takes a snapshot before the first drawing and show puts it back afterwards. Text is held as
 * Shift-JIS lines and converted when files are read or written and when the dialog is built. show
 * returns the script offset, which Button6 moves back.
 */
#include "devtools/script_editor.h"

#include <algorithm>
#include <charconv>
#include <tuple>

#include "common/files.h"
#include "common/log.h"
#include "common/sjis.h"
#include "graphics/image_loader.h"
#include "script/script_store.h"
#include "shell/engine.h"

namespace vestra::script_editor {

namespace {

using C = platform::UiDialogControl;

// The cells of grid_layout fill this area exactly: 5 x 192, 8 x 120, 10 x 96 and 12 x 80 are all
// 960 wide. A change here needs new cell sizes there.
constexpr int kGridWidth = 960, kGridHeight = 300;
constexpr int kPreviewWidth = 289, kPreviewHeight = 225;
constexpr uint32_t kGrey = 0x808080;

std::string u(std::string_view sjis) { return sjis::to_utf8(sjis); }
// A source line as the file holds it: tabs and other control bytes are
// characters of their own there, not leads of a pair as in script text.
std::string source_utf8(std::string_view line) { return sjis::text_to_utf8(line).value_or(u(line)); }

// Reads a number at the very start and ignores what follows: "12px" gives 12. A leading blank or
// plus sign, a text without digits or a value beyond int32_t gives nothing.
std::optional<int32_t> leading_number(std::string_view text) {
  int32_t v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end == text.data()) return std::nullopt;
  return v;
}

// Returns at least one part and keeps empty ones: "A,,B" gives "A", "" and "B". The parts are
// views, so the text must outlive them.
std::vector<std::string_view> split_commas(std::string_view text) {
  std::vector<std::string_view> out;
  for (;;) {
    size_t comma = text.find(',');
    out.push_back(text.substr(0, comma));
    if (comma == std::string_view::npos) return out;
    text.remove_prefix(comma + 1);
  }
}


// --- the game's picture state, borrowed by the preview ---

auto picture_state(TForm1& e) {
  // The tuple holds references, so assigning one overload's result to the other's copies member by
  // member, in either direction. Both lists must keep the same order, and further game state that
  // the preview changes belongs in both.
  Layers& l = e.layers;
  return std::tie(e.graphics.surfaces.background, e.graphics.surfaces.scene, l.background_name, l.sprite_line,
                  l.overlay_name, l.positions, l.count, l.background_changed, l.buffered, e.save.play_counter,
                  e.banks.CG.bytes());
}

auto picture_state(PictureSnapshot& s) {
  return std::tie(s.background, s.scene, s.background_name, s.sprite_line, s.overlay_name, s.positions, s.count,
                  s.background_changed, s.buffered, s.play_counter, s.cg);
}

void restore_snapshot(TForm1& e, PictureSnapshot& s) {
  // The cache may hold the preview's pictures now: refill it for the game's names.
  set_sprites(e, s.sprite_line);
  // The copy comes last so that the saved values win over whatever refilling the sprites has
  // changed.
  picture_state(e) = picture_state(s);
}

// --- drawing ---

void draw_preview(TForm1& e) {
  // The picture is built in the game's own layers and scene surface, then scaled into d.preview.
  // Because this overwrites the game's picture, it may run only between the snapshot in open and
  // restore_snapshot.
  EditorDialog& d = e.script_editor.dialog;
  set_background(e, d.background);
  set_sprites(e, d.sprite_text);
  compose_scene(e);
  const Surface& scene = e.graphics.surfaces.scene;
  stretch(scene, {0, 0, scene.width(), scene.height()}, d.preview, {0, 0, kPreviewWidth, kPreviewHeight});
  d.showing_hit = false;
}

void show_hit(TForm1& e, int hit) {
  EditorDialog& d = e.script_editor.dialog;
  // The hit is loaded over the game's background surface; draw_preview sets the background again
  // when the mouse button is released.
  Surface& bg = e.graphics.surfaces.background;
  load_image(e.archives, d.hits[static_cast<size_t>(hit)], bg);
  stretch(bg, {0, 0, bg.width(), bg.height()}, d.preview, {0, 0, kPreviewWidth, kPreviewHeight});
  d.showing_hit = true;
}

void draw_grid(TForm1& e) {
  EditorDialog& d = e.script_editor.dialog;
  d.grid.fill(kGrey);
  // search can return a few more than kMaxHits, so the count is capped here, as it is in
  // grid_mouse and ui.
  const int shown = std::min<int>(static_cast<int>(d.hits.size()), kMaxHits);
  d.layout = grid_layout(shown);
  d.drawn = 0;
  Surface picture;
  // drawn counts the pictures tried, including one that does not load; its cell stays grey.
  for (int i = 0; i < shown; ++i, ++d.drawn) {
    if (!load_image(e.archives, d.hits[static_cast<size_t>(i)], picture)) continue;
    const Rect from = thumbnail_source(picture.width(), picture.height(), e.definition.TACHI_TYPE == 1,
                                       d.trimming, d.trim_start, d.trim_size);
    const GridLayout& g = d.layout;
    // With 8 hits the layout has 5 cells of 192 x 150 per row: hit 7 lies in column 2 of row 1, at
    // 384, 150.
    const Rect cell{i % g.per_row * g.cell_width, i / g.per_row * g.cell_height, g.cell_width, g.cell_height};
    stretch(picture, from, d.grid, cell);
  }
}

void run_search(TForm1& e) {
  EditorDialog& d = e.script_editor.dialog;
  // name_matches compares bytes as they are, so both words are upper-cased here. A leading # is a
  // switch and not part of the word: "#abc" searches for ABC and cuts the thumbnails to the trim
  // range.
  std::string word = sjis::upper(d.words[static_cast<size_t>(d.active_word)]);
  d.trimming = word.starts_with('#');
  if (d.trimming) word.erase(0, 1);
  d.hits = search(e.archives, word, sjis::upper(d.second), d.combination);
  // The old index would point into the former hits.
  d.hovered = -1;
  draw_grid(e);
}

void rebuild_line(TForm1& e) {
  // Line and preview follow from the same fields and are renewed together. For the background
  // stand sprite_text is cleared, so the preview has the background without sprites.
  EditorDialog& d = e.script_editor.dialog;
  d.line = compose_line(d.stand, d.fields, d.background);
  if (d.stand != kStandBackground) d.sprite_text = stand_sprites(d.stand, d.fields);
  else d.sprite_text.clear();
  draw_preview(e);
}

void pick_hit(TForm1& e, int hit) {
  // hit must be an index from cell_at. The name goes to the selected stand and the others keep
  // theirs, so a line of three sprites is filled by selecting and picking one after another.
  EditorDialog& d = e.script_editor.dialog;
  const std::string& name = d.hits[static_cast<size_t>(hit)];
  if (d.stand == kStandBackground) d.background = name;
  else d.fields[static_cast<size_t>(d.stand)] = name;
  rebuild_line(e);
}

// The caret is on a line of the text, or the last picture line is replaced.
void embed(EditorDialog& d) {
  auto& lines = d.text.lines;
  int at;
  if (d.caret_line >= 0 && d.caret_line < static_cast<int>(lines.size())) {
    at = d.caret_line;
    lines.insert(lines.begin() + at, d.line);
    // The caret moves down with the text it was on, so a further insert lands below this one.
    ++d.caret_line;
  } else {
    // Without a caret, the line at the recorded offset is replaced: that of the background or of
    // the sprites, depending on the stand. An index past the end of the text changes nothing.
    const int32_t offset = d.stand == kStandBackground ? d.background_offset : d.picture_offset;
    at = first_line_reaching(d.source_map, offset);
    if (at >= static_cast<int>(lines.size())) return;
    lines[static_cast<size_t>(at)] = d.line;
  }
  d.modified = true;
  d.edit_kinds |= kEditPicture;
  d.last_edited_line = at + 2;
}

void text_changed(EditorDialog& d, std::vector<std::string> lines) {
  d.text.lines = std::move(lines);
  d.modified = true;
  // Without a valid caret the text counts as modified, but no line and no kind is noted.
  if (d.caret_line < 0 || d.caret_line >= static_cast<int>(d.text.lines.size())) return;
  d.last_edited_line = d.caret_line + 1;
  // Kinds add up while the editor is open; the edit note later ticks one box per bit.
  d.edit_kinds |= classify(d.text.lines[static_cast<size_t>(d.caret_line)]);
}

void load_source(TForm1& e) {
  EditorDialog& d = e.script_editor.dialog;
  const ScriptFolder& lists = e.script_editor.folder;
  d.source = script_folder::find(lists, e.script.name);
  d.text = {};
  if (d.source < 0) return;
  const auto& path = lists.paths[static_cast<size_t>(d.source)];
  auto bytes = read_file(path);
  if (!bytes) return;
  auto text = decode_source(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
  if (!text) {
    log("script source ", path.string(), ": neither UTF-8 nor Shift-JIS text");
    // With -1 the edit note's save refuses, so a file that could not be decoded is not overwritten
    // with an empty text.
    d.source = -1;
    return;
  }
  d.text = std::move(*text);
}

void read_presets(TForm1& e) {
  EditorDialog& d = e.script_editor.dialog;
  d.presets.clear();
  for (int i = 0; i < static_cast<int>(kMaxPresets); ++i) {
    const std::string line = e.store.read_developer_string("DBG", numbered_name("DBG_FILTER", i, 2), "");
    // The first empty entry ends the list, while one that does not parse is passed over.
    if (line.empty()) break;
    if (auto p = parse_preset(line)) d.presets.push_back(std::move(*p));
  }
}

void write_settings(TForm1& e) {
  EditorDialog& d = e.script_editor.dialog;
  for (int i = 0; i < static_cast<int>(kMaxPresets); ++i) {
    const size_t k = static_cast<size_t>(i);
    // The store has no removal: an empty value ends the list as a missing one does.
    e.store.write_developer("DBG", numbered_name("DBG_FILTER", i, 2),
                            k < d.presets.size() ? format_preset(d.presets[k]) : std::string());
  }
  // The store keeps the path in Shift-JIS, while d.folder is UTF-8. scan takes no path, so the new
  // one is written before it runs.
  if (d.folder != d.folder_at_open) {
    if (auto stored = sjis::from_utf8(d.folder)) {
      e.store.write_developer("DBG", "DBG_SCRIPT_PATH", *stored);
      script_folder::scan(e);
    } else {
      log("script folder ", d.folder, ": the name has no Shift-JIS form and is not remembered");
    }
  }
  e.store.write_developer("DBG", "EDIT_FONTSIZE", d.font_size);
  e.store.write_developer("DBG", "WinTop", d.win_top);
  e.store.write_developer("DBG", "WinLeft", d.win_left);
}

void open(TForm1& e, int32_t offset) {
  EditorDialog& d = e.script_editor.dialog;
  const EditorDialog fresh;
  d = fresh;
  d.position = offset;
  const platform::Size desk = e.platform.desktop();
  // The fallbacks centre a window of 1000 x 700: on a desktop of 1920 x 1080 it lies at left 460,
  // top 190.
  d.win_top = e.store.read_developer_int("DBG", "WinTop", (desk.height - 700) / 2);
  d.win_left = e.store.read_developer_int("DBG", "WinLeft", (desk.width - 1000) / 2);
  read_presets(e);
  d.font_size = std::clamp(e.store.read_developer_int("DBG", "EDIT_FONTSIZE", 12), 8, 36);
  d.folder = d.folder_at_open = sjis::to_utf8(e.store.read_developer_string("DBG", "DBG_SCRIPT_PATH", ""));
  load_source(e);
  d.source_map = source_map(d.text.lines);
  d.top_line = std::max(first_line_reaching(d.source_map, offset) - 4, 0);

  const SceneRecord& r = e.layers.record;
  d.background = r.background;
  d.background_offset = r.background_line;
  // Where the scene has no sprites, the picture line is that of the background.
  d.picture_offset = r.sprite_count > 0 ? r.sprite_line_start : r.background_line;
  const auto names = split_commas(r.sprite_line);
  // A name that the sprite line does not have becomes an empty field.
  auto name = [&](size_t k) { return k < names.size() ? std::string(names[k]) : std::string(); };
  // The count picks the layout: none selects the background, and one, two or three the matching
  // stands. A higher count is treated as three.
  switch (std::clamp(r.sprite_count, 0, 3)) {
    case 0: d.stand = kStandBackground; break;
    case 1:
      d.stand = kStandOne;
      d.fields[kStandOne] = r.sprite_line;
      break;
    case 2:
      d.stand = kStandLeft;
      d.fields[kStandLeft] = name(0);
      d.fields[kStandRight] = name(1);
      break;
    default:
      d.stand = kStandFirst;
      for (size_t k = 0; k < 3; ++k) d.fields[kStandFirst + k] = name(k);
      break;
  }
  d.sprite_text = r.sprite_count > 0 ? r.sprite_line : std::string();
  d.grid.fill(kGrey);
  // This must come before draw_preview, which overwrites the state saved here.
  picture_state(d.saved) = picture_state(e);
  draw_preview(e);
}

int whole(std::string_view text, int fallback) {
  auto v = leading_number(text);
  return v ? *v : fallback;
}

// "down L 40 56", "move 41 57", "up L".
void grid_mouse(TForm1& e, std::string_view value) {
  // Words are split at blanks, and several blanks in a row count as one. A coordinate that is no
  // number becomes -1, which cell_at takes as outside the grid.
  EditorDialog& d = e.script_editor.dialog;
  std::vector<std::string_view> words;
  for (size_t at = 0; at < value.size();) {
    size_t end = value.find(' ', at);
    if (end == std::string_view::npos) end = value.size();
    if (end > at) words.push_back(value.substr(at, end - at));
    at = end + 1;
  }
  if (words.empty()) return;
  const int shown = std::min<int>(static_cast<int>(d.hits.size()), kMaxHits);
  if (words[0] == "move" && words.size() >= 3) {
    d.hovered = cell_at(d.layout, shown, whole(words[1], -1), whole(words[2], -1));
  } else if (words[0] == "down" && words.size() >= 4) {
    const int hit = cell_at(d.layout, shown, whole(words[2], -1), whole(words[3], -1));
    if (hit < 0) return;
    // R shows the hit alone while the button is held; L puts it into the selected stand.
    // showing_hit is set by R, so a release after L redraws nothing.
    if (words[1] == "R") show_hit(e, hit);
    else if (words[1] == "L") pick_hit(e, hit);
  } else if (words[0] == "up" && d.showing_hit) {
    draw_preview(e);
  }
}

std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i) out += '\n';
    out += source_utf8(lines[i]);
  }
  return out;
}

}  // namespace

// --- the source ---

std::vector<std::string> split_lines(std::string_view text) {
  // A line end closes a line and opens no further one: "a\r\nb\n" gives "a" and "b", and empty
  // text gives no lines. Second bytes in Shift-JIS start at 0x40, so the search for LF cannot
  // split a character.
  std::vector<std::string> out;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    out.emplace_back(line);
  }
  return out;
}

std::optional<SourceText> decode_source(std::string_view bytes) {
  constexpr std::string_view kBom = "\xEF\xBB\xBF";
  SourceText out;
  std::string_view text = bytes;
  std::string converted;
  const bool bom = text.starts_with(kBom);
  // UTF-8 is tried first, so plain ASCII counts as UTF-8. Bytes that fail are taken as Shift-JIS,
  // except after a byte order mark, which rules that out.
  if (auto sjis = sjis::from_utf8(bom ? text.substr(kBom.size()) : text)) {
    out.utf8 = true;
    out.bom = bom;
    converted = std::move(*sjis);
    // text now views converted, which has to live until split_lines has copied the lines.
    text = converted;
  } else if (bom || !sjis::text_to_utf8(text)) {
    // Checked as a whole file: the engine's rule of script text (every byte
    // outside 0x20-0x7E leads a pair) would pair a line end with what follows.
    return std::nullopt;
  }
  const size_t first_end = text.find('\n');
  // The first line end decides for the whole file, and encode_source writes that kind throughout.
  out.crlf = first_end != std::string_view::npos && first_end > 0 && text[first_end - 1] == '\r';
  out.lines = split_lines(text);
  return out;
}

std::string encode_source(const SourceText& text) {
  std::string out;
  if (text.utf8 && text.bom) out += "\xEF\xBB\xBF";
  const std::string_view eol = text.crlf ? "\r\n" : "\n";
  // The last line gets a line end too, whether or not the file had one.
  for (const std::string& line : text.lines) {
    out += text.utf8 ? source_utf8(line) : line;
    out += eol;
  }
  return out;
}

// Offsets count the bytes of the Shift-JIS lines plus one per line end, even where the file uses
// CRLF. Lines of 3, 0 and 5 bytes start at 0, 4 and 5.
std::vector<int32_t> source_map(const std::vector<std::string>& lines) {
  std::vector<int32_t> map;
  map.reserve(lines.size());
  int32_t offset = 0;
  for (const std::string& line : lines) {
    map.push_back(offset);
    offset += static_cast<int32_t>(line.size()) + 1;
  }
  return map;
}

int first_line_reaching(const std::vector<int32_t>& map, int32_t offset) {
  return static_cast<int>(std::lower_bound(map.begin(), map.end(), offset) - map.begin());
}

// --- the picture browser ---

bool name_matches(std::string_view name, std::string_view word, std::string_view second,
                  int32_t combination) {
  // An empty word is found in every name, whereas an empty second word counts as not given and
  // leaves the decision to the first. Combinations 0, 1 and 2 are AND, OR and NOT; of these, OR
  // alone accepts a name that has just the second word.
  const bool has_word = name.find(word) != std::string_view::npos;
  const bool has_second = !second.empty() && name.find(second) != std::string_view::npos;
  if (!has_word) return combination == 1 && has_second;
  if (second.empty()) return true;
  switch (combination) {
    case 0: return has_second;
    case 1: return true;
    case 2: return !has_second;
    default: return false;
  }
}

std::vector<std::string> search(const Archives& archives, std::string_view word,
                                std::string_view second, int32_t combination) {
  std::vector<std::string> hits;
  // This order is also the order of the cells in the grid. A name held by two archives appears
  // twice.
  const ArchiveIndex* order[] = {&archives.jpeg, &archives.graphics[0], &archives.graphics[1],
                                 &archives.graphics[2]};
  for (const ArchiveIndex* index : order)
    for (const std::string& name : index->names) {
      if (!name_matches(name, word, second, combination)) continue;
      hits.push_back(name);
      // This leaves the loop over one archive, and those after it can still add one hit each. The
      // result can therefore be up to four longer than kMaxHits.
      if (hits.size() > static_cast<size_t>(kMaxHits)) break;
    }
  return hits;
}

// Fewer hits get larger cells. The limits 24 and 40 are full grids, 3 rows of 8 and 4 rows of 10;
// the last layout has room for 5 rows of 12.
GridLayout grid_layout(int hits) {
  if (hits <= 8) return {5, 192, 150};
  if (hits <= 24) return {8, 120, 100};
  if (hits <= 40) return {10, 96, 75};
  return {12, 80, 60};
}

int cell_at(const GridLayout& g, int hits, int x, int y) {
  // The bounds are tested before the division, which would round a small negative coordinate to
  // cell 0. In the layout of 5 cells of 192 x 150, the point 400, 160 is column 2 of row 1, cell
  // 7.
  if (x < 0 || y < 0 || x >= g.per_row * g.cell_width || y >= kGridHeight) return -1;
  const int cell = x / g.cell_width + y / g.cell_height * g.per_row;
  return cell < std::min(hits, kMaxHits) ? cell : -1;
}

Rect thumbnail_source(int width, int height, bool left_half, bool trimming, int32_t trim_start,
                      int32_t trim_size) {
  // Halving comes first, so that a trimmed cut is centred on the left half and not on the whole
  // picture.
  if (left_half) width /= 2;
  if (!trimming) return {0, 0, width, height};
  // The cut is about 4:3. A trim_size of 200 gives a width of 266, which in a picture 400 wide
  // starts at 200 - 133 = 67. A cut wider than the picture starts below 0, and stretch passes over
  // the columns outside.
  const int w = trim_size * 1333 / 1000;
  return {width / 2 - w / 2, trim_start, w, trim_size};
}

// Scales by picking one source pixel per target pixel, three bytes each. Targets outside the
// surface are clipped, and those without a source pixel keep their colour, which is why the rest
// of a grid cell stays grey.
void stretch(const Surface& src, const Rect& from, Surface& to, const Rect& dst) {
  if (from.width <= 0 || from.height <= 0 || dst.width <= 0 || dst.height <= 0) return;
  for (int y = std::max(dst.y, 0); y < std::min(dst.y + dst.height, to.height()); ++y) {
    // The distance from dst.y is scaled, not the row itself, so clipping at the top does not shift
    // the picture. From 300 rows to 150, row 10 reads row 20. The product is taken in 64 bits so
    // that it cannot overflow.
    const int sy = from.y + static_cast<int>(static_cast<int64_t>(y - dst.y) * from.height / dst.height);
    if (sy < 0 || sy >= src.height()) continue;
    const uint8_t* in = src.row(sy);
    uint8_t* out = to.row(y);
    for (int x = std::max(dst.x, 0); x < std::min(dst.x + dst.width, to.width()); ++x) {
      const int sx = from.x + static_cast<int>(static_cast<int64_t>(x - dst.x) * from.width / dst.width);
      if (sx < 0 || sx >= src.width()) continue;
      std::copy_n(in + sx * 3, 3, out + x * 3);
    }
  }
}

// --- text, presets and lines ---

int32_t classify(std::string_view line) {
  // The first character decides and, after * or @, the start of the command: "@bg X" is a picture,
  // "@if" a branch and "@wait" a plain command. An empty line adds no kind.
  const std::string upper = sjis::upper(line);
  if (upper.empty()) return 0;
  switch (upper[0]) {
    case '!': return kEditVariable;
    case '*':
    case '@': {
      const std::string_view rest = std::string_view(upper).substr(1);
      if (rest.starts_with("SPR") || rest.starts_with("GR") || rest.starts_with("BG")) return kEditPicture;
      if (rest.starts_with("IF")) return kEditBranch;
      return kEditCommand;
    }
    case ';': return kEditOther;
    case '{':
    case '}': return kEditBranch;
    default: return kEditText;
  }
}

// Writes the thirteen fields that parse_preset expects: name, eight words, second word,
// combination, trim start and trim size.
std::string format_preset(const FilterPreset& p) {
  std::string out = p.name;
  for (const std::string& w : p.words) out += "," + w;
  out += "," + p.second + "," + std::to_string(p.combination) + "," + std::to_string(p.trim_start) + "," +
         std::to_string(p.trim_size);
  return out;
}

std::optional<FilterPreset> parse_preset(std::string_view line) {
  const auto f = split_commas(line);
  if (f.size() != 13) return std::nullopt;
  FilterPreset p;
  p.name = std::string(f[0]);
  for (size_t i = 0; i < 8; ++i) p.words[i] = std::string(f[1 + i]);
  p.second = std::string(f[9]);
  // A number that cannot be read takes the default, and one out of range is pulled to the nearest
  // limit: a trim start of 999 becomes 300.
  p.combination = std::clamp(whole(f[10], 0), 0, 2);
  p.trim_start = std::clamp(whole(f[11], 50), 0, 300);
  p.trim_size = std::clamp(whole(f[12], 200), 100, 600);
  return p;
}

std::string compose_line(int stand, const std::array<std::string, kStands>& fields,
                         std::string_view background) {
  if (stand == kStandBackground) return "@bg " + std::string(background);
  return "@spr " + stand_sprites(stand, fields);
}

// Stands of one group give the same text whichever of them is selected. Empty names keep their
// commas, so that the others keep their positions: a first sprite alone gives "A,,".
std::string stand_sprites(int stand, const std::array<std::string, kStands>& f) {
  switch (stand) {
    case kStandOne: return f[kStandOne];
    case kStandLeft:
    case kStandRight: return f[kStandLeft] + "," + f[kStandRight];
    case kStandFirst:
    case kStandSecond:
    case kStandThird: return f[kStandFirst] + "," + f[kStandSecond] + "," + f[kStandThird];
    default: return {};
  }
}

// --- the dialog ---

int32_t show(TForm1& e, int32_t offset) {
  ScriptEditor& s = e.script_editor;
  // A second call while the dialog is open hands its own offset back and leaves the running dialog
  // alone.
  if (s.dialog.open) return offset;
  // The scan comes first because load_source looks the script up in the folder's lists. open
  // replaces the whole dialog state, so the open flag is set after it.
  script_folder::scan(e);
  open(e, offset);
  s.dialog.open = true;
  e.run_modal(s.dialog.open);
  restore_snapshot(e, s.dialog.saved);
  return s.dialog.position;
}

bool control(TForm1& e, std::string_view name, std::string_view value) {
  ScriptEditor& s = e.script_editor;
  // The dialogs can lie over one another and the topmost takes the event; showing and ui test them
  // in the same order.
  if (s.folder_dialog.open) return script_folder::folder_control(e, name, value);
  if (s.note.open) return edit_note::control(e, name, value);
  EditorDialog& d = s.dialog;
  if (!d.open) return false;
  auto text = [&]() { return sjis::from_utf8(value); };
  auto numbered = [&](std::string_view prefix) -> int {
    if (!name.starts_with(prefix)) return -1;
    auto n = leading_number(name.substr(prefix.size()));
    // Comparing the lengths rejects a rest that is not exactly the number: "Edit1x" and "Edit01"
    // both give -1.
    return n && std::to_string(*n).size() == name.size() - prefix.size() ? *n : -1;
  };
  const int edit = numbered("Edit"), radio = numbered("RadioButton"), stand = numbered("SpeedButton");

  if (name == "Memo1") {
    auto t = text();
    if (t) text_changed(d, split_lines(*t));
  } else if (name == "Memo1.Caret") {
    const int line = whole(value, -1);
    // -1 stands for no caret, with which embed replaces a line instead of inserting one.
    d.caret_line = line >= 0 ? line : -1;
  } else if (edit >= 1 && edit <= 8) {
    if (auto t = text()) d.words[static_cast<size_t>(edit - 1)] = *t;
  } else if (edit == 9) {
    if (auto t = text()) d.preset_name = *t;
  } else if (edit == 10) {
    // The folder stays UTF-8 here; write_settings finds out whether it has a Shift-JIS form when
    // it stores it.
    d.folder = std::string(value);
  } else if (edit >= 11 && edit <= 16) {
    // Edit11 to Edit16 are fields 1 to 6. Typing changes the field alone; line and preview follow
    // at the next rebuild_line, from a stand button or a picked hit.
    if (auto t = text()) d.fields[static_cast<size_t>(edit - 10)] = *t;
  } else if (edit == 17) {
    if (auto t = text()) d.line = *t;
  } else if (edit == 18) {
    if (auto t = text()) d.second = *t;
  } else if (radio >= 1 && radio <= 8) {
    // Choosing a word searches at once, while typing in one waits for a radio button or Button1.
    d.active_word = radio - 1;
    run_search(e);
  } else if (name == "Button1") {
    run_search(e);
  } else if (name == "RadioGroup1") {
    d.combination = std::clamp(whole(value, 0), 0, 2);
  } else if (name == "CSpinEdit1") {
    d.trim_start = std::clamp(whole(value, d.trim_start), 0, 300);
  } else if (name == "CSpinEdit2") {
    d.trim_size = std::clamp(whole(value, d.trim_size), 100, 600);
  } else if (name == "CSpinEdit3") {
    d.font_size = std::clamp(whole(value, d.font_size), 8, 36);
  } else if (name == "ListBox1") {
    if (value == "accept") {
      // With no row chosen the event is taken without effect. Otherwise the preset is copied into
      // the fields, and no search is run.
      if (d.selected_preset < 0 || d.selected_preset >= static_cast<int>(d.presets.size())) return true;
      const FilterPreset& p = d.presets[static_cast<size_t>(d.selected_preset)];
      d.preset_name = p.name;
      d.words = p.words;
      d.second = p.second;
      d.combination = p.combination;
      d.trim_start = p.trim_start;
      d.trim_size = p.trim_size;
    } else {
      const int row = whole(value, -1);
      if (row < 0 || row >= static_cast<int>(d.presets.size())) return false;
      d.selected_preset = row;
    }
  } else if (name == "Button2") {
    FilterPreset p{d.preset_name, d.words, d.second, d.combination, d.trim_start, d.trim_size};
    // The name is the key: a preset of the same name is replaced in place, a new one is appended
    // while there is room. The list reaches the store when Button7 calls write_settings.
    auto same = std::find_if(d.presets.begin(), d.presets.end(), [&](const auto& q) { return q.name == p.name; });
    if (same != d.presets.end()) *same = std::move(p);
    else if (d.presets.size() < kMaxPresets) d.presets.push_back(std::move(p));
  } else if (name == "Button3") {
    if (d.selected_preset < 0 || d.selected_preset >= static_cast<int>(d.presets.size())) return true;
    d.presets.erase(d.presets.begin() + d.selected_preset);
    // The rows after the erased one have moved up, so the old index would name another preset.
    d.selected_preset = -1;
  } else if (stand >= 1 && stand <= kStands) {
    d.stand = stand - 1;
    rebuild_line(e);
  } else if (name == "Image1") {
    grid_mouse(e, value);
  } else if (name == "Button4") {
    embed(d);
  } else if (name == "Button5") {
    if (d.modified) {
      // The result is read after the note has closed. Until then its events come through this
      // function again and go to edit_note, because s.note.open is set.
      edit_note::show(e);
      // Reloading would close the editor over an edit the file did not take.
      if (s.note.failed) {
        e.publish_ui();
        return true;
      }
    }
    e.load_script(e.script.name, kRunningScript);
    // The reload starts the script over: the story goes on from the line it was at.
    e.script.read_offset = d.position;
    d.open = false;
  } else if (name == "Button6") {
    const int line = first_line_reaching(d.source_map, d.position);
    const int back = std::max(line - 10, 0);
    if (back < static_cast<int>(d.source_map.size())) d.position = d.source_map[static_cast<size_t>(back)];
    d.open = false;
  } else if (name == "Button7") {
    write_settings(e);
    d.open = false;
  } else {
    return false;
  }
  e.publish_ui();
  return true;
}

bool input(TForm1& e, const platform::InputEvent& ev) {
  const ScriptEditor& s = e.script_editor;
  // Player input is reported as taken while one of the three dialogs is open; other kinds of event
  // are not.
  return (s.dialog.open || s.folder_dialog.open || s.note.open) && platform::is_player_input(ev.kind);
}

std::string_view showing(const TForm1& e) {
  const ScriptEditor& s = e.script_editor;
  if (s.folder_dialog.open) return "SelectDirectory";
  if (s.note.open) return "TForm7";
  if (s.dialog.open) return "TForm3";
  return {};
}

platform::UiDialog ui(const TForm1& e) {
  const ScriptEditor& s = e.script_editor;
  if (s.folder_dialog.open) return script_folder::folder_ui(e);
  if (s.note.open) return edit_note::ui(e);
  const EditorDialog& d = s.dialog;
  platform::UiDialog out;
  if (!d.open) return out;
  auto l = [](const char* utf8) { return u(sjis::lit(utf8)); };
  out.name = "TForm3";
  out.caption = l("スクリプトエディタ");
  // Laid out to fit over the game's picture: the grid is shown at two thirds
  // of its size, its mouse positions still in its own pixels.
  out.width = 790;
  out.height = 586;
  out.closable = false;
  auto add = [&](C c) { out.controls.push_back(std::move(c)); };
  // Each radio button is a group with a single item, since its set is spread over the dialog: 0
  // marks it and -1 leaves it blank. active_word and stand each hold one number, which keeps one
  // mark per set.
  auto radio = [&](std::string control, std::string caption, bool on, int x, int y, int w) {
    C c{C::Kind::RadioGroup, std::move(control), "", x, y, w, 20};
    c.items = {std::move(caption)};
    c.selected = on ? 0 : -1;
    add(std::move(c));
  };

  C grid{C::Kind::Image, "Image1", "", 4, 4, kGridWidth * 2 / 3, kGridHeight * 2 / 3};
  grid.picture = d.grid;
  add(std::move(grid));
  for (int i = 0; i < 8; ++i) {
    // A radio group's item stands a line below its (empty) caption.
    const int y = 22 + i * 23;
    radio("RadioButton" + std::to_string(i + 1), "", d.active_word == i, 648, y - 18, 24);
    add({C::Kind::Edit, "Edit" + std::to_string(i + 1), u(d.words[static_cast<size_t>(i)]), 674, y, 112, 20});
  }
  add({C::Kind::Edit, "Edit18", u(d.second), 4, 212, 100, 20});
  C combination{C::Kind::RadioGroup, "RadioGroup1", "", 110, 204, 70, 64};
  combination.items = {"AND", "OR", "NOT"};
  combination.selected = d.combination;
  add(std::move(combination));
  add({C::Kind::Button, "Button1", l("検索"), 184, 210, 60, 24});
  add({C::Kind::Edit, "CSpinEdit1", std::to_string(d.trim_start), 250, 212, 50, 20});
  add({C::Kind::Edit, "CSpinEdit2", std::to_string(d.trim_size), 306, 212, 50, 20});
  C progress{C::Kind::TrackBar, "ProgressBar1", "", 362, 214, 120, 16};
  // Disabled because it is a display: the pictures tried by draw_grid out of the capped number of
  // hits.
  progress.enabled = false;
  progress.value = d.drawn;
  progress.maximum = std::min<int>(static_cast<int>(d.hits.size()), kMaxHits);
  add(std::move(progress));

  C presets{C::Kind::List, "ListBox1", "", 4, 276, 150, 148};
  presets.columns = {"Filter"};
  presets.column_widths = {140};
  for (const auto& p : d.presets) presets.rows.push_back({u(p.name)});
  presets.selected = d.selected_preset;
  add(std::move(presets));
  add({C::Kind::Edit, "Edit9", u(d.preset_name), 4, 430, 90, 20});
  add({C::Kind::Button, "Button2", l("→"), 98, 428, 22, 24});
  add({C::Kind::Button, "Button3", "Del", 122, 428, 32, 24});

  C memo{C::Kind::Memo, "Memo1", joined(d.text.lines), 160, 276, 330, 220};
  memo.caret_line = d.caret_line;
  memo.top_line = d.top_line;
  memo.font_size = d.font_size;
  add(std::move(memo));

  C preview{C::Kind::Image, "Image2", "", 496, 276, kPreviewWidth, kPreviewHeight};
  preview.picture = d.preview;
  add(std::move(preview));
  static constexpr const char* kStandCaptions[kStands] = {"BG", "１体", "左", "右", "", "", ""};
  // Four buttons to a row: index 5 goes to column 1 of the second row, at 568, 510.
  for (int i = 0; i < kStands; ++i)
    radio("SpeedButton" + std::to_string(i + 1), l(kStandCaptions[i]), d.stand == i, 496 + (i % 4) * 72,
          488 + (i / 4) * 22, 70);
  // Adding 10 gives the names Edit11 to Edit16, the reverse of the subtraction in control. Field 0
  // is the background and has no edit.
  for (int i = kStandOne; i < kStands; ++i)
    add({C::Kind::Edit, "Edit" + std::to_string(10 + i), u(d.fields[static_cast<size_t>(i)]),
         4 + (i - 1) * 81, 504, 77, 20});
  add({C::Kind::Edit, "Edit17", u(d.line), 4, 532, 330, 20});
  add({C::Kind::Button, "Button4", l("埋め込み"), 338, 530, 80, 24});
  // d.folder is UTF-8 already and so does not pass through u as the other texts do.
  add({C::Kind::Edit, "Edit10", d.folder, 4, 560, 250, 20});
  add({C::Kind::Edit, "CSpinEdit3", std::to_string(d.font_size), 258, 560, 40, 20});
  add({C::Kind::Button, "Button5", l("保存"), 496, 558, 80, 24});
  add({C::Kind::Button, "Button6", l("10行前からスタート"), 580, 558, 120, 24});
  add({C::Kind::Button, "Button7", l("閉じる"), 704, 558, 82, 24});
  return out;
}

}  // namespace vestra::script_editor
