/*
 * Two independent passes that correct UTF-8 text. MapC1ToCp1252 edits its argument in place and
 * reports whether anything changed. RepairUtf8 walks the bytes once and builds a new string,
 * copying good sequences through.
 */
#include "db/internal/db_text.h"

#include "rtl/text.h"

namespace zdb {

bool MapC1ToCp1252(std::string& text) {
  size_t pos = text.find('\xC2');
  bool changed = false;
  while (pos != std::string::npos && pos + 1 < text.size()) {
    auto second = static_cast<unsigned char>(text[pos + 1]);
    // U+0080 to U+009F are encoded as C2 and a byte equal to the code point, so the second byte
    // doubles as the Windows-1252 byte. One that maps to itself is left alone.
    if (second >= 0x80 && second <= 0x9F && Win1252Char(second) != second) {
      std::string replacement;
      AppendUtf8Char(replacement, Win1252Char(second));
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
    // The smallest code point that needs this length; anything lower is overlong, such as E0 80
    // 80.
    char32_t min = need == 1 ? 0x80 : need == 2 ? 0x800 : 0x10000;
    if (cp != 0xFFFFFFFF && cp >= 0xD800 && cp <= 0xDBFF && i + 5 < n && p[i + 3] == 0xED) {
      char32_t low = decode(i + 3, 2, p[i + 3] & 0x0F);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        // ED A0 BD ED B8 80 gives cp D83D and low DE00, which join to U+1F600.
        AppendUtf8Char(out, 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00));
        i += 6;
        continue;
      }
    }
    if (cp == 0xFFFFFFFF || cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      AppendUtf8Char(out, 0xFFFD);
      // Skipping the lead and its continuation bytes makes a cut-off E2 82 yield one U+FFFD, not
      // two.
      ++i;
      while (i < n && (p[i] & 0xC0) == 0x80) ++i;  // the rest of the broken sequence
      continue;
    }
    out.append(text.data() + i, need + 1);
    i += need + 1;
  }
  return out;
}

}  // namespace zdb
