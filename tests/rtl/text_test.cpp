#include "rtl/text.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "rtl/exceptions.h"
#include "tests/support/expect_raises.h"

namespace {

// The Ansi* routines follow a locale; the tests pin one and restore the default after.
class Text : public testing::Test {
protected:
  void SetUp() override { SetUserLocale("pt_BR"); }
  void TearDown() override { SetUserLocale(""); }
};

TEST_F(Text, PlainCaseFoldsOnlyAtoZ) {
  EXPECT_EQ(UpperCase("abc xyz ação"), "ABC XYZ AçãO");
  EXPECT_EQ(LowerCase("ABC AÇÃO"), "abc aÇÃo");
  EXPECT_TRUE(SameText("ZORVIDEx_1.bpl", "zorvidex_1.BPL"));
  EXPECT_FALSE(SameText("Ação", "AÇÃO"));  // accented letters are not folded
  EXPECT_LT(CompareText("abc", "ABD"), 0);
  EXPECT_GT(CompareText("abcd", "ABC"), 0);
  // Here letter case counts and byte order decides: A is 65 and a is 97.
  EXPECT_LT(CompareStr("ABC", "abc"), 0);
}

TEST_F(Text, LocaleCaseFoldsAccentedLetters) {
  EXPECT_EQ(AnsiUpperCase("ação é"), "AÇÃO É");
  EXPECT_EQ(AnsiLowerCase("AÇÃO É"), "ação é");
  EXPECT_TRUE(AnsiSameText("Ação", "AÇÃO"));
  EXPECT_FALSE(AnsiSameText("Acao", "Ação"));  // accents still count
  EXPECT_EQ(AnsiCompareText("TRUE", "true"), 0);
  // By bytes, ç starts with C3, above every ASCII letter, which would put ação after AVIÃO; the
  // locale places ç before v.
  EXPECT_LT(AnsiCompareText("ação", "AVIÃO"), 0);  // collation, not byte order
  EXPECT_LT(AnsiCompareText("a", "B"), 0);
  EXPECT_NE(AnsiCompareStr("a", "A"), 0);
  // Bytes that are not UTF-8 are kept, folding a to z only.
  EXPECT_EQ(AnsiUpperCase("ab\xE7"), "AB\xE7");
  // Searching backwards from position 0 can only match at the start, so this tests for a prefix
  // and ignores what follows pt in the name.
  EXPECT_EQ(UserLocaleName().rfind("pt", 0), 0u);
}

// Keys for an index by AnsiSameText: equal exactly when the texts are the same to it.
TEST_F(Text, SameTextKeysAgreeWithTheLocaleComparison) {
  // No expected answer is written beside a pair: the keys and the direct comparison are each
  // asked, and must agree. Equal and unequal pairs can therefore be mixed freely.
  const std::vector<std::pair<std::string, std::string>> pairs = {
      {"Ação", "AÇÃO"},       {"Acao", "Ação"},          {"f_zorv_config", "F_ZORV_Config"},
      {"bbtn_Ok.Caption", "BBTN_OK.CAPTION"}, {"Caption ", "Caption"}, {"", ""},
      {"", "a"},              {"ab\xE7", "AB\xE7"},      {"ab\xE7", "ab\xE8"}};
  // Both directions matter to an index: equal keys for different texts would merge two entries,
  // and different keys for the same text would lose one.
  for (const auto& [a, b] : pairs)
    EXPECT_EQ(AnsiSameTextKey(a) == AnsiSameTextKey(b), AnsiSameText(a, b)) << a << " / " << b;
}

// Where the locale ties letters together, printable ASCII texts are not compared letter
// by letter and an index must use the locale's keys.
TEST_F(Text, SameTextStandsForTheLocaleComparisonOfAsciiOnlyWhereItIs) {
  const std::vector<std::pair<std::string, bool>> locales = {
      {"pt_BR", true}, {"en_US", true}, {"de_DE", true}, {"es_ES", true}, {"C", true},
      {"tr_TR", false}, {"hu_HU", false}, {"cs_CZ", false}};
  for (const auto& [locale, agrees] : locales) {
    SetUserLocale(locale);
    EXPECT_EQ(AnsiSameTextIsSameTextForAscii(), agrees) << locale;
  }
  SetUserLocale("tr_TR");
  EXPECT_FALSE(AnsiSameText("lbl_i", "LBL_I"));
  // Hungarian treats cs as one letter and ccs as its doubled form, so even texts of different
  // lengths can be the same.
  SetUserLocale("hu_HU");
  EXPECT_TRUE(AnsiSameText("ccs", "cscs"));
  EXPECT_TRUE(IsPrintableAscii("bbtn_Ok.Caption ~"));
  EXPECT_TRUE(IsPrintableAscii(""));
  EXPECT_FALSE(IsPrintableAscii("a\x01"));
  EXPECT_FALSE(IsPrintableAscii("a\xC3\xA7"));
}

TEST_F(Text, TrimCutsCharactersZeroTo32) {
  // The explicit length of 5 keeps the leading NUL, which would otherwise end the literal before
  // its first character.
  const std::string padded = std::string("\0\t \r\n", 5) + "a b" + "\x1F \x01";
  EXPECT_EQ(Trim(padded), "a b");
  EXPECT_EQ(TrimLeft(padded), "a b\x1F \x01");
  EXPECT_EQ(TrimRight(padded), std::string("\0\t \r\n", 5) + "a b");
  EXPECT_EQ(Trim(" \xC2\xA0x"), "\xC2\xA0x");  // a no-break space is no blank here
  EXPECT_EQ(Trim("   "), "");
}

// One replacement and its result. Flags combine with the or operator; 0 replaces the first match
// only, with letter case counting.
struct ReplaceCase {
  const char* name;
  const char* text;
  const char* from;
  const char* to;
  TReplaceFlags flags;
  const char* expected;
};

void PrintTo(const ReplaceCase& c, std::ostream* os) { *os << c.name; }

// This does not derive from the Text fixture, so pt_BR is not set for these cases; the accented
// one has to hold without it.
class Replace : public testing::TestWithParam<ReplaceCase> {};

TEST_P(Replace, Cases) {
  const ReplaceCase& c = GetParam();
  EXPECT_EQ(StringReplace(c.text, c.from, c.to, c.flags), c.expected);
}

// In NoRescanOfReplacement each a becomes two, so three give six: the search goes on after the
// inserted text, or it would never end. An empty pattern matches nowhere and leaves the text
// alone.
INSTANTIATE_TEST_SUITE_P(
    Text, Replace,
    testing::Values(ReplaceCase{"FirstOnly", "a.b.c", ".", "\\", 0, "a\\b.c"},
                    ReplaceCase{"All", "a.b.c", ".", "\\", rfReplaceAll, "a\\b\\c"},
                    ReplaceCase{"CaseCountsByDefault", "Form1 form1", "form1", "X", rfReplaceAll, "Form1 X"},
                    ReplaceCase{"IgnoreCase", "Form1 form1", "FORM1", "X", rfReplaceAll | rfIgnoreCase, "X X"},
                    ReplaceCase{"IgnoreCaseAccents", "AÇÃO ação", "ação", "x", rfReplaceAll | rfIgnoreCase, "x x"},
                    ReplaceCase{"NoRescanOfReplacement", "aaa", "a", "aa", rfReplaceAll, "aaaaaa"},
                    ReplaceCase{"EmptyPattern", "abc", "", "x", rfReplaceAll, "abc"},
                    ReplaceCase{"ToNothing", "a--b--", "--", "", rfReplaceAll, "ab"},
                    ReplaceCase{"NotFound", "abc", "z", "x", rfReplaceAll, "abc"}),
    [](const testing::TestParamInfo<ReplaceCase>& info) { return std::string(info.param.name); });

TEST_F(Text, Numbers) {
  EXPECT_EQ(IntToStr(0), "0");
  // The lowest value is written as a subtraction because 2147483648 by itself does not fit a
  // 32-bit int.
  EXPECT_EQ(IntToStr(int32_t{-2147483647 - 1}), "-2147483648");
  // This is 2 to the power 53 plus 1, which a double cannot hold; a detour through one would
  // change the last digit.
  EXPECT_EQ(IntToStr(int64_t{9007199254740993}), "9007199254740993");
  EXPECT_EQ(StrToInt("42"), 42);
  // Leading blanks are skipped, but a trailing one is an error, as the list of bad texts shows.
  EXPECT_EQ(StrToInt("  -7"), -7);
  // A dollar sign or 0x starts a hexadecimal number, so $1F is 16 + 15 = 31. The prefix without
  // digits is refused below.
  EXPECT_EQ(StrToInt("$1F"), 31);
  EXPECT_EQ(StrToInt("0x10"), 16);
  EXPECT_EQ(StrToInt("-2147483648"), INT32_MIN);
  EXPECT_RAISES(StrToInt("abc"), EConvertError, "'abc' is not a valid integer value");
  // 2147483648 is one above the largest 32-bit value: overflow raises and does not wrap round.
  for (const char* bad : {"", " ", "12 ", "1.5", "2147483648", "--1", "$", "0x"})
    EXPECT_THROW(StrToInt(bad), EConvertError) << '"' << bad << '"';
  EXPECT_EQ(StrToInt64("9223372036854775807"), INT64_MAX);
  EXPECT_THROW(StrToInt64("9223372036854775808"), EConvertError);
  EXPECT_EQ(StrToIntDef("x", 5), 5);
  int32_t value = 9;
  EXPECT_FALSE(TryStrToInt("x", value));
  EXPECT_TRUE(TryStrToInt("12", value));
  EXPECT_EQ(value, 12);
}

TEST_F(Text, Identifiers) {
  for (const char* good : {"a", "_", "btn_Ok1", "TF_ZORV_Tpl_Modal", "Z9"}) EXPECT_TRUE(IsValidIdent(good)) << good;
  for (const char* bad : {"", "1a", "a b", "a-b", "ação", "a.b", " a"}) EXPECT_FALSE(IsValidIdent(bad)) << bad;
}

TEST_F(Text, Quoting) {
  EXPECT_EQ(QuotedStr("it's"), "'it''s'");
  EXPECT_EQ(DequotedStr("'it''s'"), "it's");
  // Text without quotes comes back unchanged, so a caller may pass either form.
  EXPECT_EQ(DequotedStr("plain"), "plain");
}

TEST_F(Text, Utf8LengthsAndCuts) {
  EXPECT_EQ(Utf8Length("ação"), 4u);
  EXPECT_EQ(Utf8Length("日本"), 2u);
  // The literal is split because b is a hexadecimal digit and would otherwise be read as part of
  // the escape.
  EXPECT_EQ(Utf8Length("a\xFF" "b"), 3u);  // a stray byte counts as one
  // The count is in characters: a takes one byte and ç two, so the cut falls after three bytes and
  // never inside a letter.
  EXPECT_EQ(Utf8Left("ação", 2), "aç");
  EXPECT_EQ(Utf8Left("ação", 10), "ação");
  EXPECT_EQ(Utf8Left("日本", 1), "日");
  // The start counts from 0: index 2 is ã, and two characters give ão. Counted from 1 the result
  // would be çã.
  EXPECT_EQ(Utf8Copy("ação!", 2, 2), "ão");
  EXPECT_TRUE(IsValidUtf8("ação"));
  // C3 opens a two-byte character whose second byte is missing.
  EXPECT_FALSE(IsValidUtf8("a\xC3"));
  EXPECT_FALSE(IsValidUtf8("\xED\xA0\x80"));  // an encoded surrogate
}

TEST_F(Text, CodePages) {
  EXPECT_EQ(Win1252ToUtf8("A\xE7\xE3o \x80\x99"), "Ação €™");
  EXPECT_EQ(Utf8ToWin1252("Ação €™"), "A\xE7\xE3o \x80\x99");
  EXPECT_EQ(Utf8ToWin1252("日"), "?");
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  EXPECT_EQ(Utf8ToWin1252(Win1252ToUtf8(all)), all);  // every byte comes back
  // The table of Windows-1252 is ICU's converter's, the five unassigned bytes included
  // (the table stays: it is a lookup per byte on the forms' hot path, a converter is not).
  std::string byIcu;
  ASSERT_TRUE(TryCodePageToUtf8(all, "windows-1252", byIcu));
  EXPECT_EQ(Win1252ToUtf8(all), byIcu);
  EXPECT_EQ(Utf16LEToUtf8(Utf8ToUtf16LE("ação 日本 😀")), "ação 日本 😀");
  EXPECT_EQ(Utf8ToUtf16LE("A"), std::string("A\0", 2));
  EXPECT_EQ(Utf16LEToUtf8(std::string("\x00\xD8" "A\x00", 4)), "\xEF\xBF\xBD" "A");  // lone surrogate
}

TEST_F(Text, FoldCaseForKeyNames) {
  EXPECT_EQ(FoldCase("Known Packages"), "known packages");
  EXPECT_EQ(FoldCase("AÇÃO"), FoldCase("ação"));
  EXPECT_EQ(FoldCase("ab\xE7"), "ab\xE7");
}

TEST_F(Text, UnicodeCaseIsTheSameInEveryLocale) {
  SetUserLocale("tr_TR");
  EXPECT_EQ(AnsiUpperCase("i"), "\xC4\xB0");  // the user's locale: dotted capital I
  EXPECT_EQ(UnicodeUpperCase("ação i"), "AÇÃO I");
  EXPECT_EQ(UnicodeLowerCase("AÇÃO I"), "ação i");
  // Upper case can have more characters than its source: ß becomes SS.
  EXPECT_EQ(UnicodeUpperCase("stra\xC3\x9F" "e"), "STRASSE");
  EXPECT_EQ(UnicodeUpperCase("ab\xE7"), "AB\xE7");  // not UTF-8: a to z only
}

TEST_F(Text, CharacterByCharacter) {
  // Well-formed characters, then a cut sequence and a lone continuation byte.
  const std::string text = "a\xC3\xA7\xF0\x9F\x98\x80" "\xE4\xB8" "b\x80";
  // The expected result, -1 for a malformed piece, and the position after the call.
  struct Step { int32_t c; size_t end; };
  // The ends add up the bytes: 1 for a, 2 for ç, 4 for the emoji, making 7. The cut sequence E4 B8
  // is consumed as one fault of two bytes, to 9, so the walk always moves on and finds b next.
  const Step steps[] = {{'a', 1}, {0xE7, 3}, {0x1F600, 7}, {-1, 9}, {'b', 10}, {-1, 11}};
  size_t pos = 0;
  for (const Step& step : steps) {
    EXPECT_EQ(NextUtf8Char(text, pos), step.c);
    EXPECT_EQ(pos, step.end);
  }
  // Three characters take 1 + 2 + 4 = 7 bytes; a count beyond the end gives the whole size.
  EXPECT_EQ(Utf8PrefixBytes(text, 3), 7u);
  EXPECT_EQ(Utf8PrefixBytes(text, 99), text.size());
  std::string out;
  for (char32_t c : {U'a', U'\u00E7', U'\U0001F600', char32_t(0xD800), char32_t(0x110000)}) AppendUtf8Char(out, c);
  EXPECT_EQ(out, "a\xC3\xA7\xF0\x9F\x98\x80");  // a surrogate and a value beyond Unicode add nothing
  EXPECT_EQ(Win1252Char(0x80), U'\u20AC');
  EXPECT_EQ(Win1252Char(0x81), 0x81u);  // unassigned: the C1 control
  EXPECT_EQ(Win1252Char(0xE7), 0xE7u);
  // The ASCII fast path still finds a fault after a long plain run.
  EXPECT_FALSE(IsValidUtf8(std::string(37, 'x') + "\xC0\x80"));
  EXPECT_TRUE(IsValidUtf8(std::string(37, 'x') + "\xC3\xA7"));
}

}  // namespace
