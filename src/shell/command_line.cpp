/*
 * Turns the program's arguments into a CommandLineResult and holds the usage text. One pass over
 * the arguments fills the settings and returns at the first bad value or unknown option, leaving a
 * message in the error field. Rules on which options go together are checked after the pass, so
 * their order on the command line doesn't matter. Nothing is printed or carried out here, and
 * --help and --version only set flags, so the caller has to look at both the error and the flags.
 */
#include "shell/command_line.h"

#include <charconv>

namespace vestra {

const char* const kUsage =
    "usage: vestra [--config-dir DIR] [--save-dir DIR] [--seed N] [--scale N] [--developer] [GAME_DIR]\n"
    "       vestra --headless [--input FILE] [--config-dir DIR] [--save-dir DIR] [--seed N]\n"
    "              [--max-ms N] [--desktop WxH] [--developer] GAME_DIR\n"
    "       vestra --check [--config-dir DIR] [--save-dir DIR] [GAME_DIR]\n"
    "Plays the game in GAME_DIR. Without it, the game in the current folder, or else\n"
    "the one picked in the game chooser, which starts on the last game played.\n"
    "--scale N (1-4) opens the window N times its size; without it, as it was left.\n"
    "--check tells what GAME_DIR (default: the current folder) holds and whether the\n"
    "game will play: exit status 0 when it will start, 1 when it will not.\n";

namespace {

// The whole string must be an unsigned decimal number: "12x", "-1", an empty string and values
// above 4294967295 all give nullopt.
std::optional<uint32_t> number(const std::string& s) {
  uint32_t v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || p != s.data() + s.size() || s.empty()) return std::nullopt;
  return v;
}

}  // namespace

CommandLineResult parse_command_line(const std::vector<std::string>& args) {
  CommandLineResult r;
  CommandLine& c = r.line;
  bool have_dir = false, desktop_given = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Moves i on, so the main loop doesn't read the value as an argument of its own. The next
    // argument is taken whatever it looks like, even if it starts with "-".
    auto value = [&]() -> const std::string* {
      if (i + 1 >= args.size()) {
        r.error = a + " needs a value";
        return nullptr;
      }
      return &args[++i];
    };
    if (a == "--help" || a == "-h") {
      c.help = true;
    } else if (a == "--version") {
      c.version = true;
    } else if (a == "--headless") {
      c.headless = true;
    } else if (a == "--developer") {
      c.developer = true;
    } else if (a == "--check") {
      c.check = true;
    } else if (a == "--input" || a == "--config-dir" || a == "--save-dir") {
      const std::string* v = value();
      if (!v) return r;
      (a == "--input" ? c.input : a == "--config-dir" ? c.config_dir : c.save_dir) = *v;
    } else if (a == "--scale") {
      const std::string* v = value();
      if (!v) return r;
      auto n = number(*v);
      if (!n || *n < 1 || *n > 4) {
        r.error = "--scale needs 1, 2, 3 or 4, not '" + *v + "'";
        return r;
      }
      c.scale = static_cast<int>(*n);
    } else if (a == "--seed" || a == "--max-ms") {
      const std::string* v = value();
      if (!v) return r;
      auto n = number(*v);
      if (!n) {
        r.error = a + " needs a non-negative number, not '" + *v + "'";
        return r;
      }
      if (a == "--seed") c.seed = *n;
      else c.max_ms = *n;
    } else if (a == "--desktop") {
      const std::string* v = value();
      if (!v) return r;
      // "1280x720" splits at the first 'x'. With no 'x' the height is missing, and a second 'x'
      // makes the height fail as a number. The upper limit also keeps both casts to int in range.
      size_t x = v->find('x');
      auto w = number(v->substr(0, x == std::string::npos ? v->size() : x));
      auto h = x == std::string::npos ? std::nullopt : number(v->substr(x + 1));
      if (!w || !h || *w == 0 || *h == 0 || *w > 100000 || *h > 100000) {
        r.error = "--desktop needs WIDTHxHEIGHT, not '" + *v + "'";
        return r;
      }
      c.desktop = {static_cast<int>(*w), static_cast<int>(*h)};
      desktop_given = true;
    } else if (!a.empty() && a[0] == '-') {
      r.error = "unknown option " + a;
      return r;
    } else if (have_dir) {
      r.error = "only one game folder may be given";
      return r;
    } else {
      c.game_dir = a;
      c.game_dir_given = have_dir = true;
    }
  }
  // The window runs on the real desktop: a size given for it would be ignored.
  bool headless_only = !c.input.empty() || c.max_ms != 600000 || desktop_given;
  // An option counts as given when its field differs from its default, so the 600000 compared with
  // max_ms must stay equal to that field's default; passing exactly that value goes unnoticed.
  // These checks don't return, so when several fail the last message is the one kept.
  if (!c.headless && headless_only) r.error = "--input, --max-ms and --desktop need --headless";
  if (c.headless && c.scale != 0) r.error = "--scale is for the window; --headless has none";
  if (c.check && (c.headless || c.developer || c.seed || c.scale != 0 || headless_only))
    r.error = "--check takes only --config-dir, --save-dir and the game folder";
  return r;
}

}  // namespace vestra
