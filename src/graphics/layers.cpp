// Layer state, the set definitions and scene and frame composition.
#include "graphics/layers.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "common/bytes.h"
#include "common/files.h"
#include "common/log.h"
#include "common/sjis.h"
#include "graphics/image_loader.h"
#include "graphics/mmx.h"
#include "script/expressions.h"
#include "script/script_store.h"
#include "shell/engine.h"

namespace vestra {

namespace {

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// Empty fields are kept: "A,,B" gives three and "A," gives two. Even an empty string gives one
// field, so fields[0] exists for the callers. The views point into s, which must outlive them.
std::vector<std::string_view> split_commas(std::string_view s) {
  std::vector<std::string_view> out;
  size_t start = 0;
  for (;;) {
    const size_t c = s.find(',', start);
    out.push_back(s.substr(start, c == std::string_view::npos ? std::string_view::npos : c - start));
    if (c == std::string_view::npos) return out;
    start = c + 1;
  }
}

// F gives 15 * 16 = 240, so only G reaches full intensity.
int hex_level(char c) {
  if (c >= '0' && c <= '9') return (c - '0') * 16;
  if (c >= 'A' && c <= 'F') return (c - 'A' + 10) * 16;
  if (c >= 'a' && c <= 'f') return (c - 'a' + 10) * 16;
  if (c == 'G' || c == 'g') return 255;
  return 0;
}

}  // namespace

// Works in any letter case because the parser stores names in upper case. Of two sets with one
// name the first wins. The pointer goes into `sets` and is lost when that vector reallocates.
const SetDefinition* SetDefinitions::find(std::string_view name) const {
  const std::string key = sjis::upper(name);
  for (const SetDefinition& d : sets)
    if (d.name == key) return &d;
  return nullptr;
}

SetDefinitions parse_set_definitions(std::span<const uint8_t> block) {
  SetDefinitions out;
  SetDefinition* current = nullptr;
  int32_t position = 0;
  const int32_t size = static_cast<int32_t>(std::min<size_t>(block.size(), INT32_MAX));
  while (position < size) {
    // The whole line is put in upper case, so directives, set names and picture names all come out
    // alike. Only read_block_line moves `position`, and the loop relies on it to end.
    const std::string line = sjis::upper(trim(read_block_line(block, position)));
    if (line.empty() || line[0] == ';') continue;
    if (line == ":END") break;
    if (line == "$DEBUG_OUT") {
      out.debug_out = true;
      continue;
    }
    if (line[0] == ':') {
      out.sets.push_back(SetDefinition{line.substr(1), {}});
      // push_back may move the earlier sets, so the pointer is taken anew for each heading.
      current = &out.sets.back();
      continue;
    }
    // Lines before the first heading, and parts beyond the eighth of a set, are dropped.
    if (!current || current->parts.size() >= kSetParts) continue;
    const auto fields = split_commas(line);
    SetPart part{std::string(trim(fields[0])), false, 0, 0};
    // Both coordinates are needed: "A01,10" stays unplaced, while "A01,10,20" is placed at (10,
    // 20). Further fields are ignored.
    if (fields.size() >= 3) {
      part.placed = true;
      part.x = parse_signed_number(trim(fields[1]));
      part.y = parse_signed_number(trim(fields[2]));
    }
    current->parts.push_back(std::move(part));
  }
  return out;
}

// The name ends at the first space, comma or "]". The rest, up to byte 63 of the argument, is
// searched for a number and, with `sides`, a side letter: "B01,5R" gives B01, 5 and 'R'. The last
// of several numbers or letters stands.
PictureCommand parse_picture_command(std::string_view arg, bool sides) {
  PictureCommand c;
  size_t i = 0;
  while (i < arg.size() && arg[i] != ' ' && arg[i] != ',' && arg[i] != ']') ++i;
  c.name = std::string(arg.substr(0, std::min<size_t>(i, kPictureNameSize)));
  const size_t end = std::min<size_t>(arg.size(), kPictureNameSize);
  for (size_t j = i; j < end;) {
    const char ch = arg[j];
    if (ch >= '0' && ch <= '9') {
      size_t at = j;
      // The view starts at 0 rather than at j, so that `at` remains an index into arg.
      c.transition = parse_number(arg.substr(0, end), at);
      j = at;
      continue;
    }
    if (sides && (ch == 'L' || ch == 'l' || ch == 'R' || ch == 'r'))
      c.side = static_cast<char>(ch & ~0x20);
    ++j;
  }
  // "B01L": a sprite name may carry the side letter itself.
  if (sides && !c.side && c.name.size() > 1 && (c.name[0] == 'B' || c.name[0] == 'b')) {
    const char last = c.name.back();
    if (last == 'L' || last == 'l' || last == 'R' || last == 'r') {
      c.side = static_cast<char>(last & ~0x20);
      // "B01L" becomes the name "B01" with side 'L'. When a side letter was found after the name,
      // this is skipped and the name keeps its last letter.
      c.name.pop_back();
    }
  }
  return c;
}

// Letter 0 is skipped and missing letters count as 0. "SG80" gives levels 255, 128 and 0, that is
// 0x0080FF.
uint32_t solid_colour(std::string_view name) {
  auto level = [&](size_t i) { return static_cast<uint32_t>(i < name.size() ? hex_level(name[i]) : 0); };
  return level(1) | (level(2) << 8) | (level(3) << 16);
}

// --- sprite layouts ---

int sprite_x_variable(int n, int k) {
  // The layouts lie one after another: one sprite at 80, two from 81, three from 83, four from 86.
  // Position 1 of three is therefore 83 + 1 = 84.
  static constexpr int kFirst[5] = {80, 80, 81, 83, 86};
  return kFirst[std::clamp(n, 0, 4)] + k;
}

int sprite_y_variable(int n, int k) { return sprite_x_variable(n, k) + 10; }

void load_sprite_defaults(TForm1& e) {
  // In the order of sprite_x_variable: 400 for one sprite, 250 and 550 for two, then three and
  // four centres. Changing either table means changing the other.
  static constexpr int32_t kX[10] = {400, 250, 550, 200, 400, 600, 100, 300, 500, 700};
  for (int i = 0; i < 10; ++i) {
    e.banks.S(80 + i) = kX[i];
    e.banks.S(90 + i) = 0;
  }
}

void clear_sprites(Layers& l) {
  l.count = 0;
  l.positions[0].clear();
  l.positions[1].clear();
  l.sprite_line.clear();
}

namespace {

// "B01" has its mask in "M01".
std::string mask_name(std::string_view name) {
  std::string m(name);
  if (!m.empty()) m[0] = 'M';
  return m;
}

// Picture and mask of `name`, as TACHI_TYPE says they are stored.
void load_sprite_pair(TForm1& e, std::string_view name, Surface& picture, Surface& mask) {
  // With type 1 a single bitmap holds the picture in its left half and the mask in its right; a
  // 640-wide one gives two surfaces of 320. The shared scratch surface is overwritten on the way.
  if (e.definition.TACHI_TYPE == 1) {
    Surface& both = e.graphics.surfaces.scratch;
    if (!load_image(e.archives, name, both)) return;
    const int half = both.width() / 2;
    picture.resize(half, both.height());
    mask.resize(half, both.height());
    picture.copy_rect(both, 0, 0, half, both.height(), 0, 0);
    mask.copy_rect(both, half, 0, half, both.height(), 0, 0);
    return;
  }
  load_image(e.archives, name, picture);
  load_image(e.archives, mask_name(name), mask);
}

// The comparison is exact. Names from set_sprites and from set definitions are already in upper
// case, so a picture is not cached twice under different spellings.
int cached_entry(const Layers& l, std::string_view name) {
  for (int i = 0; i < kSpriteCacheSize; ++i)
    if (l.cache_names[static_cast<size_t>(i)] == name) return i;
  return -1;
}

// The cache entry holding `name`, loading it into the oldest entry when absent.
int cache_sprite(TForm1& e, std::string_view name) {
  Layers& l = e.layers;
  if (int i = cached_entry(l, name); i >= 0) return i;
  // Entries are replaced in turn, by order of loading. A cache hit does not renew an entry, so a
  // sprite still in use can be the next one overwritten.
  const int i = l.replace_index;
  load_sprite_pair(e, name, e.graphics.surfaces.sprite_pictures[static_cast<size_t>(i)],
                   e.graphics.surfaces.sprite_masks[static_cast<size_t>(i)]);
  l.cache_names[static_cast<size_t>(i)] = std::string(name);
  l.replace_index = (l.replace_index + 1) % kSpriteCacheSize;
  return i;
}

void draw_sprite_set(TForm1& e, std::string_view set_name, int32_t x, int32_t y) {
  const SetDefinition* d = e.layers.sprite_sets.find(set_name);
  if (!d) return;
  SurfaceSet& s = e.graphics.surfaces;
  for (const SetPart& p : d->parts) {
    if (p.placed) {
      // Placed parts go through temporary surfaces and leave the cache alone. Their x is a left
      // edge relative to the set's x, whereas an unplaced part is centred on it.
      Surface picture, mask;
      load_sprite_pair(e, p.name, picture, mask);
      // separate_mask_draw takes y before x; side_by_side_draw takes x, the bitmap, then y.
      mmx::separate_mask_draw(s.scene, picture, mask, y + p.y, x + p.x);
      continue;
    }
    const size_t i = static_cast<size_t>(cache_sprite(e, p.name));
    const Surface& picture = s.sprite_pictures[i];
    mmx::separate_mask_draw(s.scene, picture, s.sprite_masks[i], y, x - picture.width() / 2);
  }
}

void draw_overlay(TForm1& e) {
  SurfaceSet& s = e.graphics.surfaces;
  const int32_t x = e.banks.S(21), y = e.banks.S(22), opacity = e.banks.S(23);
  // Opacity 0 does not mean invisible: the overlay is then drawn with the mask in its own right
  // half. Other values blend the full bitmap width at one weight, without a mask.
  if (opacity == 0) {
    mmx::side_by_side_draw(s.scene, x, s.overlay, y);
    return;
  }
  // Clipped to the scene, so that a misplaced overlay cannot write past it.
  const int x0 = std::max(0, x), y0 = std::max(0, y);
  // The sum is made in 64 bits because x comes from a script variable and could overflow an int
  // near its limits.
  const int x1 = static_cast<int>(std::min<int64_t>(s.scene.width(), int64_t{x} + s.overlay.width()));
  const int y1 = static_cast<int>(std::min<int64_t>(s.scene.height(), int64_t{y} + s.overlay.height()));
  if (x1 <= x0 || y1 <= y0) return;
  const int a = std::clamp(opacity, 0, 256);
  const size_t n = static_cast<size_t>(x1 - x0) * 3;
  for (int r = y0; r < y1; ++r) {
    uint8_t* d = s.scene.row(r) + static_cast<size_t>(x0) * 3;
    // The scene is both first input and output, and the overlay has weight a: at 128, overlay 200
    // over scene 100 gives (200 * 128 + 100 * 128) >> 8 = 150. Subtracting x and y turns scene
    // coordinates back into overlay ones.
    mmx::kernels().weighted(d, s.overlay.row(r - y) + static_cast<size_t>(x0 - x) * 3, n, a, d);
  }
}

// compose_scene asks with order 0 before the sprites and 1 after them, so S020 puts the overlay
// behind or in front. Other values draw none.
bool overlay_at(const TForm1& e, int32_t order) {
  return e.banks.S(35) != 0 && e.modes.screen_type != kPageReview && e.banks.S(20) == order;
}

}  // namespace

void draw_sprite_position(TForm1& e, int k, int32_t x, int32_t y) {
  Layers& l = e.layers;
  if (k < 0 || k > 4) return;
  const std::string& name = l.positions[static_cast<size_t>(k)];
  if (name.empty()) return;
  if (name[0] == '#') {
    draw_sprite_set(e, std::string_view(name).substr(1), x, y);
    return;
  }
  SurfaceSet& s = e.graphics.surfaces;
  int entry = cached_entry(l, name);
  // The name may have left the cache since set_sprites, for instance when parts of a sprite set
  // took its entry.
  if (entry < 0) entry = cache_sprite(e, name);
  l.position_entry[static_cast<size_t>(k)] = entry;
  const Surface& picture = s.sprite_pictures[static_cast<size_t>(entry)];
  // The position is the S bank's (S080-S099), which a script may set to anything.
  const int left = off_screen_cut(int64_t{x} - picture.width() / 2);
  mmx::separate_mask_draw(s.scene, picture, s.sprite_masks[static_cast<size_t>(entry)],
                          off_screen_cut(y), left);
}

// The changed flag and the name are recorded before loading, so they are set even if nothing is
// found. An unknown set or picture leaves the background pixels as they were.
void set_background(TForm1& e, std::string_view name) {
  Layers& l = e.layers;
  Surface& bg = e.graphics.surfaces.background;
  l.background_changed = true;
  e.gallery_picture_shown(sjis::upper(name));
  l.background_name = std::string(name.substr(0, kPictureNameSize));
  if (!name.empty() && name[0] == '#') {
    const SetDefinition* d = l.background_sets.find(name.substr(1));
    if (!d) return;
    for (const SetPart& p : d->parts) {
      if (!p.placed) {
        // An unplaced part replaces the whole background, size included, so it wipes out the parts
        // before it. Placed parts are drawn over what is there.
        load_image(e.archives, p.name, bg);
        continue;
      }
      Surface part;
      if (load_image(e.archives, p.name, part)) mmx::side_by_side_draw(bg, p.x, part, p.y);
    }
    return;
  }
  // A name starting with S is taken as a colour and does not reach the archives. The fill keeps
  // the surface's size.
  if (!name.empty() && (name[0] == 'S' || name[0] == 's')) {
    bg.fill(solid_colour(name));
    return;
  }
  load_image(e.archives, name, bg);
}

// Fields are positions from the left, and a last field starting with a digit is the transition.
// "A01,,B02,3" returns 3 with count 3 and the line "A01,,B02". Without a number the result is 1;
// with no names at all it is 0.
int32_t set_sprites(TForm1& e, std::string_view text) {
  Layers& l = e.layers;
  // A 32-bit count that save0.dat may hand over at any value: it wraps.
  if (e.modes.skip_mode == 0 && e.banks.S(26) != 1)
    e.save.play_counter = static_cast<int32_t>(static_cast<uint32_t>(e.save.play_counter) + 1);
  // The fields are views into this string, so it has to live as long as they do.
  const std::string upper = sjis::upper(text);
  const auto fields = split_commas(upper);
  for (size_t k = 0; k < 5; ++k) {
    const std::string_view f = k < fields.size() ? fields[k] : std::string_view();
    // "-" keeps the name already in that position, while a missing field empties it: "-,B02"
    // changes the second and clears the third to fifth.
    if (f != "-") l.positions[k] = std::string(f.substr(0, kPictureNameSize));
  }
  int last = -1;
  for (int k = 0; k < 5; ++k)
    if (!l.positions[static_cast<size_t>(k)].empty()) last = k;
  if (upper.empty() || last < 0) {
    l.count = 0;
    l.sprite_line.clear();
    return 0;
  }
  int32_t result = 1;
  const std::string& tail = l.positions[static_cast<size_t>(last)];
  if (tail[0] >= '0' && tail[0] <= '9') {
    // `tail` refers to the string cleared on the next line, so the number must be read first.
    result = parse_number(tail);
    l.positions[static_cast<size_t>(last)].clear();
    l.count = last;
  } else {
    l.count = last + 1;
  }
  // A trailing comma counts one more, empty position. "A01," gives count 2, which puts the one
  // sprite at the first place of the two-sprite layout.
  if (upper.back() == ',') ++l.count;
  // Only four layouts exist: a fifth name can carry nothing but the transition.
  l.count = std::min(l.count, 4);
  // ",3" leaves a single empty position, which counts as no sprites.
  if (l.count == 1 && l.positions[0].empty()) l.count = 0;
  l.sprite_line.clear();
  for (int k = 0; k < l.count; ++k) {
    if (k) l.sprite_line += ',';
    l.sprite_line += l.positions[static_cast<size_t>(k)];
  }
  // Loading one sprite may overwrite an entry already matched in this pass, so the scan restarts
  // after each load and ends with a pass that loads nothing. Four names at most fit into five
  // entries, so it settles.
  for (bool loaded = true; loaded;) {
    loaded = false;
    for (int k = 0; k < l.count && !loaded; ++k) {
      const std::string& name = l.positions[static_cast<size_t>(k)];
      if (name.empty() || name[0] == '#') continue;
      int entry = cached_entry(l, name);
      if (entry < 0) {
        entry = cache_sprite(e, name);
        loaded = true;
      }
      l.position_entry[static_cast<size_t>(k)] = entry;
    }
  }
  return result;
}

void apply_scene_filter(TForm1& e) {
  Surface& s = e.graphics.surfaces.scene;
  const int w = s.width(), h = s.height();
  switch (e.banks.S(11)) {
    case 1: {
      const int32_t f = e.banks.S(13);
      // S013 counts sixteenths: 8 gives weight 128, half brightness, and 16 gives 256, the picture
      // unchanged.
      if (f >= 0 && f <= 16) {
        mmx::brightness_scale(s, s, f * 16);
        break;
      }
      // Brighter than the picture: saturate rather than wrap round to dark.
      const int64_t factor = std::max<int32_t>(f, 0);
      // Factor 24 turns 100 into 150 and 200 into 255. A negative factor counts as 0, giving
      // black. The product needs 64 bits because the factor can be any positive 32-bit value.
      for (int y = 0; y < h; ++y) {
        uint8_t* p = s.row(y);
        for (int i = 0; i < w * 3; ++i)
          p[i] = static_cast<uint8_t>(std::min<int64_t>(255, p[i] * factor / 16));
      }
      break;
    }
    case 2:
    case 3: {
      // Pixels are stored blue first, as bitmap_file relies on. An average of 120 becomes 30, 90,
      // 120 in sepia and three times 120 in grey.
      const bool sepia = e.banks.S(11) == 2;
      for (int y = 0; y < h; ++y) {
        uint8_t* p = s.row(y);
        for (int x = 0; x < w; ++x, p += 3) {
          const int a = (p[0] + p[1] + p[2]) / 3;
          p[0] = static_cast<uint8_t>(sepia ? a / 4 : a);
          p[1] = static_cast<uint8_t>(sepia ? 3 * a / 4 : a);
          p[2] = static_cast<uint8_t>(a);
        }
      }
      break;
    }
    case 4: {
      std::vector<uint8_t> top(static_cast<size_t>(w) * 3), bottom(top.size());
      auto reverse_into = [w](const uint8_t* src, uint8_t* dst) {
        // The three bytes of a pixel move together; reversing single bytes would swap red and
        // blue.
        for (int x = 0; x < w; ++x) std::memcpy(dst + (w - 1 - x) * 3, src + x * 3, 3);
      };
      // Turns the picture by 180 degrees: each row changes places with its partner from the other
      // end, both reversed. Both are copied out before either is overwritten.
      for (int y = 0; y < h / 2; ++y) {
        reverse_into(s.row(y), top.data());
        reverse_into(s.row(h - 1 - y), bottom.data());
        std::memcpy(s.row(y), bottom.data(), bottom.size());
        std::memcpy(s.row(h - 1 - y), top.data(), top.size());
      }
      // With an odd height the middle row has no partner, such as row 2 of 5, and is only
      // reversed.
      if (h % 2) {
        reverse_into(s.row(h / 2), top.data());
        std::memcpy(s.row(h / 2), top.data(), top.size());
      }
      break;
    }
    default: break;
  }
}

// Builds the scene from back to front. The filter comes last, so it also covers the sprites and
// the overlay.
void compose_scene(TForm1& e) {
  SurfaceSet& s = e.graphics.surfaces;
  s.scene.copy_from(s.background);
  if (overlay_at(e, 0)) draw_overlay(e);
  // Row n lists the positions from back to front. Three sprites are drawn 0, 2, 1, which leaves
  // the middle one on top; four leave position 2 on top.
  static constexpr int kOrder[5][4] = {
      {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 1, 0, 0}, {0, 2, 1, 0}, {0, 1, 3, 2}};
  static constexpr int kSwapped2[2] = {1, 0}, kSwapped4[4] = {3, 2, 0, 1};
  const int n = std::clamp(e.layers.count, 0, 4);
  // The swap exists for two and four sprites only. It leaves position 0 on top of two and position
  // 1 on top of four.
  const bool swapped = e.banks.S(24) != 0;
  for (int i = 0; i < n; ++i) {
    int k = kOrder[n][i];
    if (swapped && n == 2) k = kSwapped2[i];
    if (swapped && n == 4) k = kSwapped4[i];
    // Coordinates follow the position k, not the drawing step i, so swapping changes the overlap
    // and not the places.
    draw_sprite_position(e, k, e.banks.S(sprite_x_variable(n, k)), e.banks.S(sprite_y_variable(n, k)));
  }
  if (overlay_at(e, 1)) draw_overlay(e);
  apply_scene_filter(e);
}

// Uses the scene surface as it stands, so compose_scene must have run after any layer change. The
// copy replaces the whole frame and therefore comes before the steps that paint into it.
void compose_frame(TForm1& e) {
  SurfaceSet& s = e.graphics.surfaces;
  remove_comic_symbol(e);
  const bool novel = e.banks.S(150) != 0;
  s.frame.copy_from(novel && e.text_window_shown() ? s.novel : s.scene);
  // The window image, the quick buttons and the page, when the window is shown.
  e.paint_text_window_into_frame();
  compose_animation_frames(e);
  if (e.modes.screen_type == kStory && e.banks.S(4) != 0 && !novel) e.draw_day_indicator();
}

namespace {

// A 24-bit Windows bitmap, rows bottom-up.
std::string bitmap_file(const Surface& p) {
  // Bitmap rows are padded to a multiple of four bytes: width 5 takes 15 bytes, stored as 16.
  const uint32_t row = static_cast<uint32_t>(p.width()) * 3, stride = (row + 3) & ~3u;
  const uint32_t data = stride * static_cast<uint32_t>(p.height());
  Bytes out;
  auto u16 = [&](uint32_t v) { out.push_back(static_cast<uint8_t>(v)), out.push_back(static_cast<uint8_t>(v >> 8)); };
  auto u32 = [&](uint32_t v) { u16(v & 0xFFFF), u16(v >> 16); };
  out.push_back('B'), out.push_back('M');
  // A 14-byte file header and a 40-byte info header put the pixels at offset 54. The positive
  // height is what declares the rows bottom-up.
  u32(54 + data), u32(0), u32(54), u32(40), u32(static_cast<uint32_t>(p.width())),
      u32(static_cast<uint32_t>(p.height())), u16(1), u16(24), u32(0), u32(data), u32(2835),
      u32(2835), u32(0), u32(0);
  for (int y = p.height() - 1; y >= 0; --y) {
    out.insert(out.end(), p.row(y), p.row(y) + row);
    out.insert(out.end(), stride - row, 0);
  }
  return std::string(out.begin(), out.end());
}

// Set names come from game data: one that could leave the folder is not written.
bool plain_file_name(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  return name.find_first_of("/\\:") == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

}  // namespace

// Each set is built through set_background, so afterwards the current background, its recorded
// name and the changed flag are those of the last set exported.
void export_background_sets(TForm1& e) {
  std::error_code ec;
  const std::filesystem::path folder = e.files.find("BMP");
  std::filesystem::create_directories(folder, ec);
  for (const SetDefinition& d : e.layers.background_sets.sets) {
    if (!plain_file_name(d.name)) {
      log("_bgset: set name '", sjis::to_utf8(d.name), "' is not a file name; not exported");
      continue;
    }
    set_background(e, "#" + d.name);
    write_file_atomic(e.files.find(folder, d.name + ".bmp"),
                      bitmap_file(e.graphics.surfaces.background));
  }
}

}  // namespace vestra
