#include "sound/movie.h"

#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include "common/log.h"

namespace vestra::sound {

namespace {

// Demuxers of single movie files; playlists and concatenations, which open the
// files and addresses they name, are not among them.
constexpr const char* kFormats =
    "avi,mpeg,mpegts,mpegvideo,m4v,mov,mp4,m4a,3gp,3g2,mj2,matroska,webm,asf,ogg,flv,mjpeg,"
    "h264,hevc,dv,wav,yuv4mpegpipe";
// A bound on the sound kept from one movie: ten minutes.
constexpr size_t kMaxSoundSeconds = 600;

std::string av_message(int err) {
  char b[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(err, b, sizeof b);
  return b;
}

struct Input {
  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  int stream = -1;
  ~Input() {
    avcodec_free_context(&codec);
    avformat_close_input(&format);
  }
  // Opens the file and the decoder of its best stream of `type`; the error text
  // in `why` otherwise.
  bool open(const std::filesystem::path& file, AVMediaType type, std::string& why) {
    av_log_set_level(AV_LOG_ERROR);  // a movie's warnings are no news to the player
    AVDictionary* opts = nullptr;
    av_dict_set(&opts, "protocol_whitelist", "file", 0);
    av_dict_set(&opts, "format_whitelist", kFormats, 0);
    const std::string url = "file:" + file.string();
    int r = avformat_open_input(&format, url.c_str(), nullptr, &opts);
    av_dict_free(&opts);
    if (r < 0) {
      why = av_message(r);
      return false;
    }
    if ((r = avformat_find_stream_info(format, nullptr)) < 0) {
      why = av_message(r);
      return false;
    }
    const AVCodec* dec = nullptr;
    stream = av_find_best_stream(format, type, -1, -1, &dec, 0);
    if (stream < 0 || !dec) {
      why = type == AVMEDIA_TYPE_VIDEO ? "no pictures" : "no sound";
      return false;
    }
    codec = avcodec_alloc_context3(dec);
    if (!codec || avcodec_parameters_to_context(codec, format->streams[stream]->codecpar) < 0 ||
        (r = avcodec_open2(codec, dec, nullptr)) < 0) {
      why = r < 0 ? av_message(r) : "no decoder";
      return false;
    }
    return true;
  }
};

// Reads packets until the decoder gives a frame of the stream; false at the end.
bool next_frame(Input& in, AVPacket* pkt, AVFrame* frame, bool& flushed) {
  for (;;) {
    const int r = avcodec_receive_frame(in.codec, frame);
    if (r == 0) return true;
    if (r != AVERROR(EAGAIN) || flushed) return false;
    if (av_read_frame(in.format, pkt) < 0) {
      flushed = true;
      avcodec_send_packet(in.codec, nullptr);
      continue;
    }
    if (pkt->stream_index == in.stream) avcodec_send_packet(in.codec, pkt);
    av_packet_unref(pkt);
  }
}

std::shared_ptr<const Pcm> decode_sound(const std::filesystem::path& file, uint32_t rate) {
  Input in;
  std::string why;
  if (!in.open(file, AVMEDIA_TYPE_AUDIO, why)) return nullptr;
  SwrContext* swr = nullptr;
  AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
  if (swr_alloc_set_opts2(&swr, &stereo, AV_SAMPLE_FMT_S16, static_cast<int>(rate),
                          &in.codec->ch_layout, in.codec->sample_fmt, in.codec->sample_rate, 0,
                          nullptr) < 0 ||
      swr_init(swr) < 0) {
    swr_free(&swr);
    log("movie ", file.string(), ": sound cannot be converted");
    return nullptr;
  }
  auto pcm = std::make_shared<Pcm>();
  pcm->channels = 2;
  pcm->rate = rate;
  pcm->format = pcm16_format(2, rate);
  const size_t limit = kMaxSoundSeconds * rate * 2;
  AVPacket* pkt = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  bool flushed = false;
  std::vector<int16_t> block;
  auto convert = [&](const uint8_t** data, int count) {
    const int room = swr_get_out_samples(swr, count);
    if (room <= 0) return 0;
    block.resize(static_cast<size_t>(room) * 2);
    uint8_t* out[1] = {reinterpret_cast<uint8_t*>(block.data())};
    const int got = swr_convert(swr, out, room, data, count);
    if (got > 0 && pcm->samples.size() < limit)
      pcm->samples.insert(pcm->samples.end(), block.begin(), block.begin() + got * 2);
    return got;
  };
  while (pcm->samples.size() < limit && next_frame(in, pkt, frame, flushed)) {
    convert(const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
    av_frame_unref(frame);
  }
  while (pcm->samples.size() < limit && convert(nullptr, 0) > 0) {
  }
  if (pcm->samples.size() > limit) pcm->samples.resize(limit);
  av_frame_free(&frame);
  av_packet_free(&pkt);
  swr_free(&swr);
  if (pcm->samples.empty()) return nullptr;
  return pcm;
}

}  // namespace

struct Movie::Impl {
  Input in;
  AVPacket* pkt = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  SwsContext* sws = nullptr;
  bool pending = false, flushed = false;
  int64_t counted = 0;  // pictures decoded, for streams without time stamps
  ~Impl() {
    sws_freeContext(sws);
    av_frame_free(&frame);
    av_packet_free(&pkt);
  }
  int64_t due_ms() const {
    const AVStream* st = in.format->streams[in.stream];
    int64_t ts = frame->best_effort_timestamp;
    if (ts != AV_NOPTS_VALUE) {
      if (st->start_time != AV_NOPTS_VALUE) ts -= st->start_time;
      return av_rescale_q(ts, st->time_base, AVRational{1, 1000});
    }
    AVRational fps = st->avg_frame_rate.num > 0 ? st->avg_frame_rate : AVRational{25, 1};
    return av_rescale_q(counted - 1, av_inv_q(fps), AVRational{1, 1000});
  }
};

Movie::Movie() : impl_(std::make_unique<Impl>()) {}
Movie::~Movie() = default;

std::unique_ptr<Movie> Movie::open(const std::filesystem::path& file, uint32_t audio_rate) {
  std::unique_ptr<Movie> m(new Movie());
  std::string why;
  if (!m->impl_->pkt || !m->impl_->frame || !m->impl_->in.open(file, AVMEDIA_TYPE_VIDEO, why)) {
    log("movie ", file.string(), ": ", why.empty() ? "cannot be opened" : why);
    return nullptr;
  }
  const AVCodecContext* c = m->impl_->in.codec;
  if (c->width <= 0 || c->height <= 0 || c->width > 8192 || c->height > 8192) {
    log("movie ", file.string(), ": picture size ", c->width, "x", c->height, " refused");
    return nullptr;
  }
  m->sound_ = decode_sound(file, audio_rate);
  return m;
}

bool Movie::draw_due(uint32_t ms, Surface& out) {
  Impl& d = *impl_;
  bool drawn = false;
  while (!done_) {
    if (!d.pending) {
      if (!next_frame(d.in, d.pkt, d.frame, d.flushed)) {
        done_ = true;
        break;
      }
      ++d.counted;
      d.pending = true;
    }
    if (d.due_ms() > static_cast<int64_t>(ms)) break;
    const AVFrame* f = d.frame;
    if (f->width > 0 && f->height > 0 && f->width <= 8192 && f->height <= 8192 && !out.empty()) {
      d.sws = sws_getCachedContext(d.sws, f->width, f->height, static_cast<AVPixelFormat>(f->format),
                                   out.width(), out.height(), AV_PIX_FMT_BGR24, SWS_BILINEAR,
                                   nullptr, nullptr, nullptr);
      if (d.sws) {
        uint8_t* dst[1] = {out.data()};
        int stride[1] = {out.stride()};
        sws_scale(d.sws, f->data, f->linesize, 0, f->height, dst, stride);
        drawn = true;
      }
    }
    av_frame_unref(d.frame);
    d.pending = false;
  }
  return drawn;
}

}  // namespace vestra::sound
