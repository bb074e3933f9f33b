/*
 * Opens FFmpeg's shared libraries with dlopen and fills a table of function pointers through which
 * FFmpeg is called. The process-wide table is loaded once, and its outcome, good or bad, is kept
 * in statics for later callers.
 */
#include "movie/ffmpeg_library.h"

#include <dlfcn.h>

#include <mutex>
#include <vector>


namespace vestra::movie {

namespace {

// AV_STRINGIFY expands the version macro before quoting it, so the name ends in the number and not
// in the macro's name.
#define VESTRA_SONAME(lib, major) "lib" #lib ".so." AV_STRINGIFY(major)
constexpr const char* kNames[] = {
    VESTRA_SONAME(avutil, LIBAVUTIL_VERSION_MAJOR),
    VESTRA_SONAME(swresample, LIBSWRESAMPLE_VERSION_MAJOR),
    VESTRA_SONAME(swscale, LIBSWSCALE_VERSION_MAJOR),
    VESTRA_SONAME(avcodec, LIBAVCODEC_VERSION_MAJOR),
    VESTRA_SONAME(avformat, LIBAVFORMAT_VERSION_MAJOR),
};
#undef VESTRA_SONAME

}  // namespace

std::span<const char* const> ffmpeg_library_names() { return kNames; }

bool load_ffmpeg(std::span<const char* const> names, FfmpegLibrary& out, std::string& why) {
  std::vector<void*> handles;
  for (const char* name : names) {
    // RTLD_NOW makes an unresolved symbol fail here instead of at a later call. RTLD_LOCAL keeps
    // the symbols out of the global scope, so lookups go through the handles.
    void* h = dlopen(name, RTLD_NOW | RTLD_LOCAL);
    if (!h) {
      const char* e = dlerror();
      why = e ? e : std::string(name) + ": cannot be opened";
      return false;
    }
    handles.push_back(h);
  }
  auto find = [&](const char* symbol) -> void* {
    for (void* h : handles)
      if (void* p = dlsym(h, symbol)) return p;
    why = std::string("no function ") + symbol;
    return nullptr;
  };
  // Filled locally, so `out` stays untouched unless every function is found.
  FfmpegLibrary lib;
#define VESTRA_FFMPEG_FIND(name)                                      \
  if (!(lib.name = reinterpret_cast<decltype(lib.name)>(find(#name)))) \
    return false;
  VESTRA_FFMPEG_FUNCTIONS(VESTRA_FFMPEG_FIND)
#undef VESTRA_FFMPEG_FIND
  out = lib;
  return true;
}

const FfmpegLibrary* ffmpeg(std::string& why) {
  static std::once_flag once;
  static FfmpegLibrary lib;
  static bool loaded = false;
  static std::string failure;
  // A failed load is not tried again: later calls report the same reason.
  std::call_once(once, [] {
    loaded = load_ffmpeg(kNames, lib, failure);
    if (loaded) lib.av_log_set_level(AV_LOG_ERROR);
  });
  if (!loaded) why = "FFmpeg cannot be loaded (" + failure + ")";
  return loaded ? &lib : nullptr;
}

}  // namespace vestra::movie
