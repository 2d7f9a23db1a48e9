// Tokens of the text form file (.dfm), with the byte range and line of each, and the
// encodings such files come in.
//
// A text form file is one of:
//   - ASCII only (non-ASCII characters written as #nnn codes),
//   - raw Windows-1252 bytes (the ANSI files of older IDEs; any file that is not valid UTF-8),
//   - UTF-8, with or without a byte order mark (after a mark, any byte that is not part
//     of a UTF-8 sequence is read as Windows-1252).
// Text handed out (decoded strings, identifiers) is always UTF-8; byte ranges always refer
// to the file's own bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "rtl/text.h"

enum class TDfmEncoding {
  Ascii,    // only 7-bit bytes
  Ansi,     // raw Windows-1252 bytes (not valid UTF-8)
  Utf8,     // valid UTF-8 with non-ASCII bytes, no byte order mark
  Utf8Bom,  // UTF-8 after the EF BB BF mark
};

// Which encoding the bytes are in (see above).
TDfmEncoding DetectDfmEncoding(std::string_view bytes);

// Bytes of a file in that encoding as UTF-8 text.
std::string DecodeDfmText(std::string_view raw, TDfmEncoding encoding);
// Windows-1252 <-> UTF-8. Bytes 0x81, 0x8D, 0x8F, 0x90, 0x9D (undefined in the code page)
// map to U+0081 ... as the platform's conversion does.
std::string AnsiToUtf8(std::string_view ansi);
// The Windows-1252 byte of a code point, or -1 when the code page has none.
int AnsiByteOf(char32_t codePoint);
// Converts when every character has a byte in the code page; false otherwise.
bool Utf8ToAnsi(std::string_view utf8, std::string& ansi);
// The character a #nnn code stands for: codes up to 255 are Windows-1252 bytes (what
// the older IDEs wrote), larger ones Unicode code points.
char32_t DfmCharOfCode(uint32_t code);

void AppendUtf8(std::string& out, char32_t codePoint);
// Decodes one code point at pos (advancing it); invalid bytes decode as U+FFFD.
char32_t NextUtf8(std::string_view text, size_t& pos);

enum class TDfmTokenKind {
  End,         // end of the input
  Identifier,  // letters, digits, underscores, dots between parts (Font.Name, DM.Table1)
  Integer,     // decimal or $hex, optional leading '-'
  Float,       // digits with a fraction and/or exponent, optional suffix letter
  String,      // one run of quoted parts and #nnn codes glued together
  Symbol,      // one of : = [ ] ( ) < > { } , +
};

struct TDfmToken {
  TDfmTokenKind Kind = TDfmTokenKind::End;
  size_t Begin = 0;  // byte range in the file
  size_t End = 0;
  int Line = 1;      // line of the first byte (1-based)
  char Symbol = 0;   // Symbol tokens
  std::string Text;  // String: the decoded UTF-8 value; Identifier: UTF-8 spelling
  int64_t IntValue = 0;
  bool Hex = false;  // Integer written as $hex
  double FloatValue = 0;
  char FloatSuffix = 0;  // 's', 'c', 'd' or 0
};

// Splits the text into tokens on demand. Errors raise EReadError naming the file and line.
class TDfmLexer {
public:
  TDfmLexer(std::string_view bytes, std::string fileName);

  TDfmEncoding Encoding() const { return fEncoding; }
  size_t BodyStart() const { return fBodyStart; }  // after a byte order mark
  const std::string& FileName() const { return fFileName; }

  // The next token (skipping blanks and line breaks).
  TDfmToken Next();
  // The first byte after blanks and line breaks, without consuming anything; 0 at the end.
  char PeekChar() const;
  // Reads the hex digits of a binary value up to the closing '}' (consumed); the token
  // spans from the first digit to the brace.
  std::string ReadBinary(int& line, size_t& end);

  [[noreturn]] void Fail(int line, const std::string& message) const;
  // "<expected> expected but <description of token> found".
  [[noreturn]] void Expected(const TDfmToken& found, const std::string& expected) const;
  static std::string Describe(const TDfmToken& token);

private:
  void SkipBlanks();
  void ReadString(TDfmToken& token);
  void ReadNumber(TDfmToken& token);
  void ReadIdentifier(TDfmToken& token);
  std::string DecodeRaw(std::string_view raw) const;

  std::string_view fBytes;
  std::string fFileName;
  TDfmEncoding fEncoding;
  size_t fBodyStart = 0;
  size_t fPos = 0;
  int fLine = 1;
};

// Formats the message of a read error: "<file>, line <n>: <message>".
std::string DfmErrorText(const std::string& fileName, int line, const std::string& message);
