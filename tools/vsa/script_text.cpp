/*
 * Converts scripts between editable text and NUL-terminated Shift-JIS lines; the byte negation is
 * left to the callers. Going in, is_utf8 decides once for the whole text how its lines are read,
 * and the first line that cannot be converted ends the work. Going out, nothing is refused: bytes
 * that cannot be converted only set a flag.
 */
#include "script_text.h"

#include "common/sjis.h"

namespace vestra::vsa {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

}  // namespace

bool is_utf8(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    auto b = static_cast<uint8_t>(text[i]);
    // The lead byte gives the sequence length: 0xE3 shifted right by 4 is 0xE, so three bytes.
    // Zero marks a byte that cannot start a sequence, such as 0x80.
    size_t n = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
    if (n == 0 || i + n > text.size() || (n == 2 && b < 0xC2) || (n == 4 && b > 0xF4)) return false;
    for (size_t k = 1; k < n; ++k)
      if ((static_cast<uint8_t>(text[i + k]) & 0xC0) != 0x80) return false;
    if (n == 3) {
      auto b1 = static_cast<uint8_t>(text[i + 1]);
      if ((b == 0xE0 && b1 < 0xA0) || (b == 0xED && b1 >= 0xA0))
        return false;  // overlong, surrogate
    }
    if (n == 4) {
      auto b1 = static_cast<uint8_t>(text[i + 1]);
      // After 0xF0 a low second byte would be an overlong form; after 0xF4, one from 0x90 up would
      // pass U+10FFFF.
      if ((b == 0xF0 && b1 < 0x90) || (b == 0xF4 && b1 >= 0x90)) return false;
    }
    i += n;
  }
  return true;
}

std::optional<Bytes> script_from_text(std::string_view text, const std::string& label,
                                      std::string& error) {
  // A single invalid byte anywhere makes every line count as Shift-JIS. Pure ASCII passes as
  // UTF-8.
  const bool utf8 = is_utf8(text);
  if (utf8 && text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  Bytes out;
  int number = 0;
  while (!text.empty()) {
    ++number;
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // A final line end adds no empty line: "a\r\nb\n" becomes a, NUL, b, NUL. A blank line inside
    // the text becomes a lone NUL.
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    auto fail = [&](const char* reason) {
      error = label + ":" + std::to_string(number) + ": " + reason;
      return std::nullopt;
    };
    if (line.find('\0') != std::string_view::npos) return fail("NUL byte in the text");
    std::string sjis_line;
    if (utf8) {
      auto converted = sjis::from_utf8(line);
      if (!converted) return fail("text has no Shift-JIS form");
      sjis_line = std::move(*converted);
    } else {
      // The conversion serves only as a test; the line's own bytes are what is stored.
      if (sjis::to_utf8(line).find(kReplacement) != std::string::npos)
        return fail("text is neither UTF-8 nor Shift-JIS");
      sjis_line = std::string(line);
    }
    out.insert(out.end(), sjis_line.begin(), sjis_line.end());
    out.push_back(0);
  }
  return out;
}

std::string script_to_text(std::string_view script, bool& lossy) {
  std::string out;
  lossy = false;
  while (!script.empty()) {
    size_t end = script.find('\0');
    std::string line = sjis::to_utf8(script.substr(0, end));
    lossy = lossy || line.find(kReplacement) != std::string::npos;
    out += line;
    out += '\n';
    // A last line without its NUL is still taken, and gets a line end like the others.
    script = end == std::string_view::npos ? std::string_view{} : script.substr(end + 1);
  }
  return out;
}

}  // namespace vestra::vsa
