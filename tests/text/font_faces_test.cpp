/*
 * Checks how a Windows face name becomes a chain of installed fonts, and how that lookup is kept
 * in a cache file. Expected families are asked of fontconfig at run time, so they follow the fonts
 * of the machine, and tests that need a certain face skip without it. The cache is tested first in
 * parts, with made-up records, coverage bits and keys, then through whole chains whose cache
 * folder is pointed at a temporary one. Environment variables are part of the cache key and shared
 * by the whole process, so they are changed for one scope at a time.
 */
#include "text/font_faces.h"

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include "common/sjis.h"
#include "support/test_support.h"

namespace vestra::font {
namespace {

// What fontconfig itself picks for a pattern such as "sans-serif:lang=ja".
std::string fontconfig_family(const char* pattern) {
  FcInit();
  FcPattern* p = FcNameParse(reinterpret_cast<const FcChar8*>(pattern));
  // FcFontMatch expects both substitutions to have been made: first the rules of the
  // configuration, then defaults for what is still unset.
  FcConfigSubstitute(nullptr, p, FcMatchPattern);
  FcDefaultSubstitute(p);
  FcResult result;
  FcPattern* m = FcFontMatch(nullptr, p, &result);
  std::string family;
  FcChar8* s = nullptr;
  // The string belongs to the matched pattern, so it is copied before the pattern is destroyed.
  if (m && FcPatternGetString(m, FC_FAMILY, 0, &s) == FcResultMatch)
    family = reinterpret_cast<char*>(s);
  if (m) FcPatternDestroy(m);
  FcPatternDestroy(p);
  return family;
}

// FcFontList returns just the fonts that carry this family name, and possibly none, whereas
// FcFontMatch settles for the nearest font. That makes it the one to ask whether a face is really
// there.
bool installed(const std::string& family) {
  FcInit();
  FcPattern* p = FcPatternCreate();
  FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcObjectSet* os = FcObjectSetBuild(FC_FAMILY, nullptr);
  FcFontSet* set = FcFontList(nullptr, p, os);
  const bool found = set && set->nfont > 0;
  if (set) FcFontSetDestroy(set);
  FcObjectSetDestroy(os);
  FcPatternDestroy(p);
  return found;
}

TEST(FontFaces, KindOfWindowsFaceNames) {
  struct Case {
    const char* name;
    FaceKind kind;
  };
  // Both the Japanese and the Latin spelling of Mincho count. A name that says nothing of its
  // style, even an empty one, is taken as gothic.
  const Case cases[] = {{"ＭＳ 明朝", FaceKind::mincho},
                        {"ＭＳ Ｐ明朝", FaceKind::mincho},
                        {"MS Mincho", FaceKind::mincho},
                        {"ＭＳ ゴシック", FaceKind::gothic},
                        {"ＭＳ Ｐゴシック", FaceKind::gothic},
                        {"Arial", FaceKind::gothic},
                        {"", FaceKind::gothic}};
  for (const auto& c : cases) EXPECT_EQ(kind_of_face_name(c.name), c.kind) << c.name;
}

TEST(FontFaces, MissingWindowsFacesFallBackToJapaneseGothicAndMincho) {
  struct Case {
    const char* name;
    const char* generic;
  };
  for (const Case& c :
       {Case{"ＭＳ ゴシック", "sans-serif:lang=ja"}, Case{"ＭＳ 明朝", "serif:lang=ja"},
        Case{"", "sans-serif:lang=ja"}, Case{"No Such Face 12345", "sans-serif:lang=ja"}}) {
    // The skip ends the whole test, not just this case. The check for an empty name keeps that
    // case from ever causing it.
    if (installed(c.name) && *c.name) GTEST_SKIP() << c.name << " is installed here";
    FaceChain chain(sjis::lit(c.name), false);
    ASSERT_FALSE(chain.empty()) << c.name;
    EXPECT_FALSE(chain.named_face_found()) << c.name;
    EXPECT_EQ(chain.primary_family(), fontconfig_family(c.generic)) << c.name;
    // Hiragana must come from the first face itself, which shows that the fallback chosen is a
    // Japanese one.
    EXPECT_EQ(chain.family_for(U'\u3042'), chain.primary_family()) << c.name;
  }
  // The loop would also pass if fontconfig gave one family for both generics; this asks for two
  // different ones.
  FaceChain gothic(sjis::lit("ＭＳ ゴシック"), false), mincho(sjis::lit("ＭＳ 明朝"), false);
  EXPECT_NE(gothic.primary_family(), mincho.primary_family());
}

TEST(FontFaces, InstalledFacesAreFoundByAnyOfTheirNames) {
  for (const char* name : {"IPAGothic", "IPAゴシック", "ipagothic", "IPAMincho"}) {
    if (!installed(name)) GTEST_SKIP() << name << " is not installed";
    FaceChain chain(sjis::lit(name), false);
    EXPECT_TRUE(chain.named_face_found()) << name;
    EXPECT_TRUE(installed(chain.primary_family())) << name;
    // Families are compared with fontconfig's answer and not with the name asked for, since one
    // face may answer to several names and spellings.
    EXPECT_EQ(fontconfig_family(name), chain.primary_family()) << name;
  }
}

TEST(FontFaces, CharactersTheFaceLacksComeFromAJapaneseFace) {
  const std::string latin = "DejaVu Sans";
  if (!installed(latin)) GTEST_SKIP() << latin << " is not installed";
  FaceChain chain(latin, false);
  ASSERT_TRUE(chain.named_face_found());
  EXPECT_EQ(chain.family_for(U'A'), latin);
  const std::string kana = chain.family_for(U'\u3042');
  EXPECT_NE(kana, latin);
  // The fallback for a missing character is the same Japanese sans-serif that an unknown face name
  // gets.
  EXPECT_EQ(kana, fontconfig_family("sans-serif:lang=ja"));
  EXPECT_TRUE(chain.render(U'\u3042', 25).has_value());
  // a character no face has: nothing to render
  EXPECT_EQ(chain.family_for(U'\U0010FFFD'), "");
  EXPECT_FALSE(chain.render(U'\U0010FFFD', 25).has_value());
}

// The filled square suits this test because its ink has a known shape: narrower than its advance,
// no higher than the ascent, and solid at the centre, where one byte of the buffer is one pixel.
TEST(FontFaces, RenderedCoverageAndMetrics) {
  FaceChain chain(sjis::lit("ＭＳ ゴシック"), false);
  ASSERT_FALSE(chain.empty());
  const auto g = chain.render(U'\u25A0', 25);  // ■
  ASSERT_TRUE(g.has_value());
  EXPECT_GT(g->width, 10);
  EXPECT_GT(g->rows, 10);
  EXPECT_GT(g->advance, g->width);
  EXPECT_LE(g->top, chain.ascent(25));
  // the middle of a filled square is fully covered
  EXPECT_EQ(g->buffer[(g->rows / 2) * g->pitch + g->width / 2], 255);
  // a space has an advance and no ink
  const auto space = chain.render(U' ', 25);
  // A space must still give a glyph, since its advance moves the text on; an empty result is for
  // characters that cannot be drawn, or a size of 0.
  ASSERT_TRUE(space.has_value());
  EXPECT_EQ(space->width * space->rows, 0);
  EXPECT_GT(space->advance, 0);
  EXPECT_FALSE(chain.render(U'A', 0).has_value());
}

// Sets an environment variable for one scope, and puts the old value back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    // The old value is copied before setenv, which may invalidate the pointer getenv returned.
    if (const char* v = std::getenv(name)) old_ = v;
    setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    // A variable that was unset is removed again, because unset and empty are different states to
    // the code that reads it.
    if (old_) setenv(name_, old_->c_str(), 1);
    else unsetenv(name_);
  }

 private:
  // Just the pointer is kept, so the name must outlive the object, as a string literal does.
  const char* name_;
  std::optional<std::string> old_;
};

TEST(FaceCache, CoverageLooksUpTheCharactersBit) {
  // U+3042 is bit 0x42 of page 0x3000: word 2, bit 2.
  CoveragePage kana;
  kana.base = 0x3000;
  kana.bits[2] = 1u << 2;
  CoveragePage latin;
  latin.base = 0x0000;
  latin.bits[2] = 1u << 1;  // 'A' (0x41): word 2, bit 1
  const std::vector<CoveragePage> pages = {latin, kana};
  struct Case {
    char32_t c;
    bool covered;
  };
  // The misses each test one part of the lookup: 'B' has its bit set in the kana page but not in
  // its own, U+3142 and U+2042 fall in pages that are not listed, and U+13042 equals U+3042 in its
  // low 16 bits.
  for (const Case& c : {Case{U'A', true}, Case{U'B', false}, Case{U'\u3042', true},
                        Case{U'\u3043', false}, Case{U'\u3142', false}, Case{U'\u2042', false},
                        Case{U'\U00013042', false}})
    EXPECT_EQ(covers(pages, c.c), c.covered) << static_cast<uint32_t>(c.c);
  EXPECT_FALSE(covers({}, U'A'));
}

// Values that a careless file format would lose: a space in a path, a family name outside ASCII,
// an index other than 0, a face without coverage beside one with it, and a page base above 16
// bits. The last bit of p1 stands for U+10F00 + 7 * 32 + 31 = U+10FFF.
FaceLookup sample_lookup() {
  FaceLookup l;
  l.named_found = true;
  FaceRecord named;
  named.file = "/fonts/a face.ttf";
  named.family = "ＭＳ ゴシック";
  FaceRecord fallback;
  fallback.file = "/fonts/b.ttc";
  fallback.family = "B";
  fallback.index = 2;
  fallback.has_coverage = true;
  CoveragePage p0, p1;
  p0.bits = {1, 2, 3, 4, 5, 6, 7, 0xFFFFFFFFu};
  p1.base = 0x10F00;
  p1.bits[7] = 0x80000000u;
  fallback.coverage = {p0, p1};
  l.faces = {named, fallback};
  return l;
}

TEST(FaceCache, ReadsBackWhatWasWrittenUntilAWatchedFileChanges) {
  test::TempDir dir;
  const auto file = dir / "faces";
  const auto conf = dir / "fonts.conf";
  const auto later = dir / "conf.d";  // missing when written
  test::write_text(conf, "<fontconfig/>");
  const FaceLookup lookup = sample_lookup();
  const std::vector<std::string> watched = {conf.string(), later.string()};
  ASSERT_TRUE(write_face_cache(file, "key one", lookup, watched));
  auto back = read_face_cache(file, "key one");
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, lookup);
  EXPECT_FALSE(read_face_cache(file, "key two").has_value());
  EXPECT_FALSE(read_face_cache(dir / "none", "key one").has_value());

  // the configuration's modification time changes
  struct timespec times[2] = {{0, UTIME_OMIT}, {1234567, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, conf.c_str(), times, 0), 0);
  EXPECT_FALSE(read_face_cache(file, "key one").has_value());
  // a watched file that was missing appears
  ASSERT_TRUE(write_face_cache(file, "key one", lookup, watched));
  // Reading the new cache successfully first proves that the miss below comes from the change
  // alone. The same pattern is used for each change that follows.
  ASSERT_TRUE(read_face_cache(file, "key one").has_value());
  std::filesystem::create_directory(later);
  EXPECT_FALSE(read_face_cache(file, "key one").has_value());
  // a watched file goes
  ASSERT_TRUE(write_face_cache(file, "key one", lookup, watched));
  ASSERT_TRUE(read_face_cache(file, "key one").has_value());
  std::filesystem::remove(conf);
  EXPECT_FALSE(read_face_cache(file, "key one").has_value());

  // a file cut short is not taken
  ASSERT_TRUE(write_face_cache(file, "key one", lookup, {}));
  // With no watched files, the cut is the one thing that can make this cache invalid.
  ASSERT_TRUE(read_face_cache(file, "key one").has_value());
  const auto size = std::filesystem::file_size(file);
  std::filesystem::resize_file(file, size - 4);  // "end\n" lost
  EXPECT_FALSE(read_face_cache(file, "key one").has_value());
}

TEST(FaceCache, KeyHoldsTheNameTheWeightAndTheEnvironment) {
  const std::string base = face_cache_key("IPAGothic", false);
  EXPECT_EQ(face_cache_key("IPAGothic", false), base);
  EXPECT_NE(face_cache_key("IPAMincho", false), base);
  EXPECT_NE(face_cache_key("IPAGothic", true), base);
  for (const char* name : {"FONTCONFIG_FILE", "LANG", "HOME", "XDG_CONFIG_HOME"}) {
    // The old value returns at the end of each pass, so every variable is shown to change the key
    // by itself.
    ScopedEnv env(name, "/somewhere/else");
    EXPECT_NE(face_cache_key("IPAGothic", false), base) << name;
  }
  EXPECT_NE(face_cache_file("/c", base), face_cache_file("/c", face_cache_key("IPAMincho", false)));
}

// fontconfig's own answer for the Japanese sans-serif faces, face by face.
TEST(FaceCache, ChainFromTheCacheIsTheChainLookedUp) {
  test::TempDir dir;
  // The temporary folder starts empty, so the first lookup of a name cannot hit a cache left by an
  // earlier run. Being declared after dir, this object restores the variable before the folder is
  // removed.
  ScopedEnv cache("XDG_CACHE_HOME", dir.path().string());
  for (const char* name : {"ＭＳ ゴシック", "ＭＳ 明朝", "DejaVu Sans"}) {
    FaceChain looked_up(sjis::lit(name), false);
    EXPECT_FALSE(looked_up.from_cache()) << name;
    ASSERT_FALSE(looked_up.empty()) << name;
    // The first chain is still alive here, so the cache has to be written before that chain is
    // destroyed.
    FaceChain cached(sjis::lit(name), false);
    EXPECT_TRUE(cached.from_cache()) << name;
    EXPECT_EQ(cached.primary_file(), looked_up.primary_file()) << name;
    EXPECT_EQ(cached.named_face_found(), looked_up.named_face_found()) << name;
    EXPECT_EQ(cached.faces(), looked_up.faces()) << name;
    for (char32_t c : {U'A', U'\u3042', U'\u6F22', U'\uAC00', U'\u2603', U'\U0010FFFD'})
      EXPECT_EQ(cached.family_for(c), looked_up.family_for(c)) << name << ' ' << uint32_t(c);
    // bold is looked up on its own
    FaceChain bold(sjis::lit(name), true);
    EXPECT_FALSE(bold.from_cache()) << name;
  }
  {
    // another language in the environment is another lookup
    ScopedEnv lang("LANG", "ja_JP.UTF-8");
    // The loop has already cached this name, so a miss can only come from the changed LANG.
    FaceChain chain(sjis::lit("ＭＳ ゴシック"), false);
    EXPECT_FALSE(chain.from_cache());
  }
}

// The coverage taken from fontconfig answers as fontconfig's own character set.
TEST(FaceCache, CoverageIsFontconfigsCharacterSet) {
  test::TempDir dir;
  ScopedEnv cache("XDG_CACHE_HOME", dir.path().string());
  FaceChain chain(sjis::lit("ＭＳ ゴシック"), false);
  FcInit();
  FcPattern* p = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif:lang=ja:weight=80:scalable=true"));
  FcConfigSubstitute(nullptr, p, FcMatchPattern);
  FcDefaultSubstitute(p);
  FcResult result;
  // The sorted set is in fontconfig's order of preference, and FcTrue drops fonts that add no
  // characters to those before them. Faces are therefore paired by file below, not by position.
  FcFontSet* set = FcFontSort(nullptr, p, FcTrue, nullptr, &result);
  ASSERT_NE(set, nullptr);
  const auto faces = chain.faces();
  int compared = 0;
  for (int i = 0; i < set->nfont; ++i) {
    FcChar8* file = nullptr;
    FcCharSet* cs = nullptr;
    if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) != FcResultMatch ||
        FcPatternGetCharSet(set->fonts[i], FC_CHARSET, 0, &cs) != FcResultMatch)
      continue;
    for (const auto& f : faces) {
      if (f.file != reinterpret_cast<char*>(file)) continue;
      ASSERT_TRUE(f.has_coverage) << f.file;
      // Covers U+0000 to U+1FFFF, beyond the 16-bit range. The break reports the first difference
      // of a face instead of possibly thousands.
      for (char32_t c = 0; c < 0x20000; ++c)
        if (covers(f.coverage, c) != (FcCharSetHasChar(cs, c) == FcTrue)) {
          ADD_FAILURE() << f.file << " U+" << std::hex << uint32_t(c);
          break;
        }
      ++compared;
    }
  }
  // Without this the test would pass even if no file of the chain turned up in fontconfig's set.
  EXPECT_GT(compared, 0);
  FcFontSetDestroy(set);
  FcPatternDestroy(p);
}

}  // namespace
}  // namespace vestra::font
