// The encodings text form files (.dfm) come in, and the text conversions between them.
//
// A text form file is one of:
//   - ASCII only (non-ASCII characters written as #nnn codes),
//   - raw 8-bit bytes (the ANSI files of older IDEs; any file that is not valid UTF-8), in
//     the code page of the machine that saved it (DfmCodePageOf),
//   - UTF-8, with or without a byte order mark (after a mark, any byte that is not part
//     of a UTF-8 sequence is read as Windows-1252).
// Text handed out (decoded strings, identifiers) is always UTF-8; byte ranges always refer
// to the file's own bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "rtl/text.h"

enum class TDfmEncoding {
  Ascii,    // only 7-bit bytes
  Ansi,     // raw 8-bit bytes of a Windows code page (not valid UTF-8)
  Utf8,     // valid UTF-8 with non-ASCII bytes, no byte order mark
  Utf8Bom,  // UTF-8 after the EF BB BF mark
};

// Which encoding the bytes are in (see above).
TDfmEncoding DetectDfmEncoding(std::string_view bytes);

// Bytes of a file in that encoding as UTF-8 text; the 8-bit bytes of an Ansi file are in
// codePage (a Windows code page).
std::string DecodeDfmText(std::string_view raw, TDfmEncoding encoding, int codePage = 1252);

// Where the code page of a form's 8-bit text was taken from, in the order it is looked
// for: the form's own font (its root's Charset, unless DEFAULT_CHARSET, which means the
// saving machine's default), the code page set for forms (the machine's), the fonts of its
// components (the set they name most), a guess
// from its 8-bit strings, and Windows-1252 when nothing says more. ANSI_CHARSET, on the
// root or a component, names Windows-1252 unless that plainly does not read the text.
enum class TDfmCodePageSource { FormFont, Setting, ComponentFonts, Guess, Fallback };

struct TDfmCodePageChoice {
  int CodePage = 1252;
  TDfmCodePageSource Source = TDfmCodePageSource::Fallback;
  std::string Charset;  // the character set named (FormFont, ComponentFonts) as written
  // Nothing the form or the user says names the code page.
  bool Guessed() const { return Source == TDfmCodePageSource::Guess || Source == TDfmCodePageSource::Fallback; }
};

// What the fonts of a form say: the root's Charset value as written ("" for none) and,
// for its components' fonts, how often each code page is named (by CodePageOfCharset).
struct TDfmCharsets {
  std::string Root;
  std::map<int, int> Components;
  std::map<int, std::string> ComponentNames;  // each code page's first value as written
  // Counts one Charset value as written (a name or a number); root or component.
  void Add(std::string_view value, bool root);
};

// The choice by the order above; eightBit is the form's 8-bit strings (a line each), which
// text and binary forms give alike, so a form reads the same in either format.
TDfmCodePageChoice ChooseDfmCodePage(const TDfmCharsets& charsets, std::string_view eightBit);
// The choice for a text form's bytes.
TDfmCodePageChoice DfmCodePageOfText(std::string_view bytes);
int DfmCodePageOf(std::string_view bytes);
// The choice in words: "1251, named by the form's font (RUSSIAN_CHARSET)".
std::string DescribeDfmCodePage(const TDfmCodePageChoice& choice);
// The code page of forms whose fonts name none (0: none set, guess). Starts from the
// environment variable ZORV_CODEPAGE.
int DfmDefaultCodePage();
void SetDfmDefaultCodePage(int codePage);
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

// Formats the message of a read error: "<file>, line <n>: <message>".
std::string DfmErrorText(const std::string& fileName, int line, const std::string& message);
