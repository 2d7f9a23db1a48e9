#include "db_text.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace zdb {

namespace {

// Windows-1252 for 0x80..0x9F; 0 marks the five bytes the code page leaves undefined.
constexpr char32_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

std::string ToUtf8(const icu::UnicodeString& text) {
  std::string out;
  text.toUTF8String(out);
  return out;
}

icu::UnicodeString FromUtf8(std::string_view text) {
  return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

bool IsAscii(std::string_view text) {
  for (unsigned char c : text)
    if (c >= 0x80) return false;
  return true;
}

}  // namespace

bool IsValidUtf8(std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const unsigned char* end = p + text.size();
  while (p < end) {
    // Fast path over ASCII, eight bytes at a time.
    while (end - p >= 8) {
      uint64_t word;
      __builtin_memcpy(&word, p, 8);
      if (word & 0x8080808080808080ull) break;
      p += 8;
    }
    if (p >= end) break;
    unsigned char c = *p;
    if (c < 0x80) {
      ++p;
      continue;
    }
    size_t need;
    char32_t min;
    char32_t cp;
    if (c >= 0xC2 && c <= 0xDF) { need = 1; cp = c & 0x1F; min = 0x80; }
    else if (c >= 0xE0 && c <= 0xEF) { need = 2; cp = c & 0x0F; min = 0x800; }
    else if (c >= 0xF0 && c <= 0xF4) { need = 3; cp = c & 0x07; min = 0x10000; }
    else return false;
    if (static_cast<size_t>(end - p) <= need) return false;
    for (size_t i = 1; i <= need; ++i) {
      if ((p[i] & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (p[i] & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    p += need + 1;
  }
  return true;
}

char32_t Cp1252Char(unsigned char byte) {
  if (byte >= 0x80 && byte <= 0x9F) {
    char32_t cp = kCp1252High[byte - 0x80];
    return cp != 0 ? cp : byte;
  }
  return byte;
}

std::string Cp1252ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 8);
  for (unsigned char c : bytes) {
    if (c < 0x80) out.push_back(static_cast<char>(c));
    else AppendUtf8(out, Cp1252Char(c));
  }
  return out;
}

bool MapC1ToCp1252(std::string& text) {
  size_t pos = text.find('\xC2');
  bool changed = false;
  while (pos != std::string::npos && pos + 1 < text.size()) {
    auto second = static_cast<unsigned char>(text[pos + 1]);
    if (second >= 0x80 && second <= 0x9F && Cp1252Char(second) != second) {
      std::string replacement;
      AppendUtf8(replacement, Cp1252Char(second));
      text.replace(pos, 2, replacement);
      changed = true;
      pos = text.find('\xC2', pos + replacement.size());
    } else {
      pos = text.find('\xC2', pos + 1);
    }
  }
  return changed;
}

std::string RepairUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  size_t n = text.size();
  // A sequence of `need` continuation bytes after p[i] with lead bits `lead`.
  auto decode = [&](size_t i, size_t need, char32_t lead) -> char32_t {
    if (i + need >= n) return 0xFFFFFFFF;
    char32_t cp = lead;
    for (size_t k = 1; k <= need; ++k) {
      if ((p[i + k] & 0xC0) != 0x80) return 0xFFFFFFFF;
      cp = (cp << 6) | (p[i + k] & 0x3F);
    }
    return cp;
  };
  for (size_t i = 0; i < n;) {
    unsigned char c = p[i];
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
      ++i;
      continue;
    }
    size_t need = c >= 0xC2 && c <= 0xDF ? 1 : c >= 0xE0 && c <= 0xEF ? 2 : c >= 0xF0 && c <= 0xF4 ? 3 : 0;
    char32_t cp = need ? decode(i, need, c & (0x3F >> need)) : 0xFFFFFFFF;
    char32_t min = need == 1 ? 0x80 : need == 2 ? 0x800 : 0x10000;
    if (cp != 0xFFFFFFFF && cp >= 0xD800 && cp <= 0xDBFF && i + 5 < n && p[i + 3] == 0xED) {
      char32_t low = decode(i + 3, 2, p[i + 3] & 0x0F);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        AppendUtf8(out, 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00));
        i += 6;
        continue;
      }
    }
    if (cp == 0xFFFFFFFF || cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      AppendUtf8(out, 0xFFFD);
      ++i;
      while (i < n && (p[i] & 0xC0) == 0x80) ++i;  // the rest of the broken sequence
      continue;
    }
    out.append(text.data() + i, need + 1);
    i += need + 1;
  }
  return out;
}

size_t Utf8Length(std::string_view text) {
  size_t count = 0;
  for (size_t pos = 0; pos < text.size();) {
    NextUtf8(text, pos);
    ++count;
  }
  return count;
}

size_t Utf8PrefixBytes(std::string_view text, size_t chars) {
  size_t pos = 0;
  for (size_t n = 0; n < chars && pos < text.size(); ++n) NextUtf8(text, pos);
  return pos;
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

char32_t NextUtf8(std::string_view text, size_t& pos) {
  auto c = static_cast<unsigned char>(text[pos]);
  size_t need = c >= 0xF8 ? 0 : c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
  if (need == 0 || pos + need >= text.size()) {
    ++pos;
    return c;
  }
  char32_t cp = c & (0x3F >> need);
  for (size_t i = 1; i <= need; ++i) {
    auto next = static_cast<unsigned char>(text[pos + i]);
    if ((next & 0xC0) != 0x80) {
      ++pos;
      return c;
    }
    cp = (cp << 6) | (next & 0x3F);
  }
  pos += need + 1;
  return cp;
}

std::string UpperAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

std::string LowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

bool SameTextAscii(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
    if (x != y) return false;
  }
  return true;
}

std::string FoldCase(std::string_view text) {
  if (IsAscii(text)) return LowerAscii(text);
  icu::UnicodeString u = FromUtf8(text);
  u.foldCase();
  return ToUtf8(u);
}

std::string UpperUnicode(std::string_view text) {
  if (IsAscii(text)) return UpperAscii(text);
  icu::UnicodeString u = FromUtf8(text);
  u.toUpper(icu::Locale::getRoot());
  return ToUtf8(u);
}

std::string LowerUnicode(std::string_view text) {
  if (IsAscii(text)) return LowerAscii(text);
  icu::UnicodeString u = FromUtf8(text);
  u.toLower(icu::Locale::getRoot());
  return ToUtf8(u);
}

}  // namespace zdb
