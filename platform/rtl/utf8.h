// UTF-8 text by characters: validity, lengths, decoding and encoding one character.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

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
