/*
 * Turns the text of an input script into timed events, one line at a time: a time in milliseconds,
 * a verb and its arguments. parse_input splits the line and checks time and verb, then parse_args
 * fills the event, using the name tables for keys and pad buttons. An error comes back as text,
 * empty for success, and the first one ends the parse with its line number. Times may repeat but
 * not decrease, which the platform playing the events relies on.
 */
#include "platform/headless/input_script.h"

#include <charconv>
#include <map>

namespace vestra::headless {

namespace {

using Verb = ScriptedEvent::Verb;
namespace vk = platform::vk;

// The words are views into `s`, so they are valid only as long as the text behind it.
std::vector<std::string_view> split_words(std::string_view s) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    size_t j = i;
    while (j < s.size() && s[j] != ' ' && s[j] != '\t') ++j;
    // Trailing blanks leave j equal to i. Dropping that empty word lets callers read a word's
    // first character without a check.
    if (j > i) out.push_back(s.substr(i, j - i));
    i = j;
  }
  return out;
}

// The text after the first n words, as written (for `text` and item values).
std::string_view rest_after(std::string_view s, size_t n) {
  size_t i = 0;
  for (size_t w = 0; w < n; ++w) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    while (i < s.size() && s[i] != ' ' && s[i] != '\t') ++i;
  }
  // Just one separator goes, so further blanks belong to the text: in "100 text  hi", with two
  // blanks before hi, the result after two words is " hi".
  if (i < s.size()) ++i;  // the one separator
  return i < s.size() ? s.substr(i) : std::string_view{};
}

std::optional<long long> to_number(std::string_view w) {
  long long v = 0;
  auto [p, ec] = std::from_chars(w.data(), w.data() + w.size(), v);
  // The whole word must be a number: "12x" stops early and is refused, and a value too large for
  // long long sets ec.
  if (ec != std::errc() || p != w.data() + w.size()) return std::nullopt;
  return v;
}

const std::map<std::string_view, Verb>& verbs() {
  static const std::map<std::string_view, Verb> m = {
      {"move", Verb::Move},     {"click", Verb::Click},     {"down", Verb::Down},
      {"up", Verb::Up},         {"wheel", Verb::Wheel},     {"key", Verb::Key},
      {"keydown", Verb::KeyDown}, {"keyup", Verb::KeyUp},   {"text", Verb::Text},
      {"answer", Verb::Answer}, {"shot", Verb::Shot},       {"dump", Verb::Dump},
      {"item", Verb::Item},     {"focus", Verb::Focus},     {"close", Verb::Close},
      {"quit", Verb::Quit},     {"pad", Verb::Pad}};
  return m;
}

// Fills the event from the words after the verb; returns an error text or "".
std::string parse_args(ScriptedEvent& e, const std::vector<std::string_view>& a,
                       std::string_view line) {
  auto count = [&](size_t lo, size_t hi) { return a.size() >= lo && a.size() <= hi; };
  switch (e.verb) {
    case Verb::Move:
    case Verb::Click:
    case Verb::Down:
    case Verb::Up: {
      bool pos_only = e.verb == Verb::Move;
      if (!count(2, pos_only ? 2 : 3)) return "expected X Y" + std::string(pos_only ? "" : " [left|right|middle]");
      auto x = to_number(a[0]), y = to_number(a[1]);
      // Checked as long long before narrowing, so a huge number cannot wrap into the 800x600
      // screen.
      if (!x || !y || *x < 0 || *x > 799 || *y < 0 || *y > 599) return "position outside 0-799, 0-599";
      e.x = static_cast<int>(*x);
      e.y = static_cast<int>(*y);
      // Without a third word the event keeps its default button.
      if (a.size() == 3) {
        if (a[2] == "left") e.button = platform::MouseButton::Left;
        else if (a[2] == "right") e.button = platform::MouseButton::Right;
        else if (a[2] == "middle") e.button = platform::MouseButton::Middle;
        else return "unknown button '" + std::string(a[2]) + "'";
      }
      return "";
    }
    case Verb::Wheel: {
      if (!count(1, 2) || (a[0] != "up" && a[0] != "down")) return "expected up|down [N]";
      long long n = 1;
      if (a.size() == 2) {
        auto v = to_number(a[1]);
        if (!v || *v < 1 || *v > 1000) return "bad notch count";
        n = *v;
      }
      // Up is positive and down negative: "down 3" gives -3.
      e.notches = static_cast<int>(a[0] == "up" ? n : -n);
      return "";
    }
    case Verb::Key:
    case Verb::KeyDown:
    case Verb::KeyUp: {
      if (!count(1, 1)) return "expected a key name";
      auto k = key_by_name(a[0]);
      if (!k) return "unknown key '" + std::string(a[0]) + "'";
      e.key = k->key;
      e.character = k->character;
      return "";
    }
    case Verb::Text:
      // Taken from the raw line after time and verb, because the split words have lost their
      // spacing. An empty text is accepted.
      e.text = std::string(rest_after(line, 2));
      return "";
    case Verb::Answer:
      if (!count(1, 1) || (a[0] != "yes" && a[0] != "no")) return "expected yes|no";
      e.flag = a[0] == "yes";
      return "";
    case Verb::Shot:
    case Verb::Dump:
      if (!count(1, 1)) return "expected a file name";
      // A single word, so a file name here cannot contain blanks.
      e.text = std::string(a[0]);
      return "";
    case Verb::Item:
      if (a.empty()) return "expected a control name";
      e.text = std::string(a[0]);
      // Skips time, verb and control name. The value may hold blanks or be empty; line breaks in
      // it are only resolved at delivery.
      e.value = std::string(rest_after(line, 3));
      return "";
    case Verb::Focus:
      if (!count(1, 1) || (a[0] != "in" && a[0] != "out")) return "expected in|out";
      e.flag = a[0] == "in";
      return "";
    case Verb::Close:
    case Verb::Quit:
      if (!a.empty()) return "takes no arguments";
      return "";
    case Verb::Pad: {
      if (!count(1, 2)) return "expected BUTTON [down|up]";
      auto b = pad_button_by_name(a[0]);
      if (!b) return "unknown button '" + std::string(a[0]) + "'";
      e.pad = *b;
      if (a.size() == 2) {
        if (a[1] != "down" && a[1] != "up") return "expected down or up, not '" + std::string(a[1]) + "'";
        // The same bits the platform tests, 1 for press and 2 for release. Without a second word
        // the event's default edges stay.
        e.pad_edges = a[1] == "down" ? 1 : 2;
      }
      return "";
    }
  }
  return "";
}

}  // namespace

std::optional<KeyName> key_by_name(std::string_view name) {
  static const std::map<std::string_view, KeyName> named = {
      {"Return", {vk::Return, '\r'}}, {"Escape", {vk::Escape, 27}},
      {"BackSpace", {vk::Back, 8}},   {"Tab", {vk::Tab, '\t'}},
      {"space", {vk::Space, ' '}},    {"Left", {vk::Left, 0}},
      {"Right", {vk::Right, 0}},      {"Up", {vk::Up, 0}},
      {"Down", {vk::Down, 0}},        {"Shift", {vk::Shift, 0}},
      {"Control", {vk::Control, 0}}};
  if (auto it = named.find(name); it != named.end()) return it->second;
  if (name.size() == 1) {
    char c = name[0];
    // Key codes for letters are the capitals: "a" gives key 65 with character 97, while "A" gives
    // 65 for both. No Shift press is added.
    if (c >= 'a' && c <= 'z') return KeyName{c - 32, c};
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return KeyName{c, c};
  }
  // A lone "F" has already been taken as a letter above. "F5" gives vk::F1 + 4; "F0" and "F13"
  // fall through to no key.
  if (name.size() >= 2 && name[0] == 'F') {
    auto n = to_number(name.substr(1));
    if (n && *n >= 1 && *n <= 12) return KeyName{vk::F1 + static_cast<int>(*n) - 1, 0};
  }
  return std::nullopt;
}

// Names must match exactly, capitals included.
std::optional<platform::PadButton> pad_button_by_name(std::string_view name) {
  using B = platform::PadButton;
  static const std::map<std::string_view, B> names = {
      {"A", B::A},         {"B", B::B},       {"X", B::X},       {"Y", B::Y},
      {"LB", B::LB},       {"RB", B::RB},     {"Back", B::Back}, {"Start", B::Start},
      {"Up", B::Up},       {"Down", B::Down}, {"Left", B::Left}, {"Right", B::Right}};
  if (auto it = names.find(name); it != names.end()) return it->second;
  return std::nullopt;
}

ParsedInput parse_input(std::string_view text) {
  ParsedInput out;
  uint32_t last = 0;
  int line_no = 0;
  size_t pos = 0;
  while (pos <= text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    ++line_no;
    // Removes the carriage return of a Windows line end, which would otherwise stick to the last
    // word.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    auto words = split_words(line);
    // Blank lines and comments are skipped after line_no has moved on, so reported numbers match
    // the file.
    if (words.empty() || words[0][0] == '#') {
      if (end == text.size()) break;
      continue;
    }
    auto fail = [&](std::string msg) {
      // Events from earlier lines stay in the result, so a caller must look at `error` before
      // using them.
      out.error = ParseError{line_no, std::move(msg)};
      return out;
    };
    auto ms = to_number(words[0]);
    // The upper bound is the largest uint32_t, which keeps the cast to at_ms below exact.
    if (!ms || *ms < 0 || *ms > 0xFFFFFFFFLL) return fail("bad time '" + std::string(words[0]) + "'");
    if (*ms < last) return fail("time goes backwards");
    if (words.size() < 2) return fail("missing verb");
    auto v = verbs().find(words[1]);
    if (v == verbs().end()) return fail("unknown verb '" + std::string(words[1]) + "'");
    ScriptedEvent e;
    e.at_ms = static_cast<uint32_t>(*ms);
    e.verb = v->second;
    std::vector<std::string_view> args(words.begin() + 2, words.end());
    if (auto err = parse_args(e, args, line); !err.empty()) return fail(std::string(words[1]) + ": " + err);
    // Updated only once the line has parsed in full; skipped lines leave the time alone.
    last = e.at_ms;
    out.events.push_back(std::move(e));
    if (end == text.size()) break;
  }
  return out;
}

}  // namespace vestra::headless
