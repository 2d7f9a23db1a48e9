// The snippet search: the criteria and their boxes, the filter each set of criteria
// builds (typed text always a literal), "Ir para..." enabled only with matches and
// bringing the library to the snippet chosen.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/package/snippets/snippets_fixture.h"

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using namespace snippets_test;

namespace {

// Runs the search form over two groups and five snippets, either alone through RunSearch or from
// the library's bbtn_Ok. The callbacks fill in criteria, start the search and compare the exact
// filter text and the rows listed. A filled criterion ticks its box, and the ticked boxes decide
// which pieces go into the filter. The later tests follow the chosen row back into the library,
// which has to change group and record to show it. Snippet rows must be in the file before the
// search opens, so tests needing others rewrite it first.
class Search : public SnippetDialogs {
protected:
  void SetUp() override {
    SnippetDialogs::SetUp();
    WriteTwoGroups();
    // The rows differ in the letter case of "form", in group, in a quote and in a double blank, so
    // each criterion can match some and miss others.
    WriteSnippets(SnippetRow(1, "Form caption") + SnippetRow(2, "Form creation", "Application.CreateForm") +
                  SnippetRow(2, "free the form", "FreeAndNil(F)") + SnippetRow(1, "It's a quote") +
                  SnippetRow(2, "Two  blanks"));
  }
  // The search on its own, shown modally with what the user does.
  void RunSearch(const std::function<void(TF_ZORV_Find_CS&)>& user) {
    // The handler is registered before ShowModal, which returns only when the dialog has been
    // closed.
    OnSearch(user);
    Application->CreateForm(F_ZORV_Find_CS);
    F_ZORV_Find_CS->ShowModal();
    FN_Destroi_Objeto(F_ZORV_Find_CS);
  }
};

TEST_F(Search, OpensWithAnEmptyGridAndIrParaDisabled) {
  RunSearch([&](TF_ZORV_Find_CS& s) {
    // This condition is false for every row, so the grid starts empty. An empty filter would list
    // the whole table instead.
    EXPECT_EQ(s.cds_Snippets->Filter(), "0 = 1");
    EXPECT_EQ(s.DBGrid1->DataRowCount(), 0);
    EXPECT_FALSE(s.bbtn_Ok->Enabled());
    EXPECT_TRUE(s.bbtn_pesq->Default());
    EXPECT_FALSE(s.bbtn_Ok->Default());
    EXPECT_TRUE(s.DBGrid1->ReadOnly());
    EXPECT_TRUE(s.DBGrid1->RowSelect());
    EXPECT_EQ(s.DBGrid1->ColumnTitle(0), "Descrição");
    EXPECT_EQ(s.ckb_ds_code_snipplet->Alignment(), taLeftJustify);
    // The box and the input of one criterion share a Tag. The checks ask only that the two agree,
    // whatever the number is.
    EXPECT_EQ(s.ckb_ds_code_snipplet->Tag(), s.me_ds_code_snipplet->Tag());
    EXPECT_EQ(s.ckb_id_tipo_cs->Tag(), s.dblc_id_tipo_cs->Tag());
    EXPECT_EQ(s.ckb_tx_code_snipplet->Tag(), s.me_tx_code_snipplet->Tag());
  });
}

TEST_F(Search, TypingTicksItsBoxAndUntickingClearsItsCriterion) {
  RunSearch([&](TF_ZORV_Find_CS& s) {
    gesture::TypeText(s.me_ds_code_snipplet, "Form");
    EXPECT_TRUE(s.ckb_ds_code_snipplet->Checked());
    EXPECT_FALSE(s.ckb_id_tipo_cs->Checked());
    // TypeText replaces what the edit holds, so an empty string clears it and the box must follow.
    gesture::TypeText(s.me_ds_code_snipplet, "");
    EXPECT_FALSE(s.ckb_ds_code_snipplet->Checked());

    gesture::Choose(s.dblc_id_tipo_cs, "Forms");
    EXPECT_TRUE(s.ckb_id_tipo_cs->Checked());
    gesture::Tick(s.ckb_id_tipo_cs, false);
    // Unticking empties the selector but leaves the groups table on record 2, which is why ticking
    // the box again later searches that same group.
    EXPECT_EQ(s.dblc_id_tipo_cs->ItemIndex(), -1);
    EXPECT_EQ(s.cds_Snip_Groups_Cid_tipo_cs->AsInteger(), 2) << "the groups table stays where it was";

    gesture::TypeText(s.me_tx_code_snipplet, "Free");
    EXPECT_TRUE(s.ckb_tx_code_snipplet->Checked());
    gesture::Tick(s.ckb_tx_code_snipplet, false);
    EXPECT_EQ(s.me_tx_code_snipplet->Text(), "");
  });
}

// What the user sets before "Pesquisar", the filter it gives and the matches.
struct SearchCase {
  const char* Name;
  // Runs on the open search before Enter is pressed, and is empty for the case that sets nothing.
  std::function<void(TF_ZORV_Find_CS&)> Criteria;
  // Compared exactly, blanks included.
  const char* Filter;
  // Expected rows as "group description", in the order the file holds them.
  std::vector<std::string> Found;
};
// GoogleTest finds this by argument lookup and prints the case name instead of the bytes of the
// struct.
void PrintTo(const SearchCase& c, std::ostream* os) { *os << c.Name; }

class SearchCriteria : public Search, public ::testing::WithParamInterface<SearchCase> {};

TEST_P(SearchCriteria, BuildTheFilterAndListTheMatches) {
  const SearchCase& c = GetParam();
  RunSearch([&](TF_ZORV_Find_CS& s) {
    c.Criteria(s);
    gesture::PressEnter(&s);  // "Pesquisar" is the default button
    EXPECT_EQ(s.cds_Snippets->Filter(), c.Filter);
    EXPECT_THAT(Shown(s.cds_Snippets), ElementsAreArray(c.Found));
    EXPECT_EQ(s.DBGrid1->DataRowCount(), static_cast<int>(c.Found.size()));
    // The button follows the matches, so the cases with an empty list also check that it stays
    // disabled.
    EXPECT_EQ(s.bbtn_Ok->Enabled(), !c.Found.empty());
    EXPECT_TRUE(s.Visible());
  });
  EXPECT_TRUE(fWidgets.MessageTexts().empty());
}

// Each piece begins with a blank and the pieces are joined with " AND ", hence the two blanks
// after AND in the expected texts. Quotes in typed text are doubled, so It's becomes '%It''s%' and
// cannot end the literal early.
INSTANTIATE_TEST_SUITE_P(
    Cases, SearchCriteria,
    ::testing::Values(
        SearchCase{"NoBoxTickedListsEverything", [](TF_ZORV_Find_CS&) {}, "",
                   {"1 Form caption", "2 Form creation", "2 free the form", "1 It's a quote", "2 Two  blanks"}},
        SearchCase{"DescriptionRespectsLetterCase",
                   [](TF_ZORV_Find_CS& s) { gesture::TypeText(s.me_ds_code_snipplet, "Form"); },
                   " ds_code_snipplet LIKE '%Form%'", {"1 Form caption", "2 Form creation"}},
        SearchCase{"BothPiecesJoined",
                   [](TF_ZORV_Find_CS& s) {
                     // "Form" alone matches a row in each group, and group 2 narrows that to "Form
                     // creation". The lower case "free the form" is in group 2 too but does not
                     // match.
                     gesture::TypeText(s.me_ds_code_snipplet, "Form");
                     gesture::Choose(s.dblc_id_tipo_cs, "Forms");
                   },
                   " ds_code_snipplet LIKE '%Form%' AND  id_tipo_cs = 2", {"2 Form creation"}},
        SearchCase{"GroupTickedByHandSearchesTheFirstGroup",
                   [](TF_ZORV_Find_CS& s) { gesture::Tick(s.ckb_id_tipo_cs); }, " id_tipo_cs = 1",
                   {"1 Form caption", "1 It's a quote"}},
        SearchCase{"GroupTickedAgainSearchesTheGroupChosenBefore",
                   [](TF_ZORV_Find_CS& s) {
                     gesture::Choose(s.dblc_id_tipo_cs, "Forms");
                     // Clears the selector only. The next tick finds the groups table still on
                     // "Forms" and gives 2, not the 1 of a box ticked with no earlier choice.
                     gesture::Tick(s.ckb_id_tipo_cs, false);
                     gesture::Tick(s.ckb_id_tipo_cs);
                   },
                   " id_tipo_cs = 2", {"2 Form creation", "2 free the form", "2 Two  blanks"}},
        SearchCase{"BlanksAreText",
                   [](TF_ZORV_Find_CS& s) { gesture::TypeText(s.me_ds_code_snipplet, "  "); },
                   " ds_code_snipplet LIKE '%  %'", {"2 Two  blanks"}},
        SearchCase{"AQuoteIsFoundAsItself",
                   [](TF_ZORV_Find_CS& s) { gesture::TypeText(s.me_ds_code_snipplet, "It's"); },
                   " ds_code_snipplet LIKE '%It''s%'", {"1 It's a quote"}},
        SearchCase{"TypedFilterTextStaysALiteral",
                   [](TF_ZORV_Find_CS& s) { gesture::TypeText(s.me_ds_code_snipplet, "x' OR 'a' = 'a"); },
                   " ds_code_snipplet LIKE '%x'' OR ''a'' = ''a%'", {}},
        SearchCase{"TextCriterionSearchesTheSnippetsText",
                   [](TF_ZORV_Find_CS& s) { gesture::TypeText(s.me_tx_code_snipplet, "Free"); },
                   " tx_code_snipplet LIKE '%Free%'", {"2 free the form"}},
        SearchCase{"AllThreeJoined",
                   [](TF_ZORV_Find_CS& s) {
                     // Lower case "form" matches only "free the form". Its text does contain
                     // "Free", but it belongs to group 2 while the box ticked by hand asks for
                     // group 1, so nothing is found.
                     gesture::TypeText(s.me_ds_code_snipplet, "form");
                     gesture::Tick(s.ckb_id_tipo_cs);
                     gesture::TypeText(s.me_tx_code_snipplet, "Free");
                   },
                   " ds_code_snipplet LIKE '%form%' AND  id_tipo_cs = 1 AND  tx_code_snipplet LIKE '%Free%'", {}}),
    [](const auto& info) { return std::string(info.param.Name); });

// "Ir para..." from the library's "Localizar": the library shows the group found and
// the first snippet of that description in it.
TEST_F(Search, IrParaBringsTheLibraryToTheGroupAndTheFirstSnippetOfThatDescription) {
  // Replaces the rows from SetUp with two snippets called "Modal" in group 2, told apart only by
  // their text.
  WriteSnippets(SnippetRow(1, "Split") + SnippetRow(2, "Modal", "first") + SnippetRow(2, "Close") +
                SnippetRow(2, "Modal", "second"));
  OnSearch([&](TF_ZORV_Find_CS& s) {
    gesture::TypeText(s.me_ds_code_snipplet, "Modal");
    gesture::Click(s.bbtn_pesq);
    // Rows count from 1, so this picks the "Modal" whose text is "second". The library still lands
    // on "first", because the jump goes by group and description.
    gesture::PickRow(s.DBGrid1, 2);
    gesture::Click(s.bbtn_Ok);
  });
  RunLibrary([&](TF_ZORV_CodeSnippets& f) {
    gesture::Click(f.bbtn_Ok);
    EXPECT_TRUE(f.Visible());
    EXPECT_EQ(f.cds_Snippets->Filter(), " id_tipo_cs = 2");
    EXPECT_EQ(Current(f.cds_Snippets), "2 Modal");
    EXPECT_EQ(f.cds_Snippetstx_code_snipplet->AsString(), "first");
    EXPECT_EQ(f.lbcb_ds_tipo_cs->Text(), "Forms");
    EXPECT_EQ(f.dblc_snipplet->Text(), "Modal");
  });
}

// A snippet of a group the groups table lacks: the library falls back to its first
// group and first snippet, and its selectors name those, not the group chosen before.
TEST_F(Search, IrParaToAGroupTheLibraryLacksNamesTheFirstGroupShown) {
  // Group 9 has a snippet but no row in the groups table, so the search can find it while the
  // library has no such group to show.
  WriteSnippets(SnippetRow(1, "Split") + SnippetRow(2, "Modal") + SnippetRow(9, "Lost"));
  OnSearch([&](TF_ZORV_Find_CS& s) {
    gesture::TypeText(s.me_ds_code_snipplet, "Lost");
    gesture::Click(s.bbtn_pesq);
    gesture::Click(s.bbtn_Ok);
  });
  RunLibrary([&](TF_ZORV_CodeSnippets& f) {
    // Moves the library away from its first group and snippet beforehand. Selectors left unchanged
    // by the fallback would still read "Forms" and "Modal".
    gesture::Choose(f.lbcb_ds_tipo_cs, "Forms");
    gesture::Choose(f.dblc_snipplet, "Modal");
    gesture::Click(f.bbtn_Ok);
    EXPECT_EQ(f.cds_Snippets->Filter(), " id_tipo_cs = 1");
    EXPECT_EQ(Current(f.cds_Snippets), "1 Split");
    EXPECT_EQ(f.lbcb_ds_tipo_cs->Text(), "Strings");
    EXPECT_EQ(f.dblc_snipplet->Text(), "Split");
  });
}

// The library writes back before the search opens: what was just added is found.
TEST_F(Search, FindsASnippetJustAddedInTheLibrary) {
  OnSearch([&](TF_ZORV_Find_CS& s) {
    gesture::TypeText(s.me_tx_code_snipplet, "Screen.Cursor");
    gesture::Click(s.bbtn_pesq);
    EXPECT_THAT(Shown(s.cds_Snippets), ElementsAre("2 Hourglass"));
    gesture::Click(s.bbtn_Ok);
  });
  RunLibrary([&](TF_ZORV_CodeSnippets& f) {
    gesture::Choose(f.lbcb_ds_tipo_cs, "Forms");
    gesture::PressButton(f.dbn_nav, nbInsert);
    gesture::TypeText(f.dbe_ds_code_snipplet, "Hourglass");
    gesture::TypeText(f.dbre_tx_code_snipplet, "Screen.Cursor := crHourGlass;");
    // Switches the list to group 1 while the new snippet has not been posted by hand. Ending on "2
    // Hourglass" therefore needs the snippet stored, found and its group selected again.
    gesture::Choose(f.lbcb_ds_tipo_cs, "Strings");
    gesture::Click(f.bbtn_Ok);
    EXPECT_EQ(Current(f.cds_Snippets), "2 Hourglass");
  });
}

}  // namespace
