// The snippet library: the snippets of the group selected, new snippets in that group,
// a snippet moved to another group, and the snippets written back when the search
// opens and when the library closes.
#include <filesystem>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "package/ide/U_ZORV_Reg.h"
#include "package/shared/U_ZORV_Msg.h"
#include "tests/package/snippets/snippets_fixture.h"
#include "tests/support/ide_fixture.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using namespace snippets_test;

namespace {

// The tests write small groups and snippets tables into the package directory, then show the
// library form modally with a callback that plays the user. Checks inside the callback see the
// live form, while checks after it see what closing left in the snippets file. The search opens
// modally from inside the click on bbtn_Ok, so a test that clicks it registers the search's
// handler first. Most tests go through RunLibrary, which presses Esc if the callback leaves the
// form open. LibraryFromTheMenu opens the form through the package's own menu item instead.
class Library : public SnippetDialogs {};

// The "&ZORV" menu as the package builds it, over the shipped string table.
class LibraryFromTheMenu : public SnippetDialogs {
protected:
  // The string table and the IDE services have to be in place before the timer is started, because
  // the menu is built from them when it fires.
  void SetUp() override {
    SnippetDialogs::SetUp();
    std::filesystem::copy_file(std::string(ZORV_SOURCE_DIR) + "/package/data/ZORVIDEx_msg.xml",
                               Path("ZORVIDEx_msg.xml"));
    // The cast picks the interface through which the object is stored as an IInterface. The global
    // pointer then holds it until TearDown resets it.
    auto* ide = new zorv_test::TTestIDE(zorv_test::IdeMenus());
    BorlandIDEServices = IPtr<IInterface>(static_cast<IOTAServices*>(ide));
    v_Inst_ZORVIDEx = New<TZORVIDEx_New_Menu_Item>();
    v_Inst_ZORVIDEx->StartTimer();
    // Moves the headless clock on so that the timer fires. Until then there is no menu item for a
    // test to click.
    fWidgets.Advance(1000);
  }
  void TearDown() override {
    // The menu items go while the IDE that hosts them still exists, then the package object, then
    // the IDE. The loaded strings are global and are cleared so that the texts do not carry over
    // into the next test.
    v_Inst_ZORVIDEx->RemoveMenuItems();
    FreeAndNil(v_Inst_ZORVIDEx);
    BorlandIDEServices.reset();
    v_Resource_Strings.Clear();
    SnippetDialogs::TearDown();
  }
};

TEST_F(LibraryFromTheMenu, OpensWithTheShippedTextsAndTheSearchFromIt) {
  WriteTwoGroups();
  WriteSnippets(SnippetRow(1, "Split"));
  OnSearch([&](TF_ZORV_Find_CS& s) {
    EXPECT_EQ(s.Caption(), "Localizar Code Snippet");
    EXPECT_EQ(s.ckb_ds_code_snipplet->Caption(), "Descrição");
    EXPECT_EQ(s.ckb_tx_code_snipplet->Caption(), "Texto");
    EXPECT_EQ(s.bbtn_pesq->Caption(), "Pesquisar");
    EXPECT_EQ(s.bbtn_Ok->Caption(), "Ir para...");
    EXPECT_EQ(s.bbtn_Cancel->Caption(), "Fechar");
    EXPECT_EQ(s.DBGrid1->ColumnTitle(0), "Descrição");
    EXPECT_FALSE(s.ckb_id_tipo_cs->Hint().empty());
    gesture::Click(s.bbtn_Cancel);
  });
  // Registered directly rather than through RunLibrary, since here the menu command creates, shows
  // and frees the form. There is no Esc to fall back on, so the handler closes the form itself.
  fWidgets.OnModal("F_ZORV_CodeSnippets", [&](TCustomForm& form) {
    auto& f = static_cast<TF_ZORV_CodeSnippets&>(form);
    EXPECT_EQ(f.Caption(), "Code Snippets");
    EXPECT_EQ(f.lbl_dbll_ds_tipo_cs->Caption(), "Grupos");
    EXPECT_EQ(f.lbl_ds_code_snipplet->Caption(), "Descrição");
    EXPECT_EQ(f.bbtn_Ok->Caption(), "Localizar");
    EXPECT_EQ(f.bbtn_Cancel->Caption(), "Fechar");
    EXPECT_THAT(Shown(f.cds_Snippets), ElementsAre("1 Split"));
    // This click returns only once the search has been closed by its own handler, so the next
    // click reaches the library again.
    gesture::Click(f.bbtn_Ok);
    gesture::Click(f.bbtn_Cancel);
  });
  gesture::ClickMenu(v_Inst_ZORVIDEx->FMenuCodeSnippets);
  EXPECT_THAT(fWidgets.ModalLog(), ElementsAre("F_ZORV_CodeSnippets", "F_ZORV_Find_CS"));
  EXPECT_EQ(F_ZORV_CodeSnippets, nullptr);
  EXPECT_TRUE(fWidgets.Exceptions().empty());
}

TEST_F(Library, OpensOnTheFirstGroupWithTheSelectorEmptyAndEveryControlBound) {
  WriteTwoGroups();
  WriteSnippets(SnippetRow(1, "Split") + SnippetRow(2, "Modal") + SnippetRow(1, "Trim", "Trim(S)"));
  RunLibrary([&](TF_ZORV_CodeSnippets& f) {
    // The leading blank is part of the filter text and the comparison is exact. Group 1 is
    // filtered although the selector below still has nothing chosen.
    EXPECT_EQ(f.cds_Snippets->Filter(), " id_tipo_cs = 1");
    EXPECT_THAT(Shown(f.cds_Snippets), ElementsAre("1 Split", "1 Trim"));
    EXPECT_EQ(f.lbcb_ds_tipo_cs->ItemIndex(), -1);
    EXPECT_THAT(f.lbcb_ds_tipo_cs->Items()->ToVector(), ElementsAre("Strings", "Forms"));
    EXPECT_THAT(f.dblc_snipplet->Items()->ToVector(), ElementsAre("Split", "Trim"));
    EXPECT_TRUE(f.cds_Snip_Groups->ReadOnly());
    EXPECT_TRUE(f.cds_Snip_Groups_C->ReadOnly());
    // 0x3FF has its ten lowest bits set, so ten navigator buttons are visible.
    EXPECT_EQ(f.dbn_nav->VisibleButtons(), 0x3FFu);
    EXPECT_EQ(f.dbre_tx_code_snipplet->ScrollBars(), ssVertical);
    // With a modal result of 0 the button does not end the dialog, which lets the library stay
    // open behind the search.
    EXPECT_EQ(f.bbtn_Ok->ModalResult(), 0);

    // The last record is the last one within the filter, so the move lands on "Trim" of group 1
    // and not on "Modal". The bound controls follow the record.
    gesture::PressButton(f.dbn_nav, nbLast);
    EXPECT_EQ(f.dbe_ds_code_snipplet->Text(), "Trim");
    EXPECT_EQ(f.dbre_tx_code_snipplet->Lines()->Strings(0), "Trim(S)");
    // dblc_id_tipo_cs shows the group stored in the current record, while lbcb_ds_tipo_cs selects
    // which group is listed.
    EXPECT_EQ(f.dblc_id_tipo_cs->Text(), "Strings");

    gesture::Choose(f.lbcb_ds_tipo_cs, "Forms");
    EXPECT_EQ(f.cds_Snippets->Filter(), " id_tipo_cs = 2");
    EXPECT_THAT(Shown(f.cds_Snippets), ElementsAre("2 Modal"));
    EXPECT_THAT(f.dblc_snipplet->Items()->ToVector(), ElementsAre("Modal"));
  });
}

TEST_F(Library, ANewSnippetTakesTheGroupShownBeforeAnythingIsTyped) {
  WriteTwoGroups();
  WriteSnippets(SnippetRow(1, "Split"));
  RunLibrary([&](TF_ZORV_CodeSnippets& f) {
    gesture::Choose(f.lbcb_ds_tipo_cs, "Forms");
    gesture::PressButton(f.dbn_nav, nbInsert);
    // Read straight after the insert, so the 2 can only come from the group being shown.
    EXPECT_EQ(f.cds_Snippetsid_tipo_cs->AsInteger(), 2);
    EXPECT_EQ(f.dblc_id_tipo_cs->Text(), "Forms");
    gesture::TypeText(f.dbe_ds_code_snipplet, "Show modal");
    gesture::TypeText(f.dbre_tx_code_snipplet, "F.ShowModal;");
    gesture::PressButton(f.dbn_nav, nbPost);
    EXPECT_THAT(Shown(f.cds_Snippets), ElementsAre("2 Show modal"));
    EXPECT_EQ(f.cds_Snippetstx_code_snipplet->AsString(), "F.ShowModal;");
  });
  EXPECT_THAT(ReadFile("ZORVIDEx_CodeSnippets.xml"), HasSubstr("ds_code_Snipplet=\"Show modal\""));
}

// Crosses typed or untouched with the two ways of closing, so both ways are held to the same rule.
struct CloseCase {
  // Becomes the suffix of the test name, so it must be unique and hold only letters and digits.
  const char* name;
  bool typed;  // a description typed into the new snippet before closing
  bool esc;    // closed with Esc instead of "Fechar"
};

class LibraryClose : public SnippetDialogs, public ::testing::WithParamInterface<CloseCase> {};

// The group a new snippet takes from the group shown is no change of the user's: closing
// drops a new snippet nobody filled in, and stores one that was.
TEST_P(LibraryClose, ANewSnippetIsStoredOnlyWhenFilledIn) {
  WriteTwoGroups();
  WriteSnippets(SnippetRow(1, "Split"));
  // The untouched cases compare the whole file with this copy, so even a rewrite with the same
  // rows in another layout would fail.
  const std::string before = ReadFile("ZORVIDEx_CodeSnippets.xml");
  RunLibrary([&](TF_ZORV_CodeSnippets& f) {
    gesture::Choose(f.lbcb_ds_tipo_cs, "Forms");
    gesture::PressButton(f.dbn_nav, nbInsert);
    if (GetParam().typed) gesture::TypeText(f.dbe_ds_code_snipplet, "Show modal");
    if (GetParam().esc) gesture::PressEsc(&f);
    else gesture::Click(f.bbtn_Cancel);
  });
  // Matching the two attributes side by side ties group 2 and the typed description to the same
  // row.
  if (GetParam().typed)
    EXPECT_THAT(ReadFile("ZORVIDEx_CodeSnippets.xml"), HasSubstr("id_tipo_cs=\"2\" ds_code_Snipplet=\"Show modal\""));
  else EXPECT_EQ(ReadFile("ZORVIDEx_CodeSnippets.xml"), before);
}

INSTANTIATE_TEST_SUITE_P(Library, LibraryClose,
                         ::testing::Values(CloseCase{"UntouchedThenFechar", false, false},
                                           CloseCase{"UntouchedThenEsc", false, true},
                                           CloseCase{"TypedThenFechar", true, false},
                                           CloseCase{"TypedThenEsc", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Library, ASnippetMovedToAnotherGroupLeavesTheListAndShowsInThatGroup) {
  WriteTwoGroups();
  WriteSnippets(SnippetRow(1, "Split") + SnippetRow(1, "Trim"));
  RunLibrary([&](TF_ZORV_CodeSnippets& f) {
    // The form opens on "Split", the first row of group 1, so this edits that record's own group
    // and leaves the filter on group 1.
    gesture::Choose(f.dblc_id_tipo_cs, "Forms");
    gesture::PressButton(f.dbn_nav, nbPost);
    EXPECT_THAT(Shown(f.cds_Snippets), ElementsAre("1 Trim"));
    gesture::Choose(f.lbcb_ds_tipo_cs, "Forms");
    EXPECT_THAT(Shown(f.cds_Snippets), ElementsAre("2 Split"));
  });
}

TEST_F(Library, AnEmptyGroupsTableListsEverySnippetAndANewOneGetsGroupZero) {
  WriteGroups("");
  WriteSnippets(SnippetRow(1, "Split") + SnippetRow(2, "Modal"));
  RunLibrary([&](TF_ZORV_CodeSnippets& f) {
    EXPECT_EQ(f.cds_Snippets->Filter(), "");
    EXPECT_THAT(Shown(f.cds_Snippets), ElementsAre("1 Split", "2 Modal"));
    gesture::PressButton(f.dbn_nav, nbInsert);
    // Compared as text because a null field would also read as 0 through AsInteger, but as an
    // empty string here.
    EXPECT_EQ(f.cds_Snippetsid_tipo_cs->AsString(), "0");
    gesture::PressButton(f.dbn_nav, nbCancel);
  });
}

TEST_F(Library, MissingTablesLeaveAnEmptyLibraryWithoutAMessage) {
  // Neither table is written in this test, so the library has no file to open.
  RunLibrary([&](TF_ZORV_CodeSnippets& f) {
    EXPECT_FALSE(f.cds_Snippets->Active());
    EXPECT_FALSE(f.dbn_nav->IsEnabled(nbInsert));
  });
  EXPECT_TRUE(fWidgets.MessageTexts().empty());
}

// The edits take no more than the table keeps, so nothing typed is cut off unseen.
TEST_F(Library, TheEditsStopAtTheFieldsWidths) {
  WriteTwoGroups();
  WriteSnippets(SnippetRow(1, "Split"));
  RunLibrary([&](TF_ZORV_CodeSnippets& f) {
    // Both texts run past their limits, 250 against 200 and 5100 against 5000. The letters are
    // single bytes, so the sizes below count characters.
    gesture::TypeText(f.dbe_ds_code_snipplet, std::string(250, 'd'));
    gesture::TypeText(f.dbre_tx_code_snipplet, std::string(5100, 't'));
    EXPECT_EQ(f.dbe_ds_code_snipplet->Text().size(), 200u);
    EXPECT_EQ(f.dbre_tx_code_snipplet->Lines()->Strings(0).size(), 5000u);
    gesture::PressButton(f.dbn_nav, nbPost);
    // The same lengths after the post show that the limit of each edit agrees with the width of
    // its field.
    EXPECT_EQ(f.cds_Snippetsds_code_Snipplet->AsString().size(), 200u);
    EXPECT_EQ(f.cds_Snippetstx_code_snipplet->AsString().size(), 5000u);
    EXPECT_EQ(f.dbre_tx_code_snipplet->Lines()->Strings(0).size(), 5000u);
  });
}

TEST_F(Library, ChoosingADescriptionHeldTwiceGoesToTheFirst) {
  WriteTwoGroups();
  WriteSnippets(SnippetRow(1, "Split", "first") + SnippetRow(1, "Trim") + SnippetRow(1, "Split", "second"));
  RunLibrary([&](TF_ZORV_CodeSnippets& f) {
    // Starts on the second "Split", which already has the chosen description. Staying there would
    // give "second", so the check can tell a real move to the first.
    gesture::PressButton(f.dbn_nav, nbLast);
    gesture::Choose(f.dblc_snipplet, 0);
    EXPECT_EQ(f.cds_Snippetstx_code_snipplet->AsString(), "first");
  });
}

// The search reads the file, so "Localizar" writes what the library holds first,
// the snippet being typed included.
TEST_F(Library, LocalizarWritesTheSnippetsBackAndStaysOpen) {
  WriteTwoGroups();
  WriteSnippets(SnippetRow(1, "Split"));
  std::string seenBySearch;
  OnSearch([&](TF_ZORV_Find_CS& s) {
    // Read while the search is open, because closing the library may write the file as well and
    // would hide a missing write here.
    seenBySearch = ReadFile("ZORVIDEx_CodeSnippets.xml");
    gesture::Click(s.bbtn_Cancel);
  });
  RunLibrary([&](TF_ZORV_CodeSnippets& f) {
    gesture::PressButton(f.dbn_nav, nbInsert);
    gesture::TypeText(f.dbe_ds_code_snipplet, "Join");
    gesture::Click(f.bbtn_Ok);
    EXPECT_TRUE(f.Visible());
    // The insert was never posted by hand, so browse state shows that the button posted it.
    EXPECT_EQ(f.cds_Snippets->State(), dsBrowse);
    EXPECT_EQ(F_ZORV_Find_CS, nullptr);
  });
  EXPECT_THAT(seenBySearch, HasSubstr("ds_code_Snipplet=\"Join\""));
  EXPECT_THAT(fWidgets.ModalLog(), ElementsAre("F_ZORV_CodeSnippets", "F_ZORV_Find_CS"));
}

TEST_F(Library, ADeletedSnippetIsGoneFromTheFileTheSearchReads) {
  WriteTwoGroups();
  WriteSnippets(SnippetRow(1, "Split") + SnippetRow(1, "Trim"));
  std::string seenBySearch;
  OnSearch([&](TF_ZORV_Find_CS& s) {
    seenBySearch = ReadFile("ZORVIDEx_CodeSnippets.xml");
    gesture::Click(s.bbtn_Cancel);
  });
  RunLibrary([&](TF_ZORV_CodeSnippets& f) {
    // The answer is queued before the button is pressed, since the confirmation runs inside that
    // call.
    fWidgets.QueueAnswer(mrOk);  // the navigator's confirmation
    gesture::PressButton(f.dbn_nav, nbDelete);
    EXPECT_THAT(Shown(f.cds_Snippets), ElementsAre("1 Trim"));
    gesture::Click(f.bbtn_Ok);
  });
  EXPECT_EQ(seenBySearch.find("Split"), std::string::npos);
  EXPECT_NE(seenBySearch.find("Trim"), std::string::npos);
}

TEST_F(Library, ClosingWithoutChangesLeavesTheFileByteForByte) {
  WriteTwoGroups();
  WriteSnippets(SnippetRow(1, "Split"));
  const std::string before = ReadFile("ZORVIDEx_CodeSnippets.xml");
  OnSearch([](TF_ZORV_Find_CS& s) { gesture::Click(s.bbtn_Cancel); });
  RunLibrary([&](TF_ZORV_CodeSnippets& f) {
    gesture::Click(f.bbtn_Ok);
    // With a single row there is nowhere to move to. Neither this nor the visit to the search may
    // count as a change.
    gesture::PressButton(f.dbn_nav, nbNext);
  });
  EXPECT_EQ(ReadFile("ZORVIDEx_CodeSnippets.xml"), before);
}

// A write that fails keeps the file as it was; the user is asked before anything typed
// is given up, and may stay to keep it.
TEST_F(Library, AFailedWriteOnClosingAsksAndKeepsTheFileWhole) {
  WriteTwoGroups();
  WriteSnippets(SnippetRow(1, "Split"));
  const std::string before = ReadFile("ZORVIDEx_CodeSnippets.xml");
  std::vector<std::string> questions;
  // Runs once for each attempt to close. The question is stored before the count is tested, so the
  // first box sees a size of 1 and the second a size of 2.
  fWidgets.OnModal("F_ZORV_Msg", [&](TCustomForm& box) {
    questions.push_back(static_cast<TF_ZORV_Msg&>(box).lbl_Mensagem->Caption());
    if (questions.size() == 1) gesture::PressEsc(&box);  // stay
    else gesture::PressEnter(&box);                      // close without the change
  });
  namespace fs = std::filesystem;
  RunLibrary([&](TF_ZORV_CodeSnippets& f) {
    gesture::TypeText(f.dbe_ds_code_snipplet, "Split it");
    // Leaves only read permission, so the write made on closing fails while the file can still be
    // read for the comparison.
    fs::permissions(Path("ZORVIDEx_CodeSnippets.xml"), fs::perms::owner_read);
    gesture::Click(f.bbtn_Cancel);
    EXPECT_FALSE(f.ModalFinished()) << "the user chose to stay";
    // The edit was not posted by the test, and it must still be in the record after the failed
    // write.
    EXPECT_EQ(f.cds_Snippetsds_code_Snipplet->AsString(), "Split it");
    gesture::Click(f.bbtn_Cancel);
  });
  // An ASSERT, because the lines below index into the list and must not run if it is shorter.
  ASSERT_EQ(questions.size(), 2u);
  EXPECT_THAT(questions[0], HasSubstr("ZORVIDEx_CodeSnippets.xml"));
  EXPECT_EQ(ReadFile("ZORVIDEx_CodeSnippets.xml"), before);
  fs::permissions(Path("ZORVIDEx_CodeSnippets.xml"), fs::perms::owner_all);
}

}  // namespace
