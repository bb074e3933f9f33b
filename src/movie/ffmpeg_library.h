#pragma once
// FFmpeg, opened at run time: the movie player then starts, and says why
// movies cannot play, on a machine where FFmpeg's libraries are missing.
#include <span>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace vestra::movie {

// Every FFmpeg function the movie player calls.
#define VESTRA_FFMPEG_FUNCTIONS(X)                                                              \
  X(av_log_set_level) X(av_strerror) X(av_dict_set) X(av_dict_free) X(av_malloc) X(av_free)     \
  X(av_rescale_q) X(av_frame_alloc) X(av_frame_free) X(av_frame_unref) X(av_packet_alloc)      \
  X(av_packet_free) X(av_packet_unref) X(avformat_alloc_context) X(avformat_open_input)         \
  X(avformat_find_stream_info) X(avformat_close_input) X(av_find_best_stream) X(av_read_frame) \
  X(avio_alloc_context) X(avio_context_free) X(avcodec_alloc_context3)                         \
  X(avcodec_parameters_to_context) X(avcodec_open2) X(avcodec_free_context)                    \
  X(avcodec_send_packet) X(avcodec_receive_frame) X(swr_alloc_set_opts2) X(swr_init)           \
  X(swr_free) X(swr_get_out_samples) X(swr_convert) X(sws_getCachedContext) X(sws_scale)       \
  X(sws_freeContext)

struct FfmpegLibrary {
#define VESTRA_FFMPEG_POINTER(name) decltype(&::name) name = nullptr;
  VESTRA_FFMPEG_FUNCTIONS(VESTRA_FFMPEG_POINTER)
#undef VESTRA_FFMPEG_POINTER
};

// The file names of the libraries this build was compiled against, with the
// major version, as the runtime packages install them (no development links).
std::span<const char* const> ffmpeg_library_names();

// Opens `names` and finds every function in them; the reason in `why` when a
// library or a function is missing. Opened libraries stay loaded.
bool load_ffmpeg(std::span<const char* const> names, FfmpegLibrary& out, std::string& why);

// The libraries of this build, loaded on the first call with FFmpeg's own log
// cut to errors; null, with the reason in `why`, when they cannot be loaded.
const FfmpegLibrary* ffmpeg(std::string& why);

}  // namespace vestra::movie
