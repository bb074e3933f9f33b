#include "text/font_faces.h"

#include <fontconfig/fontconfig.h>

#include FT_OUTLINE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cstring>

#include "common/log.h"
#include "common/sjis.h"

namespace vestra::font {

namespace {

std::weak_ptr<FontLibrary>& current_library() {
  static std::weak_ptr<FontLibrary> lib;
  return lib;
}

bool contains_nocase(std::string_view text, std::string_view word) {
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
  return static_cast<int>((units * ppem + units_per_em / 2) / units_per_em);
}

// Design-unit ascent and descent as the system's font metrics take them.
bool windows_extent(FT_Face face, long& ascent, long& descent) {
  auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  if (os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
    ascent = os2->usWinAscent;
    descent = os2->usWinDescent;
    return true;
  }
  ascent = face->ascender;
  descent = -face->descender;
  return ascent + descent > 0;
}

}  // namespace

std::shared_ptr<FontLibrary> FontLibrary::acquire() {
  if (auto lib = current_library().lock()) return lib;
  std::shared_ptr<FontLibrary> lib(new FontLibrary());
  if (FT_Init_FreeType(&lib->ft_) != 0) {
    lib->ft_ = nullptr;
    log("fonts: FreeType does not start");
    return nullptr;
  }
  if (!FcInit()) log("fonts: fontconfig does not start; only named font files are found");
  current_library() = lib;
  return lib;
}

FontLibrary::~FontLibrary() {
  if (ft_) FT_Done_FreeType(ft_);
  FcFini();
}

FaceKind kind_of_face_name(std::string_view utf8_name) {
  if (utf8_name.find("明朝") != std::string_view::npos || contains_nocase(utf8_name, "mincho"))
    return FaceKind::mincho;
  return FaceKind::gothic;
}

FaceChain::FaceChain(std::string_view sjis_name, bool bold)
    : lib_(FontLibrary::acquire()), bold_(bold) {
  if (!lib_) return;
  const std::string name = sjis::to_utf8(sjis_name);
  const int weight = bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR;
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
        std::string family = pattern_string(m, FC_FAMILY, i);
        if (family.empty()) break;
        if (FcStrCmpIgnoreCase(reinterpret_cast<const FcChar8*>(family.c_str()),
                               reinterpret_cast<const FcChar8*>(name.c_str())) == 0) {
          int index = 0;
          FcPatternGetInteger(m, FC_INDEX, 0, &index);
          named_found_ =
              add(pattern_string(m, FC_FILE), index, pattern_string(m, FC_FAMILY), nullptr);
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
  FcPatternAddString(p, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
  prepare(p);
  FcResult result;
  if (FcFontSet* set = FcFontSort(nullptr, p, FcTrue, nullptr, &result)) {
    for (int i = 0; i < set->nfont; ++i) {
      FcPattern* f = set->fonts[i];
      FcCharSet* cs = nullptr;
      if (FcPatternGetCharSet(f, FC_CHARSET, 0, &cs) != FcResultMatch) cs = nullptr;
      int index = 0;
      FcPatternGetInteger(f, FC_INDEX, 0, &index);
      add(pattern_string(f, FC_FILE), index, pattern_string(f, FC_FAMILY),
          cs ? FcCharSetCopy(cs) : nullptr);
    }
    FcFontSetDestroy(set);
  }
  FcPatternDestroy(p);
  if (entries_.empty()) log("fonts: no face for \"", name, "\"; text is not drawn");
}

FaceChain::~FaceChain() {
  for (auto& e : entries_) {
    if (e.face) FT_Done_Face(e.face);
    if (e.charset) FcCharSetDestroy(static_cast<FcCharSet*>(e.charset));
  }
}

bool FaceChain::add(const std::string& file, int index, const std::string& family, void* charset) {
  const bool known = std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) {
    return e.file == file && e.index == index;
  });
  if (file.empty() || known) {
    if (charset) FcCharSetDestroy(static_cast<FcCharSet*>(charset));
    return false;
  }
  Entry e;
  e.file = file;
  e.family = family;
  e.index = index;
  e.charset = charset;
  entries_.push_back(std::move(e));
  return true;
}

FT_Face FaceChain::load(Entry& e) {
  if (!e.tried) {
    e.tried = true;
    if (FT_New_Face(lib_->ft(), e.file.c_str(), e.index, &e.face) != 0) {
      e.face = nullptr;
      log("fonts: cannot open ", e.file);
    } else if (!FT_IS_SCALABLE(e.face)) {
      FT_Done_Face(e.face);
      e.face = nullptr;
    }
  }
  return e.face;
}

FaceChain::Entry* FaceChain::entry_for(char32_t c, unsigned& glyph_index) {
  for (auto& e : entries_) {
    if (e.charset && !FcCharSetHasChar(static_cast<FcCharSet*>(e.charset), c)) continue;
    FT_Face face = load(e);
    if (!face) continue;
    glyph_index = FT_Get_Char_Index(face, c);
    if (glyph_index != 0) return &e;
  }
  return nullptr;
}

std::string FaceChain::primary_family() const {
  return entries_.empty() ? std::string() : entries_[0].family;
}
std::string FaceChain::primary_file() const {
  return entries_.empty() ? std::string() : entries_[0].file;
}

std::string FaceChain::family_for(char32_t c) {
  unsigned index = 0;
  Entry* e = entry_for(c, index);
  return e ? e->family : std::string();
}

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
      return std::max(1, rounded_scale(face->units_per_EM, cell_height, a + d));
    }
  }
  return cell_height;
}

std::optional<RenderedGlyph> FaceChain::render(char32_t c, int ppem) {
  if (ppem <= 0 || c == 0) return std::nullopt;
  unsigned index = 0;
  Entry* e = entry_for(c, index);
  if (!e) return std::nullopt;
  FT_Face face = e->face;
  if (e->ppem != ppem) {
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(ppem)) != 0) return std::nullopt;
    e->ppem = ppem;
  }
  // Anti-aliased outlines only: embedded bitmaps would bring two-level glyphs.
  if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) != 0) return std::nullopt;
  FT_GlyphSlot slot = face->glyph;
  if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return std::nullopt;
  if (bold_ && !(face->style_flags & FT_STYLE_FLAG_BOLD)) FT_GlyphSlot_Embolden(slot);
  if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return std::nullopt;
  const FT_Bitmap& bm = slot->bitmap;
  if (bm.pixel_mode != FT_PIXEL_MODE_GRAY || bm.num_grays != 256) return std::nullopt;
  RenderedGlyph g;
  g.width = static_cast<int>(bm.width);
  g.rows = static_cast<int>(bm.rows);
  g.pitch = bm.pitch;
  g.buffer = bm.buffer;
  if (bm.pitch < 0 && bm.buffer) g.buffer = bm.buffer + static_cast<long>(-bm.pitch) * (g.rows - 1);
  g.left = slot->bitmap_left;
  g.top = slot->bitmap_top;
  g.advance = static_cast<int>((slot->advance.x + 32) >> 6);
  return g;
}

}  // namespace vestra::font
