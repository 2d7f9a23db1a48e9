// Text routines of the run-time library. Text is UTF-8 in std::string.
//  - UpperCase/LowerCase/CompareText/SameText fold the letters a to z only; every
//    other byte (accented letters included) stays as it is.
//  - The Ansi* routines follow the user's locale through ICU (accented letters fold,
//    comparisons collate), as the platform's locale-aware routines do.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// ---- Letters a to z only ------------------------------------------------------------
std::string UpperCase(std::string_view s);
std::string LowerCase(std::string_view s);
// <0, 0, >0 comparing byte by byte after folding a to z.
int CompareText(std::string_view a, std::string_view b);
bool SameText(std::string_view a, std::string_view b);
// Plain byte comparison, <0, 0, >0.
int CompareStr(const std::string& a, const std::string& b);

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

// ---- Blanks -------------------------------------------------------------------------
// Remove leading and/or trailing characters whose codes are 0 to 32.
std::string Trim(const std::string& s);
std::string TrimLeft(const std::string& s);
std::string TrimRight(const std::string& s);

// ---- Replacing ----------------------------------------------------------------------
enum TReplaceFlag : unsigned { rfReplaceAll = 1u << 0, rfIgnoreCase = 1u << 1 };
using TReplaceFlags = unsigned;
// Replaces the first (or with rfReplaceAll every) occurrence of oldPattern. With
// rfIgnoreCase the search folds letter case character by character (locale-independent
// simple folding, so a match always covers whole characters of the original).
// An empty pattern replaces nothing.
std::string StringReplace(const std::string& s, const std::string& oldPattern, const std::string& newPattern,
                          TReplaceFlags flags);

// ---- Numbers ------------------------------------------------------------------------
std::string IntToStr(int32_t value);
std::string IntToStr(int64_t value);
// Decimal, with optional leading blanks and sign, or hexadecimal after '$' or "0x".
// Anything else (or a value out of range) raises EConvertError
// "'abc' is not a valid integer value".
int32_t StrToInt(const std::string& s);
int64_t StrToInt64(const std::string& s);
int32_t StrToIntDef(const std::string& s, int32_t defaultValue);
int64_t StrToInt64Def(const std::string& s, int64_t defaultValue);
bool TryStrToInt(const std::string& s, int32_t& value);
bool TryStrToInt64(const std::string& s, int64_t& value);

// A letter a to z (either case) or '_', then letters, digits and '_'.
bool IsValidIdent(const std::string& s);

// 'text' with inner quotes doubled, and back (text not starting with the quote is returned as is).
std::string QuotedStr(const std::string& s, char quote = '\'');
std::string DequotedStr(const std::string& s, char quote = '\'');

// ---- UTF-8 --------------------------------------------------------------------------
bool IsValidUtf8(std::string_view s);
// Number of characters (code points). A sequence that is not well-formed (the longest
// start of one, at least a byte) counts as one character.
size_t Utf8Length(const std::string& s);
// Decodes the character at text[pos] and moves pos past it. A sequence that is not
// well-formed yields -1 and moves pos past it as Utf8Length counts it.
int32_t NextUtf8Char(std::string_view text, size_t& pos);
// Appends a character as UTF-8; a surrogate or a value beyond U+10FFFF adds nothing.
void AppendUtf8Char(std::string& out, char32_t c);
// The byte length of the first count characters (the whole text when it has fewer).
size_t Utf8PrefixBytes(std::string_view text, size_t count);
// The first count characters, never cutting a character in two.
std::string Utf8Left(const std::string& s, size_t count);
// count characters from the character at index start (0-based).
std::string Utf8Copy(const std::string& s, size_t start, size_t count);

// ---- Windows-1252 -------------------------------------------------------------------
// Every byte maps to one character (the five unassigned bytes to the C1 controls of the
// same number, as Windows does).
std::string Win1252ToUtf8(std::string_view bytes);
// The character one Windows-1252 byte stands for.
char32_t Win1252Char(unsigned char byte);
// Characters that Windows-1252 cannot hold become '?'; ill-formed UTF-8 bytes too.
std::string Utf8ToWin1252(const std::string& text);

// ---- Other code pages ---------------------------------------------------------------
// Bytes in a code page named as XML declarations and form files name them ("windows-1251",
// "Shift_JIS") to UTF-8; false when the name is not one the converter knows.
bool TryCodePageToUtf8(std::string_view bytes, const std::string& codePage, std::string& utf8);

// ---- UTF-16 -------------------------------------------------------------------------
// Little-endian UTF-16 bytes to UTF-8 and back; unpaired surrogates become U+FFFD.
std::string Utf16LEToUtf8(const std::string& bytes);
std::string Utf8ToUtf16LE(const std::string& text);
