#include "rtl/locale_text.h"

#include <unicode/coll.h>
#include <unicode/ucol.h>
#include <unicode/uniset.h>
#include <unicode/usetiter.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <memory>
#include <mutex>

#include "rtl/text.h"
#include "rtl/utf8.h"

namespace {

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

struct LocaleState {
  std::mutex lock;
  std::string name;  // empty: not chosen yet
  icu::Locale locale;
  std::unique_ptr<icu::Collator> ignoreCase;
  std::unique_ptr<icu::Collator> withCase;
  // Whether the case-insensitive collator holds two texts of printable ASCII characters
  // for the same exactly when they are equal with the letters a to z folded.
  bool asciiFoldAgrees = false;
  bool asciiFoldChecked = false;  // found out on first use, as it costs a few milliseconds
  icu::Locale collationLocale;

  void Ensure() {
    if (!name.empty()) return;
    locale = icu::Locale::getDefault();
    name = locale.getName();
    UErrorCode status = U_ZERO_ERROR;
    // The C/POSIX locale maps to en_US_POSIX, whose collation orders by code (capitals
    // apart from small letters); such a user gets the language-neutral order instead.
    collationLocale = std::string(locale.getVariant()) == "POSIX" ? icu::Locale::getRoot() : locale;
    ignoreCase.reset(icu::Collator::createInstance(collationLocale, status));
    if (U_FAILURE(status)) {
      status = U_ZERO_ERROR;
      ignoreCase.reset(icu::Collator::createInstance(icu::Locale::getRoot(), status));
    }
    if (ignoreCase) {
      withCase.reset(ignoreCase->clone());
      ignoreCase->setStrength(icu::Collator::SECONDARY);
      withCase->setStrength(icu::Collator::TERTIARY);
    }
    asciiFoldChecked = false;
  }

  // The collator compares printable ASCII texts character by character, letter case
  // aside, when no such character is ignored, every two of them differ unless they are
  // the same letter in another case (Turkish i and I do not), and none takes part in a
  // contraction (Hungarian "ccs", Croatian "lj") or an expansion: the comparison of two
  // texts is then that of their characters in turn.
  static bool CheckAsciiFold(const icu::Collator& collator, const icu::Locale& locale) {
    UErrorCode status = U_ZERO_ERROR;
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
    for (int32_t i = 0; i < contractions.getRangeCount(); ++i)
      if (contractions.getRangeStart(i) <= 0x7E && contractions.getRangeEnd(i) >= 0x20) return false;
    icu::UnicodeSetIterator strings(contractions);
    while (strings.next())
      if (strings.isString()) {
        // Only a contraction made of printable ASCII characters alone can apply to
        // such a text ("l" and a middle dot never meets one).
        const icu::UnicodeString& text = strings.getString();
        bool printableOnly = true;
        for (int32_t k = 0; k < text.length(); ++k)
          printableOnly = printableOnly && text.charAt(k) >= 0x20 && text.charAt(k) <= 0x7E;
        if (printableOnly) return false;
      }
    const icu::UnicodeString empty;
    for (char16_t a = 0x20; a <= 0x7E; ++a) {
      const icu::UnicodeString one(a);
      status = U_ZERO_ERROR;
      if (collator.compare(one, empty, status) == UCOL_EQUAL || U_FAILURE(status)) return false;
      for (char16_t b = a; b <= 0x7E; ++b) {
        status = U_ZERO_ERROR;
        const bool same = collator.compare(one, icu::UnicodeString(b), status) == UCOL_EQUAL;
        if (U_FAILURE(status) || same != (AsciiLower(static_cast<char>(a)) == AsciiLower(static_cast<char>(b))))
          return false;
      }
    }
    return true;
  }
};

LocaleState& Locale() {
  static LocaleState state;
  return state;
}

int Collate(const std::string& a, const std::string& b, bool ignoreCase) {
  LocaleState& state = Locale();
  std::lock_guard guard(state.lock);
  state.Ensure();
  icu::Collator* collator = ignoreCase ? state.ignoreCase.get() : state.withCase.get();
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
  std::string key(64, '\0');
  int32_t length = collator->getSortKey(text, reinterpret_cast<uint8_t*>(key.data()), static_cast<int32_t>(key.size()));
  if (length > static_cast<int32_t>(key.size())) {
    key.resize(static_cast<size_t>(length));
    length = collator->getSortKey(text, reinterpret_cast<uint8_t*>(key.data()), static_cast<int32_t>(key.size()));
  }
  if (length <= 0) return UpperCase(s);
  key.resize(static_cast<size_t>(length));
  // A one-byte tag keeps these keys apart from the folded texts of the fallback.
  return '\x01' + key;
}

bool AsciiFoldAgreesNow() {
  LocaleState& state = Locale();
  std::lock_guard guard(state.lock);
  state.Ensure();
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
  if ((locale != nullptr && IsAscii(s)) || !IsValidUtf8(s)) return upper ? UpperCase(s) : LowerCase(s);
  icu::UnicodeString text = FromUtf8(s);
  if (locale != nullptr) {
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

}  // namespace

// ---- The user's locale --------------------------------------------------------------

std::string AnsiUpperCase(const std::string& s) { return ChangeCase(s, true, nullptr); }
std::string AnsiLowerCase(const std::string& s) { return ChangeCase(s, false, nullptr); }
std::string UnicodeUpperCase(std::string_view s) { return ChangeCase(s, true, &icu::Locale::getRoot()); }
std::string UnicodeLowerCase(std::string_view s) { return ChangeCase(s, false, &icu::Locale::getRoot()); }

int AnsiCompareText(const std::string& a, const std::string& b) { return Collate(a, b, true); }
bool AnsiSameText(const std::string& a, const std::string& b) { return a == b || Collate(a, b, true) == 0; }
int AnsiCompareStr(const std::string& a, const std::string& b) { return Collate(a, b, false); }
bool AnsiSameStr(const std::string& a, const std::string& b) { return a == b || Collate(a, b, false) == 0; }
std::string AnsiSameTextKey(const std::string& s) { return SortKey(s); }
bool AnsiSameTextIsSameTextForAscii() { return AsciiFoldAgreesNow(); }

bool IsPrintableAscii(std::string_view s) {
  for (char c : s)
    if (c < 0x20 || c > 0x7E) return false;
  return true;
}

std::string FoldCase(std::string_view s) {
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
  state.name.clear();
}
