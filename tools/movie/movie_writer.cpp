/*
 * Encodes a still colour, and optionally a sine tone, into an AVI file through FFmpeg. The
 * encoders are opened and their streams described first, then the file is opened and the header
 * written. All pictures follow, then all sound, and the trailer comes last. Writer owns the FFmpeg
 * contexts and one reused packet, so an early return from any step still closes the file and frees
 * them.
 */
#include "movie/movie_writer.h"

#include <cmath>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

namespace vestra::movie_writer {

namespace {

struct Writer {
  AVFormatContext* fmt = nullptr;
  AVCodecContext* video = nullptr;
  AVCodecContext* audio = nullptr;
  AVStream* vs = nullptr;
  AVStream* as = nullptr;
  AVPacket* pkt = av_packet_alloc();
  // The streams belong to fmt and go with it. The file handle needs its own close first, because
  // avformat_free_context does not do that.
  ~Writer() {
    av_packet_free(&pkt);
    avcodec_free_context(&video);
    avcodec_free_context(&audio);
    if (fmt) {
      if (fmt->pb) avio_closep(&fmt->pb);
      avformat_free_context(fmt);
    }
  }
  // Passing a null frame drains the encoder, so each stream needs one such call after its last
  // frame. Timestamps are rescaled because writing the header may change the stream's time base
  // from the encoder's.
  bool send(AVCodecContext* c, AVStream* s, AVFrame* f) {
    if (avcodec_send_frame(c, f) < 0) return false;
    while (avcodec_receive_packet(c, pkt) == 0) {
      av_packet_rescale_ts(pkt, c->time_base, s->time_base);
      pkt->stream_index = s->index;
      if (av_interleaved_write_frame(fmt, pkt) < 0) return false;
    }
    return true;
  }
};

}  // namespace

bool write_movie(const std::filesystem::path& file, double seconds, int fps, int r, int g,
                      int b, bool with_sound) {
  Writer w;
  const std::string name = file.string();
  if (avformat_alloc_output_context2(&w.fmt, nullptr, "avi", name.c_str()) < 0) return false;
  const AVCodec* vc = avcodec_find_encoder(AV_CODEC_ID_MJPEG);
  if (!vc) return false;
  w.video = avcodec_alloc_context3(vc);
  w.video->width = 160;
  w.video->height = 120;
  w.video->pix_fmt = AV_PIX_FMT_YUVJ420P;
  w.video->time_base = AVRational{1, fps};
  w.video->framerate = AVRational{fps, 1};
  // Must be set before avcodec_open2, which is when the encoder decides where its headers go.
  if (w.fmt->oformat->flags & AVFMT_GLOBALHEADER) w.video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if (avcodec_open2(w.video, vc, nullptr) < 0) return false;
  w.vs = avformat_new_stream(w.fmt, nullptr);
  avcodec_parameters_from_context(w.vs->codecpar, w.video);
  w.vs->time_base = w.video->time_base;
  if (with_sound) {
    const AVCodec* ac = avcodec_find_encoder(AV_CODEC_ID_PCM_S16LE);
    if (!ac) return false;
    w.audio = avcodec_alloc_context3(ac);
    w.audio->sample_fmt = AV_SAMPLE_FMT_S16;
    w.audio->sample_rate = 22050;
    av_channel_layout_default(&w.audio->ch_layout, 1);
    w.audio->time_base = AVRational{1, 22050};
    if (avcodec_open2(w.audio, ac, nullptr) < 0) return false;
    w.as = avformat_new_stream(w.fmt, nullptr);
    avcodec_parameters_from_context(w.as->codecpar, w.audio);
    w.as->time_base = w.audio->time_base;
  }
  if (avio_open(&w.fmt->pb, name.c_str(), AVIO_FLAG_WRITE) < 0) return false;
  if (avformat_write_header(w.fmt, nullptr) < 0) return false;

  AVFrame* f = av_frame_alloc();
  f->format = w.video->pix_fmt;
  f->width = 160;
  f->height = 120;
  bool ok = av_frame_get_buffer(f, 0) >= 0;
  // BT.601 full range, as the J formats are.
  const int Y = static_cast<int>(0.299 * r + 0.587 * g + 0.114 * b);
  // For colours of 0-255 both chroma sums stay between 0.5 and 255.5, so truncation fits a byte:
  // pure red gives U 84 and V 255.
  const int U = static_cast<int>(128 - 0.168736 * r - 0.331264 * g + 0.5 * b);
  const int V = static_cast<int>(128 + 0.5 * r - 0.418688 * g - 0.081312 * b);
  // A part frame is dropped: 1.5 seconds at 25 fps gives 37 frames.
  const int frames = static_cast<int>(seconds * fps);
  for (int i = 0; ok && i < frames; ++i) {
    // The encoder may still hold a reference to the last picture; this gives the frame its own
    // buffer before it is refilled.
    ok = av_frame_make_writable(f) >= 0;
    for (int y = 0; y < 120; ++y) std::fill_n(f->data[0] + y * f->linesize[0], 160, Y);
    for (int y = 0; y < 60; ++y) {
      std::fill_n(f->data[1] + y * f->linesize[1], 80, U);
      std::fill_n(f->data[2] + y * f->linesize[2], 80, V);
    }
    f->pts = i;
    ok = ok && w.send(w.video, w.vs, f);
  }
  av_frame_free(&f);
  ok = ok && w.send(w.video, w.vs, nullptr);
  if (ok && with_sound) {
    const int block = 1024, total = static_cast<int>(seconds * 22050);
    AVFrame* a = av_frame_alloc();
    for (int at = 0; ok && at < total; at += block) {
      a->format = AV_SAMPLE_FMT_S16;
      a->sample_rate = 22050;
      av_channel_layout_default(&a->ch_layout, 1);
      // The last block may be short: one second is 21 blocks of 1024 and one of 546.
      a->nb_samples = std::min(block, total - at);
      ok = av_frame_get_buffer(a, 0) >= 0;
      auto* s = reinterpret_cast<int16_t*>(a->data[0]);
      for (int k = 0; ok && k < a->nb_samples; ++k)
        s[k] = static_cast<int16_t>(6000 * std::sin(2 * M_PI * 330 * (at + k) / 22050.0));
      a->pts = at;
      ok = ok && w.send(w.audio, w.as, a);
      // Drops the buffer and resets the fields, which is why each pass sets the format, rate and
      // layout again.
      av_frame_unref(a);
    }
    av_frame_free(&a);
    ok = ok && w.send(w.audio, w.as, nullptr);
  }
  return ok && av_write_trailer(w.fmt) >= 0;
}

}  // namespace vestra::movie_writer
