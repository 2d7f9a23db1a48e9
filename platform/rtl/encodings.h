// Other encodings to UTF-8 and back: Windows-1252 (the forms' and tables' default code
// page), any code page ICU's converters know, and UTF-16.
#pragma once

#include <string>
#include <string_view>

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
