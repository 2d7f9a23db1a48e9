#include "vcl/internal/dfm_lexer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "rtl/exceptions.h"

namespace {

// For each byte: 1 when it may start an identifier (a letter, '_', any byte of a multi-byte
// character), 2 when it may follow in one (those and digits).
constexpr struct TIdentTable {
  unsigned char Kind[256] = {};
  constexpr TIdentTable() {
    for (int c = 0; c < 256; ++c) {
      bool start = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 0x80;
      Kind[c] = static_cast<unsigned char>((start ? 1 : 0) | (start || (c >= '0' && c <= '9') ? 2 : 0));
    }
  }
} kIdent;

bool IsIdentStart(unsigned char c) { return kIdent.Kind[c] & 1; }
bool IsIdentChar(unsigned char c) { return kIdent.Kind[c] & 2; }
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

// ---- TDfmLexer ----------------------------------------------------------------------

TDfmLexer::TDfmLexer(std::string_view bytes, std::string fileName, TStart start)
    : fBytes(bytes), fFileName(std::move(fileName)), fEncoding(DetectDfmEncoding(bytes)) {
  if (fEncoding == TDfmEncoding::Utf8Bom && start == TStart::Piece)
    fEncoding = DetectDfmEncoding(bytes.substr(3)) == TDfmEncoding::Ansi ? TDfmEncoding::Ansi : TDfmEncoding::Utf8;
  if (fEncoding == TDfmEncoding::Utf8Bom) fBodyStart = fPos = 3;
  if (fEncoding == TDfmEncoding::Ansi) fCodePage = DfmCodePageOfText(bytes);
}

// Does not return, so callers go on as if the check had passed.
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
  // Reports the line where the unexpected token began, which may lie before the current one.
  Fail(found.Line, expected + " expected but " + Describe(found) + " found");
}

// Every byte up to the blank is skipped, control characters included. Only the line feed counts a
// line, so CR LF counts once.
void TDfmLexer::SkipBlanks() {
  while (fPos < fBytes.size()) {
    unsigned char c = static_cast<unsigned char>(fBytes[fPos]);
    if (c == '\n') ++fLine;
    else if (c > ' ') break;
    ++fPos;
  }
}

// Looks ahead without moving the position or the line. A zero byte in the file is skipped as a
// blank, so '\0' can only mean the end.
char TDfmLexer::PeekChar() const {
  size_t p = fPos;
  while (p < fBytes.size() && static_cast<unsigned char>(fBytes[p]) <= ' ') ++p;
  return p < fBytes.size() ? fBytes[p] : '\0';
}

std::string TDfmLexer::DecodeRaw(std::string_view raw) const { return DecodeDfmText(raw, fEncoding, fCodePage.CodePage); }

TDfmToken TDfmLexer::Next() {
  SkipBlanks();
  TDfmToken token;
  // Taken after the blanks, so that Begin and Line belong to the token's own first byte.
  token.Begin = fPos;
  token.Line = fLine;
  if (fPos >= fBytes.size()) {
    token.End = fPos;
    return token;
  }
  unsigned char c = static_cast<unsigned char>(fBytes[fPos]);
  if (c == '\'' || c == '#') {
    // A minus starts a number only with a digit or '$' right behind it; otherwise it ends up as an
    // invalid character below.
    ReadString(token);
  } else if (IsDigit(c) || c == '$' || (c == '-' && fPos + 1 < fBytes.size() &&
                                         (IsDigit(fBytes[fPos + 1]) || fBytes[fPos + 1] == '$'))) {
    ReadNumber(token);
  } else if (IsIdentStart(c)) {
    ReadIdentifier(token);
  } else {
    switch (c) {
      case ':': case '=': case '[': case ']': case '(': case ')': case '<': case '>':
      // An opening brace is returned as a plain symbol. The caller must then use ReadBinary, since
      // Next would read the hex data as numbers and names.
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

// Joins quoted parts and codes that touch, so 'it'#39's' is one token. It stops at any other byte,
// which leaves a " +" between parts to the caller.
void TDfmLexer::ReadString(TDfmToken& token) {
  token.Kind = TDfmTokenKind::String;
  std::string value;
  char32_t pendingHigh = 0;  // a UTF-16 high surrogate waiting for its low half
  // A high half that never gets its partner becomes U+FFFD. This runs before anything else is
  // added, to keep the order of characters.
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
            // Takes the text up to and including the first quote of a doubled pair, then steps
            // over the second: 'a''b' gives a'b.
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
      // Decoded only once the part is complete, so a doubled quote never splits what the decoder
      // sees.
      value += DecodeRaw(raw);
    } else if (c == '#') {
      ++fPos;
      uint64_t code = 0;
      size_t digits = 0;
      if (fPos < fBytes.size() && fBytes[fPos] == '$') {
        ++fPos;
        while (fPos < fBytes.size() && IsHexDigit(fBytes[fPos])) {
          code = code * 16 + HexValue(fBytes[fPos++]);
          // Checked after each digit, which also keeps code far from overflowing however many
          // digits follow.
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
        // #55357#56832 is D83D and DE00: 0x10000 + 0xF400 + 0x200 = U+1F600.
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
  const size_t numberEnd = fPos;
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
    token.FloatValue = numberEnd == fPos ? std::strtod(token.Text.c_str(), nullptr)
                                         : std::strtod(token.Text.substr(0, numberEnd - start).c_str(), nullptr);
    if (!std::isfinite(token.FloatValue)) Fail(fLine, "Number out of range");
  } else {
    token.Kind = TDfmTokenKind::Integer;
    token.IntValue = DecimalValue(fBytes.substr(start, numberEnd - start));
  }
}

int64_t TDfmLexer::DecimalValue(std::string_view text) const {
  // Straight from the digits: the magnitude may reach 2^63 for a negative number only.
  bool negative = !text.empty() && text[0] == '-';
  const uint64_t limit = negative ? uint64_t{1} << 63 : (uint64_t{1} << 63) - 1;
  uint64_t magnitude = 0;
  for (char c : text.substr(negative ? 1 : 0)) {
    uint64_t digit = static_cast<uint64_t>(c - '0');
    if (magnitude > (limit - digit) / 10) Fail(fLine, "Number out of range");
    magnitude = magnitude * 10 + digit;
  }
  return static_cast<int64_t>(negative ? 0 - magnitude : magnitude);
}

// Font.Charset is one token. In Item.5 the name ends before the dot, as a digit cannot start a
// part.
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

namespace {

// For each byte inside binary data: its upper-case digit, whether it is a hex digit, and
// whether it may not stand there (neither a digit nor a blank).
struct THexTable {
  char Upper[256];
  unsigned char IsDigit[256];
  unsigned char IsBad[256];
  THexTable() {
    for (int c = 0; c < 256; ++c) {
      bool hex = IsHexDigit(static_cast<unsigned char>(c));
      Upper[c] = static_cast<char>(hex && c >= 'a' ? c - 32 : c);
      IsDigit[c] = hex ? 1 : 0;
      // Control characters pass as blanks here, as they do in SkipBlanks.
      IsBad[c] = !hex && c > ' ' ? 1 : 0;
    }
  }
};
// Filled during static initialization, so binary data must not be read from another static
// object's constructor that may run earlier.
const THexTable kHex;

// Eight bytes of binary data at once: when all are hex digits, stores them upper-cased
// at out and returns true; else leaves them to the byte-by-byte table.
bool CopyEightHexDigits(const unsigned char* in, char* out) {
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  constexpr uint64_t kHigh = 0x80 * kOnes;
  uint64_t x;
  std::memcpy(&x, in, 8);
  if (x & kHigh) return false;
  // Letters (bit 6 set) lose bit 5: a-f become A-F; digits are left as they are.
  uint64_t upper = x & ~((x & 0x40 * kOnes) >> 1);
  // Each byte is below 0x80, so adding to it never carries into the next one.
  auto atLeast = [&](unsigned lo) { return (upper + (0x80 - lo) * kOnes) & kHigh; };
  uint64_t digit = atLeast('0') & ~atLeast('9' + 1);
  uint64_t letter = atLeast('A') & ~atLeast('F' + 1);
  if ((digit | letter) != kHigh) return false;
  std::memcpy(out, &upper, 8);
  return true;
}

}  // namespace

std::string TDfmLexer::ReadBinary(int& line, size_t& end) {
  line = fLine;
  // Up to the closing brace in one pass (a form's image data is most of its bytes): runs
  // of digits eight at a time, other bytes by table; where a byte does not belong, a
  // second pass finds it for the message.
  size_t close = fBytes.find('}', fPos);
  size_t stop = close == std::string_view::npos ? fBytes.size() : close;
  std::string digits(stop - fPos + 1, '\0');
  size_t n = 0, newlines = 0;
  unsigned char bad = 0;
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(fBytes.data());
  char* out = digits.data();
  for (const unsigned char *p = bytes + fPos, *last = bytes + stop; p < last;) {
    // Runs of digits (64 to a line as the IDE writes them) eight at a time.
    if (last - p >= 8 && CopyEightHexDigits(p, out + n)) {
      p += 8;
      n += 8;
      continue;
    }
    unsigned char c = *p++;
    out[n] = kHex.Upper[c];
    n += kHex.IsDigit[c];
    bad |= kHex.IsBad[c];
    newlines += c == '\n';
  }
  if (bad) {
    for (size_t i = fPos; i < stop && !kHex.IsBad[bytes[i]]; ++i)
      if (bytes[i] == '\n') ++fLine;
    Fail(fLine, "Hexadecimal digit or '}' expected in binary data");
  }
  fLine += static_cast<int>(newlines);
  fPos = stop;
  if (close == std::string_view::npos) Fail(fLine, "'}' expected but end of file found");
  ++fPos;
  digits.resize(n);
  end = fPos;
  if (digits.size() % 2 != 0) Fail(fLine, "Binary data has an odd number of hexadecimal digits");
  return digits;
}
