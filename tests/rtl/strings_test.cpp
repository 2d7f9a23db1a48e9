/*
 * Checks the contract of the line list: index rules, name=value lines, splitting and joining text,
 * comma text, attached objects, notifications and sorted order. Tests build their lists on the
 * stack, drive them through public calls and mostly compare the whole content through ToVector.
 * Steps within a test build on one another, so a line added or removed early shifts the indexes
 * expected later. Splitting at line breaks is driven by a table, with one row for each input.
 */
#include "rtl/strings.h"

#include <gtest/gtest.h>

#include <memory>

#include "rtl/exceptions.h"
#include "tests/support/expect_raises.h"

namespace {

using Lines = std::vector<std::string>;

TEST(StringList, AddInsertDeleteAndIndexErrors) {
  TStringList list;
  EXPECT_EQ(list.Add("b"), 0);
  EXPECT_EQ(list.Add("c"), 1);
  list.Insert(0, "a");
  // An insert index equal to the number of lines is valid and appends: three lines are present
  // here, so 3 works.
  list.Insert(3, "d");
  EXPECT_EQ(list.ToVector(), (Lines{"a", "b", "c", "d"}));
  list.Delete(1);
  EXPECT_EQ(list.ToVector(), (Lines{"a", "c", "d"}));
  list.SetStrings(0, "A");
  EXPECT_EQ(list.Strings(0), "A");
  // The target index counts in the finished list: A, c, d with 0 moved to 2 gives c, d, A.
  list.Move(0, 2);
  EXPECT_EQ(list.ToVector(), (Lines{"c", "d", "A"}));
  list.Exchange(0, 1);
  EXPECT_EQ(list.ToVector(), (Lines{"d", "c", "A"}));

  EXPECT_RAISES(list.Strings(3), EStringListError, "List index out of bounds (3)");
  EXPECT_THROW(list.Strings(-1), EStringListError);
  EXPECT_THROW(list.Insert(5, "x"), EStringListError);
  EXPECT_THROW(list.Delete(3), EStringListError);
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
}

TEST(StringList, IndexOfIgnoresLetterCaseIncludingAccents) {
  TStringList list;
  list.SetCommaText("Alpha,Ação,beta");
  EXPECT_EQ(list.IndexOf("ALPHA"), 0);
  EXPECT_EQ(list.IndexOf("AÇÃO"), 1);
  EXPECT_EQ(list.IndexOf("acao"), -1);  // accents count
  EXPECT_EQ(list.IndexOf("gamma"), -1);
  list.SetCaseSensitive(true);
  EXPECT_EQ(list.IndexOf("ALPHA"), -1);
  EXPECT_EQ(list.IndexOf("Alpha"), 0);
}

TEST(StringList, NamesAndValues) {
  TStringList list;
  list.SetText("Left=10\r\nplain\r\nTop=20=x\r\nleft=99\r\n");
  EXPECT_EQ(list.Names(0), "Left");
  EXPECT_EQ(list.Names(1), "");
  EXPECT_EQ(list.Values("LEFT"), "10");  // first match, letter case ignored
  // Only the first equals sign separates; a second one belongs to the value.
  EXPECT_EQ(list.Values("Top"), "20=x");
  EXPECT_EQ(list.Values("plain"), "");
  EXPECT_EQ(list.ValueFromIndex(2), "20=x");
  EXPECT_EQ(list.ValueFromIndex(1), "");  // no separator: no value
  EXPECT_EQ(list.IndexOfName("top"), 2);

  list.SetValues("Top", "5");
  EXPECT_EQ(list.Strings(2), "Top=5");
  // A name that exists has its line rewritten in place, while an unknown one is appended, here at
  // index 4 after four lines.
  list.SetValues("Width", "7");
  EXPECT_EQ(list.Strings(4), "Width=7");
  list.SetValues("Left", "");  // empty value removes the line
  // Only the first match went: left=99 matches the name too and stays.
  EXPECT_EQ(list.ToVector(), (Lines{"plain", "Top=5", "left=99", "Width=7"}));
  list.SetValueFromIndex(0, "v");
  EXPECT_EQ(list.Strings(0), "=v");
}

struct TextCase {
  const char* name;
  std::string text;
  Lines lines;
};
// GoogleTest finds this function by the argument's type and uses it in failure output, so a row
// shows by its name and not as raw bytes.
void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

class StringListText : public testing::TestWithParam<TextCase> {};

TEST_P(StringListText, SplitsAtEveryKindOfLineBreak) {
  TStringList list;
  list.SetText(GetParam().text);
  EXPECT_EQ(list.ToVector(), GetParam().lines);
}

// A break ends a line, so one at the very end adds no empty line, and CR LF counts once. In the
// reversed pair LF ends a, CR then ends an empty line, and b follows.
INSTANTIATE_TEST_SUITE_P(
    Cases, StringListText,
    testing::Values(TextCase{"Empty", "", {}}, TextCase{"CrLf", "a\r\nb\r\n", {"a", "b"}},
                    TextCase{"Lf", "a\nb\n", {"a", "b"}}, TextCase{"NoFinalBreak", "a\nb", {"a", "b"}},
                    TextCase{"LoneCr", "a\rb", {"a", "b"}}, TextCase{"EmptyLines", "\r\n\r\nx", {"", "", "x"}},
                    TextCase{"LfCrIsTwoBreaks", "a\n\rb", {"a", "", "b"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StringList, TextJoinsWithCrLfOrTheChosenBreak) {
  TStringList list;
  list.Add("a");
  list.Add("");
  EXPECT_EQ(list.Text(), "a\r\n\r\n");
  list.SetLineBreak("\n");
  EXPECT_EQ(list.Text(), "a\n\n");
}

TEST(StringList, CommaTextQuotesWhatNeedsIt) {
  TStringList list;
  list.Add("plain");
  list.Add("two words");
  list.Add("say \"hi\"");
  list.Add("a,b");
  list.Add("");
  // A blank, a quote or a comma forces quoting, and an inner quote is doubled. The empty last line
  // leaves just the final comma, from which reading back must still give five lines.
  EXPECT_EQ(list.CommaText(), "plain,\"two words\",\"say \"\"hi\"\"\",\"a,b\",");

  TStringList back;
  back.SetCommaText(list.CommaText());
  EXPECT_EQ(back.ToVector(), list.ToVector());

  back.SetCommaText("a b, c");  // blanks outside quotes split too
  EXPECT_EQ(back.ToVector(), (Lines{"a", "b", "c"}));
  back.Clear();
  back.Add("");
  // A single empty line needs the quotes, or its text would look like that of a list without
  // lines.
  EXPECT_EQ(back.CommaText(), "\"\"");
}

TEST(StringList, ObjectsTravelWithTheirLines) {
  // These live on the stack and are declared before the list, so they outlive it; the list must
  // not delete them.
  TObject one, two;
  TStringList list;
  list.AddObject("one", &one);
  list.AddObject("two", &two);
  list.Insert(0, "zero");
  EXPECT_EQ(list.Objects(0), nullptr);
  EXPECT_EQ(list.Objects(1), &one);
  EXPECT_EQ(list.IndexOfObject(&two), 2);
  list.Exchange(1, 2);
  EXPECT_EQ(list.Objects(1), &two);
  // Sorting rearranges lines that are already present, and each object has to follow its line:
  // zero, two, one becomes one, two, zero.
  list.SetSorted(true);
  EXPECT_EQ(list.ToVector(), (Lines{"one", "two", "zero"}));
  EXPECT_EQ(list.Objects(0), &one);

  TStringList copy;
  copy.Assign(&list);
  EXPECT_EQ(copy.ToVector(), list.ToVector());
  EXPECT_EQ(copy.Objects(1), &two);
}

TEST(StringList, ChangeNotificationsAndUpdateBlocks) {
  TStringList list;
  int changing = 0, changed = 0;
  list.OnChanging = [&](TObject* sender) {
    EXPECT_EQ(sender, &list);
    ++changing;
  };
  list.OnChange = [&](TObject*) { ++changed; };
  list.Add("a");
  list.SetStrings(0, "b");
  list.Delete(0);
  EXPECT_EQ(changing, 3);
  EXPECT_EQ(changed, 3);

  changing = changed = 0;
  // Blocks nest. The pair with its three-line SetText sends one OnChanging and one OnChange, and
  // OnChange waits for the outer EndUpdate.
  list.BeginUpdate();
  list.BeginUpdate();
  list.SetText("x\ny\nz");
  list.EndUpdate();
  EXPECT_EQ(changed, 0);
  list.EndUpdate();
  EXPECT_EQ(changing, 1);
  EXPECT_EQ(changed, 1);
  list.EndUpdate();  // unbalanced: ignored
  EXPECT_EQ(list.UpdateCount(), 0);
}

TEST(StringList, SortedListsAndDuplicates) {
  TStringList list;
  list.SetSorted(true);
  list.Add("pear");
  list.Add("Apple");
  list.Add("banana");
  EXPECT_EQ(list.ToVector(), (Lines{"Apple", "banana", "pear"}));
  EXPECT_EQ(list.Add("APPLE"), 0);  // dupIgnore: the existing index
  EXPECT_EQ(list.Count(), 3);
  EXPECT_EQ(list.IndexOf("BANANA"), 1);
  // Sorting decides the positions, so calls that put text at a given index are refused.
  EXPECT_THROW(list.Insert(0, "x"), EStringListError);
  EXPECT_THROW(list.SetStrings(0, "x"), EStringListError);

  // The setting decides what a repeated Add does: raise and leave three lines, or accept and make
  // four.
  list.SetDuplicates(TDuplicates::dupError);
  EXPECT_THROW(list.Add("pear"), EStringListError);
  EXPECT_EQ(list.Count(), 3);
  list.SetDuplicates(TDuplicates::dupAccept);
  list.Add("pear");
  EXPECT_EQ(list.Count(), 4);
}

TEST(StringList, AssignRejectsOtherClassesAndIsRegistered) {
  TStringList list;
  TPersistent other;
  EXPECT_THROW(list.Assign(&other), EConvertError);
  list.Add("kept");
  // Source and target are the same list, so a loop that read the count afresh at each step would
  // never end.
  list.AddStrings(&list);  // adding itself doubles the lines
  EXPECT_EQ(list.ToVector(), (Lines{"kept", "kept"}));

  std::unique_ptr<TObject> made(FindClass("TStringList")->Create());
  EXPECT_TRUE(Is<TStrings>(made.get()));
  EXPECT_FALSE(GetClass("TStrings")->CanCreate());
}

}  // namespace
