// The text form file's syntax tree: every value form, object headers, positions of each
// part in the file's own bytes, encodings, and the errors bad input gives.
#include <gtest/gtest.h>

#include <ostream>

#include <cctype>
#include <string>

#include "vcl/dfm_parser.h"
#include "rtl/exceptions.h"
#include "tests/support/expect_raises.h"

namespace {

// The value of the first property of a one-object file whose only property is "P = <text>".
TDfmValue ValueOf(const std::string& valueText) {
  TDfmSyntax syntax = ParseDfm("object A: TA\n  P = " + valueText + "\nend\n", "a.dfm");
  // A gtest ASSERT returns from its function without a value, so it cannot be used in a function
  // that returns one. After a failed check here the code runs on, and at() throws on an empty list
  // instead of reading past its end.
  EXPECT_EQ(syntax.Root->Properties.size(), 1u);
  // Returned as a copy, because the syntax tree and its Source are gone once this function ends.
  // Offsets in the copy's Range therefore have no text left to be looked up in.
  return syntax.Root->Properties.at(0).Value;
}

// Cuts the bytes of a range out of the tree's own Source, so a test can compare positions with
// readable text instead of with numbers. Begin is a byte offset, not a character count, and substr
// throws if it lies past the end.
std::string Slice(const TDfmSyntax& syntax, TDfmRange range) {
  return syntax.Source.substr(range.Begin, range.Length());
}

// One row of the value table, filled by position: a Float row has to write a 0 for integer before
// it can give real. The name becomes part of the test's name, so it must be unique in the table
// and made of letters and digits.
struct ScalarCase {
  const char* name;
  const char* text;
  TDfmValueKind kind;
  // For numbers this is the spelling in the file, so "$FF" stays "$FF" and "2.5c" keeps its
  // suffix. For strings it is the UTF-8 result, with quotes, codes and plus signs resolved.
  std::string decoded;  // Text of the value
  int64_t integer = 0;
  double real = 0;
};
// gtest finds this overload through the argument's type, so it has to stay in the same namespace
// as ScalarCase. Without it a failure would print the struct's raw bytes.
void PrintTo(const ScalarCase& c, std::ostream* os) { *os << c.name; }

class DfmScalarValue : public testing::TestWithParam<ScalarCase> {};

TEST_P(DfmScalarValue, ParsesToKindAndValue) {
  const ScalarCase& c = GetParam();
  TDfmValue v = ValueOf(c.text);
  EXPECT_EQ(v.Kind, c.kind);
  EXPECT_EQ(v.Text, c.decoded);
  // The numeric fields are compared just for the kind that fills them; the other rows leave
  // integer and real at 0, which says nothing about Int or Float. "34700d" goes through the Float
  // branch although it has no decimal point, because its suffix makes it a Float.
  if (c.kind == TDfmValueKind::Integer) {
    EXPECT_EQ(v.Int, c.integer);
  }
  if (c.kind == TDfmValueKind::Float) {
    EXPECT_DOUBLE_EQ(v.Float, c.real);
  }
}

// The string rows fix how codes become characters. #227 gives U+00E3, bytes C3 A3, but #128 is
// read through Windows-1252 and gives the euro sign U+20AC. #55357#56832 is D83D and DE00, two
// UTF-16 halves that must be joined into U+1F600, four bytes, not encoded one by one.
// "-$8000000000000000" needs its sign taken into account before the range check, since the
// magnitude alone is one more than INT64_MAX.
INSTANTIATE_TEST_SUITE_P(
    Values, DfmScalarValue,
    testing::Values(
        ScalarCase{"Integer", "42", TDfmValueKind::Integer, "42", 42},
        ScalarCase{"NegativeInteger", "-7", TDfmValueKind::Integer, "-7", -7},
        ScalarCase{"HexInteger", "$FF", TDfmValueKind::Integer, "$FF", 255},
        ScalarCase{"NegativeHex", "-$10", TDfmValueKind::Integer, "-$10", -16},
        ScalarCase{"SmallestInt64Hex", "-$8000000000000000", TDfmValueKind::Integer, "-$8000000000000000",
                   INT64_MIN},
        ScalarCase{"Float", "60.472480000000000000", TDfmValueKind::Float, "60.472480000000000000", 0, 60.47248},
        ScalarCase{"FloatExponent", "1.5E-7", TDfmValueKind::Float, "1.5E-7", 0, 1.5e-7},
        ScalarCase{"FloatSuffix", "2.5c", TDfmValueKind::Float, "2.5c", 0, 2.5},
        ScalarCase{"IntegerWithDateSuffix", "34700d", TDfmValueKind::Float, "34700d", 0, 34700},
        ScalarCase{"IntegerWithCurrencySuffix", "-25000C", TDfmValueKind::Float, "-25000C", 0, -25000},
        ScalarCase{"True", "True", TDfmValueKind::Identifier, "True"},
        ScalarCase{"Nil", "nil", TDfmValueKind::Identifier, "nil"},
        ScalarCase{"Colour", "clBtnFace", TDfmValueKind::Identifier, "clBtnFace"},
        ScalarCase{"OtherModule", "DM.dsCustomers", TDfmValueKind::Identifier, "DM.dsCustomers"},
        ScalarCase{"String", "'abc'", TDfmValueKind::String, "abc"},
        ScalarCase{"EmptyString", "''", TDfmValueKind::String, ""},
        ScalarCase{"DoubledQuote", "'it''s'", TDfmValueKind::String, "it's"},
        ScalarCase{"AnsiCode", "'Padr'#227'o'", TDfmValueKind::String, "Padr\xC3\xA3o"},
        ScalarCase{"AnsiHighCode", "#128", TDfmValueKind::String, "\xE2\x82\xAC"},  // euro sign
        ScalarCase{"LineBreakCodes", "'a'#13#10'b'", TDfmValueKind::String, "a\r\nb"},
        ScalarCase{"HexCode", "#$41#$E3", TDfmValueKind::String, "A\xC3\xA3"},
        ScalarCase{"UnicodeCode", "#1044#1072", TDfmValueKind::String, "\xD0\x94\xD0\xB0"},
        ScalarCase{"SurrogatePair", "#55357#56832", TDfmValueKind::String, "\xF0\x9F\x98\x80"},
        ScalarCase{"JoinedParts", "\n    'first part ' +\n    'second'", TDfmValueKind::String,
                   "first part second"}),
    [](const testing::TestParamInfo<ScalarCase>& info) { return std::string(info.param.name); });

TEST(DfmParser, SetsListsCollectionsAndBinary) {
  TDfmSyntax s = ParseDfm(
      "object F: TF\n"
      "  Anchors = [akLeft, akTop]\n"
      "  Empty = []\n"
      "  Lines.Strings = (\n"
      "    'one'\n"
      "    'two')\n"
      "  Columns = <\n"
      "    item\n"
      "      Title.Caption = 'Id'\n"
      "      Width = 40\n"
      "    end\n"
      "    item [3]\n"
      "    end>\n"
      "  None = <>\n"
      "  Data = {\n"
      "    0A1b\n"
      "    FF}\n"
      "end\n");
  const auto& p = s.Root->Properties;
  // Stops the test here if a property is missing, since the lines below index up to p[5] without a
  // check.
  ASSERT_EQ(p.size(), 6u);
  EXPECT_EQ(p[0].Value.Kind, TDfmValueKind::Set);
  ASSERT_EQ(p[0].Value.Elements.size(), 2u);
  EXPECT_EQ(p[0].Value.Elements[1].Text, "akTop");
  EXPECT_TRUE(p[1].Value.Elements.empty());
  EXPECT_EQ(p[2].Name, "Lines.Strings");
  EXPECT_EQ(p[2].Value.Kind, TDfmValueKind::List);
  ASSERT_EQ(p[2].Value.Elements.size(), 2u);
  EXPECT_EQ(p[2].Value.Elements[1].Text, "two");
  EXPECT_EQ(p[3].Value.Kind, TDfmValueKind::Collection);
  ASSERT_EQ(p[3].Value.Items.size(), 2u);
  EXPECT_EQ(p[3].Value.Items[0].Properties[0].Name, "Title.Caption");
  EXPECT_EQ(p[3].Value.Items[0].Properties[1].Value.Int, 40);
  // The number in brackets after "item" is kept as Order; the item itself is empty, which is
  // valid.
  EXPECT_EQ(p[3].Value.Items[1].Order, 3);
  EXPECT_TRUE(p[4].Value.Items.empty());
  EXPECT_EQ(p[5].Value.Kind, TDfmValueKind::Binary);
  // The line break between "0A1b" and "FF" vanishes and the lower-case b is raised, so Text is one
  // run of upper-case digits. BinaryBytes then turns the six digits into three bytes.
  EXPECT_EQ(p[5].Value.Text, "0A1BFF");
  EXPECT_EQ(p[5].Value.BinaryBytes(), std::string("\x0A\x1B\xFF", 3));
}

// Image data as the IDE writes it (64 digits a line) and not (either case, odd line
// lengths, no blanks): the digits upper-cased in order, the lines after it counted.
TEST(DfmParser, LongBinaryData) {
  const std::string digits = "0123456789abcdefABCDEF";
  std::string data, expected;
  for (int i = 0; i < 5000; ++i) {
    std::string chunk;
    // The step of 3 shares no factor with the 22 digits, so 64 steps pass through all of them in
    // both cases, and i * 7 shifts the starting point from line to line.
    for (int k = 0; k < 64; ++k) chunk += digits[(i * 7 + k * 3) % digits.size()];
    // The new length is at most 60, so resize shortens and never pads with zero bytes. At i = 5 it
    // leaves 10 digits; at i = 2139, a multiple of 31, it leaves none, which puts a blank line
    // inside the data. Even lengths matter because an odd total is an error.
    if (i % 97 == 5) chunk.resize(2 * (i % 31));  // a short line, even length
    // Line endings and indentation alternate: CR LF with spaces for odd i, a bare LF with a tab
    // for even i. Both must count as one line.
    data += (i % 2 ? "\r\n      " : "\n\t") + chunk;
    for (char c : chunk) expected += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  TDfmSyntax s = ParseDfm("object A: TA\n  Data = {" + data + "}\n  Left = 1\nend\n");
  ASSERT_EQ(s.Root->Properties.size(), 2u);
  EXPECT_EQ(s.Root->Properties[0].Value.Text, expected);
  EXPECT_EQ(s.Root->Properties[1].Line, 5003);
  // The round trip: digits to bytes and back through BinaryOf must give the same upper-case text.
  EXPECT_EQ(TDfmValue::BinaryOf(s.Root->Properties[0].Value.BinaryBytes()).Text, expected);
  // Without blanks and in one piece, a length not a multiple of eight.
  EXPECT_EQ(ValueOf("{" + std::string(1002, 'a') + "}").Text, std::string(1002, 'A'));
}

// A byte that is no digit deep inside long data, in a run of digits or alone, is reported
// on its own line.
TEST(DfmParser, ABadByteDeepInsideBinaryData) {
  const std::string line = "\n    " + std::string(64, 'F');
  // Most of these are the ASCII neighbours of the digit ranges, where a comparison off by one
  // would let them through: "/" and ":" around 0 to 9, "@" and "G" around A to F, "`" and "g"
  // around a to f.
  for (const std::string bad : {"G", "\xC3\xA3", "g", ":", "@", "`", "/", "\x7F", "\x01x"}) {
    // The offsets lie on both sides of an eight-digit boundary, at the start and near the end. 62
    // is the largest that still leaves room for a two-byte entry within the 64 digits.
    for (size_t at : {0u, 7u, 8u, 31u, 62u}) {
      std::string broken = line;
      // The digits begin at index 5, after the line break and four spaces. As many bytes are
      // replaced as are put in, so the line keeps its length.
      broken.replace(5 + at, bad.size(), bad);
      std::string text = "object A: TA\n  D = {";
      for (int i = 0; i < 300; ++i) text += i == 250 ? broken : line;
      text += "}\nend\n";
      EXPECT_RAISES(ParseDfm(text, "Unit1.dfm"), EReadError,
                    "Unit1.dfm, line 253: Hexadecimal digit or '}' expected in binary data")
          << bad << " at " << at;
    }
  }
}

// The limits of 64-bit integers, decimal and hex, and quotes doubled inside strings.
TEST(DfmParser, IntegerLimitsAndDoubledQuotes) {
  struct Case {
    const char* text;
    int64_t value;
  };
  // The lowest decimal value has a magnitude one above INT64_MAX, so it must be accepted with its
  // minus sign though the same digits without it are out of range. "-0" gives 0 but keeps its sign
  // in Text.
  for (const Case& c : {Case{"9223372036854775807", INT64_MAX}, Case{"-9223372036854775808", INT64_MIN},
                        Case{"$7FFFFFFFFFFFFFFF", INT64_MAX}, Case{"0", 0}, Case{"-0", 0}}) {
    TDfmValue v = ValueOf(c.text);
    EXPECT_EQ(v.Kind, TDfmValueKind::Integer) << c.text;
    EXPECT_EQ(v.Int, c.value) << c.text;
    EXPECT_EQ(v.Text, c.text);
  }
  // One step past the limit on either side has to be an error, not a value that wraps round or
  // turns into a Float.
  for (const char* text : {"9223372036854775808", "-9223372036854775809"})
    EXPECT_RAISES(ParseDfm(std::string("object A: TA\n  N = ") + text + "\nend", "Unit1.dfm"), EReadError,
                  "Unit1.dfm, line 2: Number out of range")
        << text;
  struct Quoted {
    const char* text;
    const char* decoded;
  };
  // Within quotes a pair stands for one quote, so "''''" is an opening quote, a pair and a closing
  // quote: one character. "'x'''#39''''" joins x', the quote from code 39 and another single quote
  // into x'''.
  for (const Quoted& q :
       {Quoted{"''''", "'"}, Quoted{"''''''", "''"}, Quoted{"'a''''b'", "a''b"}, Quoted{"'''a'''", "'a'"},
        Quoted{"'x'''#39''''", "x'''"}, Quoted{"'it''s' + ' ''ok'''", "it's 'ok'"}}) {
    TDfmValue v = ValueOf(q.text);
    EXPECT_EQ(v.Kind, TDfmValueKind::String) << q.text;
    EXPECT_EQ(v.Text, q.decoded) << q.text;
  }
}

TEST(DfmParser, ObjectHeadersAndNesting) {
  // Keywords are accepted in any mix of case, as "OBJECT" and "Inline" show, and the last "end"
  // needs no line break after it.
  TDfmSyntax s = ParseDfm(
      "inherited F2: TF2\n"
      "  OBJECT Panel1: TPanel\n"
      "    object TPage\n"
      "    end\n"
      "  end\n"
      "  Inline Frame1: TFrame1 [2]\n"
      "    inherited Button1: TButton\n"
      "    end\n"
      "  end\n"
      "end");
  // A reference into the tree, as are panel and frame below, so s has to outlive them all.
  const TDfmObject& root = *s.Root;
  EXPECT_EQ(root.Kind, TDfmObjectKind::Inherited);
  EXPECT_EQ(root.Name, "F2");
  EXPECT_EQ(root.ClassName, "TF2");
  ASSERT_EQ(root.Children.size(), 2u);
  const TDfmObject& panel = *root.Children[0];
  EXPECT_EQ(panel.Kind, TDfmObjectKind::Object);
  ASSERT_EQ(panel.Children.size(), 1u);
  // With no colon in the header, the one identifier is the class and the name stays empty.
  EXPECT_EQ(panel.Children[0]->Name, "");
  EXPECT_EQ(panel.Children[0]->ClassName, "TPage");
  const TDfmObject& frame = *root.Children[1];
  EXPECT_EQ(frame.Kind, TDfmObjectKind::Inline);
  EXPECT_EQ(frame.Order, 2);
  EXPECT_EQ(frame.Line, 6);
  // The header range takes in the bracketed order but neither the indentation before it nor the
  // line break after it.
  EXPECT_EQ(Slice(s, frame.HeaderRange), "Inline Frame1: TFrame1 [2]");
  EXPECT_EQ(frame.Children[0]->Kind, TDfmObjectKind::Inherited);
}

TEST(DfmParser, PropertyNamedLikeAKeyword) {
  // "Inline" and "End" followed by "=" are property names; the same words without it open or close
  // an object. If "End" were taken as a keyword at once, the object would be closed before its
  // child.
  TDfmSyntax s = ParseDfm("object A: TA\n  Inline = True\n  End = 1\n  object B: TB\n  end\nend\n");
  ASSERT_EQ(s.Root->Properties.size(), 2u);
  EXPECT_EQ(s.Root->Properties[0].Name, "Inline");
  EXPECT_EQ(s.Root->Properties[1].Name, "End");
  EXPECT_EQ(s.Root->Children.size(), 1u);
}

TEST(DfmParser, RangesCoverTheBytesAsWritten) {
  const std::string text =
      "object Form1: TForm1\r\n"
      "  Caption = 'a' +\r\n"
      "    'b'\r\n"
      "  Items.Strings = (\r\n"
      "    'x')\r\n"
      "  object Button1: TButton\r\n"
      "    Left = 8\r\n"
      "  end\r\n"
      "end\r\n";
  TDfmSyntax s = ParseDfm(text);
  const TDfmObject& root = *s.Root;
  EXPECT_EQ(Slice(s, root.NameRange), "Form1");
  EXPECT_EQ(Slice(s, root.ClassRange), "TForm1");
  EXPECT_EQ(Slice(s, root.Properties[0].NameRange), "Caption");
  // A joined string's range runs from the first quote to the last, with the plus sign, line break
  // and indentation between them, while its Text would be just "ab".
  EXPECT_EQ(Slice(s, root.Properties[0].Value.Range), "'a' +\r\n    'b'");
  EXPECT_EQ(Slice(s, root.Properties[1].Value.Range), "(\r\n    'x')");
  EXPECT_EQ(root.Properties[1].Line, 4);
  const TDfmObject& button = *root.Children[0];
  EXPECT_EQ(Slice(s, button.Range), "object Button1: TButton\r\n    Left = 8\r\n  end");
  EXPECT_EQ(Slice(s, button.EndRange), "end");
  EXPECT_EQ(button.Properties[0].Value.Line, 7);
  // The root's range stops right after its "end", so the final CR LF, two bytes, is taken off the
  // expected text.
  EXPECT_EQ(Slice(s, root.Range), text.substr(0, text.size() - 2));
}

TEST(DfmParser, Encodings) {
  // Raw Windows-1252 bytes (not valid UTF-8): decoded to UTF-8.
  TDfmSyntax ansi = ParseDfm("object A: TA\n  Caption = 'Padr\xE3o \x80'\nend\n");
  // E3 followed by "o" is not a valid UTF-8 sequence, which is what marks the text as Ansi; byte
  // 80 then becomes the euro sign.
  EXPECT_EQ(ansi.Encoding, TDfmEncoding::Ansi);
  EXPECT_EQ(ansi.Root->Properties[0].Value.Text, "Padr\xC3\xA3o \xE2\x82\xAC");
  // UTF-8 without and with a byte order mark: kept as it is; ranges count the mark.
  const std::string body = "object A: TA\n  Caption = 'Padr\xC3\xA3o'\nend\n";
  TDfmSyntax utf8 = ParseDfm(body);
  EXPECT_EQ(utf8.Encoding, TDfmEncoding::Utf8);
  EXPECT_EQ(utf8.Root->Properties[0].Value.Text, "Padr\xC3\xA3o");
  TDfmSyntax bom = ParseDfm("\xEF\xBB\xBF" + body);
  EXPECT_EQ(bom.Encoding, TDfmEncoding::Utf8Bom);
  EXPECT_EQ(bom.Root->Properties[0].Value.Text, "Padr\xC3\xA3o");
  // The mark is three bytes long, so "object" starts at offset 3 of Source.
  EXPECT_EQ(bom.Root->Range.Begin, 3u);
  // A mark before bytes that are not UTF-8: those bytes are Windows-1252.
  TDfmSyntax mixed = ParseDfm("\xEF\xBB\xBFobject A: TA\n  Caption = 'Padr\xC3\xA3o \xE3\x94'\nend\n");
  // Decoding goes sequence by sequence: the valid pair C3 A3 stays one character, while E3 and 94,
  // which form no valid sequence before the quote, are converted singly to U+00E3 and U+201D.
  // Reading the whole file as Windows-1252 would have split the first pair in two.
  EXPECT_EQ(mixed.Root->Properties[0].Value.Text, "Padr\xC3\xA3o \xC3\xA3\xE2\x80\x9D");
  EXPECT_EQ(ParseDfm("object A: TA\nend").Encoding, TDfmEncoding::Ascii);
  // A name in UTF-8.
  EXPECT_EQ(ParseDfm("object Bot\xC3\xA3o: TButton\nend").Root->Name, "Bot\xC3\xA3o");
}

struct ErrorCase {
  const char* name;
  const char* text;
  const char* message;  // the whole message, file and line included
};
void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }

class DfmParseError : public testing::TestWithParam<ErrorCase> {};

// The line expected is the one where the parser meets the offending token, which can be later than
// the construct it belongs to.
TEST_P(DfmParseError, NamesFileLineAndWhatWasExpected) {
  EXPECT_RAISES(ParseDfm(GetParam().text, "Unit1.dfm"), EReadError, GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Errors, DfmParseError,
    testing::Values(
        ErrorCase{"Empty", "", "Unit1.dfm, line 1: 'object' expected but end of file found"},
        ErrorCase{"NotAnObject", "form A: TA\nend", "Unit1.dfm, line 1: 'object' expected but identifier 'form' found"},
        ErrorCase{"MissingClass", "object A: 5\nend", "Unit1.dfm, line 1: Class name expected but number found"},
        ErrorCase{"UnterminatedString", "object A: TA\n  Caption = 'abc\nend",
                  "Unit1.dfm, line 2: Unterminated string"},
        ErrorCase{"MissingEnd", "object A: TA\n  Left = 1\n", "Unit1.dfm, line 3: 'end' expected but end of file found"},
        ErrorCase{"MissingEquals", "object A: TA\n  Left 1\nend", "Unit1.dfm, line 2: '=' expected but number found"},
        ErrorCase{"UnknownValueForm", "object A: TA\n  Left = ;\nend", "Unit1.dfm, line 2: Invalid character ';'"},
        ErrorCase{"ValueMissing", "object A: TA\n  Left = )\nend",
                  "Unit1.dfm, line 2: Property value expected but ')' found"},
        ErrorCase{"PropertyAfterChild", "object A: TA\n  object B: TB\n  end\n  Left = 1\nend",
                  "Unit1.dfm, line 4: 'end' expected but identifier 'Left' found"},
        ErrorCase{"TruncatedList", "object A: TA\n  L = (\n    'a'\n",
                  "Unit1.dfm, line 4: ')' expected but end of file found"},
        ErrorCase{"TruncatedCollection", "object A: TA\n  C = <\n    item\n",
                  "Unit1.dfm, line 4: 'end' expected but end of file found"},
        ErrorCase{"CollectionWithoutItem", "object A: TA\n  C = <\n    Width = 1\n  end>\nend",
                  "Unit1.dfm, line 3: 'item' or '>' expected but identifier 'Width' found"},
        ErrorCase{"UnclosedSet", "object A: TA\n  S = [a b]\nend",
                  "Unit1.dfm, line 2: ',' or ']' expected but identifier 'b' found"},
        ErrorCase{"TruncatedBinary", "object A: TA\n  D = {\n    0A0B", "Unit1.dfm, line 3: '}' expected but end of file found"},
        ErrorCase{"OddBinary", "object A: TA\n  D = {0A0}\nend",
                  "Unit1.dfm, line 2: Binary data has an odd number of hexadecimal digits"},
        ErrorCase{"BadBinaryDigit", "object A: TA\n  D = {0G}\nend",
                  "Unit1.dfm, line 2: Hexadecimal digit or '}' expected in binary data"},
        ErrorCase{"DanglingPlus", "object A: TA\n  S = 'a' +\nend",
                  "Unit1.dfm, line 3: String expected but identifier 'end' found"},
        ErrorCase{"EmptyCode", "object A: TA\n  S = 'a'#\nend", "Unit1.dfm, line 2: Character code expected after '#'"},
        ErrorCase{"HugeCode", "object A: TA\n  S = #99999999\nend", "Unit1.dfm, line 2: Invalid character code"},
        ErrorCase{"IntegerOverflow", "object A: TA\n  N = 99999999999999999999\nend",
                  "Unit1.dfm, line 2: Number out of range"},
        ErrorCase{"TextAfterEnd", "object A: TA\nend\nobject B: TB\nend",
                  "Unit1.dfm, line 3: End of file expected but identifier 'object' found"}),
    [](const testing::TestParamInfo<ErrorCase>& info) { return std::string(info.param.name); });

TEST(DfmParser, ALongTokenIsCutInTheMessage) {
  // One text has the long token as an identifier where a keyword belongs, the other as a run of
  // letters stuck to a number.
  for (const std::string& text : {std::string(100000, 'f') + " A: TA\nend", "object A: TA\n  Left = 1" + std::string(100000, 'x') +
                                                                               "\nend"}) {
    try {
      ParseDfm(text, "Unit1.dfm");
      FAIL() << "no error";
    } catch (const EReadError& e) {
      EXPECT_LT(e.Message().size(), 200u) << e.Message().substr(0, 300);
      // rfind with position 0 can match at the very start alone, so this tests the prefix: cutting
      // the token must not cost the file name and line.
      EXPECT_EQ(e.Message().rfind("Unit1.dfm, line ", 0), 0u) << e.Message().substr(0, 300);
    }
  }
}

TEST(DfmParser, DeepNestingIsAnErrorNotACrash) {
  std::string text;
  // Every header opens an object inside the one before, 5000 levels deep; the brackets below do
  // the same for lists. The outcome must be an EReadError the caller can catch, which running out
  // of stack is not.
  for (int i = 0; i < 5000; ++i) text += "object A: TA\n";
  EXPECT_THROW(ParseDfm(text), EReadError);
  std::string lists = "object A: TA\n  L = " + std::string(5000, '(');
  EXPECT_THROW(ParseDfm(lists), EReadError);
}

TEST(DfmParser, SingleValue) {
  TDfmValue v = ParseDfmValue("[akLeft, akTop]");
  EXPECT_EQ(v.Kind, TDfmValueKind::Set);
  // The whole text must be one value, so a second token after it is an error.
  EXPECT_THROW(ParseDfmValue("1 2"), EReadError);
  // A value is a piece of a file, never a file: bytes like a byte order mark at its start
  // are its own characters (an identifier of two U+FEFF lost one of them on each save).
  const std::string marks = "\xEF\xBB\xBF\xEF\xBB\xBF";
  TDfmValue kept = ParseDfmValue(marks);
  EXPECT_EQ(kept.Kind, TDfmValueKind::Identifier);
  EXPECT_EQ(kept.Text, marks);
  // In a file, just the mark at the very start is set aside; the two inside the value are kept.
  EXPECT_EQ(ParseDfm("\xEF\xBB\xBFobject A: TA\n  X = " + marks + "\nend\n").Root->Properties[0].Value.Text, marks);
}

}  // namespace
