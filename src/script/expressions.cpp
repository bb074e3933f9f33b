/*
 * Evaluates the script language's integer expressions, conditions and assignment lists against the
 * variable and bit banks. evaluate_expression does the arithmetic for the other two and reports
 * where it stopped, which is how they find the next term or assignment. Both first build a copy
 * without blanks and with capital letters, because the evaluator accepts neither blanks nor small
 * bank letters. The state read and changed belongs to the ScriptContext: its banks and its random
 * source.
 */
#include "script/expressions.h"

#include <string>

namespace vestra {

namespace {

inline char char_at(std::string_view t, size_t i) { return i < t.size() ? t[i] : '\0'; }
inline bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A bare "&" or "|" ends an expression because conditions join their terms with it; the bit
// operators are therefore written with a leading "_".
bool is_terminator(char c) {
  switch (c) {
    case '\0': case '!': case '&': case ',': case ';': case '<': case '=': case '>': case ']':
    case '|':
      return true;
    default:
      return false;
  }
}

// Exactly `width` digits at `i`. An index field holding anything else (or cut
// short by the end of the text) is invalid: the caller treats the whole
// expression, or the whole assignment, as an error.
bool fixed_index(std::string_view t, size_t i, int width, int& out) {
  int n = 0;
  for (int k = 0; k < width; ++k) {
    char c = char_at(t, i + static_cast<size_t>(k));
    if (!is_digit(c)) return false;
    n = n * 10 + (c - '0');
  }
  out = n;
  return true;
}

// The widths match the bank sizes: four digits reach all 10000 T bits, one digit the ten G
// variables, and three digits stay inside the other banks. A complete index field therefore needs
// no range check.
int index_width(char bank) {
  switch (bank) {
    case 'T': return 4;
    case 'G': return 1;
    default: return 3;
  }
}

// All arithmetic wraps at 32 bits; unsigned operations keep it defined.
uint32_t apply(uint32_t a, char op, uint32_t v) {
  const auto sa = static_cast<int32_t>(a), sv = static_cast<int32_t>(v);
  switch (op) {
    case '+': return a + v;
    case '-': return a - v;
    case '*': return a * v;
    case '/':
      if (sv == 0) return 0;
      if (sv == -1) return 0u - a;  // INT32_MIN / -1 wraps to itself
      return static_cast<uint32_t>(sa / sv);
    case '%':
      // Any remainder by -1 is 0, and computing INT32_MIN % -1 directly would be undefined.
      if (sv == 0 || sv == -1) return 0;
      return static_cast<uint32_t>(sa % sv);
    case '&': return a & v;
    case '|': return a | v;
    case 'X': return a ^ v;
    default: return a;
  }
}

// An element of the variable array by an index that scripts computed; outside
// the array there is nothing to read (0) or write.
int32_t* element(Banks& b, int64_t index) {
  if (index < 0 || index >= Banks::kSize) return nullptr;
  return &b.vars[static_cast<size_t>(index)];
}

}  // namespace

// Moves `i` past the digits. Without a digit the result is 0 and `i` stays put; large numbers wrap
// at 32 bits, so 4294967297 reads as 1.
int32_t parse_number(std::string_view text, size_t& i) {
  uint32_t n = 0;
  while (i < text.size() && is_digit(text[i])) n = n * 10u + static_cast<uint32_t>(text[i++] - '0');
  return static_cast<int32_t>(n);
}

int32_t parse_signed_number(std::string_view text, size_t& i) {
  const bool negative = i < text.size() && text[i] == '-';
  if (negative) ++i;
  const int32_t n = parse_number(text, i);
  return negative ? static_cast<int32_t>(0u - static_cast<uint32_t>(n)) : n;
}

// Works strictly from left to right without precedence. An operator is held in `pending` until its
// right operand is complete: "2+3*4" makes 2, then 5, then 20. Starting from 0 and "+" lets "-5"
// work as 0 - 5. An error gives 0, with `end` at the place that could not be read.
int32_t evaluate_expression(const ScriptContext& ctx, std::string_view t, size_t* end) {
  uint32_t acc = 0, v = 0;
  char pending = '+';
  size_t i = 0;
  auto invalid = [&] {
    if (end) *end = i;
    return 0;
  };
  for (;;) {
    const char c = char_at(t, i);
    if (is_digit(c)) {
      v = v * 10u + static_cast<uint32_t>(c - '0');
      ++i;
      continue;
    }
    if (c == '+' || c == '-' || c == '*' || c == '/' || c == '%') {
      acc = apply(acc, pending, v);
      pending = c;
      v = 0;
      ++i;
      continue;
    }
    if (c == '_') {
      // "6_&3" gives 2; an underscore before any other character is an error.
      const char op = char_at(t, i + 1);
      if (op != '&' && op != '|' && op != 'X') return invalid();
      acc = apply(acc, pending, v);
      pending = op;
      v = 0;
      i += 2;
      continue;
    }
    if (is_terminator(c)) break;
    int n = 0;
    switch (c) {
      case 'V': case 'S': case 'G': case 'P': case 'F': case 'E': case 'T': {
        const int width = index_width(c);
        if (!fixed_index(t, i + 1, width, n)) return invalid();
        i += 1 + static_cast<size_t>(width);
        Banks& b = ctx.banks;
        int32_t value = 0;
        switch (c) {
          case 'V': value = b.V(n); break;
          case 'S': value = b.S(n); break;
          case 'G': value = b.G(n); break;
          // An indirect access: variable n holds a position in the whole array, not in one bank.
          // With V005 at 2010, P005 means S010.
          case 'P':
            if (const int32_t* e = element(b, b.vars[static_cast<size_t>(n)])) value = *e;
            break;
          case 'F': value = b.F.test(n); break;
          case 'E': value = b.E.test(n); break;
          default: value = b.T.test(n); break;
        }
        v = static_cast<uint32_t>(value);
        continue;
      }
      case 'R': {
        ++i;
        int limit = 0;
        // Six digits at most keep `limit` at or below 999999, so it cannot overflow.
        for (int k = 0; k < 6 && is_digit(char_at(t, i)); ++k) limit = limit * 10 + (t[i++] - '0');
        // R0 and a bare R have no range to draw from: they are worth 0 and draw
        // nothing, so the random sequence is not disturbed.
        v = limit > 0 ? static_cast<uint32_t>(ctx.random.below(limit)) : 0u;
        continue;
      }
      default:
        return invalid();
    }
  }
  if (end) *end = i;
  return static_cast<int32_t>(apply(acc, pending, v));
}

namespace {

// "!" and "=" ignore the flag, so "!=" means the same as "!" and "==" the same as "=".
bool compare(int32_t l, int32_t r, char op, bool or_equal) {
  switch (op) {
    case '!': return l != r;
    case '=': return l == r;
    case '<': return or_equal ? l <= r : l < r;
    case '>': return or_equal ? l >= r : l > r;
    default: return false;
  }
}

bool is_comparison_scan_stop(char c) {
  switch (c) {
    case '\0': case '!': case '&': case ',': case '<': case '=': case '>': case '|':
      return true;
    default:
      return false;
  }
}

}  // namespace

// Terms are decided from left to right and "&" does not bind tighter than "|". The first false
// term before "&" or true term before "|" settles the whole condition: in (V001=1|V002=2&V003=3) a
// V001 of 1 is enough. Later terms are then not evaluated, so an R in them draws no random number.
bool evaluate_condition(const ScriptContext& ctx, std::string_view text) {
  size_t i = 0;
  if (char_at(text, 0) == '(') i = 1;
  std::string c;
  c.reserve(64);
  // Upper-cased, without blanks, up to ")" and at most 400 bytes.
  for (; i < text.size() && c.size() < 400; ++i) {
    const auto b = static_cast<uint8_t>(text[i]);
    if (b == 0 || b == ')') break;
    if (b == ' ' || b == '\t') continue;
    if (b >= 0x20 && b <= 0x7E) {
      c.push_back(b >= 'a' && b <= 'z' ? static_cast<char>(b - 32) : static_cast<char>(b));
    } else {
      c.push_back(static_cast<char>(b));
      // The second byte of a double-byte character is copied along unchanged, otherwise it could
      // be upper-cased as if it were a letter.
      if (i + 1 < text.size() && text[i + 1] != 0 && c.size() < 400) c.push_back(text[++i]);
    }
  }
  std::string_view s = c;
  size_t p = 0;
  for (;;) {
    const int32_t left = evaluate_expression(ctx, s.substr(p));
    // The operator is searched for separately instead of using the evaluator's stop, so a left
    // side that cannot be read counts as 0 and its comparison is still found.
    size_t op = p + 1;
    while (!is_comparison_scan_stop(char_at(s, op))) ++op;
    if (op > s.size()) op = s.size();
    const char o = char_at(s, op);
    bool term;
    size_t next;  // the character after the term
    if (o == '!' || o == '=' || o == '<' || o == '>') {
      const bool or_equal = char_at(s, op + 1) == '=';
      const size_t rstart = op + (or_equal ? 2 : 1);
      size_t rend = 0;
      const int32_t right = evaluate_expression(ctx, s.substr(std::min(rstart, s.size())), &rend);
      term = compare(left, right, o, or_equal);
      next = std::min(rstart, s.size()) + rend;
    } else {
      // A term without a comparison is true when its value is nonzero, so that
      // (F001) and (F001&V002=3) read as they look.
      term = left != 0;
      next = op;
    }
    const char after = char_at(s, next);
    if (after == '\0') return term;
    if (after == '&' && !term) return false;
    if (after == '|' && term) return true;
    p = next + 1;
    // When the text ends right after a joining sign, the last term decides.
    if (p >= s.size()) return term;
  }
}

// Runs the assignments in order, each seeing the earlier results: "V001=2;V002=V001*3" leaves 6 in
// V002. An expression that cannot be read stores its 0 and ends the list.
void run_assignment_list(const ScriptContext& ctx, std::string_view text) {
  std::string t;
  t.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const auto b = static_cast<uint8_t>(text[i]);
    if (b == 0) break;
    if (b == ' ' || b == '\t') continue;
    if (b >= 0x20 && b <= 0x7E) {
      t.push_back(b >= 'a' && b <= 'z' ? static_cast<char>(b - 32) : static_cast<char>(b));
      continue;
    }
    if (i + 1 >= text.size() || text[i + 1] == 0) {
      t.push_back(static_cast<char>(b));
      break;
    }
    const auto trail = static_cast<uint8_t>(text[i + 1]);
    if (!(b == 0x81 && trail == 0x40)) {  // the full-width space is dropped
      t.push_back(static_cast<char>(b));
      t.push_back(static_cast<char>(trail));
    }
    ++i;
  }
  std::string_view s = t;
  Banks& b = ctx.banks;
  size_t p = 0;
  while (p < s.size()) {
    const char bank = s[p];
    const int width = index_width(bank);
    int n = 0;
    const bool index_ok = fixed_index(s, p + 1, width, n);
    // The byte after the index is skipped without being compared with "=". In "V001=5" the value
    // starts at 0 + 1 + 3 + 1 = 5.
    size_t vpos = p + 1 + static_cast<size_t>(width) + 1;  // past the index and the "="
    if (vpos > s.size()) return;
    size_t used = 0;
    const int32_t value = evaluate_expression(ctx, s.substr(vpos), &used);
    if (index_ok) {
      switch (bank) {
        case 'V': b.V(n) = value; break;
        case 'S':
          b.S(n) = value;
          // Called after the store, so the menus are refreshed from the new value.
          if ((n == 0 || n == 28) && ctx.menus_changed) ctx.menus_changed(ctx.owner);
          break;
        case 'G': b.G(n) = value; break;
        case 'P':
          if (int32_t* e = element(b, b.vars[static_cast<size_t>(n)])) *e = value;
          break;
        case 'F': case 'E': case 'T': {
          BitBank& bits = bank == 'F' ? b.F : bank == 'E' ? b.E : b.T;
          // Bits accept only 0 and 1; any other value leaves the bit as it was.
          if (value == 0) bits.set(n, false);
          else if (value == 1) bits.set(n, true);
          break;
        }
        default: break;  // not a bank: the assignment is ignored
      }
    }
    const size_t stop = vpos + used;
    // Only a ";" directly after the value leads to another assignment; anything else ends the
    // list.
    if (char_at(s, stop) != ';') return;
    p = stop + 1;
  }
}

}  // namespace vestra
