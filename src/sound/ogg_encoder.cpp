/*
 * Encodes 16-bit samples into a complete Ogg Vorbis stream in memory. Samples go to the Vorbis
 * analysis in chunks; the packets it yields go into an Ogg stream, whose finished pages are
 * appended to the output. The three header packets must come first, and the end must be signalled
 * before the last drain. A sound with no frames still gives the headers and an ended stream.
 */
#include "sound/ogg_encoder.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>

namespace vestra::sound {

namespace {

// Copies at once, because the page points into memory of the Ogg stream that later calls reuse.
void append_page(Bytes& out, const ogg_page& page) {
  out.insert(out.end(), page.header, page.header + page.header_len);
  out.insert(out.end(), page.body, page.body + page.body_len);
}

}  // namespace

std::optional<Bytes> EncodeOgg(const Pcm& pcm, float quality, std::string* error) {
  if (pcm.channels != 1 && pcm.channels != 2) {
    if (error) *error = "not mono or stereo";
    return std::nullopt;
  }
  vorbis_info vi;
  vorbis_info_init(&vi);
  if (vorbis_encode_init_vbr(&vi, pcm.channels, static_cast<long>(pcm.rate), quality) != 0) {
    vorbis_info_clear(&vi);
    if (error) *error = "libvorbisenc refuses this rate or quality";
    return std::nullopt;
  }
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_dsp_state vd;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block vb;
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, 0x56535441);

  Bytes out;
  ogg_packet header, comments, codebooks;
  vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
  ogg_stream_packetin(&os, &header);
  ogg_stream_packetin(&os, &comments);
  ogg_stream_packetin(&os, &codebooks);
  ogg_page page;
  while (ogg_stream_flush(&os, &page) != 0) append_page(out, page);

  const size_t ch = static_cast<size_t>(pcm.channels), frames = pcm.frames();
  constexpr size_t kChunk = 4096;
  // Takes out every block that is ready; samples too few for a block stay in vd until more arrive.
  auto drain = [&] {
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&vd, &packet) == 1) {
        ogg_stream_packetin(&os, &packet);
        while (ogg_stream_pageout(&os, &page) != 0) append_page(out, page);
      }
    }
  };
  for (size_t at = 0; at < frames; at += kChunk) {
    const size_t n = std::min(kChunk, frames - at);
    float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(n));
    for (size_t i = 0; i < n; ++i)
      for (size_t c = 0; c < ch; ++c) buffer[c][i] = pcm.samples[(at + i) * ch + c] / 32768.0f;
    vorbis_analysis_wrote(&vd, static_cast<int>(n));
    drain();
  }
  // Zero samples mark the end, which lets the last partial block out.
  vorbis_analysis_wrote(&vd, 0);
  drain();
  while (ogg_stream_flush(&os, &page) != 0) append_page(out, page);

  ogg_stream_clear(&os);
  // The block goes before the state it belongs to, and vi last, since vd refers to it.
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return out;
}

}  // namespace vestra::sound
