#include "text/font_faces.h"

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <string>

#include "common/sjis.h"

namespace vestra::font {
namespace {

// What fontconfig itself picks for a pattern such as "sans-serif:lang=ja".
std::string fontconfig_family(const char* pattern) {
  FcInit();
  FcPattern* p = FcNameParse(reinterpret_cast<const FcChar8*>(pattern));
  FcConfigSubstitute(nullptr, p, FcMatchPattern);
  FcDefaultSubstitute(p);
  FcResult result;
  FcPattern* m = FcFontMatch(nullptr, p, &result);
  std::string family;
  FcChar8* s = nullptr;
  if (m && FcPatternGetString(m, FC_FAMILY, 0, &s) == FcResultMatch)
    family = reinterpret_cast<char*>(s);
  if (m) FcPatternDestroy(m);
  FcPatternDestroy(p);
  return family;
}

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
    if (installed(c.name) && *c.name) GTEST_SKIP() << c.name << " is installed here";
    FaceChain chain(sjis::lit(c.name), false);
    ASSERT_FALSE(chain.empty()) << c.name;
    EXPECT_FALSE(chain.named_face_found()) << c.name;
    EXPECT_EQ(chain.primary_family(), fontconfig_family(c.generic)) << c.name;
    EXPECT_EQ(chain.family_for(U'\u3042'), chain.primary_family()) << c.name;
  }
  FaceChain gothic(sjis::lit("ＭＳ ゴシック"), false), mincho(sjis::lit("ＭＳ 明朝"), false);
  EXPECT_NE(gothic.primary_family(), mincho.primary_family());
}

TEST(FontFaces, InstalledFacesAreFoundByAnyOfTheirNames) {
  for (const char* name : {"IPAGothic", "IPAゴシック", "ipagothic", "IPAMincho"}) {
    if (!installed(name)) GTEST_SKIP() << name << " is not installed";
    FaceChain chain(sjis::lit(name), false);
    EXPECT_TRUE(chain.named_face_found()) << name;
    EXPECT_TRUE(installed(chain.primary_family())) << name;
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
  EXPECT_EQ(kana, fontconfig_family("sans-serif:lang=ja"));
  EXPECT_TRUE(chain.render(U'\u3042', 25).has_value());
  // a character no face has: nothing to render
  EXPECT_EQ(chain.family_for(U'\U0010FFFD'), "");
  EXPECT_FALSE(chain.render(U'\U0010FFFD', 25).has_value());
}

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
  ASSERT_TRUE(space.has_value());
  EXPECT_EQ(space->width * space->rows, 0);
  EXPECT_GT(space->advance, 0);
  EXPECT_FALSE(chain.render(U'A', 0).has_value());
}

}  // namespace
}  // namespace vestra::font
