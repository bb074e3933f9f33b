// The "view" member's reader.
#include "screens/gallery_view.h"

#include <algorithm>
#include <cstdint>

#include "common/sjis.h"
#include "graphics/effects.h"
#include "script/script_store.h"

namespace vestra {

namespace {

bool all_digits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A key made of `letter` and one to `digits` digits: its number, else -1.
int lettered_key(std::string_view key, char letter, size_t digits) {
  // The length test comes before the sum, so the number stays small however long the key is. With
  // `letter` 'P' and `digits` 2, "P7" and "P07" both give 7, while "P", "P123" and "PX" give -1.
  if (key.size() < 2 || key.size() > 1 + digits || key[0] != letter || !all_digits(key.substr(1)))
    return -1;
  int n = 0;
  for (char c : key.substr(1)) n = n * 10 + (c - '0');
  return n;
}

int thumbnail_key(std::string_view key) {
  // At most three digits are read, which keeps the sum small. "7" and "007" both name thumbnail 7.
  // "0" and "51" are out of range and give -1, so a result above 0 can index an array of
  // kViewThumbnails + 1 entries.
  if (!all_digits(key) || key.size() > 3) return -1;
  int n = 0;
  for (char c : key) n = n * 10 + (c - '0');
  return n >= 1 && n <= kViewThumbnails ? n : -1;
}

struct Line {
  std::string_view key, value;
};

Line split_line(std::string_view line) {
  const size_t colon = line.find(':');
  // Only the first colon parts key from value, so "3:5,SC01:TOP" gives key "3" and value
  // "5,SC01:TOP" with its label still inside. A line without a colon is all key. Both parts are
  // views into `line`, which must outlive them.
  if (colon == std::string_view::npos) return {line, {}};
  return {line.substr(0, colon), line.substr(colon + 1)};
}

// Far beyond any screen, yet sums of two stay inside 32 bits.
constexpr int32_t kFieldLimit = 1 << 24;

// A field that is absent gives `fallback`; one that is present is held to plus or minus 16777216,
// so adding two coordinates cannot overflow.
int32_t field(const std::vector<std::string_view>& f, size_t i, int32_t fallback = 0) {
  return i < f.size() ? std::clamp(signed_field(f[i]), -kFieldLimit, kFieldLimit) : fallback;
}

// Missing corners become -1. ViewRect::defined looks at x1 alone, but a rectangle that lacks x2 or
// y2 still contains no point, since no x from x1 up is below -1.
ViewRect rect_of(const std::vector<std::string_view>& f) {
  return {field(f, 0, -1), field(f, 1, -1), field(f, 2, -1), field(f, 3, -1)};
}

ViewButton button_of(const std::vector<std::string_view>& f, int32_t number) {
  ViewButton b;
  b.rect = rect_of(f);
  // Without these fields the button is active on pages 0 to 99 and its target is its own number,
  // so P3 goes to page 3.
  b.first = field(f, 4, 0);
  b.last = field(f, 5, 99);
  b.target = field(f, 6, number);
  return b;
}

// The lines of the block after `at` up to its "}" or the next label; `at` ends
// past the "}".
std::span<const std::string> block_at(const std::vector<std::string>& lines, size_t& at) {
  // The span points into `lines`, which must stay alive and unchanged while the block is read.
  const size_t start = at;
  while (at < lines.size() && lines[at] != "}" && lines[at][0] != ':') ++at;
  std::span<const std::string> block(lines.data() + start, at - start);
  // Only a "}" is stepped over. A label stays at `at`, so a block that was never closed cannot
  // swallow the start of the next view.
  if (at < lines.size() && lines[at] == "}") ++at;
  return block;
}

size_t label_line(const std::vector<std::string>& lines, std::string_view label) {
  // The first matching label wins, and lines.size() means there is none. `label` is compared as it
  // is, so callers pass it upper-cased.
  for (size_t i = 0; i < lines.size(); ++i)
    if (lines[i].size() == label.size() + 1 && lines[i][0] == ':' &&
        std::string_view(lines[i]).substr(1) == label)
      return i;
  return lines.size();
}

void read_switch_button(ViewDefinition& v, const Line& l) {
  // One digit gives M0 to M9, which matches the ten entries of view_buttons. Any other key gives
  // -1 and is ignored, so unknown settings that end up here do no harm.
  const int n = lettered_key(l.key, 'M', 1);
  if (n >= 0) v.view_buttons[static_cast<size_t>(n)] = button_of(split_fields(l.value, ",:"), n);
}

void read_setting(ViewDefinition& v, const Line& l) {
  const auto f = split_fields(l.value, ",:");
  auto text = [&](size_t i) { return i < f.size() ? std::string(f[i]) : std::string(); };
  if (const int n = thumbnail_key(l.key); n > 0) {
    // A coordinate left out becomes 0 here; only thumbnails with no line at all keep the -999 of
    // ViewPoint.
    v.thumbs[static_cast<size_t>(n)] = {field(f, 0), field(f, 1)};
  } else if (l.key == "TYPE") {
    v.type = field(f, 0);
  } else if (l.key == "GRA") {
    v.normal = text(0);
    v.lit = text(1);
  } else if (l.key == "PLATE") {
    v.plate = text(0);
  } else if (l.key == "PLATE2") {
    v.plate2 = text(0);
    // The key alone clears the flag, whether or not it names a picture.
    v.unlock_all = false;
  } else if (l.key == "SET") {
    // Bounds the page loop in parse_view, so a huge SET value cannot make it run on.
    v.pages = std::clamp(field(f, 0), 0, kViewMaxPages);
  } else if (l.key == "MUSIC") {
    v.music = field(f, 0);
  } else if (l.key == "THM_SIZE") {
    v.thumb_width = field(f, 0);
    v.thumb_height = field(f, 1);
  } else if (l.key == "NEXT") {
    v.next = rect_of(f);
  } else if (l.key == "PREV") {
    v.prev = rect_of(f);
  } else if (l.key == "EXIT") {
    v.exit = rect_of(f);
  } else if (l.key == "CAPTION") {
    v.caption = rect_of(f);
  } else if (l.key == "PER_NUM") {
    v.per_num = text(0);
  } else if (l.key == "PER_POS") {
    v.per_x = field(f, 0);
    v.per_y = field(f, 1);
  } else if (const int p = lettered_key(l.key, 'P', 2); p >= 0 && p < kViewPageButtons) {
    // P0 to P17 fit the array. "P18" fails the condition and falls to the branch below, where it
    // is ignored as it is no M key.
    v.page_buttons[static_cast<size_t>(p)] = button_of(f, p);
  } else {
    read_switch_button(v, l);
  }
}

void read_page_line(const ViewDefinition& v, ViewPage& page, const Line& l) {
  // GRA is tested before the thumbnail keys because it sets the look of the whole page and adds no
  // entry to `lines`.
  if (l.key == "GRA") {
    const auto f = split_fields(l.value, ",:");
    page.normal = f.empty() ? std::string() : std::string(f[0]);
    page.lit = f.size() < 2 ? std::string() : std::string(f[1]);
    return;
  }
  const int n = thumbnail_key(l.key);
  if (n < 0) return;
  ViewLine line;
  line.number = n;
  // The type was set by the view's first block, which parse_view reads before the pages. It
  // decides how the rest of the line is split.
  if (v.type == 1) {
    // The script field may carry ":label", so only commas part the fields here.
    const auto f = split_fields(l.value, ",");
    line.e_flag = field(f, 0);
    const std::string_view script = f.size() > 1 ? f[1] : std::string_view();
    const size_t colon = script.find(':');
    // For "3:5,SC01:TOP,EVENING" the fields give e_flag 5, script "SC01", label "TOP" and caption
    // "EVENING". Without a colon `colon` is npos, so substr takes the whole field as the script
    // and the label stays empty.
    line.script = std::string(trim_blanks(script.substr(0, colon)));
    if (colon != std::string_view::npos) line.label = std::string(trim_blanks(script.substr(colon + 1)));
    if (f.size() > 2) line.caption = std::string(f[2]);
  } else if (v.type == 0) {
    for (std::string_view name : split_fields(l.value, ",:")) {
      // Counts the names kept, not the fields, so empty fields use up none of the 50 places.
      if (line.pictures.size() == kViewLinePictures) break;
      if (!name.empty()) line.pictures.emplace_back(name);
    }
  }
  // Other types keep just the number. Lines that repeat a number are all kept, in file order.
  page.lines.push_back(std::move(line));
}

}  // namespace

const std::string& ViewDefinition::normal_of(int p) const {
  // A page outside the blocks read, or one without its own picture, falls back to the view's. The
  // result refers into this object and lasts only while it does.
  if (p >= 0 && static_cast<size_t>(p) < page_blocks.size() && !page_blocks[static_cast<size_t>(p)].normal.empty())
    return page_blocks[static_cast<size_t>(p)].normal;
  return normal;
}

const std::string& ViewDefinition::lit_of(int p) const {
  if (p >= 0 && static_cast<size_t>(p) < page_blocks.size() && !page_blocks[static_cast<size_t>(p)].lit.empty())
    return page_blocks[static_cast<size_t>(p)].lit;
  return lit;
}

std::vector<std::string> view_lines(std::span<const uint8_t> member) {
  std::vector<std::string> out;
  // Positions are 32-bit, so a larger member is read only up to INT32_MAX bytes.
  const auto size = static_cast<int32_t>(std::min<size_t>(member.size(), INT32_MAX));
  for (int32_t pos = 0; pos < size;) {
    std::string line = sjis::upper(read_block_line(member, pos));
    // Blank lines must go here, since the parser takes the first character of a line to tell a
    // label from content.
    if (line.empty() || line == "{") continue;
    out.push_back(std::move(line));
  }
  return out;
}

std::optional<ViewDefinition> parse_view(const std::vector<std::string>& lines, std::string_view name) {
  const std::string wanted = sjis::upper(name);
  size_t at = label_line(lines, wanted);
  if (at == lines.size()) return std::nullopt;
  ViewDefinition v;
  v.name = wanted;
  // The shared buttons are read first, so an M key in the view's own settings replaces the one
  // from ":VIEW_0".
  size_t shared = label_line(lines, "VIEW_0");
  if (shared < lines.size()) {
    ++shared;
    for (const std::string& line : block_at(lines, shared)) read_switch_button(v, split_line(line));
  }
  ++at;
  for (const std::string& line : block_at(lines, at)) read_setting(v, split_line(line));
  // Stops at the next label or the end of the member, so page_blocks can be shorter than `pages`
  // and must be checked by its own size.
  for (int p = 0; p < v.pages && at < lines.size() && lines[at][0] != ':'; ++p) {
    ViewPage page;
    for (const std::string& line : block_at(lines, at)) read_page_line(v, page, split_line(line));
    v.page_blocks.push_back(std::move(page));
  }
  return v;
}

std::vector<std::string> view_names(const std::vector<std::string>& lines) {
  std::vector<std::string> names;
  for (const std::string& line : lines)
    if (line[0] == ':' && line != ":VIEW_0") names.push_back(line.substr(1));
  return names;
}

}  // namespace vestra
