// Filter expressions: the grammar, the letter-case rules and the error texts.
#include "db/filter.h"

#include <gtest/gtest.h>

#include <ostream>

#include "packet_helpers.h"
#include "rtl/exceptions.h"
#include "tests/support/expect_raises.h"

using namespace zdb;
using namespace zdb_test;

namespace {

// Snippets with every kind of field the filters compare.
const TTableData& Snippets() {
  // Parsed on the first call and then shared by all the tests, which is fine because it is const.
  // Missing attributes are nulls, and the expected rows depend on them: row 3 has no grade, row 4
  // no ativo or criado, row 5 no text or criado. The third field's fieldname has a blank, so
  // filters write it as [Nota Final], not by its attrname.
  static const TTableData table = ReadPacket(
      "<?xml version=\"1.0\" standalone=\"yes\"?>  <DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
      "<FIELD attrname=\"id_tipo_cs\" fieldtype=\"i4\"/>"
      "<FIELD attrname=\"ds_code_Snipplet\" fieldtype=\"string\" WIDTH=\"200\"/>"
      "<FIELD fieldname=\"Nota Final\" attrname=\"Nota_Final\" fieldtype=\"r8\"/>"
      "<FIELD attrname=\"ativo\" fieldtype=\"boolean\"/>"
      "<FIELD attrname=\"criado\" fieldtype=\"dateTime\"/>"
      "</FIELDS><PARAMS/></METADATA><ROWDATA>"
      "<ROW id_tipo_cs=\"1\" ds_code_Snipplet=\"Form create\" Nota_Final=\"1.5\" ativo=\"TRUE\" criado=\"20260105T10:30:00000\"/>"
      "<ROW id_tipo_cs=\"2\" ds_code_Snipplet=\"Form show\" Nota_Final=\"2\" ativo=\"FALSE\" criado=\"20251231T23:00:00000\"/>"
      "<ROW id_tipo_cs=\"2\" ds_code_Snipplet=\"close form\" ativo=\"TRUE\" criado=\"20260918T08:15:30000\"/>"
      "<ROW id_tipo_cs=\"2\" ds_code_Snipplet=\"Ação d'água\" Nota_Final=\"-3\"/>"
      "<ROW id_tipo_cs=\"3\" Nota_Final=\"10\" ativo=\"FALSE\"/>"
      "</ROWDATA></DATAPACKET>");
  return table;
}

// The text is parsed once, in the constructor, and the filter is then asked about each record in
// table order. SlotAt turns a position into the record's storage slot, which is what Matches
// expects. The results count from 1, so they can be compared with the row numbers in the cases.
std::vector<int> Passing(const std::string& text, TFilterOptions options = 0) {
  TFilter filter(text, Snippets(), options);
  std::vector<int> rows;
  for (size_t row = 0; row < Snippets().RowCount(); ++row)
    if (filter.Matches(Snippets(), Snippets().SlotAt(row))) rows.push_back(static_cast<int>(row) + 1);
  return rows;
}

// Rows (1-based positions) that pass the filter text.
void ExpectFilterRows(const std::string& text, const std::vector<int>& rows, TFilterOptions options = 0) {
  EXPECT_EQ(Passing(text, options), rows) << "filter: " << text;
}

void ExpectFilterRejected(const std::string& text, const std::string& message) {
  // The constructor alone must raise: a bad filter is refused before a record is read, including
  // type errors, which are found from the field types.
  EXPECT_RAISES(TFilter(text, Snippets()), EDatabaseError, message) << "filter: " << text;
}

// One filter text with the positions, from 1, that must pass. Options comes last with a default of
// 0, so most cases leave it out.
struct FilterCase {
  const char* Name;
  const char* Text;
  std::vector<int> Rows;
  TFilterOptions Options = 0;
};
// Found by GoogleTest through the argument's type, so a failing case is printed by its name and
// not as raw bytes.
void PrintTo(const FilterCase& c, std::ostream* os) { *os << c.Name; }

// Nulls follow three-valued logic, and a record passes when the result is true, not when it is
// unknown. Row 3 has no grade, so it fails both [Nota Final] <> 99 and NOT [Nota Final] > 0, since
// NOT of unknown stays unknown. Division by zero gives no match in the same way. Comparing with
// the literal NULL is different: ativo = NULL acts as IS NULL and passes row 4.
class FilterRowsTest : public ::testing::TestWithParam<FilterCase> {};

// The whole list is compared, so a record that passes wrongly fails the case just as a missing one
// does.
TEST_P(FilterRowsTest, PassesExactlyTheseRows) {
  ExpectFilterRows(GetParam().Text, GetParam().Rows, GetParam().Options);
}

// AND binds tighter than OR: in Precedence row 1 passes by its key alone, while reading the OR
// first would leave row 4 only. TextOrder compares by character code, so "close form" comes after
// 'G' because small letters follow capitals. Substring counts from 1: position 6 of "Form show" is
// the s. LIKE's underscore takes one character, even ç with its two UTF-8 bytes. A closing * in an
// equality means "starts with", unless foNoPartialCompare makes it an ordinary character.
INSTANTIATE_TEST_SUITE_P(
    Forms, FilterRowsTest,
    ::testing::Values(
        // The forms the system builds.
        FilterCase{"Empty", "", {1, 2, 3, 4, 5}},
        FilterCase{"Blank", "   ", {1, 2, 3, 4, 5}},
        FilterCase{"TextEquals", "ds_code_Snipplet = 'Form show'", {2}},
        FilterCase{"IntegerEquals", " id_tipo_cs = 2", {2, 3, 4}},
        FilterCase{"LikeRespectsCase", " ds_code_snipplet LIKE '%Form%'", {1, 2}},
        FilterCase{"JoinedWithTwoBlanks", " ds_code_snipplet LIKE '%Form%' AND  id_tipo_cs = 2", {2}},
        FilterCase{"ConstantFalse", "0 = 1", {}},
        // The rest of the grammar.
        FilterCase{"FieldNameCaseIgnored", "ID_TIPO_CS = 3", {5}},
        FilterCase{"KeywordsCaseIgnored", "id_tipo_cs = 1 or ID_TIPO_CS = 3", {1, 5}},
        FilterCase{"QuoteInsideString", "ds_code_Snipplet = 'Ação d''água'", {4}},
        FilterCase{"BracketedName", "[Nota Final] > 1.5", {2, 5}},
        FilterCase{"Comparisons", "[Nota Final] >= 1.5 AND [Nota Final] <= 2", {1, 2}},
        FilterCase{"NotEqual", "id_tipo_cs <> 2", {1, 5}},
        FilterCase{"TextOrder", "ds_code_Snipplet < 'G'", {1, 2, 4}},
        FilterCase{"NullNeverCompares", "[Nota Final] <> 99", {1, 2, 4, 5}},
        FilterCase{"IsNull", "ds_code_Snipplet IS NULL", {5}},
        FilterCase{"IsNotNull", "[Nota Final] IS NOT NULL", {1, 2, 4, 5}},
        FilterCase{"EqualsNull", "ativo = NULL", {4}},
        FilterCase{"NotEqualsNull", "ativo <> NULL", {1, 2, 3, 5}},
        FilterCase{"Not", "NOT id_tipo_cs = 2", {1, 5}},
        FilterCase{"NotOfUnknownIsUnknown", "NOT [Nota Final] > 0", {4}},
        FilterCase{"Precedence", "id_tipo_cs = 1 OR id_tipo_cs = 2 AND [Nota Final] < 0", {1, 4}},
        FilterCase{"Parentheses", "(id_tipo_cs = 1 OR id_tipo_cs = 2) AND [Nota Final] < 2", {1, 4}},
        FilterCase{"Arithmetic", "id_tipo_cs * 2 + 1 = 5", {2, 3, 4}},
        FilterCase{"ArithmeticPrecedence", "1 + id_tipo_cs * 3 = 10", {5}},
        FilterCase{"Division", "[Nota Final] / 2 = 0.75", {1}},
        FilterCase{"DivisionByZeroPassesNothing", "id_tipo_cs / 0 = 1", {}},
        FilterCase{"UnaryMinus", "-[Nota Final] = 3", {4}},
        FilterCase{"Concatenation", "ds_code_Snipplet + '!' = 'Form show!'", {2}},
        FilterCase{"In", "id_tipo_cs IN (1, 3)", {1, 5}},
        FilterCase{"NotIn", "id_tipo_cs NOT IN (1, 3)", {2, 3, 4}},
        FilterCase{"TextIn", "ds_code_Snipplet IN ('close form', 'x')", {3}},
        FilterCase{"LikeUnderscore", "ds_code_Snipplet LIKE 'Form sho_'", {2}},
        FilterCase{"LikeUnderscoreIsOneCharacter", "ds_code_Snipplet LIKE 'A_ão%'", {4}},
        FilterCase{"LikeGeneral", "ds_code_Snipplet LIKE '%o%e'", {1}},
        FilterCase{"NotLike", "ds_code_Snipplet NOT LIKE 'Form%'", {3, 4}},
        FilterCase{"BooleanField", "ativo", {1, 3}},
        FilterCase{"BooleanLiteral", "ativo = False", {2, 5}},
        FilterCase{"Upper", "Upper(ds_code_Snipplet) LIKE '%FORM%'", {1, 2, 3}},
        FilterCase{"Lower", "Lower(ds_code_Snipplet) = 'ação d''água'", {4}},
        FilterCase{"Substring", "Substring(ds_code_Snipplet, 6, 4) = 'show'", {2}},
        FilterCase{"SubstringToEnd", "Substring(ds_code_Snipplet, 7) = 'form'", {3}},
        FilterCase{"Trim", "Trim('  x  ') = 'x' AND TrimLeft('xxa', 'x') = 'a' AND TrimRight('a  ') = 'a'",
                   {1, 2, 3, 4, 5}},
        FilterCase{"DateParts", "Year(criado) = 2026 AND Month(criado) = 1 AND Day(criado) = 5", {1}},
        FilterCase{"TimeParts", "Hour(criado) = 8 AND Minute(criado) = 15 AND Second(criado) = 30", {3}},
        FilterCase{"DateLiteral", "criado > '2026-01-01'", {1, 3}},
        FilterCase{"DateFunction", "Date(criado) = '2026-09-18'", {3}},
        FilterCase{"TimeFunction", "Time(criado) < '09:00'", {3}},
        FilterCase{"GetDate", "criado < GetDate()", {1, 2, 3}},
        FilterCase{"NumberAsText", "id_tipo_cs = '3'", {5}},
        // Options.
        FilterCase{"CaseInsensitiveLike", "ds_code_Snipplet LIKE '%form%'", {1, 2, 3}, foCaseInsensitive},
        FilterCase{"CaseInsensitiveEquals", "ds_code_Snipplet = 'FORM SHOW'", {2}, foCaseInsensitive},
        FilterCase{"CaseInsensitiveUnicode", "ds_code_Snipplet = 'AÇÃO D''ÁGUA'", {4}, foCaseInsensitive},
        FilterCase{"PartialCompare", "ds_code_Snipplet = 'Form*'", {1, 2}},
        FilterCase{"NoPartialCompare", "ds_code_Snipplet = 'Form*'", {}, foNoPartialCompare}),
    [](const auto& info) { return std::string(info.param.Name); });

// Message is the text the exception must carry, so a filter refused for the wrong reason also
// fails.
struct RejectCase {
  const char* Name;
  const char* Text;
  const char* Message;
};
void PrintTo(const RejectCase& c, std::ostream* os) { *os << c.Name; }

// Each text breaks one rule, and the message shows which stage refuses it: splitting into tokens,
// looking up fields, parsing, or checking types.
class FilterRejectedTest : public ::testing::TestWithParam<RejectCase> {};

TEST_P(FilterRejectedTest, RaisesThePlatformsText) { ExpectFilterRejected(GetParam().Text, GetParam().Message); }

// Some neighbours differ by little. Upper without a parenthesis is read as a field name, so the
// field is reported missing; with empty parentheses it is a function with too few arguments. The
// text '3' can be compared with an integer field because it converts, while 'abc' is a type
// mismatch. id_tipo_cs + 1 is a valid expression but gives a number, and a filter as a whole must
// give a Boolean.
INSTANTIATE_TEST_SUITE_P(
    Errors, FilterRejectedTest,
    ::testing::Values(
        RejectCase{"UnterminatedString", "ds_code_Snipplet = 'abc", "Unterminated string constant"},
        RejectCase{"UnterminatedField", "[Nota Final = 1", "Unterminated field name"},
        RejectCase{"InvalidCharacter", "id_tipo_cs = 1 ; 2", "Invalid filter expression character: ';'"},
        RejectCase{"DoubleQuote", "ds_code_Snipplet = \"x\"", "Invalid filter expression character: '\"'"},
        RejectCase{"UnknownField", "nm_form = 'x'", "Field 'nm_form' not found"},
        RejectCase{"UnknownBracketedField", "[Nota] = 1", "Field 'Nota' not found"},
        RejectCase{"MissingRightSide", "id_tipo_cs = ", "Expression expected but end of expression found"},
        RejectCase{"OperatorAsOperand", "id_tipo_cs = AND", "Expression expected but 'AND' found"},
        RejectCase{"LeadingOperator", "= 1", "Expression expected but '=' found"},
        RejectCase{"Trailing", "id_tipo_cs = 1 2", "Filter expression incorrectly terminated"},
        RejectCase{"StrayParen", "id_tipo_cs = 1)", "Filter expression incorrectly terminated"},
        RejectCase{"MissingParen", "(id_tipo_cs = 1", "')' expected but end of expression found"},
        RejectCase{"InWithoutParen", "id_tipo_cs IN 1, 2", "'(' expected but '1' found"},
        RejectCase{"EmptyIn", "id_tipo_cs IN ()", "IN predicate list may not be empty"},
        RejectCase{"InUnclosed", "id_tipo_cs IN (1, 2", "')' expected but end of expression found"},
        RejectCase{"FunctionWithoutParen", "Upper ds_code_Snipplet = 'x'", "Field 'Upper' not found"},
        RejectCase{"TextWithNumber", "ds_code_Snipplet = 1", "Type mismatch in expression"},
        RejectCase{"NumberWithText", "id_tipo_cs = 'abc'", "Type mismatch in expression"},
        RejectCase{"LikeOnNumber", "id_tipo_cs LIKE '1%'", "Type mismatch in expression"},
        RejectCase{"AndOfNumbers", "id_tipo_cs AND 1", "Type mismatch in expression"},
        RejectCase{"NotABoolean", "id_tipo_cs + 1", "Incorrectly formed filter expression"},
        RejectCase{"NullOrdered", "id_tipo_cs > NULL", "NULL only allowed with '=' and '<>'"},
        RejectCase{"NullInArithmetic", "id_tipo_cs + NULL = 1", "NULL only allowed with '=' and '<>'"},
        RejectCase{"NullLike", "ds_code_Snipplet LIKE NULL", "NULL only allowed with '=' and '<>'"},
        RejectCase{"WrongArgumentCount", "Upper() = 'x'", "Incorrectly formed filter expression"},
        RejectCase{"YearOfText", "Year(ds_code_Snipplet) = 1", "Type mismatch in expression"}),
    [](const auto& info) { return std::string(info.param.Name); });

// Input of this size must end in an ordinary exception, since recursion without a limit could
// exhaust the stack.
TEST(Filter, DeepNestingAndLongChainsAreRefusedNotOverflowed) {
  std::string deep = std::string(5000, '(') + "id_tipo_cs = 1" + std::string(5000, ')');
  ExpectFilterRejected(deep, "Filter expression too complex");
  std::string nots;
  for (int i = 0; i < 5000; ++i) nots += "NOT ";
  ExpectFilterRejected(nots + "id_tipo_cs = 1", "Filter expression too complex");
  // No parentheses here, but a chain of 5000 additions still counts as too complex, unlike the
  // long OR and AND chains in the next test.
  std::string sum = "id_tipo_cs";
  for (int i = 0; i < 5000; ++i) sum += " + 1";
  ExpectFilterRejected(sum + " = 1", "Filter expression too complex");
  std::string fine = "id_tipo_cs = 1";
  for (int i = 0; i < 100; ++i) fine += " OR id_tipo_cs = 3";
  // The limit must leave room for ordinary use: 50 nested parentheses around 101 OR terms pass.
  // Key 1 lets in row 1 and key 3 lets in row 5.
  ExpectFilterRows(std::string(50, '(') + fine + std::string(50, ')'), {1, 5});
}

TEST(Filter, GeneratedFiltersOfThousandsOfTermsWork) {
  // As a program writes them: one OR per wanted key, ANDs inside each term. Each passes
  // the rows of the short filter it amounts to.
  std::string anyOf = "id_tipo_cs = 3";
  // The added keys run from 100 to 5099 and no record has them, so the long filter can pass row 5
  // only, through its first term.
  for (int i = 0; i < 5000; ++i) anyOf += " OR id_tipo_cs = " + std::to_string(100 + i);
  EXPECT_EQ(Passing(anyOf, 0), Passing("id_tipo_cs = 3", 0));
  std::string terms = "(id_tipo_cs = 1 AND id_tipo_cs <> 2)";
  // In row 5 the key is 3 and differs from 100 and up, so each added term is true there; row 1
  // passes by the first term alone.
  for (int i = 0; i < 5000; ++i) terms += " OR (id_tipo_cs = 3 AND id_tipo_cs <> " + std::to_string(100 + i) + ")";
  EXPECT_EQ(Passing(terms, 0), Passing("id_tipo_cs = 1 OR id_tipo_cs = 3", 0));
  std::string all = "id_tipo_cs > 0";
  // Repeating the same AND term changes nothing in the result, but a true chain has to be followed
  // to its end.
  for (int i = 0; i < 5000; ++i) all += " AND id_tipo_cs < 3";
  EXPECT_EQ(Passing(all, 0), Passing("id_tipo_cs > 0 AND id_tipo_cs < 3", 0));
  // Two empty lists would also be equal, so this makes sure the comparison above had rows to
  // compare.
  EXPECT_FALSE(Passing("id_tipo_cs > 0 AND id_tipo_cs < 3", 0).empty());
}

TEST(LikeMatch, Patterns) {
  EXPECT_TRUE(LikeMatch("", "%"));
  EXPECT_TRUE(LikeMatch("", ""));
  EXPECT_FALSE(LikeMatch("a", ""));
  // The first "ab" with c for the underscore leaves "abd" over, so the matcher must go back and
  // let % take "abc" to reach the second "ab".
  EXPECT_TRUE(LikeMatch("abcabd", "%ab_"));
  EXPECT_TRUE(LikeMatch("abcabd", "a%b%d"));
  // Every letter of the pattern occurs in order, but the match must reach the end of the text,
  // which is d and not c.
  EXPECT_FALSE(LikeMatch("abcabd", "a%b%c"));
  EXPECT_TRUE(LikeMatch("x%y", "x%y"));
  // An underscore needs a character to take; unlike %, it can't stand for nothing.
  EXPECT_FALSE(LikeMatch("ab", "a__"));
  EXPECT_TRUE(LikeMatch("çé", "__"));
}

}  // namespace
