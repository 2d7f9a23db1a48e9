#include "vcl/dfm_lexer.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "rtl/exceptions.h"

namespace {

// Code points of Windows-1252 bytes 0x80..0x9F (the rest of the upper half is Latin-1).
constexpr char32_t kAnsiHigh[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char32_t AnsiChar(unsigned char byte) {
  if (byte >= 0x80 && byte <= 0x9F) return kAnsiHigh[byte - 0x80];
  return byte;
}

bool IsIdentStart(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 0x80;
}
bool IsIdentChar(unsigned char c) { return IsIdentStart(c) || (c >= '0' && c <= '9'); }
bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(unsigned char c) {
  return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
int HexValue(unsigned char c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return c - 'A' + 10;
}

}  // namespace

namespace {

// What a message quotes of a file (a name, a token) is cut after 60 bytes, at a character
// boundary: a 100 MB identifier must not make a 100 MB message.
std::string CutLongWords(const std::string& message) {
  constexpr size_t kLongest = 80, kKept = 60;
  std::string out;
  size_t i = 0;
  while (i < message.size()) {
    size_t end = message.find_first_of(" '", i);
    if (end == std::string::npos) end = message.size();
    if (end - i > kLongest) {
      size_t cut = i + kKept;
      while (cut > i && (static_cast<unsigned char>(message[cut]) & 0xC0) == 0x80) --cut;
      out.append(message, i, cut - i);
      out += "\u2026";
    } else {
      out.append(message, i, end - i);
    }
    if (end < message.size()) out += message[end];
    i = end + 1;
  }
  return out;
}

}  // namespace

std::string DfmErrorText(const std::string& fileName, int line, const std::string& message) {
  std::string where = fileName.empty() ? std::string("form file") : fileName;
  // Objects of binary forms have no line.
  if (line > 0) where += ", line " + std::to_string(line);
  return where + ": " + CutLongWords(message);
}

TDfmEncoding DetectDfmEncoding(std::string_view bytes) {
  if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") return TDfmEncoding::Utf8Bom;
  bool ascii = true;
  for (char c : bytes)
    if (static_cast<unsigned char>(c) >= 0x80) {
      ascii = false;
      break;
    }
  if (ascii) return TDfmEncoding::Ascii;
  return IsValidUtf8(bytes) ? TDfmEncoding::Utf8 : TDfmEncoding::Ansi;
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

char32_t NextUtf8(std::string_view text, size_t& pos) {
  unsigned char c = static_cast<unsigned char>(text[pos]);
  if (c < 0x80) {
    ++pos;
    return c;
  }
  int extra = c >= 0xF8 ? -1 : c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
  if (extra < 0 || pos + static_cast<size_t>(extra) >= text.size()) {
    ++pos;
    return 0xFFFD;
  }
  char32_t cp = c & (0x3F >> extra);
  for (int k = 1; k <= extra; ++k) {
    unsigned char cc = static_cast<unsigned char>(text[pos + k]);
    if ((cc & 0xC0) != 0x80) {
      ++pos;
      return 0xFFFD;
    }
    cp = (cp << 6) | (cc & 0x3F);
  }
  pos += extra + 1;
  return cp;
}

std::string AnsiToUtf8(std::string_view ansi) {
  std::string out;
  out.reserve(ansi.size() + ansi.size() / 4);
  for (char c : ansi) AppendUtf8(out, AnsiChar(static_cast<unsigned char>(c)));
  return out;
}

int AnsiByteOf(char32_t cp) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
  for (int i = 0; i < 32; ++i)
    if (kAnsiHigh[i] == cp) return 0x80 + i;
  return -1;
}

bool Utf8ToAnsi(std::string_view utf8, std::string& ansi) {
  std::string out;
  out.reserve(utf8.size());
  size_t pos = 0;
  while (pos < utf8.size()) {
    int byte = AnsiByteOf(NextUtf8(utf8, pos));
    if (byte < 0) return false;
    out += static_cast<char>(byte);
  }
  ansi = std::move(out);
  return true;
}

char32_t DfmCharOfCode(uint32_t code) {
  if (code <= 0xFF) return AnsiChar(static_cast<unsigned char>(code));
  return code;
}

// ---- TDfmLexer ----------------------------------------------------------------------

TDfmLexer::TDfmLexer(std::string_view bytes, std::string fileName)
    : fBytes(bytes), fFileName(std::move(fileName)), fEncoding(DetectDfmEncoding(bytes)) {
  if (fEncoding == TDfmEncoding::Utf8Bom) fBodyStart = fPos = 3;
}

void TDfmLexer::Fail(int line, const std::string& message) const {
  throw EReadError(DfmErrorText(fFileName, line, message));
}

std::string TDfmLexer::Describe(const TDfmToken& token) {
  switch (token.Kind) {
    case TDfmTokenKind::End: return "end of file";
    case TDfmTokenKind::Identifier: return "identifier '" + token.Text + "'";
    case TDfmTokenKind::Integer:
    case TDfmTokenKind::Float: return "number";
    case TDfmTokenKind::String: return "string";
    case TDfmTokenKind::Symbol: return std::string("'") + token.Symbol + "'";
  }
  return "token";
}

void TDfmLexer::Expected(const TDfmToken& found, const std::string& expected) const {
  Fail(found.Line, expected + " expected but " + Describe(found) + " found");
}

void TDfmLexer::SkipBlanks() {
  while (fPos < fBytes.size()) {
    unsigned char c = static_cast<unsigned char>(fBytes[fPos]);
    if (c == '\n') ++fLine;
    else if (c > ' ') break;
    ++fPos;
  }
}

char TDfmLexer::PeekChar() const {
  size_t p = fPos;
  while (p < fBytes.size() && static_cast<unsigned char>(fBytes[p]) <= ' ') ++p;
  return p < fBytes.size() ? fBytes[p] : '\0';
}

std::string TDfmLexer::DecodeRaw(std::string_view raw) const { return DecodeDfmText(raw, fEncoding); }

std::string DecodeDfmText(std::string_view raw, TDfmEncoding encoding) {
  if (encoding == TDfmEncoding::Ansi) return AnsiToUtf8(raw);
  if (encoding != TDfmEncoding::Utf8Bom || IsValidUtf8(raw)) return std::string(raw);
  // A byte order mark before bytes that are not all UTF-8: the sequences that are stay,
  // each other byte is taken as Windows-1252, so the text handed out is always UTF-8.
  std::string out;
  size_t i = 0;
  while (i < raw.size()) {
    size_t length = 1;
    unsigned char c = static_cast<unsigned char>(raw[i]);
    if (c >= 0xC2 && c <= 0xF4) {
      size_t want = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
      if (i + want <= raw.size() && IsValidUtf8(raw.substr(i, want))) length = want;
    }
    if (length > 1 || c < 0x80) out.append(raw.substr(i, length));
    else AppendUtf8(out, AnsiChar(c));
    i += length;
  }
  return out;
}

TDfmToken TDfmLexer::Next() {
  SkipBlanks();
  TDfmToken token;
  token.Begin = fPos;
  token.Line = fLine;
  if (fPos >= fBytes.size()) {
    token.End = fPos;
    return token;
  }
  unsigned char c = static_cast<unsigned char>(fBytes[fPos]);
  if (c == '\'' || c == '#') {
    ReadString(token);
  } else if (IsDigit(c) || c == '$' || (c == '-' && fPos + 1 < fBytes.size() &&
                                         (IsDigit(fBytes[fPos + 1]) || fBytes[fPos + 1] == '$'))) {
    ReadNumber(token);
  } else if (IsIdentStart(c)) {
    ReadIdentifier(token);
  } else {
    switch (c) {
      case ':': case '=': case '[': case ']': case '(': case ')': case '<': case '>':
      case '{': case '}': case ',': case '+':
        token.Kind = TDfmTokenKind::Symbol;
        token.Symbol = static_cast<char>(c);
        ++fPos;
        break;
      default: {
        std::string shown(1, '#');
        if (c >= 0x20 && c < 0x7F) shown[0] = static_cast<char>(c);
        else shown.append(std::to_string(c));
        Fail(fLine, "Invalid character '" + shown + "'");
      }
    }
  }
  token.End = fPos;
  return token;
}

void TDfmLexer::ReadString(TDfmToken& token) {
  token.Kind = TDfmTokenKind::String;
  std::string value;
  char32_t pendingHigh = 0;  // a UTF-16 high surrogate waiting for its low half
  auto flushHigh = [&] {
    if (pendingHigh) AppendUtf8(value, 0xFFFD);
    pendingHigh = 0;
  };
  while (fPos < fBytes.size()) {
    char c = fBytes[fPos];
    if (c == '\'') {
      flushHigh();
      ++fPos;
      size_t start = fPos;
      std::string raw;
      for (;;) {
        if (fPos >= fBytes.size() || fBytes[fPos] == '\n' || fBytes[fPos] == '\r')
          Fail(fLine, "Unterminated string");
        if (fBytes[fPos] == '\'') {
          if (fPos + 1 < fBytes.size() && fBytes[fPos + 1] == '\'') {
            raw.append(fBytes.substr(start, fPos + 1 - start));
            fPos += 2;
            start = fPos;
            continue;
          }
          raw.append(fBytes.substr(start, fPos - start));
          ++fPos;
          break;
        }
        ++fPos;
      }
      value += DecodeRaw(raw);
    } else if (c == '#') {
      ++fPos;
      uint64_t code = 0;
      size_t digits = 0;
      if (fPos < fBytes.size() && fBytes[fPos] == '$') {
        ++fPos;
        while (fPos < fBytes.size() && IsHexDigit(fBytes[fPos])) {
          code = code * 16 + HexValue(fBytes[fPos++]);
          if (code > 0x10FFFF) Fail(fLine, "Invalid character code");
          ++digits;
        }
      } else {
        while (fPos < fBytes.size() && IsDigit(fBytes[fPos])) {
          code = code * 10 + (fBytes[fPos++] - '0');
          if (code > 0x10FFFF) Fail(fLine, "Invalid character code");
          ++digits;
        }
      }
      if (digits == 0) Fail(fLine, "Character code expected after '#'");
      if (code >= 0xD800 && code <= 0xDBFF) {
        flushHigh();
        pendingHigh = static_cast<char32_t>(code);
      } else if (code >= 0xDC00 && code <= 0xDFFF) {
        if (pendingHigh) AppendUtf8(value, 0x10000 + ((pendingHigh - 0xD800) << 10) + (code - 0xDC00));
        else AppendUtf8(value, 0xFFFD);
        pendingHigh = 0;
      } else {
        flushHigh();
        AppendUtf8(value, DfmCharOfCode(static_cast<uint32_t>(code)));
      }
    } else {
      break;
    }
  }
  flushHigh();
  token.Text = std::move(value);
}

void TDfmLexer::ReadNumber(TDfmToken& token) {
  size_t start = fPos;
  bool negative = false;
  if (fBytes[fPos] == '-') {
    negative = true;
    ++fPos;
  }
  if (fBytes[fPos] == '$') {
    ++fPos;
    uint64_t value = 0;
    size_t digits = 0;
    while (fPos < fBytes.size() && IsHexDigit(fBytes[fPos])) {
      if (value >> 60) Fail(fLine, "Number out of range");
      value = value * 16 + HexValue(fBytes[fPos++]);
      ++digits;
    }
    if (digits == 0) Fail(fLine, "Hexadecimal digits expected after '$'");
    if (fPos < fBytes.size() && IsIdentChar(fBytes[fPos])) Fail(fLine, "Invalid number");
    token.Kind = TDfmTokenKind::Integer;
    token.Hex = true;
    // Unsigned negation: -$8000000000000000 is the smallest 64-bit value, not an overflow.
    token.IntValue = static_cast<int64_t>(negative ? 0 - value : value);
    token.Text = std::string(fBytes.substr(start, fPos - start));
    return;
  }
  while (fPos < fBytes.size() && IsDigit(fBytes[fPos])) ++fPos;
  bool isFloat = false;
  if (fPos + 1 < fBytes.size() && fBytes[fPos] == '.' && IsDigit(fBytes[fPos + 1])) {
    isFloat = true;
    ++fPos;
    while (fPos < fBytes.size() && IsDigit(fBytes[fPos])) ++fPos;
  }
  if (fPos < fBytes.size() && (fBytes[fPos] == 'e' || fBytes[fPos] == 'E')) {
    size_t p = fPos + 1;
    if (p < fBytes.size() && (fBytes[p] == '+' || fBytes[p] == '-')) ++p;
    if (p < fBytes.size() && IsDigit(fBytes[p])) {
      isFloat = true;
      fPos = p;
      while (fPos < fBytes.size() && IsDigit(fBytes[fPos])) ++fPos;
    }
  }
  std::string text(fBytes.substr(start, fPos - start));
  // A type suffix (single, currency, date) makes any number a real one: 2.5c, 34700d.
  if (fPos < fBytes.size() && fPos > start + (negative ? 1 : 0)) {
    char s = fBytes[fPos];
    if ((s == 's' || s == 'S' || s == 'c' || s == 'C' || s == 'd' || s == 'D') &&
        (fPos + 1 >= fBytes.size() || !IsIdentChar(fBytes[fPos + 1]))) {
      token.FloatSuffix = static_cast<char>(s | 0x20);
      isFloat = true;
      ++fPos;
    }
  }
  if (fPos < fBytes.size() && IsIdentChar(fBytes[fPos])) Fail(fLine, "Invalid number");
  token.Text = std::string(fBytes.substr(start, fPos - start));
  if (isFloat) {
    token.Kind = TDfmTokenKind::Float;
    token.FloatValue = std::strtod(text.c_str(), nullptr);
    if (!std::isfinite(token.FloatValue)) Fail(fLine, "Number out of range");
  } else {
    token.Kind = TDfmTokenKind::Integer;
    errno = 0;
    long long value = std::strtoll(text.c_str(), nullptr, 10);
    if (errno == ERANGE) Fail(fLine, "Number out of range");
    token.IntValue = value;
  }
}

void TDfmLexer::ReadIdentifier(TDfmToken& token) {
  token.Kind = TDfmTokenKind::Identifier;
  size_t start = fPos;
  for (;;) {
    while (fPos < fBytes.size() && IsIdentChar(fBytes[fPos])) ++fPos;
    // A dot joins parts of a dotted name only when a part follows it directly.
    if (fPos + 1 < fBytes.size() && fBytes[fPos] == '.' && IsIdentStart(fBytes[fPos + 1])) {
      ++fPos;
      continue;
    }
    break;
  }
  token.Text = DecodeRaw(fBytes.substr(start, fPos - start));
}

std::string TDfmLexer::ReadBinary(int& line, size_t& end) {
  std::string digits;
  line = fLine;
  for (;;) {
    if (fPos >= fBytes.size()) Fail(fLine, "'}' expected but end of file found");
    unsigned char c = static_cast<unsigned char>(fBytes[fPos]);
    if (c == '}') {
      ++fPos;
      break;
    }
    if (c == '\n') ++fLine;
    else if (IsHexDigit(c)) digits += static_cast<char>(c >= 'a' ? c - 32 : c);
    else if (c > ' ') Fail(fLine, "Hexadecimal digit or '}' expected in binary data");
    ++fPos;
  }
  end = fPos;
  if (digits.size() % 2 != 0) Fail(fLine, "Binary data has an odd number of hexadecimal digits");
  return digits;
}
