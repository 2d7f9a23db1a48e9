/*
 * Converts text between UTF-8 and Windows-1252, UTF-16LE or a code page ICU knows, with UTF-8 as
 * the common form. Both Windows-1252 directions share one table for 0x80 to 0x9F and treat the
 * other bytes as equal to their character numbers. The functions keep no state. Bad UTF-16 or
 * unmappable characters are replaced, while an unknown code page is reported by the return value.
 */
#include "rtl/encodings.h"

#include <unicode/ucnv.h>
#include <unicode/unistr.h>

#include <memory>

#include "rtl/utf8.h"

namespace {

// Windows-1252 bytes 0x80 to 0x9F; 0 marks the five bytes with no character (they map
// to the C1 control of the same number).
const char16_t kWin1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

}  // namespace

// ---- Windows-1252 -------------------------------------------------------------------

char32_t Win1252Char(unsigned char byte) {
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
    // NextUtf8Char moves i past what it read, so the loop itself has no increment.
    UChar32 c = NextUtf8Char(text, i);
    if (c >= 0 && c < 0x80) {
      out += static_cast<char>(c);
    } else if (c >= 0xA0 && c <= 0xFF) {
      out += static_cast<char>(c);
    } else {
      char mapped = '?';
      // A zero entry matches only the control of its own number: U+0081 gives byte 0x81, but
      // U+0080 stays '?' because that slot holds U+20AC. The test c > 0 keeps negative results out
      // of the search.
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
  if (U_FAILURE(status) || !converter) return false;
  icu::UnicodeString text(bytes.data(), static_cast<int32_t>(bytes.size()), converter.get(), status);
  if (U_FAILURE(status)) return false;
  // toUTF8String appends, so the old content must go first. Clearing this late leaves the caller's
  // string untouched when false is returned.
  utf8.clear();
  text.toUTF8String(utf8);
  return true;
}

std::string Utf16LEToUtf8(const std::string& bytes) {
  std::string out;
  out.reserve(bytes.size() / 2);
  size_t n = bytes.size() / 2;
  auto unit = [&](size_t k) {
    return static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * k]) |
                                 (static_cast<unsigned char>(bytes[2 * k + 1]) << 8));
  };
  for (size_t k = 0; k < n; ++k) {
    char16_t u = unit(k);
    UChar32 c = u;
    // The units D83D DE00 join into U+1F600, and the extra step of k skips the second. The bound
    // on k + 1 keeps a lead at the end from reading past the bytes.
    if (U16_IS_LEAD(u) && k + 1 < n && U16_IS_TRAIL(unit(k + 1))) {
      c = U16_GET_SUPPLEMENTARY(u, unit(k + 1));
      ++k;
    } else if (U16_IS_SURROGATE(u)) {
      c = 0xFFFD;
    }
    AppendUtf8Char(out, static_cast<char32_t>(c));
  }
  // An odd last byte is half a unit and becomes one U+FFFD.
  if (bytes.size() % 2 != 0) AppendUtf8Char(out, 0xFFFD);
  return out;
}

std::string Utf8ToUtf16LE(const std::string& text) {
  std::string out;
  out.reserve(text.size() * 2);
  auto put = [&](char16_t u) {
    out += static_cast<char>(u & 0xFF);
    out += static_cast<char>(u >> 8);
  };
  for (size_t i = 0; i < text.size();) {
    UChar32 c = NextUtf8Char(text, i);
    if (c < 0) c = 0xFFFD;
    if (c <= 0xFFFF) {
      put(static_cast<char16_t>(c));
    } else {
      // Beyond U+FFFF two units are needed: U+1F600 is written as the bytes 3D D8 00 DE.
      put(static_cast<char16_t>(U16_LEAD(c)));
      put(static_cast<char16_t>(U16_TRAIL(c)));
    }
  }
  return out;
}
