// Decoding ten seconds of 44,100 Hz stereo, WADY music against a memcpy of the
// same number of output bytes and Ogg Vorbis against a direct ov_read loop over
// the same stream; and a five-second mono voice from Ogg Vorbis against the same
// ov_read loop and the same sound in the WADY effect coding.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include <vorbis/vorbisfile.h>

#include "ratio_report.h"
#include "sound/ogg.h"
#include "sound/ogg_encoder.h"
#include "sound/wady.h"
#include "sound/wady_encoder.h"

namespace {

using namespace vestra::sound;

// Builds its sounds in memory, encodes them before the timed loops and measures the decoders
// beside a memcpy or a direct libvorbisfile read. The generated sounds are kept in static storage,
// so benchmarks of the same sound encode the same samples. The Ogg reference reads through
// callbacks over a byte buffer, which keeps file access out of the figures. After the run, main
// uses the returned times to print one more comparison, between the two codings of the voice.
constexpr size_t kFrames = 441000;

const Pcm& ten_seconds() {
  static const Pcm pcm = [] {
    Pcm p;
    p.channels = 2;
    p.rate = 44100;
    p.format = pcm16_format(2, 44100);
    // Left and right samples alternate, with a different phase and slow tone for each channel. The
    // two sines peak at 11000 together, well inside 16 bits.
    for (size_t i = 0; i < kFrames; ++i)
      for (int c = 0; c < 2; ++c)
        p.samples.push_back(static_cast<int16_t>(
            8000 * std::sin(0.0627 * static_cast<double>(i) + c) +
            3000 * std::sin(0.0031 * static_cast<double>(i) * (c + 1))));
    return p;
  }();
  return pcm;
}

// Copies 441000 frames of two 16-bit samples, 1764000 bytes, which is the size of the buffer the
// music decode fills.
void MemcpyOutput(benchmark::State& state) {
  std::vector<int16_t> a(kFrames * 2, 1), b(kFrames * 2);
  for (auto _ : state) {
    std::memcpy(b.data(), a.data(), a.size() * 2);
    benchmark::DoNotOptimize(b.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(MemcpyOutput);

void WadyMusicDecode(benchmark::State& state) {
  const auto member = *EncodeWadyMusic(ten_seconds(), 0);
  auto stream = MusicStream::open(member);
  std::vector<int16_t> out(kFrames * 2);
  int32_t play_once = 0;
  for (auto _ : state) {
    // The whole member, so every call decodes the same ten seconds.
    stream->decode(out.data(), kFrames, play_once);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(WadyMusicDecode);

// The floor of an Ogg decode: libvorbisfile reading the stream from memory
// into one buffer of the decoded size, with nothing around it.
struct MemoryOgg {
  // Borrowed, not owned: the bytes must outlive the open stream.
  const vestra::Bytes* bytes;
  size_t at = 0;
  // Follows fread: copies what is left when less than the request remains, moves the position by
  // bytes and returns whole items. At the end it returns 0, which libvorbisfile takes as the end
  // of the stream.
  static size_t read(void* to, size_t size, size_t n, void* self) {
    auto& m = *static_cast<MemoryOgg*>(self);
    // The subtraction cannot wrap, because reads and seeks keep `at` between 0 and the size.
    const size_t got = std::min(size * n, m.bytes->size() - m.at);
    std::memcpy(to, m.bytes->data() + m.at, got);
    m.at += got;
    return size ? got / size : 0;
  }
  static int seek(void* self, ogg_int64_t offset, int whence) {
    auto& m = *static_cast<MemoryOgg*>(self);
    const auto base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<ogg_int64_t>(m.at)
                                                                  : static_cast<ogg_int64_t>(m.bytes->size());
    // The end itself is a legal position: libvorbisfile seeks there and asks for the position to
    // learn the stream's length. A refused seek leaves the old position in place.
    if (base + offset < 0 || base + offset > static_cast<ogg_int64_t>(m.bytes->size())) return -1;
    m.at = static_cast<size_t>(base + offset);
    return 0;
  }
  static long tell(void* self) { return static_cast<long>(static_cast<MemoryOgg*>(self)->at); }
};

// Decodes the whole stream into `out` and returns the number of 16-bit samples over all channels,
// not frames. It returns 0 when the stream does not open or reports no length.
size_t ov_read_all(const vestra::Bytes& ogg, std::vector<int16_t>& out) {
  MemoryOgg m{&ogg};
  OggVorbis_File vf;
  // The close callback is null because the stream does not own the bytes.
  if (ov_open_callbacks(&m, &vf, nullptr, 0, {&MemoryOgg::read, &MemoryOgg::seek, nullptr, &MemoryOgg::tell}) != 0)
    return 0;
  const ogg_int64_t total = ov_pcm_total(&vf, -1);
  if (total <= 0) {
    ov_clear(&vf);
    return 0;
  }
  out.resize(static_cast<size_t>(total) * static_cast<size_t>(ov_info(&vf, -1)->channels));
  size_t got = 0;
  int section = 0;
  while (got < out.size()) {
    // ov_read counts in bytes and may return far less than asked, hence the loop. The arguments 0,
    // 2, 1 ask for little-endian, 16-bit, signed samples.
    const long n = ov_read(&vf, reinterpret_cast<char*>(out.data() + got),
                           static_cast<int>((out.size() - got) * 2), 0, 2, 1, &section);
    // Zero is the end and a negative value an error; either stops the loop with the samples read
    // so far.
    if (n <= 0) break;
    got += static_cast<size_t>(n) / 2;
  }
  ov_clear(&vf);
  return got;
}

void OggVorbisRead(benchmark::State& state) {
  const auto ogg = *EncodeOgg(ten_seconds(), 0.4f);
  // Kept outside the loop, so after the first iteration the resize finds the space already there.
  std::vector<int16_t> out;
  for (auto _ : state) {
    if (ov_read_all(ogg, out) == 0) state.SkipWithError("libvorbisfile read nothing");
    benchmark::ClobberMemory();
  }
}
BENCHMARK(OggVorbisRead);

void OggDecode(benchmark::State& state) {
  const auto ogg = *EncodeOgg(ten_seconds(), 0.4f);
  for (auto _ : state) {
    auto pcm = DecodeOgg(ogg);
    benchmark::DoNotOptimize(pcm->samples.data());
  }
}
BENCHMARK(OggDecode);

// Five seconds of a voice-like mono sound: a gliding pitch with its overtones
// under a syllable envelope.
const Pcm& voice(uint32_t rate) {
  // One sound for each rate, made on first request. A std::map does not move its elements, so a
  // returned reference stays good when another rate is added.
  static std::map<uint32_t, Pcm> made;
  auto [it, fresh] = made.try_emplace(rate);
  if (!fresh) return it->second;
  Pcm& p = it->second;
  p.channels = 1;
  p.rate = rate;
  p.format = pcm16_format(1, rate);
  const size_t frames = 5 * static_cast<size_t>(rate);
  double phase = 0;
  for (size_t i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / rate;
    // The pitch glides between 120 and 200 Hz, so the phase is summed step by step; overtones at 3
    // and 7 times the phase stay in line with it.
    phase += 2 * M_PI * (160 + 40 * std::sin(2 * M_PI * 0.7 * t)) / rate;
    const double envelope = 0.5 + 0.5 * std::sin(2 * M_PI * 4 * t);
    p.samples.push_back(static_cast<int16_t>(
        envelope * (7000 * std::sin(phase) + 3000 * std::sin(3 * phase) + 1500 * std::sin(7 * phase))));
  }
  return p;
}

void VoiceWadyEffectDecode(benchmark::State& state) {
  const auto member = *EncodeWadyEffect(voice(static_cast<uint32_t>(state.range(0))));
  for (auto _ : state) {
    auto pcm = DecodeWadyEffect(member);
    benchmark::DoNotOptimize(pcm->samples.data());
  }
}
// The argument becomes part of the reported name, as in VoiceWadyEffectDecode/22050, and main
// looks the times up by that name.
BENCHMARK(VoiceWadyEffectDecode)->Arg(22050)->Arg(44100);

void VoiceOggDecode(benchmark::State& state) {
  const auto ogg = *EncodeOgg(voice(static_cast<uint32_t>(state.range(0))), 0.4f);
  for (auto _ : state) {
    auto pcm = DecodeOgg(ogg);
    benchmark::DoNotOptimize(pcm->samples.data());
  }
}
BENCHMARK(VoiceOggDecode)->Arg(22050)->Arg(44100);

void VoiceOggVorbisRead(benchmark::State& state) {
  const auto ogg = *EncodeOgg(voice(static_cast<uint32_t>(state.range(0))), 0.4f);
  std::vector<int16_t> out;
  for (auto _ : state) {
    if (ov_read_all(ogg, out) == 0) state.SkipWithError("libvorbisfile read nothing");
    benchmark::ClobberMemory();
  }
}
BENCHMARK(VoiceOggVorbisRead)->Arg(22050)->Arg(44100);

}  // namespace

int main(int argc, char** argv) {
  auto ns = vestra::bench::run_with_ratios(argc, argv,
                                           {{"WadyMusicDecode", "MemcpyOutput"},
                                            {"OggDecode", "OggVorbisRead"},
                                            {"VoiceOggDecode/22050", "VoiceOggVorbisRead/22050"},
                                            {"VoiceOggDecode/44100", "VoiceOggVorbisRead/44100"}});
  // The same voice beside the effect coding, under names of their own.
  for (const char* rate : {"22050", "44100"}) {
    const std::string ogg = std::string("VoiceOggDecode/") + rate,
                      wady = std::string("VoiceWadyEffectDecode/") + rate;
    // A command-line filter can leave either benchmark out. The missing effect time then reads as
    // 0, and the line is skipped instead of dividing by it.
    if (ns.count(ogg) && ns[wady] > 0)
      std::printf("VoiceOggDecodeVsWadyEffect/%s ratio=%.3f\n", rate, ns[ogg] / ns[wady]);
  }
}
