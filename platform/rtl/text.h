// Text routines of the run-time library. Text is UTF-8 in std::string.
//  - UpperCase/LowerCase/CompareText/SameText fold the letters a to z only; every
//    other byte (accented letters included) stays as it is.
//  - The Ansi* routines (locale_text.h) follow the user's locale through ICU.
// The other text headers, one concern each, come with this one, so a unit that uses
// text routines of several kinds includes text.h alone: locale_text.h (the user's
// locale), utf8.h (characters of UTF-8 text), encodings.h (Windows-1252, code pages,
// UTF-16).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "rtl/encodings.h"
#include "rtl/locale_text.h"
#include "rtl/utf8.h"

// ---- Letters a to z only ------------------------------------------------------------
std::string UpperCase(std::string_view s);
std::string LowerCase(std::string_view s);
// <0, 0, >0 comparing byte by byte after folding a to z.
int CompareText(std::string_view a, std::string_view b);
bool SameText(std::string_view a, std::string_view b);
// Plain byte comparison, <0, 0, >0.
int CompareStr(const std::string& a, const std::string& b);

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
