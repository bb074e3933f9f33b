#pragma once
// Shift-JIS (code page 932) helpers. Inside the engine text stays Shift-JIS bytes;
// it is converted only where it leaves: window titles, dialogs, logs and dumps.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vestra::sjis {

// A byte 0x20-0x7E is one character; any other byte starts a two-byte character.
inline bool is_single(uint8_t b) { return b >= 0x20 && b <= 0x7E; }
inline bool is_lead(uint8_t b) { return !is_single(b); }

// Upper-cases single-byte letters only; trail bytes of two-byte characters stay.
std::string upper(std::string_view text);
// Case-insensitive comparison under the same rule.
bool equal_nocase(std::string_view a, std::string_view b);
// True when text starts with prefix under the same rule.
bool starts_with_nocase(std::string_view text, std::string_view prefix);

// Shift-JIS to UTF-8; a byte sequence that is not valid CP932 becomes U+FFFD.
std::string to_utf8(std::string_view sjis);
// UTF-8 to Shift-JIS; nothing when some character has no CP932 form (or the
// input is not valid UTF-8).
std::optional<std::string> from_utf8(std::string_view utf8);
// Whole Shift-JIS text by the code page's own rules, control bytes such as line
// ends and tabs being characters of their own; nothing when it is not Shift-JIS.
std::optional<std::string> text_to_utf8(std::string_view text);

// A name the engine holds (a folder from the settings) as the file system spells
// it, in UTF-8. A name that had no Shift-JIS form, and so was kept as written,
// stays as it is.
std::string to_file_name(std::string_view sjis);

// Converts a literal written in UTF-8 source to the engine's Shift-JIS; for the
// system's own fixed texts, which all have CP932 forms.
std::string lit(std::string_view utf8);

}  // namespace vestra::sjis
