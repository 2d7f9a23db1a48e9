/*
 * Folds, compares, trims, replaces, quotes and converts strings without keeping state between
 * calls. The integer routines rest on one parser: ParseInt64 does the reading, TryStrToInt narrows
 * its result to 32 bits, and the StrToInt and Def forms differ only in turning a failure into an
 * exception or a default. StringReplace walks its input by whole UTF-8 characters, with
 * MatchFolded testing for a match at a position when case is ignored. The letter folding works on
 * single bytes and leaves bytes outside a to z alone, so multi-byte characters pass through
 * intact.
 */
#include "rtl/text.h"

#include <unicode/uchar.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "rtl/exceptions.h"
#include "rtl/utf8.h"

namespace {

char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

int Sign(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

// Case-insensitive match of pattern at s[pos]: compares character by character with
// simple case folding; returns the byte length matched in s, or 0.
size_t MatchFolded(const std::string& s, size_t pos, const std::string& pattern) {
  // Each string has its own index because characters that fold alike can differ in byte length:
  // the Kelvin sign takes three bytes and matches a one-byte "k". The caller must therefore
  // advance by the returned length, not by the pattern's size.
  size_t i = pos, j = 0;
  while (j < pattern.size()) {
    if (i >= s.size()) return 0;
    size_t si = i, pj = j;
    UChar32 a = NextUtf8Char(s, i);
    UChar32 b = NextUtf8Char(pattern, j);
    if (a < 0 || b < 0) {
      // Ill-formed bytes match only themselves.
      if (i - si != j - pj || s.compare(si, i - si, pattern, pj, j - pj) != 0) return 0;
      continue;
    }
    if (a != b && u_foldCase(a, U_FOLD_CASE_DEFAULT) != u_foldCase(b, U_FOLD_CASE_DEFAULT)) return 0;
  }
  return i - pos;
}

// Writes value only on success. The whole rest of the string must be digits, so a trailing blank
// fails, and a zero byte is not skipped as a leading blank.
bool ParseInt64(const std::string& s, int64_t& value) {
  size_t i = 0;
  while (i < s.size() && static_cast<unsigned char>(s[i]) <= ' ' && s[i] != '\0') ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  int base = 10;
  if (i < s.size() && s[i] == '$') {
    base = 16;
    ++i;
  } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  // Refuses text with no digits after the sign or prefix, such as "", "-" or "$".
  if (i >= s.size()) return false;
  uint64_t magnitude = 0;
  // The negative side reaches one further, to 2^63, so the lowest int64_t can be read.
  const uint64_t limit = negative ? static_cast<uint64_t>(INT64_MAX) + 1 : static_cast<uint64_t>(INT64_MAX);
  for (; i < s.size(); ++i) {
    char c = s[i];
    int digit;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    else return false;
    // Tests before multiplying, so magnitude never passes limit. With a positive limit of
    // 9223372036854775807 and magnitude 922337203685477580, a next digit 7 gives a bound of
    // 922337203685477580 and passes; a digit 8 gives 922337203685477579 and fails.
    if (magnitude > (limit - static_cast<uint64_t>(digit)) / static_cast<uint64_t>(base)) return false;
    magnitude = magnitude * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
  }
  // Negates while still unsigned, since 2^63 has no positive int64_t counterpart to negate.
  value = negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
  return true;
}

[[noreturn]] void NotAnInteger(const std::string& s) {
  throw EConvertError("'" + s + "' is not a valid integer value");
}

}  // namespace

// ---- Letters a to z only ------------------------------------------------------------

std::string UpperCase(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = AsciiUpper(c);
  return out;
}

std::string LowerCase(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = AsciiLower(c);
  return out;
}

int CompareText(std::string_view a, std::string_view b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    // Compared as unsigned, so bytes from 128 up sort after ASCII whether or not char is signed.
    // Folding to upper case also puts '_' after the letters.
    unsigned char x = static_cast<unsigned char>(AsciiUpper(a[i]));
    unsigned char y = static_cast<unsigned char>(AsciiUpper(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool SameText(std::string_view a, std::string_view b) {
  return a.size() == b.size() && CompareText(a, b) == 0;
}

int CompareStr(const std::string& a, const std::string& b) { return Sign(a.compare(b)); }

// ---- Blanks -------------------------------------------------------------------------

namespace {
// Without the cast, bytes of multi-byte characters would be negative where char is signed and
// would be trimmed as blanks.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }
}  // namespace

std::string Trim(const std::string& s) { return TrimLeft(TrimRight(s)); }

std::string TrimLeft(const std::string& s) {
  size_t i = 0;
  while (i < s.size() && IsBlank(s[i])) ++i;
  return s.substr(i);
}

std::string TrimRight(const std::string& s) {
  size_t n = s.size();
  while (n > 0 && IsBlank(s[n - 1])) --n;
  return s.substr(0, n);
}

// ---- Replacing ----------------------------------------------------------------------

std::string StringReplace(const std::string& s, const std::string& oldPattern, const std::string& newPattern,
                          TReplaceFlags flags) {
  if (oldPattern.empty()) return s;
  const bool all = (flags & rfReplaceAll) != 0;
  const bool ignoreCase = (flags & rfIgnoreCase) != 0;
  std::string out;
  size_t i = 0;
  while (i < s.size()) {
    size_t matched = 0;
    if (ignoreCase) {
      matched = MatchFolded(s, i, oldPattern);
    } else if (s.compare(i, oldPattern.size(), oldPattern) == 0) {
      matched = oldPattern.size();
    }
    if (matched > 0) {
      out += newPattern;
      // Continues behind the match in the source, so inserted text is not searched again:
      // replacing "a" with "aa" in "aa" gives "aaaa" and ends.
      i += matched;
      if (!all) {
        out.append(s, i, std::string::npos);
        return out;
      }
      continue;
    }
    // Move on by one whole character so a match never starts inside one.
    size_t start = i;
    // Relies on NextUtf8Char moving i forward; the bytes it passed are then copied unchanged.
    NextUtf8Char(s, i);
    out.append(s, start, i - start);
  }
  return out;
}

// ---- Numbers ------------------------------------------------------------------------

std::string IntToStr(int32_t value) { return std::to_string(value); }
std::string IntToStr(int64_t value) { return std::to_string(value); }

bool TryStrToInt64(const std::string& s, int64_t& value) { return ParseInt64(s, value); }

bool TryStrToInt(const std::string& s, int32_t& value) {
  int64_t wide = 0;
  // Hexadecimal input gets the same range check and does not wrap to a negative number:
  // "$FFFFFFFF" reads as 4294967295 and is refused here.
  if (!ParseInt64(s, wide) || wide < INT32_MIN || wide > INT32_MAX) return false;
  value = static_cast<int32_t>(wide);
  return true;
}

int32_t StrToInt(const std::string& s) {
  int32_t value = 0;
  if (!TryStrToInt(s, value)) NotAnInteger(s);
  return value;
}

int64_t StrToInt64(const std::string& s) {
  int64_t value = 0;
  if (!TryStrToInt64(s, value)) NotAnInteger(s);
  return value;
}

int32_t StrToIntDef(const std::string& s, int32_t defaultValue) {
  int32_t value = 0;
  return TryStrToInt(s, value) ? value : defaultValue;
}

int64_t StrToInt64Def(const std::string& s, int64_t defaultValue) {
  int64_t value = 0;
  return TryStrToInt64(s, value) ? value : defaultValue;
}

bool IsValidIdent(const std::string& s) {
  if (s.empty()) return false;
  auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
  if (!letter(s[0])) return false;
  for (char c : s)
    if (!letter(c) && !(c >= '0' && c <= '9')) return false;
  return true;
}

std::string QuotedStr(const std::string& s, char quote) {
  std::string out(1, quote);
  for (char c : s) {
    out += c;
    if (c == quote) out += quote;
  }
  out += quote;
  return out;
}

// Stops at the first quote that is not doubled and drops what follows, so 'ab'cd gives ab. When
// the closing quote is missing, the text runs to the end of the string.
std::string DequotedStr(const std::string& s, char quote) {
  if (s.empty() || s[0] != quote) return s;
  std::string out;
  for (size_t i = 1; i < s.size(); ++i) {
    if (s[i] == quote) {
      if (i + 1 < s.size() && s[i + 1] == quote) {
        out += quote;
        ++i;
        continue;
      }
      break;
    }
    out += s[i];
  }
  return out;
}
