// Text helpers of the table store: UTF-8 checks and lengths, the Windows-1252 code page
// of older table files, and letter-case folding for filters and searches.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zdb {

// True when the bytes are well-formed UTF-8 (no overlongs, no surrogates, nothing above U+10FFFF).
bool IsValidUtf8(std::string_view text);
// Decodes bytes as Windows-1252 into UTF-8 (bytes the code page leaves undefined map to
// the C1 control of the same number, so nothing is lost).
std::string Cp1252ToUtf8(std::string_view bytes);
// The Unicode character Windows-1252 gives to byte 0x80..0x9F (the rest are Latin-1).
char32_t Cp1252Char(unsigned char byte);
// Rewrites the C1 controls U+0080..U+009F that a character reference produced into the
// Windows-1252 characters of those byte values (&#128; is the euro sign in these files).
// Returns false (and leaves text alone) when there is none.
bool MapC1ToCp1252(std::string& text);

// Makes text well-formed UTF-8: a surrogate pair written as two 3-byte sequences becomes
// its character, and any other ill-formed sequence becomes U+FFFD.
std::string RepairUtf8(std::string_view text);

// Number of characters (code points) of UTF-8 text; stray bytes count one each.
size_t Utf8Length(std::string_view text);
// The byte length of the first `chars` characters of text (whole text when shorter).
size_t Utf8PrefixBytes(std::string_view text, size_t chars);
// Appends a code point as UTF-8.
void AppendUtf8(std::string& out, char32_t cp);
// Decodes the code point at text[pos] and advances pos; a stray byte yields itself.
char32_t NextUtf8(std::string_view text, size_t& pos);

// Letters a to z only.
std::string UpperAscii(std::string_view text);
std::string LowerAscii(std::string_view text);
bool SameTextAscii(std::string_view a, std::string_view b);
// Full Unicode case folding (for case-insensitive filter comparisons).
std::string FoldCase(std::string_view text);
// Unicode upper and lower case (the filter functions Upper and Lower).
std::string UpperUnicode(std::string_view text);
std::string LowerUnicode(std::string_view text);

}  // namespace zdb
