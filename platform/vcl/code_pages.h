// Windows ANSI code pages (the 8-bit text of files saved on a machine of that code page),
// converted through ICU: 874, 932, 936, 949, 950, 1250 to 1258.
//
// Code page 1252 maps every byte as the platform does (its five undefined bytes become
// U+0081 ...), so text in it always converts both ways without loss.
#pragma once

#include <string>
#include <string_view>

// Whether the code page is one of the above.
bool IsWindowsCodePage(int codePage);

// The bytes as UTF-8; a byte sequence the code page does not define becomes U+FFFD.
std::string CodePageToUtf8(std::string_view bytes, int codePage);
// The text in the code page; false (out unspecified) when a character has no bytes in it.
bool Utf8ToCodePage(std::string_view utf8, int codePage, std::string& out);

// The code page of a font's character set (RUSSIAN_CHARSET 204 is 1251, GB2312_CHARSET
// 134 is 936, ...); 0 for DEFAULT_CHARSET, SYMBOL_CHARSET, OEM_CHARSET and unknown sets,
// which name no code page of their own.
int CodePageOfCharset(int charset);
// The character set's value for its name ("RUSSIAN_CHARSET"); -1 for no such name.
int CharsetOfName(std::string_view name);

// The Windows code page the 8-bit text most likely is in, among the code pages above; 0
// when nothing fits well. Its characters decide (words of one script in the usual letter
// case, common ideographs and syllables, no characters a form never holds), then ICU's
// charset detector, which tells code pages apart on longer text. A preferred code page
// (one the user set, one a font names) stands unless it plainly does not read the text
// while another does.
int GuessWindowsCodePage(std::string_view bytes, int preferred = 0);
