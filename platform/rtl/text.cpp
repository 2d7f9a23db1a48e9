/*
 * Handles UTF-8 text in std::string: case mapping, comparison, replacing, integer parsing, quoting
 * and conversion to and from Windows-1252, UTF-16LE and ICU code pages. One family of functions
 * touches the letters a to z alone and needs no state. The locale-aware family goes through a
 * single shared LocaleState, taking its lock and calling Ensure before using a collator or the
 * user's locale. SetUserLocale just marks that state stale, and the next such call rebuilds it.
 * Character stepping rests on NextUtf8Char, which reports ill-formed bytes as a negative value
 * that each caller handles in its own way.
 */
#include "rtl/text.h"

#include <unicode/coll.h>
#include <unicode/ucol.h>
#include <unicode/uniset.h>
#include <unicode/usetiter.h>
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/ucnv.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

#include "rtl/exceptions.h"

namespace {

// Bytes from 0x80 up fall outside the range test whether char is signed or not, so multi-byte
// UTF-8 characters pass through unchanged and the length stays the same.
char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// std::string::compare promises only the sign of its result; this narrows it to -1, 0 or 1, like
// the other comparisons here.
int Sign(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

// ICU's locale and collators, built on first use and rebuilt when the locale changes.
struct LocaleState {
  // Guards the fields below and the use of the collators. It is not recursive: code holding it
  // must not call a function that locks again, such as AnsiCompareText or AnsiUpperCase.
  std::mutex lock;
  // SetUserLocale empties it to make the next Ensure rebuild the rest.
  std::string name;  // empty: not chosen yet
  icu::Locale locale;
  std::unique_ptr<icu::Collator> ignoreCase;
  std::unique_ptr<icu::Collator> withCase;
  // Whether the case-insensitive collator holds two texts of printable ASCII characters
  // for the same exactly when they are equal with the letters a to z folded.
  bool asciiFoldAgrees = false;
  bool asciiFoldChecked = false;  // found out on first use, as it costs a few milliseconds
  // The locale the collators are asked for. It differs from locale for a POSIX user, where
  // ordering takes the root locale but case mapping still takes locale.
  icu::Locale collationLocale;

  // The caller must hold lock. Returns at once while name is filled, so the collators stay the
  // same until SetUserLocale clears it.
  void Ensure() {
    if (!name.empty()) return;
    locale = icu::Locale::getDefault();
    name = locale.getName();
    UErrorCode status = U_ZERO_ERROR;
    // The C/POSIX locale maps to en_US_POSIX, whose collation orders by code (capitals
    // apart from small letters); such a user gets the language-neutral order instead.
    collationLocale = std::string(locale.getVariant()) == "POSIX" ? icu::Locale::getRoot() : locale;
    ignoreCase.reset(icu::Collator::createInstance(collationLocale, status));
    // ICU calls do nothing when handed a failed status, so it is reset before the root collator is
    // tried in place of the user's.
    if (U_FAILURE(status)) {
      status = U_ZERO_ERROR;
      ignoreCase.reset(icu::Collator::createInstance(icu::Locale::getRoot(), status));
    }
    // The clone is taken first so that both collators share the same locale rules and differ in
    // strength alone. SECONDARY still tells accents apart but not letter case: "a" equals "A" and
    // differs from "á". TERTIARY tells case apart too.
    if (ignoreCase) {
      withCase.reset(ignoreCase->clone());
      ignoreCase->setStrength(icu::Collator::SECONDARY);
      withCase->setStrength(icu::Collator::TERTIARY);
    }
    // An earlier answer was about the previous collator.
    asciiFoldChecked = false;
  }

  // The collator compares printable ASCII texts character by character, letter case
  // aside, when no such character is ignored, every two of them differ unless they are
  // the same letter in another case (Turkish i and I do not), and none takes part in a
  // contraction (Hungarian "ccs", Croatian "lj") or an expansion: the comparison of two
  // texts is then that of their characters in turn.
  static bool CheckAsciiFold(const icu::Collator& collator, const icu::Locale& locale) {
    // Any ICU failure on the way answers false, the cautious result: callers then learn that plain
    // folding can't stand in for the collator.
    UErrorCode status = U_ZERO_ERROR;
    // The query for contractions and expansions belongs to ICU's C interface, so a second collator
    // is opened for the same locale; the one passed in does the comparing further down.
    std::unique_ptr<UCollator, void (*)(UCollator*)> tables(ucol_open(locale.getName(), &status), ucol_close);
    std::unique_ptr<USet, void (*)(USet*)> contractionSet(uset_openEmpty(), uset_close);
    std::unique_ptr<USet, void (*)(USet*)> expansionSet(uset_openEmpty(), uset_close);
    if (U_FAILURE(status) || !tables) return false;
    ucol_getContractionsAndExpansions(tables.get(), contractionSet.get(), expansionSet.get(), true, &status);
    if (U_FAILURE(status)) return false;
    const icu::UnicodeSet& contractions = *icu::UnicodeSet::fromUSet(contractionSet.get());
    const icu::UnicodeSet& expansions = *icu::UnicodeSet::fromUSet(expansionSet.get());
    const icu::UnicodeSet printable(0x20, 0x7E);
    if (expansions.containsSome(printable)) return false;
    // Ranges hold the single characters of the set. One overlaps 0x20 to 0x7E when it starts at or
    // before 0x7E and ends at or after 0x20. Multi-character strings are not in these ranges and
    // are gone through next.
    for (int32_t i = 0; i < contractions.getRangeCount(); ++i)
      if (contractions.getRangeStart(i) <= 0x7E && contractions.getRangeEnd(i) >= 0x20) return false;
    icu::UnicodeSetIterator strings(contractions);
    while (strings.next())
      if (strings.isString()) {
        // Only a contraction made of printable ASCII characters alone can apply to
        // such a text ("l" and a middle dot never meets one).
        const icu::UnicodeString& text = strings.getString();
        // Stays true only if no character of the string lies outside 0x20 to 0x7E.
        bool printableOnly = true;
        for (int32_t k = 0; k < text.length(); ++k)
          printableOnly = printableOnly && text.charAt(k) >= 0x20 && text.charAt(k) <= 0x7E;
        if (printableOnly) return false;
      }
    const icu::UnicodeString empty;
    for (char16_t a = 0x20; a <= 0x7E; ++a) {
      const icu::UnicodeString one(a);
      status = U_ZERO_ERROR;
      // A character equal to the empty text is one the collator ignores. If "-" were such a one,
      // "a-b" and "ab" would compare equal, while folding holds them apart.
      if (collator.compare(one, empty, status) == UCOL_EQUAL || U_FAILURE(status)) return false;
      // Starting at a tries each unordered pair once, a character with itself included: 95
      // characters make 4560 pairs. This is where the time goes, hence the cached answer.
      for (char16_t b = a; b <= 0x7E; ++b) {
        status = U_ZERO_ERROR;
        const bool same = collator.compare(one, icu::UnicodeString(b), status) == UCOL_EQUAL;
        // Both directions count: letters that fold together must compare equal, and characters
        // that don't must differ.
        if (U_FAILURE(status) || same != (AsciiLower(static_cast<char>(a)) == AsciiLower(static_cast<char>(b))))
          return false;
      }
    }
    return true;
  }
};

// The state is built on the first call, which C++ makes thread-safe, and is shared by the whole
// process.
LocaleState& Locale() {
  static LocaleState state;
  return state;
}

// Returns -1, 0 or 1. The lock is held through the comparison, so SetUserLocale can't make another
// thread replace the collator while it is in use.
int Collate(const std::string& a, const std::string& b, bool ignoreCase) {
  LocaleState& state = Locale();
  std::lock_guard guard(state.lock);
  state.Ensure();
  icu::Collator* collator = ignoreCase ? state.ignoreCase.get() : state.withCase.get();
  // The fallbacks work on bytes and take no lock, so calling them with the guard held can't
  // deadlock.
  if (collator == nullptr) return ignoreCase ? CompareText(a, b) : CompareStr(a, b);
  UErrorCode status = U_ZERO_ERROR;
  UCollationResult result = collator->compareUTF8(a, b, status);
  if (U_FAILURE(status)) return ignoreCase ? CompareText(a, b) : CompareStr(a, b);
  if (result != UCOL_EQUAL) return result == UCOL_LESS ? -1 : 1;
  return 0;
}

// The collation key of the case-insensitive collator; the letters a to z folded where
// Collate falls back to that comparison.
std::string SortKey(const std::string& s) {
  LocaleState& state = Locale();
  std::lock_guard guard(state.lock);
  state.Ensure();
  icu::Collator* collator = state.ignoreCase.get();
  if (collator == nullptr) return UpperCase(s);
  const icu::UnicodeString text = icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<int32_t>(s.size())));
  // 64 bytes is a first guess. getSortKey returns the length it needs even when the buffer is too
  // small, so a key of 90 bytes gives 90, the buffer grows and the second call fills it.
  std::string key(64, '\0');
  int32_t length = collator->getSortKey(text, reinterpret_cast<uint8_t*>(key.data()), static_cast<int32_t>(key.size()));
  if (length > static_cast<int32_t>(key.size())) {
    key.resize(static_cast<size_t>(length));
    length = collator->getSortKey(text, reinterpret_cast<uint8_t*>(key.data()), static_cast<int32_t>(key.size()));
  }
  // No key could be made. Folding to capitals matches CompareText, the fallback of Collate, so
  // equal keys still mean equal texts there.
  if (length <= 0) return UpperCase(s);
  key.resize(static_cast<size_t>(length));
  // A one-byte tag keeps these keys apart from the folded texts of the fallback.
  return '\x01' + key;
}

bool AsciiFoldAgreesNow() {
  LocaleState& state = Locale();
  std::lock_guard guard(state.lock);
  state.Ensure();
  // The check runs once for each rebuilt state, under the lock. With no collator the answer is
  // false.
  if (!state.asciiFoldChecked) {
    state.asciiFoldAgrees =
        state.ignoreCase != nullptr && LocaleState::CheckAsciiFold(*state.ignoreCase, state.collationLocale);
    state.asciiFoldChecked = true;
  }
  return state.asciiFoldAgrees;
}

bool IsAscii(std::string_view s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

icu::UnicodeString FromUtf8(std::string_view s) {
  return icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<int32_t>(s.size())));
}

std::string ToUtf8(const icu::UnicodeString& text) {
  std::string out;
  text.toUTF8String(out);
  return out;
}

// Upper or lower case by the rules of a locale; the user's when locale is null.
std::string ChangeCase(std::string_view s, bool upper, const icu::Locale* locale) {
  // The ASCII shortcut needs an explicit locale, here the root. With the user's locale even ASCII
  // must go through ICU, as Turkish turns "i" into a dotted capital. Ill-formed text gets only its
  // letters a to z changed, because a trip through UnicodeString would replace the bad bytes.
  if ((locale != nullptr && IsAscii(s)) || !IsValidUtf8(s)) return upper ? UpperCase(s) : LowerCase(s);
  icu::UnicodeString text = FromUtf8(s);
  if (locale != nullptr) {
    // The result may differ in length from the input: "ß" becomes "SS" in capitals.
    if (upper) text.toUpper(*locale);
    else text.toLower(*locale);
  } else {
    LocaleState& state = Locale();
    std::lock_guard guard(state.lock);
    state.Ensure();
    if (upper) text.toUpper(state.locale);
    else text.toLower(state.locale);
  }
  return ToUtf8(text);
}

UChar32 NextChar(std::string_view s, size_t& i) { return NextUtf8Char(s, i); }

// Byte offset just after count characters from offset start.
size_t SkipChars(const std::string& s, size_t start, size_t count) {
  // The result never passes the end of s, however large count is. start must not exceed s.size(),
  // or substr throws.
  return start + Utf8PrefixBytes(std::string_view(s).substr(start), count);
}

// Case-insensitive match of pattern at s[pos]: compares character by character with
// simple case folding; returns the byte length matched in s, or 0.
size_t MatchFolded(const std::string& s, size_t pos, const std::string& pattern) {
  // Two offsets are needed since characters that fold alike can differ in byte length. The Kelvin
  // sign takes three bytes and folds to "k", so the pattern "k" matches it and the result is 3,
  // not 1.
  size_t i = pos, j = 0;
  while (j < pattern.size()) {
    if (i >= s.size()) return 0;
    size_t si = i, pj = j;
    UChar32 a = NextChar(s, i);
    UChar32 b = NextChar(pattern, j);
    if (a < 0 || b < 0) {
      // Ill-formed bytes match only themselves.
      if (i - si != j - pj || s.compare(si, i - si, pattern, pj, j - pj) != 0) return 0;
      continue;
    }
    // Folding is one character to one, so "ß" doesn't match "ss". The test a != b spares the
    // folding for identical characters.
    if (a != b && u_foldCase(a, U_FOLD_CASE_DEFAULT) != u_foldCase(b, U_FOLD_CASE_DEFAULT)) return 0;
  }
  return i - pos;
}

// Accepts leading blanks (not a NUL), one sign, then decimal digits, or hexadecimal ones after "$"
// or "0x": " -$10" gives -16. Anything after the digits, a trailing blank included, makes it fail.
// value is written only on success.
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
  // Nothing is left after the blanks, sign or prefix: "", "-", "$" and "0x" all fail here.
  if (i >= s.size()) return false;
  uint64_t magnitude = 0;
  // The negative range reaches one further than the positive one, so that -9223372036854775808 can
  // be read.
  const uint64_t limit = negative ? static_cast<uint64_t>(INT64_MAX) + 1 : static_cast<uint64_t>(INT64_MAX);
  for (; i < s.size(); ++i) {
    char c = s[i];
    int digit;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    else return false;
    // Tests magnitude * base + digit > limit without computing it, as the product could wrap. With
    // limit 9223372036854775807 and magnitude 922337203685477580, the digit 7 gives a quotient of
    // 922337203685477580 and passes; 8 gives 922337203685477579 and is refused.
    if (magnitude > (limit - static_cast<uint64_t>(digit)) / static_cast<uint64_t>(base)) return false;
    magnitude = magnitude * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
  }
  // The negation is done unsigned, where it wraps by definition. For a magnitude of 2 to the 63rd,
  // negating a signed value would overflow.
  value = negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
  return true;
}

[[noreturn]] void NotAnInteger(const std::string& s) {
  throw EConvertError("'" + s + "' is not a valid integer value");
}

// Windows-1252 bytes 0x80 to 0x9F; 0 marks the five bytes with no character (they map
// to the C1 control of the same number).
const char16_t kWin1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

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

// Compares bytes as unsigned, so UTF-8 characters beyond ASCII sort after the ASCII ones. Folding
// goes to capitals, which puts "_" (0x5F) after the letters: "a_" against "aB" gives 1. When one
// text begins with the other, the shorter comes first.
int CompareText(std::string_view a, std::string_view b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    unsigned char x = static_cast<unsigned char>(AsciiUpper(a[i]));
    unsigned char y = static_cast<unsigned char>(AsciiUpper(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool SameText(std::string_view a, std::string_view b) {
  // Unequal lengths settle it without a comparison, as this folding never changes a length.
  return a.size() == b.size() && CompareText(a, b) == 0;
}

int CompareStr(const std::string& a, const std::string& b) { return Sign(a.compare(b)); }

// ---- The user's locale --------------------------------------------------------------

std::string AnsiUpperCase(const std::string& s) { return ChangeCase(s, true, nullptr); }
std::string AnsiLowerCase(const std::string& s) { return ChangeCase(s, false, nullptr); }
// The root locale makes the result the same for every user, unlike the Ansi pair.
std::string UnicodeUpperCase(std::string_view s) { return ChangeCase(s, true, &icu::Locale::getRoot()); }
std::string UnicodeLowerCase(std::string_view s) { return ChangeCase(s, false, &icu::Locale::getRoot()); }

int AnsiCompareText(const std::string& a, const std::string& b) { return Collate(a, b, true); }
// Identical texts are answered without the lock or the collator.
bool AnsiSameText(const std::string& a, const std::string& b) { return a == b || Collate(a, b, true) == 0; }
int AnsiCompareStr(const std::string& a, const std::string& b) { return Collate(a, b, false); }
bool AnsiSameStr(const std::string& a, const std::string& b) { return a == b || Collate(a, b, false) == 0; }
// Two texts have equal keys when AnsiSameText holds them for the same. Keys made before and after
// a SetUserLocale come from different collators and must not be compared with each other.
std::string AnsiSameTextKey(const std::string& s) { return SortKey(s); }
// When true, SameText may stand in for AnsiSameText on texts that pass IsPrintableAscii. The
// answer holds until the locale changes.
bool AnsiSameTextIsSameTextForAscii() { return AsciiFoldAgreesNow(); }

// Bytes from 0x80 up fail one of the two tests whichever way char is signed. An empty text passes.
bool IsPrintableAscii(std::string_view s) {
  for (char c : s)
    if (c < 0x20 || c > 0x7E) return false;
  return true;
}

std::string FoldCase(std::string_view s) {
  // Ill-formed text keeps its bytes and has only A to Z folded. What goes on to ICU gets full
  // folding, where "ß" becomes "ss", unlike the one-to-one folding of MatchFolded.
  if (IsAscii(s) || !IsValidUtf8(s)) return LowerCase(s);
  icu::UnicodeString text = FromUtf8(s);
  text.foldCase();
  return ToUtf8(text);
}

std::string UserLocaleName() {
  LocaleState& state = Locale();
  std::lock_guard guard(state.lock);
  state.Ensure();
  return state.name;
}

void SetUserLocale(const std::string& localeName) {
  LocaleState& state = Locale();
  std::lock_guard guard(state.lock);
  UErrorCode status = U_ZERO_ERROR;
  // An empty name makes ICU take the default from the environment again.
  icu::Locale::setDefault(localeName.empty() ? icu::Locale(nullptr) : icu::Locale(localeName.c_str()), status);
  // The old collators stay in place until the next Ensure sees the empty name and replaces them.
  state.name.clear();
}

// ---- Blanks -------------------------------------------------------------------------

namespace {
// Control characters and NUL count as blanks. Without the unsigned cast, the bytes of UTF-8
// characters could be negative and be trimmed as well.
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
  // An empty pattern replaces nothing.
  if (oldPattern.empty()) return s;
  const bool all = (flags & rfReplaceAll) != 0;
  const bool ignoreCase = (flags & rfIgnoreCase) != 0;
  // One pass from left to right, and inserted text is not searched again: replacing each "aa" by
  // "a" in "aaa" gives "aa".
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
      // Moves by the bytes matched in s, which with rfIgnoreCase may differ from the length of
      // oldPattern.
      i += matched;
      if (!all) {
        out.append(s, i, std::string::npos);
        return out;
      }
      continue;
    }
    // Move on by one whole character so a match never starts inside one.
    size_t start = i;
    NextChar(s, i);
    out.append(s, start, i - start);
  }
  return out;
}

// ---- Numbers ------------------------------------------------------------------------

std::string IntToStr(int32_t value) { return std::to_string(value); }
std::string IntToStr(int64_t value) { return std::to_string(value); }

bool TryStrToInt64(const std::string& s, int64_t& value) { return ParseInt64(s, value); }

bool TryStrToInt(const std::string& s, int32_t& value) {
  // Parsed at 64 bits and then checked against the 32-bit range, so 2147483648 is refused rather
  // than wrapped. value is left as it was on failure.
  int64_t wide = 0;
  if (!ParseInt64(s, wide) || wide < INT32_MIN || wide > INT32_MAX) return false;
  value = static_cast<int32_t>(wide);
  return true;
}

int32_t StrToInt(const std::string& s) {
  int32_t value = 0;
  // Malformed and out-of-range texts raise the same EConvertError, which quotes the text.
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
  // The default also answers for numbers that are well formed but don't fit.
  return TryStrToInt(s, value) ? value : defaultValue;
}

int64_t StrToInt64Def(const std::string& s, int64_t defaultValue) {
  int64_t value = 0;
  return TryStrToInt64(s, value) ? value : defaultValue;
}

bool IsValidIdent(const std::string& s) {
  if (s.empty()) return false;
  // ASCII letters and the underscore only: accented letters and dots are refused, whatever the
  // locale.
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
    // Doubling lets DequotedStr tell an inner quote from the closing one: it's becomes 'it''s'.
    if (c == quote) out += quote;
  }
  out += quote;
  return out;
}

std::string DequotedStr(const std::string& s, char quote) {
  // Text that doesn't begin with the quote comes back unchanged.
  if (s.empty() || s[0] != quote) return s;
  std::string out;
  for (size_t i = 1; i < s.size(); ++i) {
    if (s[i] == quote) {
      if (i + 1 < s.size() && s[i + 1] == quote) {
        out += quote;
        ++i;
        continue;
      }
      // A single quote ends the text and what follows is dropped: 'ab'cd gives ab. Without a
      // closing quote, the text runs to the end of s.
      break;
    }
    out += s[i];
  }
  return out;
}

// ---- UTF-8 --------------------------------------------------------------------------

bool IsValidUtf8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    // Whole texts (table files) are checked: skip ASCII eight bytes at a time.
    while (s.size() - i >= 8) {
      uint64_t word;
      // memcpy reads the word at any alignment. The mask picks the top bit of each byte, so byte
      // order doesn't matter.
      std::memcpy(&word, s.data() + i, 8);
      if (word & 0x8080808080808080ull) break;
      i += 8;
    }
    // The fast loop may have used up the text: after 16 ASCII bytes i is 16, and s[16] would lie
    // past the view.
    if (i >= s.size()) break;
    if (static_cast<unsigned char>(s[i]) < 0x80) {
      ++i;
      continue;
    }
    if (NextChar(s, i) < 0) return false;
  }
  return true;
}

// Returns a negative value for ill-formed bytes but still moves pos forward, which is what lets
// the loops here end. pos must be below text.size(), since the first byte is read without a check.
// Offsets are 32-bit, which bounds the length of text.
int32_t NextUtf8Char(std::string_view text, size_t& pos) {
  UChar32 c;
  int32_t i = static_cast<int32_t>(pos);
  U8_NEXT(reinterpret_cast<const uint8_t*>(text.data()), i, static_cast<int32_t>(text.size()), c);
  pos = static_cast<size_t>(i);
  return c;
}

void AppendUtf8Char(std::string& out, char32_t c) {
  char buffer[4];
  int32_t length = 0;
  UBool error = false;
  U8_APPEND(reinterpret_cast<uint8_t*>(buffer), length, 4, static_cast<UChar32>(c), error);
  // Surrogates and values above 0x10FFFF have no UTF-8 form and append nothing; callers wanting a
  // replacement character must pass one.
  if (!error) out.append(buffer, static_cast<size_t>(length));
}

// An ill-formed sequence counts as one character. A text shorter than count gives its full size.
size_t Utf8PrefixBytes(std::string_view text, size_t count) {
  size_t i = 0;
  for (; count > 0 && i < text.size(); --count) NextUtf8Char(text, i);
  return i;
}

size_t Utf8Length(const std::string& s) {
  size_t count = 0;
  for (size_t i = 0; i < s.size(); ++count) NextChar(s, i);
  return count;
}

std::string Utf8Left(const std::string& s, size_t count) { return s.substr(0, SkipChars(s, 0, count)); }

std::string Utf8Copy(const std::string& s, size_t start, size_t count) {
  // start counts characters from 0, and one past the end gives an empty result. For "aéb" with
  // start 1 and count 1, from is 1 and to is 3, the two bytes of "é".
  size_t from = SkipChars(s, 0, start);
  size_t to = SkipChars(s, from, count);
  return s.substr(from, to - from);
}

// ---- Windows-1252 -------------------------------------------------------------------

char32_t Win1252Char(unsigned char byte) {
  // 0x80 gives U+20AC from the table, while 0x81 has a 0 there and gives U+0081, so each byte
  // yields some character.
  if (byte >= 0x80 && byte < 0xA0 && kWin1252High[byte - 0x80] != 0) return kWin1252High[byte - 0x80];
  return byte;
}

std::string Win1252ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 8);
  for (char ch : bytes) {
    unsigned char b = static_cast<unsigned char>(ch);
    if (b < 0x80) out += ch;
    else AppendUtf8Char(out, Win1252Char(b));
  }
  return out;
}

std::string Utf8ToWin1252(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    UChar32 c = NextChar(text, i);
    if (c >= 0 && c < 0x80) {
      out += static_cast<char>(c);
    } else if (c >= 0xA0 && c <= 0xFF) {
      out += static_cast<char>(c);
    } else {
      // "?" stands for ill-formed bytes and for characters the code page lacks. The test c > 0
      // keeps negative results out of the search. U+20AC is found at k = 0 and gives 0x80; U+0081
      // meets the 0 at k = 1 and gives 0x81, which undoes Win1252Char.
      char mapped = '?';
      for (int k = 0; k < 32 && c > 0; ++k)
        if (kWin1252High[k] == c || (kWin1252High[k] == 0 && c == 0x80 + k)) mapped = static_cast<char>(0x80 + k);
      out += mapped;
    }
  }
  return out;
}

// ---- UTF-16 -------------------------------------------------------------------------

bool TryCodePageToUtf8(std::string_view bytes, const std::string& codePage, std::string& utf8) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UConverter, void (*)(UConverter*)> converter(ucnv_open(codePage.c_str(), &status), ucnv_close);
  // An unknown code page name ends here. utf8 is cleared only after the conversion has succeeded,
  // so a failure leaves it untouched.
  if (U_FAILURE(status) || !converter) return false;
  icu::UnicodeString text(bytes.data(), static_cast<int32_t>(bytes.size()), converter.get(), status);
  if (U_FAILURE(status)) return false;
  utf8.clear();
  text.toUTF8String(utf8);
  return true;
}

std::string Utf16LEToUtf8(const std::string& bytes) {
  std::string out;
  out.reserve(bytes.size() / 2);
  size_t n = bytes.size() / 2;
  // Low byte first. The unsigned casts stop a byte from 0x80 up from spreading its sign into the
  // other half. k must be below n.
  auto unit = [&](size_t k) {
    return static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * k]) |
                                 (static_cast<unsigned char>(bytes[2 * k + 1]) << 8));
  };
  for (size_t k = 0; k < n; ++k) {
    char16_t u = unit(k);
    UChar32 c = u;
    // A lead unit joins with the trail unit after it, and the extra step skips that trail: D83D
    // DE00 gives U+1F600.
    if (U16_IS_LEAD(u) && k + 1 < n && U16_IS_TRAIL(unit(k + 1))) {
      c = U16_GET_SUPPLEMENTARY(u, unit(k + 1));
      ++k;
    } else if (U16_IS_SURROGATE(u)) {
      // A surrogate without its partner is replaced, as AppendUtf8Char would drop it without a
      // trace.
      c = 0xFFFD;
    }
    AppendUtf8Char(out, static_cast<char32_t>(c));
  }
  // An odd last byte is half a unit and leaves one replacement character.
  if (bytes.size() % 2 != 0) AppendUtf8Char(out, 0xFFFD);
  return out;
}

std::string Utf8ToUtf16LE(const std::string& text) {
  std::string out;
  // Twice the size is enough: one byte becomes one unit of two bytes, and a four-byte character
  // becomes two units.
  out.reserve(text.size() * 2);
  auto put = [&](char16_t u) {
    out += static_cast<char>(u & 0xFF);
    out += static_cast<char>(u >> 8);
  };
  for (size_t i = 0; i < text.size();) {
    UChar32 c = NextChar(text, i);
    if (c < 0) c = 0xFFFD;
    if (c <= 0xFFFF) {
      put(static_cast<char16_t>(c));
    } else {
      // Characters above U+FFFF become a pair, lead first: U+1F600 is written as the bytes 3D D8
      // 00 DE. No byte order mark is added.
      put(static_cast<char16_t>(U16_LEAD(c)));
      put(static_cast<char16_t>(U16_TRAIL(c)));
    }
  }
  return out;
}
