/* The floor of a start: a program that loads the libraries every start of the
   engine needs (SDL2, FreeType, libjpeg, libvorbisfile), sets each up once and
   ends. */
#include <SDL2/SDL.h>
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
  struct jpeg_decompress_struct jd;
  struct jpeg_error_mgr jerr;
  jd.err = jpeg_std_error(&jerr);
  jpeg_create_decompress(&jd);
  OggVorbis_File vf;
  ov_callbacks cb = {no_read, NULL, NULL, NULL};
  const int ogg = ov_open_callbacks(NULL, &vf, NULL, 0, cb);
  jpeg_destroy_decompress(&jd);
  FT_Done_FreeType(ft);
  SDL_Quit();
  printf("%d\n", ogg != 0);
  return 0;
}
