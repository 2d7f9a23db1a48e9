/*
 * Walks UTF-8 text one character at a time with ICU's macros. Validity, length and prefix size all
 * step through NextUtf8Char, so they agree on where a malformed sequence ends. Utf8Left and
 * Utf8Copy turn character counts into byte offsets by walking from the start of the text, so their
 * cost grows with the position.
 */
#include "rtl/utf8.h"

#include <unicode/utf8.h>

#include <cstring>

namespace {

// Byte offset just after count characters from offset start.
size_t SkipChars(const std::string& s, size_t start, size_t count) {
  return start + Utf8PrefixBytes(std::string_view(s).substr(start), count);
}

}  // namespace

// ---- UTF-8 --------------------------------------------------------------------------

bool IsValidUtf8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    // Whole texts (table files) are checked: skip ASCII eight bytes at a time.
    while (s.size() - i >= 8) {
      uint64_t word;
      std::memcpy(&word, s.data() + i, 8);
      // A non-ASCII byte has its top bit set, so one such byte among the eight sends the word to
      // the bytewise path below.
      if (word & 0x8080808080808080ull) break;
      i += 8;
    }
    // The skip can end exactly at the end of the text, where s[i] must not be read.
    if (i >= s.size()) break;
    if (static_cast<unsigned char>(s[i]) < 0x80) {
      ++i;
      continue;
    }
    if (NextUtf8Char(s, i) < 0) return false;
  }
  return true;
}

int32_t NextUtf8Char(std::string_view text, size_t& pos) {
  UChar32 c;
  int32_t i = static_cast<int32_t>(pos);
  // ICU counts in 32-bit offsets and reads a byte before checking the length, so pos must lie
  // inside the text.
  U8_NEXT(reinterpret_cast<const uint8_t*>(text.data()), i, static_cast<int32_t>(text.size()), c);
  pos = static_cast<size_t>(i);
  return c;
}

void AppendUtf8Char(std::string& out, char32_t c) {
  char buffer[4];
  int32_t length = 0;
  UBool error = false;
  U8_APPEND(reinterpret_cast<uint8_t*>(buffer), length, 4, static_cast<UChar32>(c), error);
  if (!error) out.append(buffer, static_cast<size_t>(length));
}

size_t Utf8PrefixBytes(std::string_view text, size_t count) {
  size_t i = 0;
  for (; count > 0 && i < text.size(); --count) NextUtf8Char(text, i);
  return i;
}

size_t Utf8Length(const std::string& s) {
  size_t count = 0;
  for (size_t i = 0; i < s.size(); ++count) NextUtf8Char(s, i);
  return count;
}

std::string Utf8Left(const std::string& s, size_t count) { return s.substr(0, SkipChars(s, 0, count)); }

std::string Utf8Copy(const std::string& s, size_t start, size_t count) {
  // A start past the last character gives from == s.size(), and the result is empty.
  size_t from = SkipChars(s, 0, start);
  size_t to = SkipChars(s, from, count);
  return s.substr(from, to - from);
}
