/*
 * Reads and writes animation members, works out playback timing and doubles pictures.
 * parse_animation copies offsets and lengths unchecked, so a picture or sound has to be fetched
 * with frame_data or sound_data and the same member bytes. During play, next_animation_step picks
 * the next frame from the lateness, and its skipped count goes into hold_redraws when that frame
 * is a hold. No state is kept between calls.
 */
#include "graphics/animation.h"

#include <algorithm>
#include <cstring>

namespace vestra {

std::optional<Animation> parse_animation(std::span<const uint8_t> member) {
  if (member.size() < kAnimationHeaderSize) return std::nullopt;
  // The size test above keeps the subtraction below from wrapping, and the count is bounded before
  // the frame list is resized to it.
  const uint32_t n = read_u32le(member, 0);
  // Fourteen bytes of tables a frame: a count the member cannot hold is a lie.
  if (n > (member.size() - kAnimationHeaderSize) / kAnimationTableBytes) return std::nullopt;
  Animation a;
  a.period = read_u32le(member, 4);
  a.width = read_i32le(member, 8);
  a.height = read_i32le(member, 12);
  a.sound_length = read_u32le(member, 16);
  a.sound_offset = read_u32le(member, 20);
  a.frames.resize(n);
  // The tables lie one whole table after another. With 2 frames they start at 24, 28, 32, 36 and
  // 44 and end at 52, which is 24 + 14 x 2.
  const size_t kinds = kAnimationHeaderSize, xs = kinds + 2 * size_t{n}, ys = xs + 2 * size_t{n},
               offsets = ys + 2 * size_t{n}, lengths = offsets + 4 * size_t{n};
  for (size_t i = 0; i < n; ++i) {
    AnimationFrame& f = a.frames[i];
    f.kind = static_cast<int16_t>(read_u16le(member, kinds + 2 * i));
    f.x = static_cast<int16_t>(read_u16le(member, xs + 2 * i));
    f.y = static_cast<int16_t>(read_u16le(member, ys + 2 * i));
    f.offset = read_u32le(member, offsets + 4 * i);
    f.length = read_u32le(member, lengths + 4 * i);
  }
  return a;
}

namespace {

std::span<const uint8_t> inside(std::span<const uint8_t> member, uint32_t offset, uint32_t length) {
  // Compared by subtraction because offset + length could wrap in 32 bits. In 100 bytes, offset 90
  // with length 11 gives an empty span, as 10 bytes are left.
  if (length == 0 || offset > member.size() || member.size() - offset < length) return {};
  return member.subspan(offset, length);
}

}  // namespace

std::span<const uint8_t> frame_data(const Animation& a, std::span<const uint8_t> member, size_t frame) {
  if (frame >= a.frames.size()) return {};
  return inside(member, a.frames[frame].offset, a.frames[frame].length);
}

std::span<const uint8_t> sound_data(const Animation& a, std::span<const uint8_t> member) {
  return inside(member, a.sound_offset, a.sound_length);
}

AnimationStep next_animation_step(size_t pos, int64_t late, uint32_t period) {
  // A period of 0 would divide by zero below: every frame is then due at once.
  const int64_t p = std::max<uint32_t>(period, 1);
  AnimationStep s;
  // At period 40 and 100 ms late, two frames are passed over and the sleep is 20 ms, because frame
  // pos + 3 is due 120 ms after pos. Exactly one period late still gives pos + 1, without a sleep.
  if (late > p) {
    s.skipped = static_cast<uint32_t>(std::min<int64_t>(late / p, UINT32_MAX));
    s.sleep = static_cast<uint32_t>(p - late % p);
    s.next = pos + s.skipped + 1;
  } else {
    s.sleep = static_cast<uint32_t>(std::min<int64_t>(p - late, UINT32_MAX));
    s.next = pos + 1;
  }
  return s;
}

std::vector<size_t> hold_redraws(const Animation& a, size_t pos, uint32_t skipped) {
  std::vector<size_t> out;
  // For pos 5 with 3 skipped the walk visits 4, 3 and 2. Hold frames are passed without ending it.
  const size_t stop = pos > skipped ? pos - skipped : 0;
  for (size_t i = std::min(pos, a.frames.size()); i-- > stop;) {
    if (a.frames[i].kind == AnimationFrame::Partial) break;
    if (a.frames[i].kind == AnimationFrame::Full) out.push_back(i);
  }
  std::reverse(out.begin(), out.end());
  return out;
}

Bytes build_animation(const AnimationSource& s) {
  const size_t n = s.frames.size();
  Bytes out;
  append_u32le(out, static_cast<uint32_t>(n));
  append_u32le(out, s.period);
  append_u32le(out, static_cast<uint32_t>(s.width));
  append_u32le(out, static_cast<uint32_t>(s.height));
  const size_t data_start = kAnimationHeaderSize + kAnimationTableBytes * n;
  size_t at = data_start;
  // The sound follows the last picture, so its offset needs the sum of the picture sizes. Two
  // pictures of 10 and 20 bytes lie at 52 and 62, the sound at 82.
  for (const auto& f : s.frames) at += f.jpeg.size();
  append_u32le(out, static_cast<uint32_t>(s.sound.size()));
  append_u32le(out, s.sound.empty() ? 0 : static_cast<uint32_t>(at));
  for (const auto& f : s.frames) append_u16le(out, static_cast<uint16_t>(f.kind));
  for (const auto& f : s.frames) append_u16le(out, static_cast<uint16_t>(f.x));
  for (const auto& f : s.frames) append_u16le(out, static_cast<uint16_t>(f.y));
  at = data_start;
  for (const auto& f : s.frames) {
    append_u32le(out, f.jpeg.empty() ? 0 : static_cast<uint32_t>(at));
    at += f.jpeg.size();
  }
  for (const auto& f : s.frames) append_u32le(out, static_cast<uint32_t>(f.jpeg.size()));
  for (const auto& f : s.frames) out.insert(out.end(), f.jpeg.begin(), f.jpeg.end());
  out.insert(out.end(), s.sound.begin(), s.sound.end());
  return out;
}

namespace {

void average(const uint8_t* a, const uint8_t* b, uint8_t* out, size_t n) {
  // Halving before adding keeps the sum inside a byte but loses low bits: 255 and 255 give 254.
  for (size_t i = 0; i < n; ++i) out[i] = static_cast<uint8_t>((a[i] >> 1) + (b[i] >> 1));
}

}  // namespace

void scale_by_two(const Surface& in, Surface& out) {
  const int w = in.width(), h = in.height();
  out.resize(2 * w, 2 * h);
  if (w == 0 || h == 0) return;
  for (int r = 0; r < h; ++r) {
    const uint8_t* s = in.row(r);
    uint8_t* d = out.row(2 * r);
    for (int i = 0; i + 1 < w; ++i) {
      std::memcpy(d + 6 * i, s + 3 * i, 3);
      average(s + 3 * i, s + 3 * (i + 1), d + 6 * i + 3, 3);
    }
    std::memcpy(d + 6 * (w - 1), s + 3 * (w - 1), 3);
    std::memcpy(d + 6 * (w - 1) + 3, s + 3 * (w - 1), 3);
  }
  const size_t bytes = static_cast<size_t>(w) * 6;
  // Has to follow the loop above, since an odd row is averaged from the finished even rows on both
  // sides of it.
  for (int r = 0; r + 1 < h; ++r) average(out.row(2 * r), out.row(2 * r + 2), out.row(2 * r + 1), bytes);
  if (h >= 2) {
    std::memcpy(out.row(2 * h - 2), out.row(2 * h - 4), bytes);
    std::memcpy(out.row(2 * h - 1), out.row(2 * h - 3), bytes);
  } else {
    std::memcpy(out.row(1), out.row(0), bytes);
  }
}

}  // namespace vestra
