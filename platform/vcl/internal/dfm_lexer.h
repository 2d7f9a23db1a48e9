// Tokens of the text form file (.dfm), with the byte range and line of each: the form
// file parser's own, not part of the layer's interface.
#pragma once

#ifndef ZORV_INSIDE_VCL
#error "vcl/internal headers are the vcl layer's own: use its public headers"
#endif

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "vcl/dfm_encoding.h"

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
  // A whole file may start with a byte order mark; a piece of one (a single value) may not,
  // so there the same bytes are characters of its text.
  enum class TStart { File, Piece };
  TDfmLexer(std::string_view bytes, std::string fileName, TStart start = TStart::File);

  TDfmEncoding Encoding() const { return fEncoding; }
  int CodePage() const { return fCodePage.CodePage; }  // of the 8-bit bytes of an Ansi file
  const TDfmCodePageChoice& CodePageChoice() const { return fCodePage; }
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
  // The value of a decimal integer's text ("-42"); raises "Number out of range" beyond 64 bits.
  int64_t DecimalValue(std::string_view text) const;
  void ReadIdentifier(TDfmToken& token);
  std::string DecodeRaw(std::string_view raw) const;

  std::string_view fBytes;
  std::string fFileName;
  TDfmEncoding fEncoding;
  TDfmCodePageChoice fCodePage;
  size_t fBodyStart = 0;
  size_t fPos = 0;
  int fLine = 1;
};
