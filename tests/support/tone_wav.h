/*
 * Computes 16-bit sine samples in memory and wraps them as the bytes of a WAV file, ready to be a
 * member of a test archive.
 */
#pragma once
// WAV files of sine tones, the sound sources of test games.
#include <cmath>
#include <string>

#include "sound/wav_io.h"

namespace vestra::test {

inline sound::Pcm tone_pcm(double seconds, int channels = 2, uint32_t rate = 44100,
                           double hz = 440) {
  sound::Pcm p;
  p.channels = channels;
  p.rate = rate;
  p.format = sound::pcm16_format(channels, rate);
  const size_t frames = static_cast<size_t>(seconds * rate);
  // Channels are interleaved and carry the same value: 0.5 s at 44100 Hz is 22050 frames, so 44100
  // samples in stereo.
  for (size_t i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c)
      p.samples.push_back(static_cast<int16_t>(8000 * std::sin(2 * M_PI * hz * static_cast<double>(i) / rate)));
  return p;
}

inline std::string tone_wav(double seconds, int channels = 2, uint32_t rate = 44100,
                            double hz = 440) {
  Bytes b = sound::write_wav(tone_pcm(seconds, channels, rate, hz));
  return std::string(b.begin(), b.end());
}

}  // namespace vestra::test
