// Text routines that follow the user's locale through ICU (accented letters fold,
// comparisons collate), as the platform's locale-aware routines do, and the
// locale-independent Unicode case mappings.
#pragma once

#include <string>
#include <string_view>

// ---- The user's locale (ICU) --------------------------------------------------------
// Text that is not valid UTF-8 is folded in the letters a to z only, so no byte is lost.
std::string AnsiUpperCase(const std::string& s);
std::string AnsiLowerCase(const std::string& s);
// Collation in the user's locale without regard to letter case (accents count).
int AnsiCompareText(const std::string& a, const std::string& b);
bool AnsiSameText(const std::string& a, const std::string& b);
// Collation in the user's locale, letter case counting.
int AnsiCompareStr(const std::string& a, const std::string& b);
bool AnsiSameStr(const std::string& a, const std::string& b);
// A key of the text for AnsiSameText: two texts have the same key exactly when
// AnsiSameText holds for them (in the locale current when the keys were made), so texts
// can be found by that comparison through a hash or a sorted index.
std::string AnsiSameTextKey(const std::string& s);
// Whether, in the user's current locale, AnsiSameText of two texts made only of
// printable ASCII characters (32 to 126) is SameText (the letters a to z folded). It is
// in most locales; it is not where the locale ties letters together (Turkish i and I,
// Hungarian "ccs" and "cscs"). Lets an index key such texts without the locale's
// collation, which costs far more.
bool AnsiSameTextIsSameTextForAscii();
// Every character is a printable ASCII one (32 to 126); true for the empty text.
bool IsPrintableAscii(std::string_view s);
// Locale-independent full case folding, for names compared without regard to case
// (registry keys). Text that is not valid UTF-8 folds the letters a to z only.
std::string FoldCase(std::string_view s);
// Locale-independent upper and lower case (the same in every locale, for expressions
// whose result must not depend on the user). Text that is not valid UTF-8 changes the
// letters a to z only.
std::string UnicodeUpperCase(std::string_view s);
std::string UnicodeLowerCase(std::string_view s);
// The locale the Ansi* routines use (ICU's default, taken from LC_ALL/LANG), and a way
// to set it (tests; empty restores the default from the environment).
std::string UserLocaleName();
void SetUserLocale(const std::string& localeName);
