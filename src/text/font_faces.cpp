/*
 * Turns a face name into an ordered chain of font faces and renders characters from the first face
 * that has them. Construction takes the face list from the cache file or, failing that, from
 * fontconfig, and stores a new choice for later. Font files are opened only when a character or a
 * metric needs them, and stay open as long as the chain. Chains share one FreeType library through
 * a weak reference, so it ends with its last user. Metrics come from the first face that opens,
 * while glyphs may come from any face in the chain.
 */
#include "text/font_faces.h"

#include <fontconfig/fontconfig.h>

#include FT_OUTLINE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "common/log.h"
#include "common/sjis.h"

namespace vestra::font {

namespace {

// Weak, so that this static does not itself keep the library alive.
std::weak_ptr<FontLibrary>& current_library() {
  static std::weak_ptr<FontLibrary> lib;
  return lib;
}

bool contains_nocase(std::string_view text, std::string_view word) {
  // Folds ASCII letters only; the bytes of multi-byte UTF-8 characters pass unchanged.
  auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
  return std::search(text.begin(), text.end(), word.begin(), word.end(),
                     [&](char a, char b) { return lower(a) == lower(b); }) != text.end();
}

std::string pattern_string(FcPattern* p, const char* object, int n = 0) {
  FcChar8* s = nullptr;
  if (FcPatternGetString(p, object, n, &s) != FcResultMatch || !s) return {};
  return reinterpret_cast<const char*>(s);
}

int rounded_scale(long units, int ppem, long units_per_em) {
  if (units_per_em <= 0) return 0;
  // Adding half the divisor rounds to nearest: 860 units at 24 ppem and 1000 units per em give
  // 21140 / 1000 = 21, where plain division gives 20.
  return static_cast<int>((units * ppem + units_per_em / 2) / units_per_em);
}

// Design-unit ascent and descent as the system's font metrics take them.
bool windows_extent(FT_Face face, long& ascent, long& descent) {
  auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  // FreeType marks an absent OS/2 table with version 0xFFFF. Zero Windows metrics are passed over
  // too, since the sum serves as a divisor later.
  if (os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
    ascent = os2->usWinAscent;
    descent = os2->usWinDescent;
    return true;
  }
  ascent = face->ascender;
  // FreeType's descender is negative below the baseline; callers expect a positive distance.
  descent = -face->descender;
  return ascent + descent > 0;
}

}  // namespace

std::shared_ptr<FontLibrary> FontLibrary::acquire() {
  if (auto lib = current_library().lock()) return lib;
  std::shared_ptr<FontLibrary> lib(new FontLibrary());
  if (FT_Init_FreeType(&lib->ft_) != 0) {
    // The destructor runs when this pointer goes and must find no library to close.
    lib->ft_ = nullptr;
    log("fonts: FreeType does not start");
    return nullptr;
  }
  current_library() = lib;
  return lib;
}

bool FontLibrary::start_fontconfig() {
  // One attempt for the library's lifetime, so a failure is logged once and later calls return the
  // same answer.
  if (!fontconfig_tried_) {
    fontconfig_tried_ = true;
    fontconfig_started_ = FcInit();
    if (!fontconfig_started_)
      log("fonts: fontconfig does not start; only named font files are found");
  }
  return fontconfig_started_;
}

FontLibrary::~FontLibrary() {
  if (ft_) FT_Done_FreeType(ft_);
  if (fontconfig_started_) FcFini();
}

FaceKind kind_of_face_name(std::string_view utf8_name) {
  if (utf8_name.find("明朝") != std::string_view::npos || contains_nocase(utf8_name, "mincho"))
    return FaceKind::mincho;
  return FaceKind::gothic;
}

namespace {

// Adds a face unless it is already in the list; false when it is not added.
bool add_face(FaceLookup& lookup, FaceRecord f) {
  // File and index together identify a face, as one collection file can hold several. The first
  // record wins: the named face stays at the head without coverage, and its twin from the sorted
  // list is dropped.
  const bool known = std::any_of(lookup.faces.begin(), lookup.faces.end(), [&](const FaceRecord& e) {
    return e.file == f.file && e.index == f.index;
  });
  if (f.file.empty() || known) return false;
  lookup.faces.push_back(std::move(f));
  return true;
}

std::vector<CoveragePage> coverage_of(FcCharSet* cs) {
  std::vector<CoveragePage> pages;
  FcChar32 map[FC_CHARSET_MAP_SIZE];
  FcChar32 next = 0;
  for (FcChar32 base = FcCharSetFirstPage(cs, map, &next); base != FC_CHARSET_DONE;
       base = FcCharSetNextPage(cs, map, &next)) {
    CoveragePage p;
    p.base = base;
    std::copy(map, map + FC_CHARSET_MAP_SIZE, p.bits.begin());
    pages.push_back(p);
  }
  // covers() searches by halves, and the cache reader refuses pages out of order.
  std::sort(pages.begin(), pages.end(),
            [](const CoveragePage& a, const CoveragePage& b) { return a.base < b.base; });
  return pages;
}

// The named face when it is installed, then the installed faces for Japanese
// of the same kind in fontconfig's order.
FaceLookup look_up_faces(const std::string& name, bool bold) {
  FaceLookup lookup;
  const int weight = bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR;
  // The caller's family and language must be in the pattern before this runs, because the
  // substitutions build on them and fill in only what is absent.
  const auto prepare = [&](FcPattern* p) {
    FcPatternAddInteger(p, FC_WEIGHT, weight);
    FcPatternAddBool(p, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, p, FcMatchPattern);
    FcDefaultSubstitute(p);
  };

  if (!name.empty()) {
    FcPattern* p = FcPatternCreate();
    FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
    prepare(p);
    FcResult result;
    if (FcPattern* m = FcFontMatch(nullptr, p, &result)) {
      // fontconfig always answers with some face; only one of that family counts.
      for (int i = 0;; ++i) {
        // A font may list its family under several names, for instance in two languages, so each
        // is compared. An empty string marks the end of the list.
        std::string family = pattern_string(m, FC_FAMILY, i);
        if (family.empty()) break;
        if (FcStrCmpIgnoreCase(reinterpret_cast<const FcChar8*>(family.c_str()),
                               reinterpret_cast<const FcChar8*>(name.c_str())) == 0) {
          FaceRecord f;
          FcPatternGetInteger(m, FC_INDEX, 0, &f.index);
          f.file = pattern_string(m, FC_FILE);
          // The first listed family is recorded, which may differ from the name that matched.
          f.family = pattern_string(m, FC_FAMILY);
          // Stays false when the match has no file.
          lookup.named_found = add_face(lookup, std::move(f));
          break;
        }
      }
      FcPatternDestroy(m);
    }
    FcPatternDestroy(p);
  }

  FcPattern* p = FcPatternCreate();
  const char* generic = kind_of_face_name(name) == FaceKind::mincho ? "serif" : "sans-serif";
  FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>(generic));
  // Set explicitly, so that the default substitution does not put the user's locale in its place.
  FcPatternAddString(p, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
  prepare(p);
  FcResult result;
  // With trimming on, fontconfig leaves out faces that add no characters to those before them.
  if (FcFontSet* set = FcFontSort(nullptr, p, FcTrue, nullptr, &result)) {
    for (int i = 0; i < set->nfont; ++i) {
      FcPattern* font = set->fonts[i];
      FaceRecord f;
      FcCharSet* cs = nullptr;
      if (FcPatternGetCharSet(font, FC_CHARSET, 0, &cs) == FcResultMatch && cs) {
        f.has_coverage = true;
        // Copies the pages, as the character set belongs to the font set destroyed below.
        f.coverage = coverage_of(cs);
      }
      FcPatternGetInteger(font, FC_INDEX, 0, &f.index);
      f.file = pattern_string(font, FC_FILE);
      f.family = pattern_string(font, FC_FAMILY);
      add_face(lookup, std::move(f));
    }
    FcFontSetDestroy(set);
  }
  FcPatternDestroy(p);
  return lookup;
}

// Every file and folder whose change could change the faces chosen: what
// fontconfig read its configuration and fonts from, the places it would read
// them from were they there, and the chosen font files.
std::vector<std::string> watched_files(const FaceLookup& lookup) {
  // Paths that do not exist are listed on purpose: they are stored as missing, and creating one
  // later makes the cached choice stale.
  std::vector<std::string> out;
  const auto take = [&](FcStrList* list) {
    if (!list) return;
    while (FcChar8* s = FcStrListNext(list)) out.emplace_back(reinterpret_cast<const char*>(s));
    FcStrListDone(list);
  };
  take(FcConfigGetConfigFiles(nullptr));
  take(FcConfigGetConfigDirs(nullptr));
  take(FcConfigGetFontDirs(nullptr));
  take(FcConfigGetCacheDirs(nullptr));
  out.emplace_back("/etc/fonts");
  out.emplace_back("/etc/fonts/fonts.conf");
  out.emplace_back("/etc/fonts/conf.d");
  out.emplace_back("/etc/fonts/local.conf");
  // Relative values count as unset, and the usual folders under HOME are taken instead.
  const auto env_path = [](const char* name) -> std::string {
    const char* v = std::getenv(name);
    return v && *v == '/' ? std::string(v) : std::string();
  };
  if (std::string f = env_path("FONTCONFIG_FILE"); !f.empty()) out.push_back(f);
  const std::string home = env_path("HOME");
  std::string config = env_path("XDG_CONFIG_HOME");
  if (config.empty() && !home.empty()) config = home + "/.config";
  std::string data = env_path("XDG_DATA_HOME");
  if (data.empty() && !home.empty()) data = home + "/.local/share";
  std::string cache = env_path("XDG_CACHE_HOME");
  if (cache.empty() && !home.empty()) cache = home + "/.cache";
  if (!config.empty())
    for (const char* f : {"/fontconfig", "/fontconfig/fonts.conf", "/fontconfig/conf.d"})
      out.push_back(config + f);
  if (!data.empty()) out.push_back(data + "/fonts");
  if (!cache.empty()) out.push_back(cache + "/fontconfig");
  if (!home.empty())
    for (const char* f : {"/.fonts.conf", "/.fonts.conf.d", "/.fonts"}) out.push_back(home + f);
  for (const auto& f : lookup.faces) out.push_back(f.file);
  std::sort(out.begin(), out.end());
  // Each path is then stored once and examined once at the next start.
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

}  // namespace

FaceChain::FaceChain(std::string_view sjis_name, bool bold)
    : lib_(FontLibrary::acquire()), bold_(bold) {
  // Without FreeType the chain stays empty, and its methods return their empty results.
  if (!lib_) return;
  const std::string name = sjis::to_utf8(sjis_name);
  // Starting fontconfig and sorting its faces is most of a start's time; the
  // choice of the last start is taken while nothing it came from has changed.
  const std::string key = face_cache_key(name, bold);
  const std::filesystem::path folder = face_cache_folder();
  // An empty path turns the cache off for both reading and writing.
  const std::filesystem::path file = folder.empty() ? folder : face_cache_file(folder, key);
  std::optional<FaceLookup> lookup;
  if (!file.empty()) lookup = read_face_cache(file, key);
  from_cache_ = lookup.has_value();
  if (!lookup) {
    const bool started = lib_->start_fontconfig();
    lookup = look_up_faces(name, bold);
    // A choice made without fontconfig is not stored, or it would be used again at later starts. A
    // failed write is ignored, as it only costs the next start a new lookup.
    if (started && !file.empty()) write_face_cache(file, key, *lookup, watched_files(*lookup));
  }
  named_found_ = lookup->named_found;
  for (auto& f : lookup->faces) {
    Entry e;
    e.record = std::move(f);
    entries_.push_back(std::move(e));
  }
  if (entries_.empty()) log("fonts: no face for \"", name, "\"; text is not drawn");
}

FaceChain::~FaceChain() {
  // The faces must go before lib_ is released after this body: closing the FreeType library
  // destroys its remaining faces, and their handles would dangle.
  for (auto& e : entries_)
    if (e.face) FT_Done_Face(e.face);
}

std::vector<FaceRecord> FaceChain::faces() const {
  std::vector<FaceRecord> out;
  for (const auto& e : entries_) out.push_back(e.record);
  return out;
}

FT_Face FaceChain::load(Entry& e) {
  // The flag is set whatever the outcome, so a file that fails is neither opened nor logged again
  // for every character.
  if (!e.tried) {
    e.tried = true;
    if (FT_New_Face(lib_->ft(), e.record.file.c_str(), e.record.index, &e.face) != 0) {
      e.face = nullptr;
      log("fonts: cannot open ", e.record.file);
    } else if (!FT_IS_SCALABLE(e.face)) {
      // Rendering needs outlines, so a face with bitmaps only is treated like one that did not
      // open.
      FT_Done_Face(e.face);
      e.face = nullptr;
    }
  }
  return e.face;
}

FaceChain::Entry* FaceChain::entry_for(char32_t c, unsigned& glyph_index) {
  for (auto& e : entries_) {
    // Known coverage spares opening files that lack the character. A face without it, such as the
    // named one, has to be opened and asked.
    if (e.record.has_coverage && !covers(e.record.coverage, c)) continue;
    FT_Face face = load(e);
    if (!face) continue;
    // Index 0 is the missing-glyph shape, so the search goes on to the next face. That also
    // catches coverage that promises more than the face holds.
    glyph_index = FT_Get_Char_Index(face, c);
    if (glyph_index != 0) return &e;
  }
  return nullptr;
}

std::string FaceChain::primary_family() const {
  return entries_.empty() ? std::string() : entries_[0].record.family;
}
std::string FaceChain::primary_file() const {
  return entries_.empty() ? std::string() : entries_[0].record.file;
}

std::string FaceChain::family_for(char32_t c) {
  unsigned index = 0;
  Entry* e = entry_for(c, index);
  return e ? e->record.family : std::string();
}

// The first face that opens decides, even when its metrics are unusable; later faces are not tried
// then. Family and file of the chain's head may therefore belong to another face than these
// metrics.
int FaceChain::ascent(int ppem) {
  for (auto& e : entries_) {
    if (FT_Face face = load(e)) {
      long a = 0, d = 0;
      if (!windows_extent(face, a, d)) return 0;
      return rounded_scale(a, ppem, face->units_per_EM);
    }
  }
  return 0;
}

int FaceChain::ppem_for_cell_height(int cell_height) {
  for (auto& e : entries_) {
    if (FT_Face face = load(e)) {
      long a = 0, d = 0;
      if (!windows_extent(face, a, d)) return cell_height;
      // Solves ascent + descent = cell height for the em size, with the design height as divisor.
      // With 1000 units per em, ascent 900 and descent 300, a cell of 24 gives (24000 + 600) /
      // 1200 = 20. At least 1, because render() refuses 0.
      return std::max(1, rounded_scale(face->units_per_EM, cell_height, a + d));
    }
  }
  return cell_height;
}

std::optional<RenderedGlyph> FaceChain::render(char32_t c, int ppem) {
  // 0 is what unicode_of() returns for a code without a character.
  if (ppem <= 0 || c == 0) return std::nullopt;
  unsigned index = 0;
  Entry* e = entry_for(c, index);
  if (!e) return std::nullopt;
  // Already open, since entry_for() returns only entries whose face it has loaded.
  FT_Face face = e->face;
  // The size is a state of the face, so it is set only on a change and noted only after success; a
  // failed attempt is made again next time.
  if (e->ppem != ppem) {
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(ppem)) != 0) return std::nullopt;
    e->ppem = ppem;
  }
  // Anti-aliased outlines only: embedded bitmaps would bring two-level glyphs.
  if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) != 0) return std::nullopt;
  FT_GlyphSlot slot = face->glyph;
  if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return std::nullopt;
  // Emboldens only when bold was asked for and the face is not bold already, which would thicken
  // it twice. It works on the outline, so it comes before rendering.
  if (bold_ && !(face->style_flags & FT_STYLE_FLAG_BOLD)) FT_GlyphSlot_Embolden(slot);
  if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return std::nullopt;
  const FT_Bitmap& bm = slot->bitmap;
  // RenderedGlyph promises 256 levels, so other pixel formats are refused.
  if (bm.pixel_mode != FT_PIXEL_MODE_GRAY || bm.num_grays != 256) return std::nullopt;
  RenderedGlyph g;
  g.width = static_cast<int>(bm.width);
  g.rows = static_cast<int>(bm.rows);
  g.pitch = bm.pitch;
  g.buffer = bm.buffer;
  // With a negative pitch the buffer starts at the bottom row. For pitch -16 and 10 rows the top
  // row lies 16 * 9 = 144 bytes on, and adding the pitch still leads one row down.
  if (bm.pitch < 0 && bm.buffer) g.buffer = bm.buffer + static_cast<long>(-bm.pitch) * (g.rows - 1);
  g.left = slot->bitmap_left;
  g.top = slot->bitmap_top;
  // The advance is in 1/64 pixel; adding 32 rounds to nearest, so 800 (12.5 pixels) becomes 832 >>
  // 6 = 13.
  g.advance = static_cast<int>((slot->advance.x + 32) >> 6);
  return g;
}

}  // namespace vestra::font
