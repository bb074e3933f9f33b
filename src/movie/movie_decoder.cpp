/*
 * Decodes the pictures and sound of one movie file. Pictures and sound each have their own Input,
 * with its own demuxer, decoder and file position, so reading one does not move the other. An
 * Input reads through callbacks that count bytes and watch a deadline, and opening and each search
 * for a frame start a new budget. draw_due decodes up to a given time and scales the pictures into
 * the caller's surface, while read_sound converts sound on demand and keeps what is left over. The
 * descriptor must stay open as long as the decoder lives.
 */
#include "movie/movie_decoder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "common/log.h"
#include "movie/ffmpeg_library.h"

namespace vestra::movie {

namespace {

using Clock = std::chrono::steady_clock;

// Demuxers of single movie files; playlists and concatenations, which open the
// files and addresses they name, are not among them.
constexpr const char* kFormats =
    "avi,mpeg,mpegts,mpegvideo,m4v,mov,mp4,m4a,3gp,3g2,mj2,matroska,webm,asf,ogg,flv,mjpeg,"
    "h264,hevc,dv,wav,yuv4mpegpipe";
constexpr int kIoBuffer = 32768;

std::string av_message(const FfmpegLibrary& av, int err) {
  char b[AV_ERROR_MAX_STRING_SIZE] = {};
  av.av_strerror(err, b, sizeof b);
  return b;
}

// One demuxer and decoder over the file, read through our own reader so that
// every step can be held to its budget and nothing but the file is opened.
struct Input {
  const FfmpegLibrary& av;
  int fd = -1;
  // The position is kept here and used with pread, which leaves the descriptor's own offset alone;
  // that lets two Inputs share one descriptor.
  int64_t pos = 0, size = 0;
  // `bytes` is the total since opening, `step_left` what the current step may still read.
  uint64_t bytes = 0, step_left = 0;
  Clock::time_point deadline;
  bool over = false;  // the budget ended the last step
  AVIOContext* io = nullptr;
  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  int stream = -1;

  explicit Input(const FfmpegLibrary& lib) : av(lib) {}
  Input(const Input&) = delete;
  Input& operator=(const Input&) = delete;
  // The demuxer is closed before the io it reads through. FFmpeg does not free an io supplied by
  // its user, so that is done here, and the buffer is taken from `io` because FFmpeg may have
  // replaced the one first allocated.
  ~Input() {
    av.avcodec_free_context(&codec);
    av.avformat_close_input(&format);
    if (io) av.av_free(io->buffer);
    av.avio_context_free(&io);
  }

  void begin_step(uint64_t max_bytes, uint32_t max_ms) {
    step_left = max_bytes;
    deadline = Clock::now() + std::chrono::milliseconds(max_ms);
    over = false;
  }

  // A request is cut to what the step has left: with n = 32768 and 1000 left it asks for 1000, and
  // once those are used up the next call fails and sets `over`.
  static int read(void* opaque, uint8_t* buf, int n) {
    auto& in = *static_cast<Input*>(opaque);
    if (in.step_left == 0) {
      in.over = true;
      return AVERROR_EXIT;
    }
    const size_t want = static_cast<size_t>(std::min<uint64_t>(static_cast<uint64_t>(n), in.step_left));
    ssize_t r;
    // A read interrupted by a signal is simply repeated.
    do r = ::pread(in.fd, buf, want, in.pos);
    while (r < 0 && errno == EINTR);
    if (r < 0) return AVERROR(errno);
    if (r == 0) return AVERROR_EOF;
    in.pos += r;
    in.bytes += static_cast<uint64_t>(r);
    in.step_left -= static_cast<uint64_t>(r);
    return static_cast<int>(r);
  }

  // Only `pos` changes, so a target beyond the end is accepted and the next read reports end of
  // file. With a size of 1000, SEEK_END and -100 give 900.
  static int64_t seek(void* opaque, int64_t offset, int whence) {
    auto& in = *static_cast<Input*>(opaque);
    // A question about the size, which must not move the position.
    if (whence & AVSEEK_SIZE) return in.size;
    int64_t to;
    switch (whence & ~AVSEEK_FORCE) {
      case SEEK_SET: to = offset; break;
      case SEEK_CUR: to = in.pos + offset; break;
      case SEEK_END: to = in.size + offset; break;
      default: return AVERROR(EINVAL);
    }
    if (to < 0) return AVERROR(EINVAL);
    return in.pos = to;
  }

  // FFmpeg calls this during long work and gives up when it returns nonzero.
  static int interrupt(void* opaque) {
    auto& in = *static_cast<Input*>(opaque);
    if (Clock::now() < in.deadline) return 0;
    in.over = true;
    return 1;
  }

  // Opens the file and the decoder of its best stream of `type`; the error text
  // in `why` otherwise.
  bool open(int file, const std::string& name, AVMediaType type, const MovieBudget& budget,
            std::string& why) {
    // The descriptor is borrowed: this struct does not close it.
    fd = file;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
      why = std::strerror(errno);
      return false;
    }
    size = st.st_size;
    // One budget covers both opening the file and analysing its streams.
    begin_step(budget.open_bytes, budget.open_ms);
    auto* buffer = static_cast<uint8_t*>(av.av_malloc(kIoBuffer));
    // `this` is handed to the callbacks, so an Input must stay at its address; copying is deleted
    // for the same reason.
    if (buffer) io = av.avio_alloc_context(buffer, kIoBuffer, 0, this, &read, nullptr, &seek);
    // Without an io nothing else owns the buffer; av_free accepts null.
    if (!io) av.av_free(buffer);
    if (!io || !(format = av.avformat_alloc_context())) {
      why = "out of memory";
      return false;
    }
    // With `pb` set, FFmpeg reads through our callbacks and uses the name only as a hint to the
    // format.
    format->pb = io;
    format->interrupt_callback = {&interrupt, this};
    format->probesize = 5'000'000;
    format->max_analyze_duration = 5 * AV_TIME_BASE;
    AVDictionary* opts = nullptr;
    av.av_dict_set(&opts, "format_whitelist", kFormats, 0);
    // Nothing a demuxer names is opened: the file comes through our reader.
    av.av_dict_set(&opts, "protocol_whitelist", "none", 0);
    // On failure this call frees the context and nulls `format`, so the destructor does not close
    // it again.
    int r = av.avformat_open_input(&format, name.c_str(), nullptr, &opts);
    av.av_dict_free(&opts);
    if (r >= 0) r = av.avformat_find_stream_info(format, nullptr);
    if (r < 0) {
      // A spent budget reaches us as an ordinary FFmpeg error; `over` tells the two apart.
      why = over ? "too long to read as a movie" : av_message(av, r);
      return false;
    }
    const AVCodec* dec = nullptr;
    stream = av.av_find_best_stream(format, type, -1, -1, &dec, 0);
    if (stream < 0 || !dec) {
      why = type == AVMEDIA_TYPE_VIDEO ? "no pictures" : "no sound";
      return false;
    }
    codec = av.avcodec_alloc_context3(dec);
    // `r` is not negative at this point, so a negative value afterwards can only come from
    // avcodec_open2 and has an error text of its own.
    if (!codec || av.avcodec_parameters_to_context(codec, format->streams[stream]->codecpar) < 0 ||
        (r = av.avcodec_open2(codec, dec, nullptr)) < 0) {
      why = r < 0 ? av_message(av, r) : "no decoder";
      return false;
    }
    return true;
  }

  // Reads packets until the decoder gives a frame of the stream, within one
  // step's budget; false at the end or when the budget ran out.
  bool next_frame(AVPacket* pkt, AVFrame* frame, bool& flushed, const MovieBudget& budget) {
    // The budget is for the whole search for a frame, not for each packet.
    begin_step(budget.step_bytes, budget.step_ms);
    for (;;) {
      // Asked before any packet is read, because one packet can yield several frames. EAGAIN means
      // that the decoder wants more input.
      const int r = av.avcodec_receive_frame(codec, frame);
      if (r == 0) return true;
      if (r != AVERROR(EAGAIN) || flushed) return false;
      // End of file, a read error and a spent budget all end the input for good. The null packet
      // makes the decoder hand out the frames it still holds, and `flushed`, which the caller must
      // keep between calls, prevents further reading.
      if (av.av_read_frame(format, pkt) < 0) {
        flushed = true;
        av.avcodec_send_packet(codec, nullptr);
        continue;
      }
      // The result is not checked: a packet the decoder rejects is skipped and the loop reads the
      // next one.
      if (pkt->stream_index == stream) av.avcodec_send_packet(codec, pkt);
      av.av_packet_unref(pkt);
    }
  }
};

// One packet and one frame, reused for the whole stream. Either allocation can fail, so ok() comes
// before any use.
struct Frames {
  const FfmpegLibrary& av;
  AVPacket* pkt;
  AVFrame* frame;
  explicit Frames(const FfmpegLibrary& lib)
      : av(lib), pkt(lib.av_packet_alloc()), frame(lib.av_frame_alloc()) {}
  Frames(const Frames&) = delete;
  Frames& operator=(const Frames&) = delete;
  ~Frames() {
    av.av_frame_free(&frame);
    av.av_packet_free(&pkt);
  }
  bool ok() const { return pkt && frame; }
};

// The sound track, converted to stereo at the device rate as it is asked for.
struct SoundTrack {
  Input in;
  Frames f;
  SwrContext* swr = nullptr;
  // `flushed` means the decoder got its last packet, `ended` that the converter is empty as well.
  bool flushed = false, ended = false;
  std::vector<int16_t> spare;  // converted samples not yet taken
  // Counts single samples, not frames, so it moves by two per frame.
  size_t taken = 0;

  explicit SoundTrack(const FfmpegLibrary& av) : in(av), f(av) {}
  ~SoundTrack() { in.av.swr_free(&swr); }

  // The reason for a missing sound track is dropped, as the movie then plays without sound; only a
  // failed conversion setup is logged.
  bool open(int fd, const std::string& name, uint32_t rate, const MovieBudget& budget) {
    std::string why;
    if (!f.ok() || !in.open(fd, name, AVMEDIA_TYPE_AUDIO, budget, why)) return false;
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    const auto& av = in.av;
    if (av.swr_alloc_set_opts2(&swr, &stereo, AV_SAMPLE_FMT_S16, static_cast<int>(rate),
                               &in.codec->ch_layout, in.codec->sample_fmt, in.codec->sample_rate, 0,
                               nullptr) < 0 ||
        av.swr_init(swr) < 0) {
      log("movie ", name, ": sound cannot be converted");
      return false;
    }
    return true;
  }

  // Converts `count` input samples (none: what the converter still holds) into
  // `spare`; the number of frames it gave.
  int convert(const uint8_t** data, int count) {
    // An upper bound that includes samples the converter still holds from before.
    const int room = in.av.swr_get_out_samples(swr, count);
    if (room <= 0) return 0;
    // This overwrites `spare`, so convert may be called only when all of it has been taken.
    spare.resize(static_cast<size_t>(room) * 2);
    taken = 0;
    uint8_t* out[1] = {reinterpret_cast<uint8_t*>(spare.data())};
    const int got = in.av.swr_convert(swr, out, room, data, count);
    // Cut to what really came: room for 1200 frames and 1000 given leave 2000 samples. An error
    // leaves it empty.
    spare.resize(static_cast<size_t>(std::max(got, 0)) * 2);
    return got;
  }

  // Gives fewer frames than asked only at the end of the sound. If 1000 are wanted and 600 are
  // spare, those go first, then another frame is converted, and what exceeds the remaining 400
  // waits for the next call.
  size_t read(int16_t* out, size_t frames, const MovieBudget& budget, const std::string& name) {
    size_t done = 0;
    while (done < frames) {
      if (taken < spare.size()) {
        const size_t n = std::min((spare.size() - taken) / 2, frames - done);
        std::copy_n(spare.data() + taken, n * 2, out + done * 2);
        taken += n * 2;
        done += n;
        continue;
      }
      if (ended) break;
      if (in.next_frame(f.pkt, f.frame, flushed, budget)) {
        convert(const_cast<const uint8_t**>(f.frame->extended_data), f.frame->nb_samples);
        in.av.av_frame_unref(f.frame);
      } else if (convert(nullptr, 0) <= 0) {
        // Reached only when the converter has nothing left; until then its remainder goes through
        // `spare` like other sound.
        ended = true;
        if (in.over) log("movie ", name, ": the sound stops where reading it took too long");
      }
    }
    return done;
  }
};

}  // namespace

struct MovieDecoder::Impl {
  const FfmpegLibrary& av;
  std::string name;
  MovieBudget budget;
  Input in;
  Frames f;
  std::unique_ptr<SoundTrack> sound;
  SwsContext* sws = nullptr;
  // `pending` means that the frame holds a decoded picture that has not been shown yet.
  bool pending = false, flushed = false;
  int64_t counted = 0;  // pictures decoded, for streams without time stamps
  explicit Impl(const FfmpegLibrary& lib) : av(lib), in(lib), f(lib) {}
  ~Impl() { av.sws_freeContext(sws); }
  // Time of the pending picture from the start of its stream. With a time base of 1/90000, a start
  // of 9000 and a stamp of 99000, it is 90000 units, or 1000 ms.
  int64_t due_ms() const {
    const AVStream* st = in.format->streams[in.stream];
    int64_t ts = f.frame->best_effort_timestamp;
    if (ts != AV_NOPTS_VALUE) {
      if (st->start_time != AV_NOPTS_VALUE) ts -= st->start_time;
      return av.av_rescale_q(ts, st->time_base, AVRational{1, 1000});
    }
    // Without stamps the count and the frame rate decide, 25 per second if the rate is unknown:
    // the 51st picture is due at 50/25 s = 2000 ms.
    AVRational fps = st->avg_frame_rate.num > 0 ? st->avg_frame_rate : AVRational{25, 1};
    return av.av_rescale_q(counted - 1, av_inv_q(fps), AVRational{1, 1000});
  }
};

MovieDecoder::MovieDecoder() = default;
MovieDecoder::~MovieDecoder() {
  // The readers go before the descriptor they read from is closed.
  impl_.reset();
  if (own_fd_ >= 0) ::close(own_fd_);
}

// The descriptor stays the caller's, on success as on failure.
std::unique_ptr<MovieDecoder> MovieDecoder::open(int fd, const std::string& name,
                                                 uint32_t audio_rate, const MovieBudget& budget,
                                                 std::string& why) {
  const FfmpegLibrary* av = ffmpeg(why);
  if (!av) return nullptr;
  std::unique_ptr<MovieDecoder> m(new MovieDecoder());
  m->impl_ = std::make_unique<Impl>(*av);
  Impl& d = *m->impl_;
  d.name = name;
  d.budget = budget;
  if (!d.f.ok() || !d.in.open(fd, name, AVMEDIA_TYPE_VIDEO, budget, why)) {
    // A failed packet or frame allocation sets no text of its own.
    if (why.empty()) why = "cannot be opened";
    return nullptr;
  }
  const AVCodecContext* c = d.in.codec;
  if (c->width <= 0 || c->height <= 0 || c->width > 8192 || c->height > 8192) {
    why = "picture size " + std::to_string(c->width) + "x" + std::to_string(c->height) + " refused";
    return nullptr;
  }
  d.sound = std::make_unique<SoundTrack>(*av);
  // Failing sound costs only the sound, not the movie.
  if (!d.sound->open(fd, name, audio_rate, budget)) d.sound.reset();
  return m;
}

std::unique_ptr<MovieDecoder> MovieDecoder::open(const std::filesystem::path& file,
                                                 uint32_t audio_rate, const MovieBudget& budget) {
  std::string why;
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  std::unique_ptr<MovieDecoder> m;
  if (fd < 0)
    why = std::strerror(errno);
  else
    m = open(fd, file.filename().string(), audio_rate, budget, why);
  if (!m) {
    // Ownership passes to the decoder only at the end, so after a failure the descriptor is still
    // ours to close.
    if (fd >= 0) ::close(fd);
    log("movie ", file.string(), ": ", why);
    return nullptr;
  }
  m->own_fd_ = fd;
  return m;
}

bool MovieDecoder::has_sound() const { return impl_->sound != nullptr; }

size_t MovieDecoder::read_sound(int16_t* out, size_t frames) {
  Impl& d = *impl_;
  return d.sound ? d.sound->read(out, frames, d.budget, d.name) : 0;
}

uint64_t MovieDecoder::bytes_read() const {
  // A part of the file read for both pictures and sound counts twice.
  return impl_->in.bytes + (impl_->sound ? impl_->sound->in.bytes : 0);
}

// Draws each due picture over the one before, so the latest remains. With pictures at 0, 40 and 80
// ms and ms = 50, the first two are drawn and the third stays pending. True means that `out` has
// changed.
bool MovieDecoder::draw_due(uint32_t ms, Surface& out) {
  Impl& d = *impl_;
  bool drawn = false;
  // Catching up on many due pictures stops after a step's time with the latest
  // drawn so far, and goes on at the next call, so that one call is answered
  // within the time the game waits for it.
  const auto until = Clock::now() + std::chrono::milliseconds(d.budget.step_ms);
  while (!done_) {
    // Tested only after something was drawn, so even a slow movie moves on with each call.
    if (drawn && Clock::now() >= until) break;
    if (!d.pending) {
      if (!d.in.next_frame(d.f.pkt, d.f.frame, d.flushed, d.budget)) {
        if (d.in.over) log("movie ", d.name, ": the pictures stop where reading them took too long");
        done_ = true;
        break;
      }
      // Counted before due_ms is asked, which subtracts one so that the first picture is due at 0.
      ++d.counted;
      d.pending = true;
    }
    if (d.due_ms() > static_cast<int64_t>(ms)) break;
    const AVFrame* fr = d.f.frame;
    // The size is checked for each picture, since it can change within a stream. A picture that
    // cannot be drawn is still used up, so the timing goes on.
    if (fr->width > 0 && fr->height > 0 && fr->width <= 8192 && fr->height <= 8192 && !out.empty()) {
      // The scaler is kept while sizes and format stay the same and rebuilt otherwise. The picture
      // is stretched to fill the surface.
      d.sws = d.av.sws_getCachedContext(d.sws, fr->width, fr->height,
                                        static_cast<AVPixelFormat>(fr->format), out.width(),
                                        out.height(), AV_PIX_FMT_BGR24, SWS_BILINEAR, nullptr,
                                        nullptr, nullptr);
      if (d.sws) {
        uint8_t* dst[1] = {out.data()};
        int stride[1] = {out.stride()};
        d.av.sws_scale(d.sws, fr->data, fr->linesize, 0, fr->height, dst, stride);
        drawn = true;
      }
    }
    d.av.av_frame_unref(d.f.frame);
    d.pending = false;
  }
  return drawn;
}

}  // namespace vestra::movie
