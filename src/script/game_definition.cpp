// The "_config" block: one key per line, read once at start-up.
#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "common/log.h"
#include "common/sjis.h"
#include "graphics/graphics.h"
#include "script/definition_block.h"
#include "script/script_store.h"
#include "shell/engine.h"
#include "text/text_page.h"

namespace vestra {

namespace {

// Decides how a value is split and which accessor of Key is used: texts for Text and Texts, ints
// for Int and Ints, neither for Speaker, whose line goes to store_speaker.
enum class Kind { Text, Int, Texts, Ints, Speaker };

// Ties a key's name to the field it fills. The accessors return a span into the record they are
// given, so one function serves both for writing and for reading back. A single field comes out as
// a span of length 1, and the span's size is what tells the parser how many values a list key
// takes. The record must outlive the span.
struct Key {
  std::string_view name;
  Kind kind;
  std::span<std::string> (*texts)(GameDefinition&);
  std::span<int32_t> (*ints)(GameDefinition&);
};

// clang-format off
#define TEXT(k) \
  Key { #k, Kind::Text, [](GameDefinition& d) { return std::span<std::string>(&d.k, 1); }, nullptr }
#define TEXTS(k) \
  Key { #k, Kind::Texts, [](GameDefinition& d) { return std::span<std::string>(d.k); }, nullptr }
#define INT(k) \
  Key { #k, Kind::Int, nullptr, [](GameDefinition& d) { return std::span<int32_t>(&d.k, 1); } }
#define INTS(k) \
  Key { #k, Kind::Ints, nullptr, [](GameDefinition& d) { return std::span<int32_t>(d.k); } }
// Three keys share the one CFG_SHASEL array, six elements apart: n = 1 gives elements 6 to 11. The
// array therefore needs at least 6 * (n + 1) elements for the highest n used.
#define SHASEL(k, n)                                                    \
  Key {                                                                 \
    #k, Kind::Ints, nullptr, [](GameDefinition& d) {                    \
      return std::span<int32_t>(d.CFG_SHASEL).subspan((n) * 6, 6);      \
    }                                                                   \
  }

// Drives both apply_definition_line and definition_json, so a field without an entry here is
// neither read nor shown. The macros turn the field's name into the key, which means a field must
// be named exactly as the block spells it, in capitals: the key is upper-cased before it is
// compared. NAME has null accessors and must be handled by its kind before either is called.
const Key kKeys[] = {
    TEXT(TITLE), TEXT(MAKER), TEXT(MAKER_REG), TEXT(GAME_ID),
    TEXT(DEFAULT_NAME), TEXT(DEFAULT_NAME2), TEXT(DEFAULT_NAME3), TEXT(DEFAULT_NAME4),
    INT(TXW_OFS_X), INT(TXW_OFS_Y), INT(TXW_SIZE_X), INT(TXW_SIZE_Y),
    INT(TXW_COLOR_R), INT(TXW_COLOR_G), INT(TXW_COLOR_B), INT(TXW_ALPHA), INT(TXW_ALPHA2),
    TEXT(FONT_NAME), INT(FONT_SIZE),
    INT(SELECT_Y_POS), INT(SELECT_Y_PITCH), INT(SELECT_EXPAND),
    INT(CLICK_WAIT_OFS_X), INT(CLICK_WAIT_OFS_Y), INT(CLICK_WAIT_SIZE_X),
    INT(CLICK_WAIT_SIZE_Y), INT(CLICK_WAIT_PAT), INT(CLICK_WAIT_TIMING),
    INT(NP_OFS_X), INT(NP_OFS_Y), INT(NP_SZ_X), INT(NP_SZ_Y),
    INT(TX_OFS_X), INT(TX_OFS_Y), INT(TX_PITCH_X), INT(TX_PITCH_Y), INT(MOJI_MAX_X),
    INT(MOJI_MAX_Y),
    INT(TX2_OFS_X), INT(TX2_OFS_Y), INT(TX2_PITCH_X), INT(TX2_PITCH_Y), INT(MOJI_MAX2_X),
    INT(MOJI_MAX2_Y),
    INT(VSD_GRA), INT(VSD_GJP), INT(VSD_GDT), INT(VSD_WAV), INT(VSD_OGG), INT(VSD_SE),
    INT(VSD_ANIM),
    INT(VOLUME1), INT(VOLUME2), INT(VOLUME3), INT(VOLUME4),
    INT(TACHI_TYPE),
    TEXTS(CFG_GRA), TEXT(CFG_VOL_KNOB), TEXT(CFG_AUTO_KNOB),
    INTS(CFG_WM_WIN), INTS(CFG_WM_FULL), INTS(CFG_GM_NORMAL), INTS(CFG_GM_FAST),
    INTS(CFG_TM_NORMAL), INTS(CFG_TM_FAST), INTS(CFG_MS_STOP), INTS(CFG_MS_NONE),
    INTS(CFG_MW_SCENE), INTS(CFG_MW_LOG), INTS(CFG_CLOSE), INTS(CFG_DETAIL),
    INTS(CFG_DEFAULT), INTS(CFG_VOL_CVTEST), INTS(CFG_VOL_DEFAULT), INTS(CFG_AUTO),
    INTS(CFG_VOL_BAR), INTS(CFG_VOL1), INTS(CFG_VOL2), INTS(CFG_VOL3), INTS(CFG_VOL4),
    INTS(CFG_RIGHT_CLICK), INTS(CFG_HSE), INTS(CFG_SOUND), INTS(CFG_SHASEL_SIZE),
    SHASEL(CFG_SHASEL1, 0), SHASEL(CFG_SHASEL2, 1), SHASEL(CFG_SHASEL3, 2),
    INT(PANEL_USE), INTS(PANEL_BASE), INTS(PANEL_YES), INTS(PANEL_NO),
    Key{"NAME", Kind::Speaker, nullptr, nullptr},
};

// clang-format on

#undef TEXT
#undef TEXTS
#undef INT
#undef INTS
#undef SHASEL

// Cuts at commas and colons alike, so "1,2:3" gives three items. Neither byte can be the second
// half of a Shift-JIS character, as those start at 0x40. The items are views into `value`, which
// must outlive them.
std::vector<std::string_view> split_list(std::string_view value) {
  std::vector<std::string_view> items;
  size_t start = 0;
  // Running one past the last byte closes the final item, so an empty value still gives one empty
  // item and "5," gives "5" and "".
  for (size_t i = 0; i <= value.size(); ++i) {
    if (i == value.size() || value[i] == ',' || value[i] == ':') {
      items.push_back(value.substr(start, i - start));
      start = i + 1;
    }
  }
  return items;
}

// A missing item reads as empty text, which parse_decimal refuses; short lists thus take the same
// path as bad numbers.
std::string_view item(const std::vector<std::string_view>& items, size_t n) {
  return n < items.size() ? items[n] : std::string_view{};
}

void report_bad_number(std::string_view key, std::string_view value) {
  log("definition: ", key, ": '", sjis::to_utf8(value), "' is not a decimal number; 0 is used");
}

// Every number of the block is a position, a size, a count or a level: one
// beyond a million is cut there, so that no sum or product of them overflows.
int32_t within_limit(std::string_view key, int32_t n) {
  const int32_t cut = std::clamp(n, -kDefinitionNumberLimit, kDefinitionNumberLimit);
  if (cut != n) log("definition: ", key, ": '", n, "' is beyond ", kDefinitionNumberLimit, "; ", cut, " is used");
  return cut;
}

// Stores the numbers of `items` into `out`; a bad or missing item is 0.
void store_ints(std::string_view key, std::string_view value,
                const std::vector<std::string_view>& items, std::span<int32_t> out) {
  bool bad = false;
  // The field's size sets the count, not the list's: surplus items are ignored, and "10,20" for a
  // field of four stores 10, 20, 0, 0. No element keeps its earlier value.
  for (size_t i = 0; i < out.size(); ++i) {
    auto n = parse_decimal(item(items, i));
    // Collected over the whole list so that several bad items give one log line showing the full
    // value.
    bad = bad || !n;
    out[i] = within_limit(key, n.value_or(0));
  }
  if (bad) report_bad_number(key, value);
}

// Takes "index,name,colour", for example "3,Anna,F80". An unreadable index counts as 0 and so
// defines speaker 0, while an index outside the table leaves all speakers as they were. A later
// line for the same index replaces the earlier one.
void store_speaker(GameDefinition& d, std::string_view value) {
  auto items = split_list(value);
  auto index = parse_decimal(item(items, 0));
  if (!index) report_bad_number("NAME", value);
  int32_t i = index.value_or(0);
  if (i < 0 || i >= static_cast<int32_t>(d.speakers.size())) {
    log("definition: NAME: speaker ", i, " is outside 0-59: '", sjis::to_utf8(value), "' ignored");
    return;
  }
  Speaker& s = d.speakers[static_cast<size_t>(i)];
  s.name = std::string(item(items, 1));
  s.defined = true;
  s.colour = speaker_colour(item(items, 2));
}

}  // namespace

// Accepts blanks around the number and one sign directly before the digits. Empty text, a lone
// sign, a blank after the sign or any other character gives nothing instead of a partial number,
// unlike parse_number.
std::optional<int32_t> parse_decimal(std::string_view text) {
  auto space = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && space(text.front())) text.remove_prefix(1);
  while (!text.empty() && space(text.back())) text.remove_suffix(1);
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  int64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
    // Stopping here keeps the 64-bit sum from overflowing on long digit runs. One above INT32_MAX
    // must still pass, because with a minus sign it is INT32_MIN; without the sign the later range
    // test refuses it.
    if (v > int64_t{INT32_MAX} + 1) return std::nullopt;
  }
  if (negative) v = -v;
  if (v > INT32_MAX || v < INT32_MIN) return std::nullopt;
  return static_cast<int32_t>(v);
}

// One character per channel, red first: a hexadecimal digit times 16, or G for the full 255, which
// F (240) does not reach. "8FG" gives 128, 240 and 255, packed as 128 + 240 * 256 + 255 * 65536.
// Missing or other characters leave their channel at 0.
uint32_t speaker_colour(std::string_view field) {
  // White, also for a NAME line that has no third item.
  if (field.empty()) return 16777215;
  std::string upper = sjis::upper(field);
  uint32_t colour = 0;
  for (size_t i = 0; i < 3; ++i) {
    char c = i < upper.size() ? upper[i] : '\0';
    uint32_t v = 0;
    if (c >= '0' && c <= '9')
      v = static_cast<uint32_t>(c - '0') * 16;
    else if (c >= 'A' && c <= 'F')
      v = static_cast<uint32_t>(c - 'A' + 10) * 16;
    else if (c == 'G')
      v = 255;
    colour |= v << (8 * i);
  }
  return colour;
}

// Returns false for the END line alone, which must match in case; comments, lines without a colon
// and unknown keys are passed over with true. A repeated key overwrites what the earlier line
// stored.
bool apply_definition_line(GameDefinition& d, std::string_view line) {
  if (line == "END") return false;
  if (line.empty() || line.front() == ';' || line.front() == '*') return true;
  // The first colon ends the key and later ones belong to the value, so "TITLE:A:B" stores "A:B".
  // Blanks before the colon stay in the key and keep it from matching.
  size_t colon = line.find(':');
  if (colon == std::string_view::npos) return true;
  const std::string key = sjis::upper(line.substr(0, colon));
  const std::string_view value = line.substr(colon + 1);
  for (const Key& k : kKeys) {
    if (k.name != key) continue;
    switch (k.kind) {
      case Kind::Text:
        k.texts(d)[0] = std::string(value);
        break;
      case Kind::Texts: {
        auto items = split_list(value);
        auto out = k.texts(d);
        for (size_t i = 0; i < out.size(); ++i) out[i] = std::string(item(items, i));
        break;
      }
      case Kind::Int: {
        auto n = parse_decimal(value);
        if (!n) report_bad_number(key, value);
        k.ints(d)[0] = within_limit(key, n.value_or(0));
        break;
      }
      case Kind::Ints:
        store_ints(key, value, split_list(value), k.ints(d));
        break;
      case Kind::Speaker:
        store_speaker(d, value);
        break;
    }
    break;
  }
  return true;
}

GameDefinition parse_game_definition(std::span<const uint8_t> block) {
  GameDefinition d;
  int32_t position = 0;
  // Ends at END or at the end of the block. read_block_line moves on by at least one byte while
  // any are left, so the loop cannot stall.
  while (static_cast<size_t>(position) < block.size())
    if (!apply_definition_line(d, read_block_line(block, position))) break;
  // Done once all lines are in, so a repeated key is judged by its final value.
  fit_to_screen(d);
  return d;
}

void fit_to_screen(GameDefinition& d) {
  // The window, its name plate and the click-wait mark are pictures of their
  // own size on the 800x600 screen; the page holds 20 lines of 100 bytes, and
  // a line may hang two bytes past its margin.
  auto fit = [](std::string_view key, int32_t& v, int32_t most) {
    // Negative sizes become 0. Offsets are not passed through here and may stay negative.
    const int32_t cut = std::clamp(v, 0, most);
    if (cut != v) log("definition: ", key, ": ", v, " is outside 0-", most, "; ", cut, " is used");
    v = cut;
  };
  fit("TXW_SIZE_X", d.TXW_SIZE_X, kScreenWidth);
  fit("TXW_SIZE_Y", d.TXW_SIZE_Y, kScreenHeight);
  fit("NP_SZ_X", d.NP_SZ_X, kScreenWidth);
  fit("NP_SZ_Y", d.NP_SZ_Y, kScreenHeight);
  fit("CLICK_WAIT_SIZE_X", d.CLICK_WAIT_SIZE_X, kScreenWidth);
  fit("CLICK_WAIT_SIZE_Y", d.CLICK_WAIT_SIZE_Y, kScreenHeight);
  fit("MOJI_MAX_X", d.MOJI_MAX_X, kPageColumns - 2);
  fit("MOJI_MAX2_X", d.MOJI_MAX2_X, kPageColumns - 2);
  fit("MOJI_MAX_Y", d.MOJI_MAX_Y, kPageLines);
  fit("MOJI_MAX2_Y", d.MOJI_MAX2_Y, kPageLines);
}

// Walks the same table as the parser, in the opposite direction, so the output shows the values
// after all cuts and not the text of the block.
nlohmann::json definition_json(const GameDefinition& definition) {
  GameDefinition d = definition;  // the field accessors take a mutable record
  nlohmann::json out = nlohmann::json::object();
  for (const Key& k : kKeys) {
    std::string name(k.name);
    switch (k.kind) {
      case Kind::Text:
        // The record keeps Shift-JIS bytes, whereas the JSON library expects UTF-8 and throws on
        // invalid text when it writes the result out.
        out[name] = sjis::to_utf8(k.texts(d)[0]);
        break;
      case Kind::Texts: {
        nlohmann::json list = nlohmann::json::array();
        for (const auto& t : k.texts(d)) list.push_back(sjis::to_utf8(t));
        out[name] = list;
        break;
      }
      case Kind::Int:
        out[name] = k.ints(d)[0];
        break;
      case Kind::Ints: {
        auto v = k.ints(d);
        out[name] = std::vector<int32_t>(v.begin(), v.end());
        break;
      }
      case Kind::Speaker: {
        // Undefined speakers are left out, so a position in this list is not the speaker's number;
        // the index is written with each entry for that reason.
        nlohmann::json list = nlohmann::json::array();
        for (size_t i = 0; i < d.speakers.size(); ++i) {
          const Speaker& s = d.speakers[i];
          if (s.defined)
            list.push_back({{"index", i}, {"name", sjis::to_utf8(s.name)}, {"colour", s.colour}});
        }
        out[name] = list;
        break;
      }
    }
  }
  return out;
}

void TForm1::read_game_definition() {
  // Cleared before loading, so a failed load leaves an empty record rather than the previous
  // values.
  definition = GameDefinition{};
  // Goes into script.definition and leaves the running script's image alone. A member too large
  // for the buffer or unreadable also gives false here.
  if (!load_script("_config", kDefinitionBlock)) {
    log("definition: no _config member; the game runs with an empty definition");
    return;
  }
  definition = parse_game_definition(std::span<const uint8_t>(script.definition)
                                         .first(static_cast<size_t>(script.definition_size)));
}

}  // namespace vestra
