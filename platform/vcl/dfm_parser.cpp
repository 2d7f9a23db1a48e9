/*
 * Reads form file text into a tree of objects, properties and values, and supplies makers and
 * lookups for such values. ParseDfm and ParseDfmValue each run a TParser, a recursive descent over
 * TDfmLexer's tokens with one token of lookahead, and then insist that the input is used up. The
 * tree keeps byte ranges and line numbers of the input. A syntax error ends the parse with the
 * lexer's EReadError, so no partial tree is returned.
 */
#include "vcl/dfm_parser.h"

#include <array>
#include <cstring>
#include <strings.h>

#include "rtl/exceptions.h"
#include "vcl/internal/dfm_lexer.h"

namespace {

// The lengths first: most identifiers are no keyword.
bool SameText(const std::string& a, const char* b) {
  size_t n = std::strlen(b);
  return a.size() == n && strncasecmp(a.data(), b, n) == 0;
}

bool IsKeyword(const TDfmToken& t, const char* word) {
  return t.Kind == TDfmTokenKind::Identifier && SameText(t.Text, word);
}

bool IsObjectKeyword(const TDfmToken& t) {
  return IsKeyword(t, "object") || IsKeyword(t, "inherited") || IsKeyword(t, "inline");
}

bool IsSymbol(const TDfmToken& t, char c) { return t.Kind == TDfmTokenKind::Symbol && t.Symbol == c; }

// Between calls fTok holds the first token not yet used and fLex stands right behind it. Each
// Parse method is entered on the first token of its construct and leaves on the token after it.
class TParser {
public:
  TParser(std::string_view bytes, const std::string& fileName, TDfmLexer::TStart start = TDfmLexer::TStart::File)
      : fLex(bytes, fileName, start) {
    Advance();
  }

  TDfmLexer& Lexer() { return fLex; }

  std::unique_ptr<TDfmObject> ParseObject(int depth) {
    // Objects and the values inside them share this one depth count, which keeps deeply nested
    // input from exhausting the stack.
    if (depth > kDfmMaxNesting) fLex.Fail(fTok.Line, "Objects nested too deeply");
    auto obj = std::make_unique<TDfmObject>();
    if (!IsObjectKeyword(fTok)) fLex.Expected(fTok, "'object'");
    obj->Kind = IsKeyword(fTok, "object") ? TDfmObjectKind::Object
                : IsKeyword(fTok, "inherited") ? TDfmObjectKind::Inherited
                                               : TDfmObjectKind::Inline;
    obj->Line = fTok.Line;
    obj->KeywordRange = {fTok.Begin, fTok.End};
    obj->Range.Begin = fTok.Begin;
    Advance();
    if (fTok.Kind != TDfmTokenKind::Identifier) fLex.Expected(fTok, "Object name or class name");
    TDfmToken first = std::move(fTok);  // its text taken: the token is read anew next
    Advance();
    // Whether the first identifier is a name shows only now: "object Button1: TButton" has both,
    // "object TButton" a class alone.
    if (IsSymbol(fTok, ':')) {
      Advance();
      if (fTok.Kind != TDfmTokenKind::Identifier) fLex.Expected(fTok, "Class name");
      obj->Name = std::move(first.Text);
      obj->NameRange = {first.Begin, first.End};
      obj->ClassName = std::move(fTok.Text);
      obj->ClassRange = {fTok.Begin, fTok.End};
      Advance();
    } else {
      obj->ClassName = std::move(first.Text);
      obj->ClassRange = {first.Begin, first.End};
      // An empty range at the class name, where a name would stand.
      obj->NameRange = {first.Begin, first.Begin};
    }
    obj->HeaderRange = {obj->KeywordRange.Begin, obj->ClassRange.End};
    if (IsSymbol(fTok, '[')) {
      obj->Order = ParseOrder();
      // ParseOrder has just consumed the ']', so fLastEnd is its end.
      obj->HeaderRange.End = fLastEnd;
    }
    // Properties first, then child objects, then "end". A keyword followed by '=' is a
    // property that happens to carry that name.
    while (!((IsKeyword(fTok, "end") || IsObjectKeyword(fTok)) && !NextIsEquals())) {
      if (fTok.Kind == TDfmTokenKind::End) fLex.Expected(fTok, "'end'");
      obj->Properties.push_back(ParseProperty(depth));
    }
    while (!IsKeyword(fTok, "end")) {
      // Once a child has been read, a further property is an error.
      if (!IsObjectKeyword(fTok)) fLex.Expected(fTok, "'end'");
      obj->Children.push_back(ParseObject(depth + 1));
    }
    obj->EndRange = {fTok.Begin, fTok.End};
    obj->Range.End = fTok.End;
    Advance();
    return obj;
  }

  TDfmValue ParseValue(int depth) {
    if (depth > kDfmMaxNesting) fLex.Fail(fTok.Line, "Values nested too deeply");
    TDfmValue v;
    v.Line = fTok.Line;
    v.Range.Begin = fTok.Begin;
    switch (fTok.Kind) {
      case TDfmTokenKind::Integer:
        v.Kind = TDfmValueKind::Integer;
        v.Int = fTok.IntValue;
        v.Hex = fTok.Hex;
        v.Text = std::move(fTok.Text);
        Advance();
        break;
      case TDfmTokenKind::Float:
        v.Kind = TDfmValueKind::Float;
        v.Float = fTok.FloatValue;
        v.FloatSuffix = fTok.FloatSuffix;
        v.Text = std::move(fTok.Text);
        Advance();
        break;
      case TDfmTokenKind::Identifier:
        v.Kind = TDfmValueKind::Identifier;
        v.Text = std::move(fTok.Text);
        Advance();
        break;
      case TDfmTokenKind::String:
        v.Kind = TDfmValueKind::String;
        v.Text = std::move(fTok.Text);
        Advance();
        // Parts joined by + become one value whose range spans them all; 'a' 'b' without it are
        // two strings, and so two items of a list.
        while (IsSymbol(fTok, '+')) {
          Advance();
          if (fTok.Kind != TDfmTokenKind::String) fLex.Expected(fTok, "String");
          v.Text += fTok.Text;
          Advance();
        }
        break;
      case TDfmTokenKind::Symbol:
        if (fTok.Symbol == '[') {
          v.Kind = TDfmValueKind::Set;
          Advance();
          if (!IsSymbol(fTok, ']')) {
            for (;;) {
              // Checked before recursing, so strings and nested sets are refused, as is the
              // trailing comma in [a, ].
              if (fTok.Kind != TDfmTokenKind::Identifier && fTok.Kind != TDfmTokenKind::Integer)
                fLex.Expected(fTok, "Set element");
              v.Elements.push_back(ParseValue(depth + 1));
              if (IsSymbol(fTok, ']')) break;
              if (!IsSymbol(fTok, ',')) fLex.Expected(fTok, "',' or ']'");
              Advance();
            }
          }
          Advance();
        } else if (fTok.Symbol == '(') {
          v.Kind = TDfmValueKind::List;
          Advance();
          while (!IsSymbol(fTok, ')')) {
            if (fTok.Kind == TDfmTokenKind::End) fLex.Expected(fTok, "')'");
            v.Elements.push_back(ParseValue(depth + 1));
          }
          Advance();
        } else if (fTok.Symbol == '<') {
          v.Kind = TDfmValueKind::Collection;
          Advance();
          while (!IsSymbol(fTok, '>')) {
            if (!IsKeyword(fTok, "item")) fLex.Expected(fTok, "'item' or '>'");
            TDfmItem item;
            item.Line = fTok.Line;
            item.Range.Begin = fTok.Begin;
            Advance();
            if (IsSymbol(fTok, '[')) item.Order = ParseOrder();
            while (!(IsKeyword(fTok, "end") && !NextIsEquals())) {
              if (fTok.Kind == TDfmTokenKind::End) fLex.Expected(fTok, "'end'");
              item.Properties.push_back(ParseProperty(depth + 1));
            }
            item.Range.End = fTok.End;
            Advance();
            v.Items.push_back(std::move(item));
          }
          Advance();
        } else if (fTok.Symbol == '{') {
          v.Kind = TDfmValueKind::Binary;
          int line = 0;
          size_t end = 0;
          // The lexer stands right after '{' and must read the digits itself: Advance would cut
          // them into numbers and identifiers. fLastEnd is set by hand because Advance would take
          // it from the '{' still in fTok.
          v.Text = fLex.ReadBinary(line, end);
          fLastEnd = end;
          fTok = fLex.Next();
        } else {
          fLex.Expected(fTok, "Property value");
        }
        break;
      case TDfmTokenKind::End: fLex.Expected(fTok, "Property value");
    }
    // fTok is already the token after the value, so the end comes from fLastEnd; blanks between
    // the two stay out of the range.
    v.Range.End = fLastEnd;
    return v;
  }

  const TDfmToken& Token() const { return fTok; }

private:
  void Advance() {
    fLastEnd = fTok.End;
    fTok = fLex.Next();
  }

  // Looks at the raw bytes behind fTok, so no second token has to be held. This holds as long as
  // fTok is the last token read from fLex.
  bool NextIsEquals() const { return fLex.PeekChar() == '='; }

  int ParseOrder() {
    Advance();  // '['
    if (fTok.Kind != TDfmTokenKind::Integer) fLex.Expected(fTok, "Integer");
    // Checked on the 64-bit value before the cast to int. Negative numbers are refused; the writer
    // takes a negative Order as no index.
    if (fTok.IntValue < 0 || fTok.IntValue > 0x7FFFFFFF) fLex.Fail(fTok.Line, "Order index out of range");
    int order = static_cast<int>(fTok.IntValue);
    Advance();
    if (!IsSymbol(fTok, ']')) fLex.Expected(fTok, "']'");
    Advance();
    return order;
  }

  TDfmProperty ParseProperty(int depth) {
    if (fTok.Kind != TDfmTokenKind::Identifier) fLex.Expected(fTok, "Property name");
    TDfmProperty prop;
    prop.Name = std::move(fTok.Text);
    prop.NameRange = {fTok.Begin, fTok.End};
    prop.Line = fTok.Line;
    Advance();
    if (!IsSymbol(fTok, '=')) fLex.Expected(fTok, "'='");
    Advance();
    prop.Value = ParseValue(depth + 1);
    return prop;
  }

  TDfmLexer fLex;
  TDfmToken fTok;
  size_t fLastEnd = 0;
};

}  // namespace

// ---- Values -------------------------------------------------------------------------

TDfmValue TDfmValue::Integer(int64_t value) {
  TDfmValue v;
  v.Kind = TDfmValueKind::Integer;
  v.Int = value;
  // The writer prefers Text over Int, so the two must agree.
  v.Text = std::to_string(value);
  return v;
}

TDfmValue TDfmValue::FloatValue(double value, char suffix) {
  TDfmValue v;
  v.Kind = TDfmValueKind::Float;
  // Text stays empty, which makes the writer build the digits with FormatDfmFloat.
  v.Float = value;
  v.FloatSuffix = suffix;
  return v;
}

TDfmValue TDfmValue::Ident(std::string name) {
  TDfmValue v;
  v.Kind = TDfmValueKind::Identifier;
  v.Text = std::move(name);
  return v;
}

TDfmValue TDfmValue::Str(std::string text) {
  TDfmValue v;
  v.Kind = TDfmValueKind::String;
  v.Text = std::move(text);
  return v;
}

// The names become identifiers, not strings: akLeft and akTop are written [akLeft, akTop].
TDfmValue TDfmValue::SetOf(const std::vector<std::string>& names) {
  TDfmValue v;
  v.Kind = TDfmValueKind::Set;
  for (const std::string& n : names) v.Elements.push_back(Ident(n));
  return v;
}

TDfmValue TDfmValue::ListOf(std::vector<TDfmValue> items) {
  TDfmValue v;
  v.Kind = TDfmValueKind::List;
  v.Elements = std::move(items);
  return v;
}

TDfmValue TDfmValue::StringList(const std::vector<std::string>& lines) {
  std::vector<TDfmValue> items;
  for (const std::string& l : lines) items.push_back(Str(l));
  return ListOf(std::move(items));
}

// Takes the digits unchecked; the lexer, in contrast, hands over upper-case digits in an even
// number.
TDfmValue TDfmValue::BinaryHex(std::string hexDigits) {
  TDfmValue v;
  v.Kind = TDfmValueKind::Binary;
  v.Text = std::move(hexDigits);
  return v;
}

TDfmValue TDfmValue::BinaryOf(std::string_view bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string hex(bytes.size() * 2, '\0');
  char* out = hex.data();
  // The unsigned type keeps both indexes within 0 to 15: 0x4F gives '4' and 'F'. A negative char
  // would index before the table.
  for (unsigned char c : bytes) {
    *out++ = digits[c >> 4];
    *out++ = digits[c & 15];
  }
  return BinaryHex(std::move(hex));
}

TDfmValue TDfmValue::EmptyCollection() {
  TDfmValue v;
  v.Kind = TDfmValueKind::Collection;
  return v;
}

// The kind must fit too, so a quoted 'True' does not match the identifier True.
bool TDfmValue::IsIdent(const char* name) const {
  return Kind == TDfmValueKind::Identifier && SameText(Text, name);
}

// Undoes BinaryOf: the digits 4F give 4 * 16 + 15 = 79. An unpaired last digit is dropped by the
// halved size.
std::string TDfmValue::BinaryBytes() const {
  // Each digit's value by table (hex digits of either case; a byte that is none gives
  // what the arithmetic gives it).
  static const auto kNibble = [] {
    std::array<int, 256> table{};
    for (int i = 0; i < 256; ++i) {
      char c = static_cast<char>(i);
      table[i] = c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
    }
    return table;
  }();
  std::string bytes(Text.size() / 2, '\0');
  const auto* digits = reinterpret_cast<const unsigned char*>(Text.data());
  for (size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = static_cast<char>(kNibble[digits[2 * i]] * 16 + kNibble[digits[2 * i + 1]]);
  return bytes;
}

// The first match in file order wins and case is ignored; a dotted name such as Font.Name is
// matched whole. The pointer goes into Properties, so adding or removing entries can invalidate
// it; null means no such property.
const TDfmProperty* TDfmObject::FindProperty(const std::string& name) const {
  for (const TDfmProperty& p : Properties)
    if (strcasecmp(p.Name.c_str(), name.c_str()) == 0) return &p;
  return nullptr;
}

// ---- Parsing ------------------------------------------------------------------------

TDfmSyntax ParseDfm(std::string_view bytes, const std::string& fileName) {
  TParser parser(bytes, fileName);
  TDfmSyntax syntax;
  syntax.FileName = fileName;
  syntax.Encoding = parser.Lexer().Encoding();
  syntax.CodePage = parser.Lexer().CodePage();
  // The lexer chooses a code page from the bytes for Ansi input alone, so otherwise there is no
  // choice to report.
  if (syntax.Encoding == TDfmEncoding::Ansi) {
    syntax.CodePageChoice = parser.Lexer().CodePageChoice();
    syntax.CodePageGuessed = syntax.CodePageChoice->Guessed();
  }
  // The tree's ranges are offsets into these bytes, byte order mark included, so the copy must
  // stay unchanged for them to fit.
  syntax.Source = std::string(bytes);
  if (parser.Token().Kind == TDfmTokenKind::End) parser.Lexer().Expected(parser.Token(), "'object'");
  syntax.Root = parser.ParseObject(0);
  if (parser.Token().Kind != TDfmTokenKind::End) parser.Lexer().Expected(parser.Token(), "End of file");
  return syntax;
}

TDfmValue ParseDfmValue(std::string_view text, const std::string& fileName) {
  // With Piece a leading byte order mark is not skipped as in a file; its bytes count as ordinary
  // text. Ranges count from the start of this text.
  TParser parser(text, fileName, TDfmLexer::TStart::Piece);
  TDfmValue value = parser.ParseValue(0);
  if (parser.Token().Kind != TDfmTokenKind::End) parser.Lexer().Expected(parser.Token(), "End of value");
  return value;
}
