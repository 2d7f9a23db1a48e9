// Writing values of form files in the IDE's layout:
//   - two blanks of indentation a level;
//   - strings in quoted parts, control characters and the quote as #nnn codes; a string
//     longer than 64 characters starts on the next line at indent + 2 and is cut every
//     64 characters into parts joined with " +" at the end of the line;
//   - lists "(" with one item a line at indent + 2, the ")" glued to the last item;
//   - collections "<" with "item" ... "end" at indent + 2 and the items' properties at
//     indent + 4, the ">" glued to the last "end"; empty "<>";
//   - binary data "{" with 64 hex digits a line at indent + 2, the "}" glued to the last;
//   - sets "[a, b]"; floats with 18 decimals (60.472480000000000000).
// Non-ASCII characters are written per TDfmTextStyle: as #nnn codes (the default; the
// file stays ASCII, and every IDE reads it: nnn is the Windows-1252 byte when the code
// page has the character, else the Unicode code point), as raw bytes of the file's code page (ANSI
// files; a character it lacks as a code), or as raw UTF-8 (UTF-8 files).
#pragma once

#include <string>

#include "vcl/dfm_parser.h"

enum class TDfmTextStyle { Codes, Ansi, Utf8 };

struct TDfmFormat {
  TDfmTextStyle Style = TDfmTextStyle::Codes;
  std::string LineBreak = "\r\n";
  int CodePage = 1252;  // of the raw bytes of the Ansi style
};

// The text that follows "Name = " on a property line indented by indent blanks (it may
// run over several lines; no line break after it).
std::string FormatDfmValue(const TDfmValue& value, int indent, const TDfmFormat& format);
// A whole property line (indentation, "Name = value", line break).
std::string FormatDfmProperty(const std::string& name, const TDfmValue& value, int indent, const TDfmFormat& format);
// A string value on one logical value (parts cut at 64 characters as above).
std::string FormatDfmString(const std::string& utf8, int indent, const TDfmFormat& format);
// A float as the IDE writes it: the shortest digits that read back exactly, the fraction
// padded to 18 decimals; very large or small values in exponent form; suffix appended.
std::string FormatDfmFloat(double value, char suffix = 0);
// A name (identifier) in the style's encoding.
std::string FormatDfmName(const std::string& utf8, const TDfmFormat& format);
