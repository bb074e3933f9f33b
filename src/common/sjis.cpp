/*
 * Splits Shift-JIS text into characters and converts it to and from UTF-8 with iconv. upper and
 * to_utf8 step through each_char, which follows the engine's own rule for two-byte characters,
 * while text_to_utf8 gives the whole text to the code page. The converters are opened once per
 * thread on first use and then reused, so convert resets their state before each piece.
 */
#include "common/sjis.h"

#include <iconv.h>

#include <cerrno>
#include <vector>

namespace vestra::sjis {

namespace {

char upper_byte(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

// Walks the text character by character, so that a trail byte is never taken for
// a letter.
template <typename F>
void each_char(std::string_view s, F f) {
  for (size_t i = 0; i < s.size();) {
    // A lead byte at the very end counts as one character, so n never passes the end. Control
    // bytes are leads too: in "\nab" the first pair is the line end and a, and upper gives "\naB".
    size_t n = (is_lead(static_cast<uint8_t>(s[i])) && i + 1 < s.size()) ? 2 : 1;
    f(i, n);
    i += n;
  }
}

class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // Converts one piece; false when the piece has no form in the target.
  bool convert(std::string_view in, std::string& out) {
    if (cd_ == reinterpret_cast<iconv_t>(-1)) return false;
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    // Four bytes for each input byte are ample: a one-byte katakana takes three in UTF-8.
    std::vector<char> buf(in.size() * 4 + 16);
    char* src = const_cast<char*>(in.data());
    size_t src_left = in.size();
    char* dst = buf.data();
    size_t dst_left = buf.size();
    size_t r = iconv(cd_, &src, &src_left, &dst, &dst_left);
    // Output is appended only after full success, so a failed piece leaves out unchanged.
    if (r == static_cast<size_t>(-1) || src_left != 0) return false;
    out.append(buf.data(), static_cast<size_t>(dst - buf.data()));
    return true;
  }

 private:
  iconv_t cd_;
};

Converter& to_utf8_converter() {
  static thread_local Converter c("UTF-8", "CP932");
  return c;
}

Converter& from_utf8_converter() {
  static thread_local Converter c("CP932", "UTF-8");
  return c;
}

}  // namespace

std::string upper(std::string_view text) {
  std::string out(text);
  each_char(text, [&](size_t i, size_t n) {
    if (n == 1) out[i] = upper_byte(out[i]);
  });
  return out;
}

bool equal_nocase(std::string_view a, std::string_view b) {
  // upper keeps the length, so texts of different sizes cannot match and need no copies.
  return a.size() == b.size() && upper(a) == upper(b);
}

bool starts_with_nocase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && equal_nocase(text.substr(0, prefix.size()), prefix);
}

std::string to_utf8(std::string_view s) {
  std::string out;
  out.reserve(s.size() * 3 / 2);
  each_char(s, [&](size_t i, size_t n) {
    auto piece = s.substr(i, n);
    if (n == 1 && static_cast<uint8_t>(piece[0]) < 0x80) {
      out += piece;  // ASCII and control bytes pass as they are
    } else if (!to_utf8_converter().convert(piece, out)) {
      out += "\xEF\xBF\xBD";
    }
  });
  return out;
}

std::optional<std::string> from_utf8(std::string_view utf8) {
  std::string out;
  if (!from_utf8_converter().convert(utf8, out)) return std::nullopt;
  return out;
}

std::string to_file_name(std::string_view s) {
  std::string utf8 = to_utf8(s);
  // The UTF-8 form is used only if it converts back to the same bytes; a name with a replaced
  // character does not, and stays as given.
  return from_utf8(utf8) == s ? utf8 : std::string(s);
}

std::optional<std::string> text_to_utf8(std::string_view text) {
  std::string out;
  if (!to_utf8_converter().convert(text, out)) return std::nullopt;
  return out;
}

std::string lit(std::string_view utf8) { return from_utf8(utf8).value_or(std::string(utf8)); }

}  // namespace vestra::sjis
