// The syntax tree of a form file: objects, their properties and values, each with the
// byte range it occupies in the file (so the edit model can change one value and keep
// every other byte) and the line it starts on (for messages).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vcl/dfm_encoding.h"

struct TDfmRange {
  size_t Begin = 0;
  size_t End = 0;  // one past the last byte
  size_t Length() const { return End - Begin; }
};

enum class TDfmValueKind {
  Integer,     // 42, -7, $FF
  Float,       // 1.5, 60.472480000000000000, 1.5c
  Identifier,  // True, False, nil, alClient, clBtnFace, Edit1, DM.Table1
  String,      // 'abc'#13#10'def' + 'ghi'
  Set,         // [akLeft, akTop]
  List,        // ( item item ... )
  Collection,  // < item ... end item ... end >
  Binary,      // { 0A1B... }
};

struct TDfmProperty;

// One item of a collection value: its properties (and an optional order [n]).
struct TDfmItem {
  TDfmRange Range;  // from "item" to its "end"
  int Line = 0;
  int Order = -1;
  uint8_t BinaryOrderType = 0;  // binary forms: the integer type the order was read as
  std::vector<TDfmProperty> Properties;
};

struct TDfmValue {
  TDfmValueKind Kind = TDfmValueKind::Identifier;
  TDfmRange Range;  // the whole value as written (all parts of a joined string)
  int Line = 0;
  // Integer/Float/Identifier: the spelling (UTF-8); String: the decoded text (UTF-8);
  // Binary: the data as upper-case hex digits.
  std::string Text;
  int64_t Int = 0;
  bool Hex = false;
  // Binary forms: the value type it was read with (vaInt16, vaWString, vaIdent ...), 0
  // for a value made here. A float read as an 80-bit extended keeps its mantissa in Int
  // and its sign and exponent in BinaryTop, a currency its 64-bit count in Int, so that
  // either is written back exactly.
  uint8_t BinaryType = 0;
  uint16_t BinaryTop = 0;
  double Float = 0;
  char FloatSuffix = 0;
  std::vector<TDfmValue> Elements;  // Set (identifiers or integers) and List items
  std::vector<TDfmItem> Items;      // Collection items

  static TDfmValue Integer(int64_t value);
  static TDfmValue FloatValue(double value, char suffix = 0);
  static TDfmValue Ident(std::string name);
  static TDfmValue Str(std::string text);
  static TDfmValue SetOf(const std::vector<std::string>& names);
  static TDfmValue ListOf(std::vector<TDfmValue> items);
  static TDfmValue StringList(const std::vector<std::string>& lines);
  static TDfmValue BinaryHex(std::string hexDigits);
  static TDfmValue BinaryOf(std::string_view bytes);
  static TDfmValue EmptyCollection();

  bool IsIdent(const char* name) const;  // identifier, letter case ignored
  // The data of a Binary value.
  std::string BinaryBytes() const;
};

struct TDfmProperty {
  std::string Name;  // dotted name as written (Font.Name)
  TDfmRange NameRange;
  int Line = 0;
  TDfmValue Value;
};

enum class TDfmObjectKind { Object, Inherited, Inline };

struct TDfmObject {
  TDfmObjectKind Kind = TDfmObjectKind::Object;
  std::string Name;       // may be empty (object TPage)
  std::string ClassName;
  int Order = -1;         // the [n] after the class
  uint8_t BinaryFlags = 0;      // binary forms: the flags byte as read (0: none)
  uint8_t BinaryOrderType = 0;  // binary forms: the integer type of the order
  int Line = 0;
  TDfmRange Range;        // from the keyword to the end of "end"
  TDfmRange KeywordRange;
  TDfmRange NameRange;    // empty range at the class when there is no name
  TDfmRange ClassRange;
  TDfmRange HeaderRange;  // keyword to the end of the class (or [n]); binary: to the end of the name
  TDfmRange EndRange;     // the "end" keyword; binary: the byte that ends the children
  std::vector<TDfmProperty> Properties;
  std::vector<std::unique_ptr<TDfmObject>> Children;

  const TDfmProperty* FindProperty(const std::string& name) const;
};

// A parsed form file.
struct TDfmSyntax {
  std::string FileName;
  TDfmEncoding Encoding = TDfmEncoding::Ascii;
  int CodePage = 1252;  // of the 8-bit bytes of an Ansi file (binary forms: of their 8-bit strings)
  bool Binary = false;  // read from a binary (TPF0) form
  // No Charset nor setting names the code page; it was guessed, or taken as 1252.
  bool CodePageGuessed = false;
  // Forms with 8-bit text (Ansi text, binary with 8-bit strings): how CodePage was chosen.
  std::optional<TDfmCodePageChoice> CodePageChoice;
  std::string Source;  // the file's bytes, which the ranges refer to
  // Binary forms: the 16-bit resource header before TPF0 (empty when none) and any bytes
  // after the root object, kept as they were.
  std::string ResourceHeader;
  std::string Trailer;
  std::unique_ptr<TDfmObject> Root;
};

// Parses text form bytes. Raises EReadError naming the file, the line and what was expected.
TDfmSyntax ParseDfm(std::string_view bytes, const std::string& fileName = "");
// Parses one value on its own (the text of a kept, undeclared property).
TDfmValue ParseDfmValue(std::string_view text, const std::string& fileName = "");

// Deepest nesting of objects, lists and collections accepted.
constexpr int kDfmMaxNesting = 200;
