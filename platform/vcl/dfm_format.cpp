/*
 * Writes form values as form file text, appending to one output string. AppendValue picks the
 * layout by the value's kind and recurses for set and list elements; collections go through
 * AppendProperty, which calls AppendValue again. For string values the style and code page in
 * TDfmFormat decide, character by character, what stands raw in quotes and what becomes a # code.
 * No state is kept between calls.
 */
#include "vcl/dfm_format.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "vcl/code_pages.h"

namespace {

std::string Blanks(int n) { return std::string(static_cast<size_t>(n > 0 ? n : 0), ' '); }

// The bytes of a character in the code page; empty when it has none.
std::string CodePageBytes(char32_t cp, int codePage) {
  if (codePage == 1252) {
    int byte = AnsiByteOf(cp);
    return byte < 0 ? std::string() : std::string(1, static_cast<char>(byte));
  }
  std::string utf8, bytes;
  AppendUtf8(utf8, cp);
  return Utf8ToCodePage(utf8, codePage, bytes) ? bytes : std::string();
}

// Whether a character may stand inside quotes as itself in this format.
bool IsRaw(char32_t cp, const TDfmFormat& format) {
  // The quote goes out as a code instead of being doubled: it's becomes 'it'#39's'.
  if (cp < ' ' || cp == '\'' || cp == 0x7F) return false;
  if (cp < 0x80) return true;
  switch (format.Style) {
    case TDfmTextStyle::Codes: return false;
    case TDfmTextStyle::Ansi: {
      std::string bytes = CodePageBytes(cp, format.CodePage);
      // A conversion that starts with an ASCII byte would read back as that ASCII character, so
      // such a character is written as a code.
      return !bytes.empty() && static_cast<unsigned char>(bytes[0]) >= 0x80;
    }
    case TDfmTextStyle::Utf8: return true;
  }
  return false;
}

// Call this after IsRaw has said yes: in the Ansi style a character the code page lacks would add
// nothing and be lost.
void AppendRaw(std::string& out, char32_t cp, const TDfmFormat& format) {
  if (format.Style == TDfmTextStyle::Ansi && cp >= 0x80) out += CodePageBytes(cp, format.CodePage);
  else AppendUtf8(out, cp);
}

// Codes use the Windows-1252 byte whatever format.CodePage is, because the lexer reads numbers up
// to 255 that way. The euro sign U+20AC becomes #128; U+0416, which has no such byte, becomes
// #1046.
void AppendCode(std::string& out, char32_t cp) {
  int byte = AnsiByteOf(cp);
  if (byte >= 0) {
    out += '#';
    out += std::to_string(byte);
  } else if (cp > 0xFFFF) {
    // As UTF-16, the way the Unicode IDEs write characters beyond the first plane.
    char32_t v = cp - 0x10000;
    // U+1F600 leaves v = 0xF600, giving #55357#56832; the lexer joins the two halves again.
    out += '#' + std::to_string(0xD800 + (v >> 10));
    out += '#' + std::to_string(0xDC00 + (v & 0x3FF));
  } else {
    out += '#' + std::to_string(static_cast<uint32_t>(cp));
  }
}

void AppendValue(std::string& out, const TDfmValue& value, int indent, const TDfmFormat& format);

void AppendProperty(std::string& out, const std::string& name, const TDfmValue& value, int indent,
                    const TDfmFormat& format) {
  out += Blanks(indent);
  out += FormatDfmName(name, format);
  out += " = ";
  AppendValue(out, value, indent, format);
  out += format.LineBreak;
}

void AppendString(std::string& out, const std::string& utf8, int indent, const TDfmFormat& format) {
  // Lengths and cuts count code points, not bytes, so a cut cannot fall inside a multi-byte
  // character or between the two codes of a surrogate pair.
  std::vector<char32_t> chars;
  chars.reserve(utf8.size());
  for (size_t pos = 0; pos < utf8.size();) chars.push_back(NextUtf8(utf8, pos));
  size_t length = chars.size();
  if (length == 0) {
    out += "''";
    return;
  }
  std::string lineStart = format.LineBreak + Blanks(indent + 2);
  if (length > 64) out += lineStart;
  // k is the first character of the current line, so i - k is the line's length so far. A code
  // counts as one character, however many digits it takes.
  size_t i = 0, k = 0;
  while (i < length) {
    bool lineBreak = false;
    if (IsRaw(chars[i], format)) {
      out += '\'';
      do {
        AppendRaw(out, chars[i], format);
        ++i;
      } while (i < length && IsRaw(chars[i], format) && i - k < 64);
      out += '\'';
    } else {
      AppendCode(out, chars[i]);
      ++i;
    }
    // With 70 plain characters the quoted run stops at i = 64, a + and a new line follow, and 6
    // characters remain. At exactly 64 nothing is left, so no dangling + is written.
    if (i - k >= 64) lineBreak = true;
    if (lineBreak && i < length) {
      out += " +";
      out += lineStart;
      k = i;
    }
  }
}

void AppendValue(std::string& out, const TDfmValue& value, int indent, const TDfmFormat& format) {
  const std::string& lb = format.LineBreak;
  switch (value.Kind) {
    // The spelling in Text wins over the number, which keeps forms like $FF as read; code that
    // changes Int must also change or clear Text. Floats work the same way.
    case TDfmValueKind::Integer: out += value.Text.empty() ? std::to_string(value.Int) : value.Text; break;
    case TDfmValueKind::Float:
      out += value.Text.empty() ? FormatDfmFloat(value.Float, value.FloatSuffix) : value.Text;
      break;
    case TDfmValueKind::Identifier: out += FormatDfmName(value.Text, format); break;
    case TDfmValueKind::String: AppendString(out, value.Text, indent, format); break;
    case TDfmValueKind::Set:
      out += '[';
      for (size_t i = 0; i < value.Elements.size(); ++i) {
        if (i > 0) out += ", ";
        AppendValue(out, value.Elements[i], indent, format);
      }
      out += ']';
      break;
    case TDfmValueKind::List:
      out += '(';
      for (const TDfmValue& item : value.Elements) {
        out += lb;
        out += Blanks(indent + 2);
        AppendValue(out, item, indent + 2, format);
      }
      out += ')';
      break;
    case TDfmValueKind::Collection:
      out += '<';
      for (const TDfmItem& item : value.Items) {
        out += lb;
        out += Blanks(indent + 2);
        out += "item";
        if (item.Order >= 0) out += " [" + std::to_string(item.Order) + "]";
        out += lb;
        for (const TDfmProperty& p : item.Properties) AppendProperty(out, p.Name, p.Value, indent + 4, format);
        out += Blanks(indent + 2);
        out += "end";
      }
      out += '>';
      break;
    case TDfmValueKind::Binary: {
      // Lines of 64 digits (image data is most of a form's bytes: one allocation for it).
      const size_t blanks = static_cast<size_t>(std::max(indent + 2, 0));
      // An upper bound: 100 digits count as 100 / 64 + 1 = 2 lines, and the last 2 bytes are the
      // braces.
      out.reserve(out.size() + value.Text.size() + (value.Text.size() / 64 + 1) * (lb.size() + blanks) + 2);
      out += '{';
      for (size_t i = 0; i < value.Text.size(); i += 64) {
        out += lb;
        out.append(blanks, ' ');
        out.append(value.Text, i, 64);
      }
      out += '}';
      break;
    }
  }
}

}  // namespace

std::string FormatDfmName(const std::string& utf8, const TDfmFormat& format) {
  if (format.Style == TDfmTextStyle::Ansi) {
    std::string ansi;
    // Identifiers have no # codes to fall back on, so a name the code page cannot hold stays
    // UTF-8.
    if (Utf8ToCodePage(utf8, format.CodePage, ansi)) return ansi;
  }
  return utf8;
}

std::string FormatDfmValue(const TDfmValue& value, int indent, const TDfmFormat& format) {
  std::string out;
  AppendValue(out, value, indent, format);
  return out;
}

std::string FormatDfmProperty(const std::string& name, const TDfmValue& value, int indent, const TDfmFormat& format) {
  std::string out;
  AppendProperty(out, name, value, indent, format);
  return out;
}

std::string FormatDfmString(const std::string& utf8, int indent, const TDfmFormat& format) {
  std::string out;
  AppendString(out, utf8, indent, format);
  return out;
}

std::string FormatDfmFloat(double value, char suffix) {
  std::string suffixText = suffix ? std::string(1, suffix) : std::string();
  // The number syntax the lexer reads has no infinity or NaN, so these are written as 0.
  if (!std::isfinite(value)) return "0" + suffixText;
  char buffer[64];
  // Takes the first precision that reads back to the same double; 17 significant digits are enough
  // for that, and 0.1 already stops at 15.
  for (int precision = 15; precision <= 17; ++precision) {
    std::snprintf(buffer, sizeof buffer, "%.*g", precision, value);
    if (std::strtod(buffer, nullptr) == value) break;
  }
  std::string text = buffer;
  size_t e = text.find('e');
  if (e != std::string::npos) {
    // 1e+20 -> 1E20, 1.5e-07 -> 1.5E-7
    std::string mantissa = text.substr(0, e);
    int exponent = std::atoi(text.c_str() + e + 1);
    return mantissa + "E" + std::to_string(exponent) + suffixText;
  }
  size_t dot = text.find('.');
  size_t decimals = dot == std::string::npos ? 0 : text.size() - dot - 1;
  if (dot == std::string::npos) text += '.';
  // 60.47248 has 5 decimals and gets 13 zeros. A small number can need more than 18 decimals and
  // is then left uncut, so it still reads back exactly.
  if (decimals < 18) text.append(18 - decimals, '0');
  return text + suffixText;
}
