// The line stepper: one step reads and acts on lines until something makes the
// engine wait.
#include <algorithm>
#include <cstring>
#include <string>

#include "common/sjis.h"
#include "script/command_table.h"
#include "script/script_text.h"
#include "shell/engine.h"

namespace vestra {

using script_text::at;
using script_text::from;

namespace {

// Packs a double-byte character with its lead byte on top: 0x81 0xA5 becomes 0x81A5. Fewer than
// two bytes give 0, which equals none of the markers.
uint16_t code_of(std::string_view c) {
  return c.size() >= 2 ? static_cast<uint16_t>((static_cast<uint8_t>(c[0]) << 8) |
                                               static_cast<uint8_t>(c[1]))
                       : 0;
}

struct Markers {
  uint16_t stop = code_of(sjis::lit("▼"));
  uint16_t clear = code_of(sjis::lit("▽"));
  uint16_t pause = code_of(sjis::lit("〓"));
  uint16_t dollar = code_of(sjis::lit("＄"));
  uint16_t diamond = code_of(sjis::lit("◆"));
  uint16_t section = code_of(sjis::lit("§"));
  uint16_t root = code_of(sjis::lit("√"));
  uint8_t digit_lead = static_cast<uint8_t>(sjis::lit("０")[0]);
  uint8_t digit0 = static_cast<uint8_t>(sjis::lit("０")[1]);
  std::string coward = sjis::lit("へたれ");
};

// Built at the first call and shared from then on, so the literals are converted once.
const Markers& markers() {
  static const Markers m;
  return m;
}

constexpr size_t kShortText = 63;  // ruby, voice names and substitutions

// What a line asks of step_script: fetch the next line, give control back to the engine, or type
// the line with run_text.
enum class Flow { kContinue, kEndStep, kText };

// The register digit of a full-width ＄N at `p`, or -1.
int dollar_digit(std::string_view line, size_t p) {
  const Markers& m = markers();
  // The sign takes two bytes and the digit two more, so the digit's second byte is at p + 3. Past
  // the end of the line this reads as 0 and gives -1.
  const auto d = static_cast<uint8_t>(at(line, p + 3));
  if (d < m.digit0 || d > m.digit0 + 9) return -1;
  return d - m.digit0;
}

void set_substitution(TForm1& f, std::string_view t) {
  f.script.substitution.assign(script_text::cut(t, kShortText));
}

// Shared by the "\", "~" and "+" lines, which wait as kinds 1, 4 and 5; the last of them records
// no page. The next line is requested now, so the step after the wait does not meet the same stop
// again.
Flow page_stop(TForm1& f, int kind) {
  f.CommitLogLine();
  f.modes.wait_state = kind;
  f.set_auto_countdown();
  f.script.need_line = true;
  f.script.flush_line = false;
  if (kind == 1 || kind == 4) f.RecordPage();
  return Flow::kEndStep;
}

// A line "{:name(" jumps to "}:name", any other "{" to the first later line that starts with "}".
// Nesting is not counted, so an outer plain block ends at an inner block's "}"; named blocks get
// round that.
void skip_block(TForm1& f) {
  ScriptState& s = f.script;
  const std::string_view image(reinterpret_cast<const char*>(s.image.data()),
                               static_cast<size_t>(std::clamp<int32_t>(s.size, 0, static_cast<int32_t>(s.image.size()))));
  const std::string_view line = s.line;
  const size_t start = static_cast<size_t>(std::max(s.read_offset, 0));
  int32_t found;
  if (at(line, 1) == ':') {
    const std::string_view name = script_text::up_to(from(line, 2), '(');
    found = script_text::find_named_line(image, start, "}:", name);
  } else {
    found = script_text::find_line_starting(image, start, '}');
  }
  // Points at the closing line itself, which interpret_line passes over. With no closing line the
  // offset lies past any script, and step_script then treats the script as run out.
  s.read_offset = found >= 0 ? found : script_text::kNowhere;
}

Flow speaker_line(TForm1& f) {
  const bool novel = f.banks.S(150) != 0;
  if (!f.text.shown && !novel) f.NewPage();
  if (novel) {
    // Starts after the ">" so that the mark itself is not typed.
    f.script.line_position = 1;
    f.script.name_line = true;
    return Flow::kText;
  }
  std::string_view name = from(f.script.line, 1);
  const Markers& m = markers();
  // Exactly four bytes, a full-width dollar and digit and nothing else, stand for a register; a
  // longer name is shown as written.
  if (name.size() == 4 && code_of(name) == m.dollar &&
      static_cast<uint8_t>(name[2]) == m.digit_lead) {
    const int n = dollar_digit(name, 0);
    if (n >= 0) name = f.banks.registers[static_cast<size_t>(n)];
  }
  // `name` views the line buffer or a register; the copy does not depend on either staying
  // unchanged through the calls below.
  const std::string copy(name);
  f.text.log_append(copy);
  f.CommitLogLine();
  f.text.speaker = copy;
  f.ShowNamePlate(copy);
  return Flow::kContinue;
}

// Chooses by the first byte. Lines that only mark a place, ":" ";" and "}", do nothing when
// reached, which lets jumps land on them.
Flow interpret_line(TForm1& f) {
  ScriptState& s = f.script;
  const std::string_view line = s.line;
  switch (at(line, 0)) {
    case '\0': f.NewLine(); return Flow::kContinue;
    case '!': run_assignment_list(f.script_context(), from(line, 1)); return Flow::kContinue;
    case ':': case ';': case '}': return Flow::kContinue;
    case '{': skip_block(f); return Flow::kContinue;
    case '+': return page_stop(f, 5);
    case '\\': return page_stop(f, 1);
    case '~': return page_stop(f, 4);
    case '=':
      // In skip mode the line is dropped entirely: no wait and no page record.
      if (f.modes.skip_mode) return Flow::kContinue;
      f.modes.wait_state = 2;
      f.set_auto_countdown();
      s.need_line = true;
      s.flush_line = false;
      f.RecordPage();
      f.banks.S(39) = 1;
      --f.text.backlog_count;  // the next record replaces this provisional one
      return Flow::kEndStep;
    case '>': return speaker_line(f);
    case '*': case '@': return Flow::kContinue;  // handled by the caller
    default:
      s.line_position = 0;
      return Flow::kText;
  }
}

enum class TextEnd { kStep, kLine };

// Past the next "]" after `p`; false when the line ends first.
bool past_bracket(ScriptState& s, size_t p) {
  // Without a closing bracket the rest of the line is given up and the next one requested.
  const size_t close = s.line.find(']', p);
  if (close == std::string::npos) {
    s.need_line = true;
    return false;
  }
  s.line_position = static_cast<int32_t>(close + 1);
  return true;
}

// An inline tag at `p` (the "["). Returns true when the step ends.
bool inline_tag(TForm1& f, size_t p, bool& line_done) {
  ScriptState& s = f.script;
  const std::string line = s.line;  // the tag's commands may replace the buffer
  const std::string_view tag = from(line, p + 1);
  // `keyword` is the number of bytes to step over, separator included: for "[wait 30]" number(5)
  // reads 30, and for "[gra x]" body(4) gives "x".
  auto body = [&](size_t keyword) { return script_text::up_to(from(tag, keyword), ']'); };
  auto number = [&](size_t keyword) { return parse_number(from(tag, keyword)); };
  const bool skipping = f.modes.skip_mode != 0;
  if (sjis::starts_with_nocase(tag, "gra")) {
    f.cmd_gra(body(4), false);
  } else if (sjis::starts_with_nocase(tag, "1")) {
    f.text.wide = false;
    f.reapply_text_font();
  } else if (sjis::starts_with_nocase(tag, "2")) {
    f.text.wide = true;
    f.reapply_text_font();
  } else if (sjis::starts_with_nocase(tag, "col")) {
    f.text.colour_number = number(4);
  } else if (sjis::starts_with_nocase(tag, "wait")) {
    // Skip mode leaves out the wait, yet the step still ends after this tag.
    if (!skipping) f.modes.text_wait = std::clamp(number(5), 0, kWaitTickLimit);
    const size_t close = line.find(']', p);
    // Set here because the return below bypasses past_bracket; an unclosed tag goes to the end of
    // the line, where run_text finishes it.
    s.line_position = static_cast<int32_t>(close == std::string::npos ? line.size() : close + 1);
    return true;
  } else if (sjis::starts_with_nocase(tag, "cv ")) {
    // The name ends at the tag's "]": the text after it is the message.
    const std::string voice(script_text::cut(body(3), kShortText));
    if (!skipping) f.PlayVoice(voice);
    // The names gather as a space-separated list of at most 255 bytes; one that would exceed it is
    // left out whole.
    if (f.text.voice_collector.size() + voice.size() + 1 <= 255)
      f.text.voice_collector += voice + ' ';
    s.last_voice = voice.substr(0, kNameSize - 1);
  } else if (sjis::starts_with_nocase(tag, "clrb")) {
    const std::string_view args = body(5);
    f.cmd_clrb(args);
    f.update_screen(parse_number(args));
  } else if (sjis::starts_with_nocase(tag, "delay")) {
    s.character_delay = std::clamp(number(6), 0, kWaitTickLimit);
  } else if (sjis::starts_with_nocase(tag, "?")) {
    // The value is queued as text, and run_text types it before reading on after the bracket.
    set_substitution(f, std::to_string(evaluate_expression(f.script_context(), from(tag, 1))));
  } else if (sjis::starts_with_nocase(tag, "$")) {
    const int32_t n = number(1);
    // The lower bound matters too: parse_number wraps at 32 bits, so a long digit run can come out
    // negative.
    if (n >= 0 && n <= 9) set_substitution(f, f.banks.registers[static_cast<size_t>(n)]);
  }
  if (!past_bracket(s, p)) line_done = true;
  return false;
}

// Types the current text line from the line position. kStep: the step ends;
// kLine: the line is done and the step goes on with the next one.
TextEnd run_text(TForm1& f) {
  ScriptState& s = f.script;
  const Markers& m = markers();
  for (;;) {
    // Queued text goes first, one character per pass, while the line position stays put. That puts
    // a register or value exactly where its tag stood, and lets a step end in the middle of it.
    if (!s.substitution.empty()) {
      const size_t w = sjis::is_single(static_cast<uint8_t>(s.substitution[0])) ? 1 : 2;
      const std::string ch = s.substitution.substr(0, w);
      // Erases what was taken, not `w`: a lead byte left alone at the end yields one byte though
      // its width is 2.
      s.substitution.erase(0, ch.size());
      f.text.log_append(ch);
      f.PutChar(ch);
      if (f.AfterCharacter()) return TextEnd::kStep;
      continue;
    }
    const std::string_view line = s.line;
    const size_t p = static_cast<size_t>(std::max(s.line_position, 0));
    const auto c = static_cast<uint8_t>(at(line, p));
    if (c == '%') {
      size_t q = p + 1;
      int32_t ticks = parse_number(line, q);
      // A "%" without digits waits 10 ticks; "%30" waits 30.
      if (ticks == 0) {
        ticks = 10;
        q = p + 1;
      }
      if (!f.modes.skip_mode) f.modes.text_wait = std::clamp(ticks, 0, kWaitTickLimit);
      s.line_position = static_cast<int32_t>(q);
      return TextEnd::kStep;
    }
    if (c == '[') {
      bool line_done = false;
      if (inline_tag(f, p, line_done)) return TextEnd::kStep;
      if (line_done) return TextEnd::kLine;
      continue;
    }
    if (c == '<') {
      const size_t close = line.find('>', p + 1);
      const std::string_view ruby = line.substr(p + 1, close == std::string_view::npos ? std::string_view::npos : close - p - 1);
      f.DrawRuby(script_text::cut(ruby, kShortText));
      if (close == std::string_view::npos) {
        s.need_line = true;
        return TextEnd::kLine;
      }
      s.line_position = static_cast<int32_t>(close + 1);
      continue;
    }
    // The end of the line normally ends the step; in skip mode the step runs straight on into the
    // next line.
    if (c == 0) {
      f.EndTextLine();
      s.need_line = true;
      return f.modes.skip_mode ? TextEnd::kLine : TextEnd::kStep;
    }
    // The markers can be compared before the width is known: their first byte is a double-byte
    // lead, so no single-byte character matches one.
    const uint16_t cc = code_of(line.substr(p, 2));
    // Anything after this mark on the line is dropped, since a new line is requested.
    if (cc == m.stop) {
      f.CommitLogLine();
      f.modes.wait_state = 1;
      f.set_auto_countdown();
      s.need_line = true;
      s.flush_line = false;
      return TextEnd::kStep;
    }
    if (cc == m.clear) {
      f.CommitLogLine();
      f.NewPage();
      s.need_line = true;
      return TextEnd::kStep;
    }
    if (cc == m.pause) {
      f.modes.wait_state = 2;
      f.set_auto_countdown();
      s.flush_line = false;
      // At the start of a line the mark ends the line; further in, typing goes on after its two
      // bytes once the wait is over.
      if (p == 0) s.need_line = true;
      else s.line_position = static_cast<int32_t>(p + 2);
      return TextEnd::kStep;
    }
    if (cc == m.dollar) {
      if (const int n = dollar_digit(line, p); n >= 0) {
        // With F028 set, registers 0 and 1 are replaced by the fixed word; registers 2 to 9 are
        // unaffected.
        if (n <= 1 && f.banks.F.test(28)) set_substitution(f, m.coward);
        else set_substitution(f, f.banks.registers[static_cast<size_t>(n)]);
      }
      // The mark is passed over even when no valid digit follows, bounded by the line's end if it
      // is cut short.
      s.line_position = static_cast<int32_t>(std::min(p + 4, line.size()));
      continue;
    }
    const size_t w = sjis::is_single(c) ? 1 : 2;
    if (w == 2 && p + 1 >= line.size()) {
      // A lead byte cut off by the end of the line is no character.
      s.line_position = static_cast<int32_t>(p + 1);
      continue;
    }
    const std::string_view ch = line.substr(p, w);
    // These three marks are typed but kept out of the log.
    if (w == 1 || (cc != m.diamond && cc != m.section && cc != m.root)) f.text.log_append(ch);
    // Moved before the character is typed, so a step that ends right after it resumes with the
    // next one.
    s.line_position = static_cast<int32_t>(p + w);
    f.PutChar(ch);
    if (f.AfterCharacter()) return TextEnd::kStep;
  }
}

// Copies the line at the read offset into the line buffer; a line longer than
// the buffer is cut and the rest of it skipped.
void read_line(ScriptState& s) {
  // The read offset must already lie within 0 and the size; step_script tests that before calling.
  const size_t size = static_cast<size_t>(std::min<int64_t>(s.size, static_cast<int64_t>(s.image.size())));
  const size_t off = static_cast<size_t>(s.read_offset);
  const char* base = reinterpret_cast<const char*>(s.image.data());
  const void* nul = std::memchr(base + off, 0, size - off);
  const size_t len = nul ? static_cast<size_t>(static_cast<const char*>(nul) - (base + off)) : size - off;
  s.line.assign(base + off, std::min(len, kLineBufferSize - 1));
  // Counts the full length, not the copied one, so an overlong line's tail is not taken for a line
  // of its own.
  s.read_offset = static_cast<int32_t>(nul ? off + len + 1 : size);
}

}  // namespace

// Clears waits, input and text position and requests a new line, but leaves the read offset to the
// caller.
void TForm1::reset_script_runtime() {
  script.character_delay = 1;
  script.flush_line = false;
  modes.wait_state = 0;
  modes.text_wait = 0;
  modes.input_mode = 0;
  text.column = 0;
  text.line = 0;
  script.need_line = true;
}

void TForm1::set_auto_countdown() {
  const int64_t speed = banks.S(26);
  // A script can set S026 beyond the speeds the menus offer; the divisor stays positive.
  const int64_t divisor = std::max<int64_t>(28 - speed, 1);
  // Longer text waits longer. With S026 at 10 and 360 characters: 360 / 18 + 20 + 2 = 42. At 28 or
  // more the divisor is 1. The 64-bit sum is cut to 32 bits afterwards.
  const int64_t ticks = text.characters / divisor + 2 * speed + 2;
  modes.auto_countdown = static_cast<int32_t>(std::clamp<int64_t>(ticks, INT32_MIN, INT32_MAX));
}

void TForm1::step_script() {
  ScriptState& s = script;
  bool one_line = false;
  int32_t lines = 0;
  for (;;) {
    // A line is still being typed, perhaps from an earlier step. When run_text returns kLine it
    // has set need_line, so the next pass fetches a line.
    if (!s.need_line) {
      one_line = true;
      if (run_text(*this) == TextEnd::kStep) return;
      continue;
    }
    // In trace mode a step stops before its second line; `one_line` tells whether this step has
    // already worked on one.
    if (s.trace_mode && one_line) {
      s.need_line = true;
      modes.sleep_counter = -1;
      return;
    }
    // Tested before anything is read, so the next step picks up at the very line this one stopped
    // at.
    if (++lines > s.step_line_limit) return;
    one_line = true;
    s.name_line = false;
    // Kept because read_line moves the offset on to the following line.
    s.line_start = s.read_offset;
    s.line_position = 0;
    const int32_t size = std::min<int32_t>(s.size, static_cast<int32_t>(s.image.size()));
    if (s.read_offset < 0 || s.read_offset >= size) {
      // A called script that ran off its end returns as `end` does, the
      // caller's name with it: keeping the called name would make the next
      // call record the wrong caller, and its return (and any save after it)
      // go to the wrong script.
      if (!s.call_stack.empty()) return_to_caller();
      return;
    }
    read_line(s);
    // Cleared on the assumption that the line is text; the other branches set it again.
    s.need_line = false;
    // Repeats for a command that leaves another line in the buffer to be interpreted (result 2),
    // without reading from the image.
    for (;;) {
      const char first = at(s.line, 0);
      if (first == '*' || first == '@') {
        const int index = find_command(from(s.line, 1));
        // An unknown command is skipped without a message.
        if (index < 0) {
          s.need_line = true;
          break;
        }
        // Set before the call, so a command that ends the step (result 1) resumes with the
        // following line unless it changes the flag itself.
        s.need_line = true;
        const uint32_t loads = save.loads;
        const int result = dispatch_command(index);
        // A game loaded during the command goes on from its own line, not after this one.
        if (closed() || save.loads != loads) return;
        if (result == 2) continue;
        if (result == 1) return;
        s.need_line = true;
        break;
      }
      const Flow flow = interpret_line(*this);
      if (flow == Flow::kEndStep) return;
      // For kText the flag stays clear, and the outer loop hands the line to run_text.
      if (flow == Flow::kContinue) s.need_line = true;
      break;
    }
  }
}

}  // namespace vestra
