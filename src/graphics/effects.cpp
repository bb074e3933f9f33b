/*
 * Takes command texts apart into steps, moves and frame lists, and draws nothing itself. The
 * parsers cut a text or line with split_fields and turn its number fields into values with
 * signed_field. Limits on steps, pictures and sequence entries are applied while parsing, so the
 * lists handed on are bounded.
 */
#include "graphics/effects.h"

#include <algorithm>

#include "common/sjis.h"
#include "graphics/layers.h"
#include "script/expressions.h"
#include "script/script_store.h"

namespace vestra {

std::string_view trim_blanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// Even an empty text gives one field, so callers may use f[0] unchecked; "a,,b" gives three. The
// fields are views into s, which must outlive them.
std::vector<std::string_view> split_fields(std::string_view s, std::string_view separators) {
  std::vector<std::string_view> out;
  for (size_t start = 0;;) {
    const size_t c = s.find_first_of(separators, start);
    out.push_back(trim_blanks(s.substr(start, c == std::string_view::npos ? std::string_view::npos : c - start)));
    if (c == std::string_view::npos) return out;
    start = c + 1;
  }
}

// Offsets may be negative.
int32_t signed_field(std::string_view s) { return parse_signed_number(trim_blanks(s)); }

namespace {

uint32_t duration(std::string_view s) {
  const int32_t v = signed_field(s);
  return v > 0 ? static_cast<uint32_t>(v) : 0;
}

std::string_view field(const std::vector<std::string_view>& f, size_t i) {
  return i < f.size() ? f[i] : std::string_view{};
}

// One F code: "F" shows the frame, "F" + three colour letters fills the screen,
// "F" + colour and level tints the frame.
EffectStep flash_step(std::string_view code, uint32_t ms) {
  EffectStep s;
  s.ms = ms;
  // The length alone picks the kind: one character shows the frame, two to four fill, five or more
  // tint. The tint level is a low byte, so it stays within 0-255.
  if (code.size() == 1) {
    s.kind = EffectStep::Frame;
  } else if (code.size() <= 4) {
    s.kind = EffectStep::Colour;
    s.a = static_cast<int32_t>(solid_colour(code));
  } else {
    s.kind = EffectStep::Tint;
    s.a = static_cast<int32_t>(solid_colour(code));
    s.b = static_cast<int32_t>(solid_colour(code.substr(3)) & 0xFF);
  }
  return s;
}

void add_steps(std::string_view line, std::vector<EffectStep>& steps) {
  const auto f = split_fields(line);
  auto add = [&](const EffectStep& s) {
    if (steps.size() < kEffectSteps) steps.push_back(s);
  };
  switch (line[0]) {
    case 'F':
      for (size_t i = 0; i < kEffectPairs; ++i) {
        const std::string_view code = field(f, 2 * i);
        if (code.empty() || code[0] != 'F') break;
        add(flash_step(code, duration(field(f, 2 * i + 1))));
      }
      break;
    // The fields after the first are durations that alternate: "N,50,60,70" gives the negative for
    // 50 ms, the frame for 60 and the negative for 70.
    case 'N':
      for (size_t i = 1; i < f.size() && !f[i].empty(); ++i)
        add({i % 2 == 1 ? EffectStep::Negative : EffectStep::Frame, duration(f[i]), 0, 0});
      break;
    // One duration serves the whole line: "S,30,5,0,-5,0" shifts by (5, 0) and then by (-5, 0), 30
    // ms each.
    case 'S': {
      const uint32_t ms = duration(field(f, 1));
      for (size_t i = 2; i < f.size() && !f[i].empty(); i += 2)
        add({EffectStep::Offset, ms, signed_field(f[i]), signed_field(field(f, i + 1))});
      break;
    }
    default: break;
  }
}

}  // namespace

std::optional<std::vector<EffectStep>> parse_effect_definition(std::span<const uint8_t> block,
                                                               std::string_view name) {
  const std::string wanted = ":" + sjis::upper(name);
  const int32_t size = static_cast<int32_t>(std::min<size_t>(block.size(), INT32_MAX));
  int32_t at = 0;
  bool found = false;
  while (at < size && !found) found = trim_blanks(sjis::upper(read_block_line(block, at))) == wanted;
  if (!found) return std::nullopt;
  std::vector<EffectStep> steps;
  // Steps run to the next line that starts with ':' or to the block's end, and blank lines are
  // passed over. A definition without steps gives an empty list, which callers can tell from a
  // missing one.
  while (at < size) {
    const std::string line = sjis::upper(read_block_line(block, at));
    const std::string_view l = trim_blanks(line);
    if (l.empty()) continue;
    if (l[0] == ':') break;
    add_steps(l, steps);
  }
  return steps;
}

SpriteMoveCommand parse_sprite_move(std::string_view text) {
  auto f = split_fields(text, ",:");
  if (f.size() > 32) f.resize(32);
  for (auto& s : f) s = s.substr(0, 30);
  SpriteMoveCommand c;
  if (f.size() == 1) {
    c.init = sjis::equal_nocase(f[0], "INIT");
    return c;
  }
  // "A:10,20,30" is one move of A to (10, 20) in 30 frames. A longer text was cut to 32 fields
  // above, and 32 still fails this test.
  if (f.size() % 4 != 0 || f.size() / 4 > 4) return c;
  for (size_t i = 0; i < f.size(); i += 4)
    c.moves.push_back({std::string(f[i]), signed_field(f[i + 1]), signed_field(f[i + 2]),
                       signed_field(f[i + 3])});
  return c;
}

std::vector<uint8_t> parse_frame_sequence(std::string_view digits, bool letters) {
  std::vector<uint8_t> out;
  for (char ch : digits) {
    int v = -1;
    if (ch >= '0' && ch <= '9') v = ch - '0';
    else if (letters && ch >= 'A' && ch <= 'Z') v = ch - 'A' + 10;
    // "0A1" gives 0, 10, 1 with letters and just 0 without. Letters reach 35, past the 32 possible
    // frames, so the player must check the numbers.
    if (v < 0 || out.size() == kAnimationSequence) break;
    out.push_back(static_cast<uint8_t>(v));
  }
  return out;
}

BackgroundAnimationCommand parse_background_animation(std::string_view text) {
  const std::string upper = sjis::upper(text);
  const auto f = split_fields(upper);
  BackgroundAnimationCommand c;
  if (f[0] == "END") {
    c.kind = BackgroundAnimationCommand::End;
    return c;
  }
  if (f[0] == "RELEASE") {
    c.kind = BackgroundAnimationCommand::Release;
    return c;
  }
  const size_t base = f[0] == "OFS" ? 1 : 0;
  c.from_scene = base == 1;
  c.period = signed_field(field(f, base));
  if (f.size() <= base + 1) return c;
  c.kind = BackgroundAnimationCommand::Start;
  // "3,BG1,BG2,#0110" means period 3, two pictures and the order 0, 1, 1, 0. With '>' in place of
  // '#' that order plays once.
  if (!c.from_scene) {
    for (size_t i = 1; i < f.size() && c.pictures.size() < kAnimationFrames; ++i) {
      const std::string_view name = f[i];
      if (name.empty()) break;
      if (name[0] == '#' || name[0] == '>') {
        c.sequence = parse_frame_sequence(name.substr(1), true);
        c.play_once = name[0] == '>';
        break;
      }
      c.pictures.emplace_back(name.substr(0, kPictureNameSize));
    }
    return c;
  }
  // Weight, dx and dy come in threes from field 2: in "OFS,2,128,4,0,#0" frame 0 takes fields 2 to
  // 4 and field 5 holds the order. A weight of "0" still makes a frame; an empty one ends the
  // list.
  for (size_t k = 0; k < kAnimationFrames; ++k) {
    const std::string_view weight = field(f, 3 * k + 2);
    if (weight.empty()) break;
    if (weight[0] == '#') {
      c.sequence = parse_frame_sequence(weight.substr(1), false);
      break;
    }
    c.scene.push_back({signed_field(weight), signed_field(field(f, 3 * k + 3)),
                       signed_field(field(f, 3 * k + 4))});
  }
  return c;
}

}  // namespace vestra
