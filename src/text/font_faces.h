#pragma once
// Faces for the text: a face name as the game or the player gives it, found
// through fontconfig, with the installed Japanese faces behind it for names the
// system lacks and for characters the face lacks.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/face_cache.h"

namespace vestra::font {

// FreeType and fontconfig for the whole process, shut down when the last face
// chain that uses them goes, so that nothing of theirs outlives the text.
class FontLibrary {
 public:
  // Nothing when FreeType cannot start.
  static std::shared_ptr<FontLibrary> acquire();
  ~FontLibrary();
  FontLibrary(const FontLibrary&) = delete;
  FontLibrary& operator=(const FontLibrary&) = delete;
  FT_Library ft() const { return ft_; }
  // fontconfig is started only when faces are looked up; false when it cannot
  // start.
  bool start_fontconfig();

 private:
  FontLibrary() = default;
  FT_Library ft_ = nullptr;
  bool fontconfig_tried_ = false, fontconfig_started_ = false;
};

// Windows faces whose names hold "明朝" or "Mincho" are serif; all others are
// taken as gothic.
enum class FaceKind { gothic, mincho };
FaceKind kind_of_face_name(std::string_view utf8_name);

// One character's 256-level coverage as FreeType rendered it; valid until the
// next render on the same chain.
struct RenderedGlyph {
  int width = 0, rows = 0;
  int pitch = 0;  // bytes from one row to the next, top row first
  const uint8_t* buffer = nullptr;
  int left = 0, top = 0;  // black box origin: right of the pen, above the baseline
  int advance = 0;        // pen advance in pixels
};

class FaceChain {
 public:
  // `name` is Shift-JIS as the settings hold it. An empty chain (no face at all)
  // renders nothing.
  FaceChain(std::string_view sjis_name, bool bold);
  ~FaceChain();
  FaceChain(const FaceChain&) = delete;
  FaceChain& operator=(const FaceChain&) = delete;

  bool empty() const { return entries_.empty(); }
  // True when the named face itself is installed and heads the chain.
  bool named_face_found() const { return named_found_; }
  // Family of the face that heads the chain, and of the face that draws `c`
  // (empty when no face has it).
  std::string primary_family() const;
  std::string family_for(char32_t c);
  // File of the face that heads the chain.
  std::string primary_file() const;
  // The faces in the order they are asked for a character.
  std::vector<FaceRecord> faces() const;
  // True when the faces came from the cache of an earlier lookup.
  bool from_cache() const { return from_cache_; }

  // Ascent of the chain's first face at `ppem` pixels per em, as the system
  // reports a font's ascent (the OS/2 Windows ascent when the face has one).
  int ascent(int ppem);
  // Pixels per em that give a face whose ascent plus descent is `cell_height`,
  // as a font asked for by its cell height is made.
  int ppem_for_cell_height(int cell_height);

  // Nothing when no face has the character, it has no outline, or FreeType
  // fails.
  std::optional<RenderedGlyph> render(char32_t c, int ppem);

 private:
  struct Entry {
    FaceRecord record;  // no coverage for the named face
    FT_Face face = nullptr;
    bool tried = false;
    int ppem = 0;
  };
  FT_Face load(Entry& e);
  Entry* entry_for(char32_t c, unsigned& glyph_index);

  std::shared_ptr<FontLibrary> lib_;
  std::vector<Entry> entries_;
  bool bold_ = false;
  bool named_found_ = false;
  bool from_cache_ = false;
};

}  // namespace vestra::font
