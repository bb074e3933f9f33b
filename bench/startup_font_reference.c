/* The floor of a start with the engine's font lookup: the libraries of
   startup_reference.c set up once, and fontconfig started and asked, as the
   engine asks it for its text, for the Japanese faces in the order it prefers
   them. */
#include <SDL2/SDL.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <stdio.h>
#include <jpeglib.h>
#include <vorbis/vorbisfile.h>

static size_t no_read(void* p, size_t s, size_t n, void* src) {
  (void)p, (void)s, (void)n, (void)src;
  return 0;
}

int main(void) {
  if (SDL_Init(0) != 0) return 1;
  FT_Library ft;
  if (FT_Init_FreeType(&ft) != 0) return 1;
  if (!FcInit()) return 1;
  FcPattern* p = FcPatternCreate();
  FcPatternAddString(p, FC_FAMILY, (const FcChar8*)"sans-serif");
  FcPatternAddString(p, FC_LANG, (const FcChar8*)"ja");
  FcPatternAddBool(p, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(NULL, p, FcMatchPattern);
  FcDefaultSubstitute(p);
  FcResult result;
  FcFontSet* set = FcFontSort(NULL, p, FcTrue, NULL, &result);
  const int faces = set ? set->nfont : 0;
  if (set) FcFontSetDestroy(set);
  FcPatternDestroy(p);
  struct jpeg_decompress_struct jd;
  struct jpeg_error_mgr jerr;
  jd.err = jpeg_std_error(&jerr);
  jpeg_create_decompress(&jd);
  OggVorbis_File vf;
  ov_callbacks cb = {no_read, NULL, NULL, NULL};
  const int ogg = ov_open_callbacks(NULL, &vf, NULL, 0, cb);
  jpeg_destroy_decompress(&jd);
  FcFini();
  FT_Done_FreeType(ft);
  SDL_Quit();
  printf("%d %d\n", ogg != 0, faces);
  return 0;
}
