/*
 * Plays a script of timed events to a program on a virtual clock. Only sleep_ms moves the clock,
 * and it also draws the sound that has fallen due; pump then turns the events due by now into
 * input. Events must be sorted by time, because pump stops at the first one not yet due. Answers
 * to message boxes go through a queue of their own, filled by pump or by the box itself, and
 * taken_ keeps one answer from being queued twice.
 */
#include "platform/headless/headless_platform.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "archive/png_io.h"
#include "common/log.h"

namespace vestra::headless {

using platform::InputEvent;
using Kind = InputEvent::Kind;
using Verb = ScriptedEvent::Verb;

namespace {

// A shot is read back by whoever asked for it, soon: written fast, in place.
void write_shot(const std::string& path, const Surface& screen) {
  const Bytes png = encode_png(screen, PngWrite::Fast);
  FILE* f = png.empty() ? nullptr : std::fopen(path.c_str(), "wb");
  const bool ok = f && std::fwrite(png.data(), 1, png.size(), f) == png.size();
  // The file is closed even after a short write, and a failing close counts as an error because
  // buffered data may be lost there.
  if ((f && std::fclose(f) != 0) || !ok) log("shot: cannot write ", path);
}

// An input line cannot hold a line break: for a memo, "\n" stands for one and
// "\\" for a backslash.
std::string memo_text(const platform::UiDialog& dialog, std::string_view name, const std::string& value) {
  // The control is looked up in the dialog set at the time of delivery; values for other kinds
  // pass unchanged.
  const bool memo = std::any_of(dialog.controls.begin(), dialog.controls.end(), [&](const auto& c) {
    return c.name == name && c.kind == platform::UiDialogControl::Kind::Memo;
  });
  if (!memo) return value;
  std::string out;
  for (size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '\\' && i + 1 < value.size() && (value[i + 1] == 'n' || value[i + 1] == '\\')) {
      // The increment steps over the second character of the pair, so an escaped backslash
      // followed by n stays a backslash and an n. A backslash before another character is kept as
      // it is.
      out += value[++i] == 'n' ? '\n' : '\\';
      continue;
    }
    out += value[i];
  }
  return out;
}

}  // namespace

// taken_ is sized from options_, not from the moved-from parameter; this relies on options_ being
// declared first.
HeadlessPlatform::HeadlessPlatform(Options options)
    : options_(std::move(options)), taken_(options_.events.size(), false) {}

void HeadlessPlatform::sleep_ms(uint32_t ms) {
  // Added in 64 bits, so a long sleep cannot wrap past the limit.
  uint64_t next = static_cast<uint64_t>(now_) + ms;
  if (next >= options_.max_ms) {
    // The clock is set first so that the handler sees the limit as the current time. If the
    // handler returns, the run still ends with code 3.
    now_ = options_.max_ms;
    if (options_.on_time_limit) options_.on_time_limit();
    log("headless: time limit reached at ", options_.max_ms, " ms");
    std::fflush(nullptr);
    std::exit(3);
  }
  now_ = static_cast<uint32_t>(next);
  if (fill_) {
    // Frames due are counted from the opening, so no rounding accumulates.
    const uint64_t due = static_cast<uint64_t>(now_ - audio_opened_) * audio_rate_ / 1000;
    if (due > audio_frames_) {
      // At 22050 frames a second, two sleeps of 10 ms draw 220 and then 221 frames: 441 in all,
      // where rounding each sleep down would give 440.
      const uint64_t n = due - audio_frames_;
      audio_frames_ = due;
      fill_(nullptr, static_cast<size_t>(n));
    }
  }
}

bool HeadlessPlatform::open_audio(uint32_t rate, AudioFill fill) {
  if (rate == 0 || !fill) return false;
  fill_ = std::move(fill);
  audio_rate_ = rate;
  audio_frames_ = 0;
  // Counting starts here, so time that passed before opening is never due as sound.
  audio_opened_ = now_;
  return true;
}

std::vector<InputEvent> HeadlessPlatform::pump() {
  // Set by an earlier pump, so the program has had a chance to handle the events returned with it.
  if (quit_pending_) {
    std::fflush(nullptr);
    std::exit(0);
  }
  // Pointer warps come before the scripted events, so a scripted move in the same pump has the
  // last word.
  std::vector<InputEvent> out = std::move(warps_);
  warps_.clear();
  while (next_ < options_.events.size() && options_.events[next_].at_ms <= now_) {
    const ScriptedEvent& e = options_.events[next_++];
    // This answer was already queued for a box that came up early; delivering it again would
    // answer a second box.
    if (taken_[next_ - 1]) continue;
    if (e.verb == Verb::Quit) {
      // The events before it are handled first; the next pump ends the run.
      quit_pending_ = true;
      break;
    }
    deliver(e, out);
  }
  return out;
}

// A box may come up before the pump that would deliver an answer due now (during
// start-up, say); such answers are taken here, in file order.
void HeadlessPlatform::take_due_answers() {
  // next_ stays where it is: other events passed over here still wait for pump.
  for (size_t i = next_; i < options_.events.size() && options_.events[i].at_ms <= now_; ++i) {
    if (options_.events[i].verb == Verb::Answer && !taken_[i]) {
      answers_.push_back(options_.events[i].flag);
      taken_[i] = true;
    }
  }
}

void HeadlessPlatform::deliver(const ScriptedEvent& e, std::vector<InputEvent>& out) {
  auto mouse = [&](Kind kind) {
    InputEvent ev;
    ev.kind = kind;
    ev.x = e.x;
    ev.y = e.y;
    ev.button = e.button;
    out.push_back(ev);
  };
  auto key = [&](Kind kind, int code) {
    InputEvent ev;
    ev.kind = kind;
    ev.key = code;
    out.push_back(ev);
  };
  auto named = [&](Kind kind, std::string text, std::string value = {}) {
    InputEvent ev;
    ev.kind = kind;
    ev.text = std::move(text);
    ev.value = std::move(value);
    out.push_back(ev);
  };
  switch (e.verb) {
    case Verb::Move: mouse(Kind::MouseMove); break;
    case Verb::Click:
      mouse(Kind::MouseMove);
      mouse(Kind::MouseDown);
      mouse(Kind::MouseUp);
      break;
    case Verb::Down: mouse(Kind::MouseDown); break;
    case Verb::Up: mouse(Kind::MouseUp); break;
    case Verb::Wheel: {
      InputEvent ev;
      ev.kind = Kind::Wheel;
      ev.notches = e.notches;
      out.push_back(ev);
      break;
    }
    case Verb::Key:
      key(Kind::KeyDown, e.key);
      // The character comes between press and release; keys without one, such as the arrows, carry
      // 0 and send none.
      if (e.character) key(Kind::Char, e.character);
      key(Kind::KeyUp, e.key);
      break;
    case Verb::KeyDown:
      key(Kind::KeyDown, e.key);
      if (e.character) key(Kind::Char, e.character);
      break;
    case Verb::KeyUp: key(Kind::KeyUp, e.key); break;
    case Verb::Text: named(Kind::Text, e.text); break;
    case Verb::Answer: answers_.push_back(e.flag); break;
    // Written during the pump, so it shows the screen before the program reacts to events returned
    // by the same call.
    case Verb::Shot: write_shot(e.text, screen_); break;
    case Verb::Dump: named(Kind::Dump, e.text); break;
    case Verb::Item: named(Kind::Item, e.text, memo_text(ui_.dialog, e.text, e.value)); break;
    case Verb::Focus: {
      InputEvent ev;
      ev.kind = Kind::Focus;
      ev.focused = e.flag;
      out.push_back(ev);
      break;
    }
    case Verb::Close: named(Kind::Close, {}); break;
    case Verb::Pad:
      // Bit 1 is the press and bit 2 the release; with both set, the press goes first.
      for (int edge : {1, 2}) {
        if (!(e.pad_edges & edge)) continue;
        InputEvent ev;
        ev.kind = Kind::Pad;
        ev.pad = e.pad;
        ev.pressed = edge == 1;
        out.push_back(ev);
      }
      break;
    case Verb::Quit: break;
  }
}

bool HeadlessPlatform::open_url(std::string_view url) {
  if (!platform::is_web_address(url)) return false;
  log("web: ", url);
  return true;
}

void HeadlessPlatform::warp_mouse(int x, int y) {
  InputEvent e;
  e.kind = InputEvent::Kind::MouseMove;
  e.x = x;
  e.y = y;
  warps_.push_back(e);
}

platform::BoxAnswer HeadlessPlatform::message_box(std::string_view title, std::string_view text,
                                                  platform::BoxKind) {
  log("message: ", title, ": ", text);
  // Due answers are collected before the queue is looked at. Each box uses up one, oldest first,
  // and an empty queue means Ok, so a box never waits.
  take_due_answers();
  bool yes = true;
  if (!answers_.empty()) {
    yes = answers_.front();
    answers_.pop_front();
  }
  return yes ? platform::BoxAnswer::Ok : platform::BoxAnswer::Cancel;
}

}  // namespace vestra::headless
