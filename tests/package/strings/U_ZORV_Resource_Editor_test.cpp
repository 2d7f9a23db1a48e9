// The string table editor driven as a user drives it: the filter by form, the column
// titles, a missing table, the edited texts reaching the next dialog (and the menu at
// the next start), and a harvest of the editor itself reconciled with its own copy.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "headless/gestures.h"
#include "headless_db/ws_db.h"
#include "package/settings/U_ZORV_Config.h"
#include "package/shared/U_ZORV_Msg.h"
#include "package/strings/U_ZORV_Resource_Editor.h"
#include "tests/package/strings/string_table_fixture.h"
#include "toolsapi/toolsapi.h"
#include "vcl/menus.h"
#include "tests/support/menu_ide.h"

using namespace zorv_test;
using ::testing::ElementsAre;
using ::testing::IsSupersetOf;
using ::testing::HasSubstr;

namespace {

// Drives the string table editor through its menu command and checks both what it lists and what
// ends up in the table file. The tests replace the shipped table with these few rows where exact
// lists matter, and call LoadStrings where captions must come from memory. The user's actions run
// inside a handler registered before the command, since the command returns only after the dialog
// has closed. FileRows then reads the file afresh, so a stored edit is proved by the file and not
// by the editor's own copy.
const std::string kRows = StringRow("", "bbtn_Ok.Caption", "OK") +
                          StringRow("F_ZORV_Config", "Caption", "Configura&#231;&#227;o") +
                          StringRow("F_ZORV_Msg", "Caption", "Mensagem") +
                          StringRow("F_ZORV_Config", "lbl_before_compile.Caption", "Antes de compilar");

class ResourceEditor : public StringTableTest {
protected:
  void TearDown() override {
    // The expert's items must come out while the menu still exists: the reset below can drop the
    // last reference to TMenuIDE, whose destructor deletes the menu. The base teardown runs last
    // because it frees the expert itself.
    if (v_Inst_ZORVIDEx) v_Inst_ZORVIDEx->RemoveMenuItems();
    FN_Destroi_Objeto(F_ZORV_Resource_Editor);
    FN_Destroi_Objeto(F_ZORV_Config);
    BorlandIDEServices.reset();
    StringTableTest::TearDown();
  }
  // The string-table command from its menu handler; the user acts, then closes with "Fechar".
  void RunEditor(const std::function<void(TF_ZORV_Resource_Editor&)>& user) {
    fWidgets.OnModal("F_ZORV_Resource_Editor", [&](TCustomForm& form) {
      auto& f = static_cast<TF_ZORV_Resource_Editor&>(form);
      user(f);
      // Clicks "Fechar" only if the user's part has not closed the dialog already.
      if (f.ModalResult() == mrNone) gesture::Click(f.bbtn_Cancel);
    });
    v_Inst_ZORVIDEx->PR_OnClick_ResourceString(nullptr);
  }
  // The rows the editor lists now, "form|key".
  static std::vector<std::string> Listed(TF_ZORV_Resource_Editor& f) {
    // Walks the editor's live table, so the filter in force decides which rows appear. The
    // bookmark puts the current record back afterwards, so that looking at the list does not
    // change the row being worked on.
    std::vector<std::string> rows;
    TClientDataSet* t = f.cds_Resources;
    TBookmark at = t->GetBookmark();
    for (t->First(); !t->Eof(); t->Next())
      rows.push_back(f.cds_ResourcesNM_FORM->AsString() + "|" + f.cds_ResourcesNM_COMPONENTE->AsString());
    t->GotoBookmark(at);
    t->FreeBookmark(at);
    return rows;
  }
  // Picks the grid row of that form and key (as listed now).
  static void PickRowOf(TF_ZORV_Resource_Editor& f, const std::string& formAndKey) {
    // The position is looked up each time because it depends on the filter: with kRows,
    // "F_ZORV_Msg|Caption" is grid row 3 when all rows are listed and row 1 when only its form is.
    // Grid rows count from 1, hence the added one.
    const std::vector<std::string> rows = Listed(f);
    auto it = std::find(rows.begin(), rows.end(), formAndKey);
    // A failed ASSERT leaves only this helper, and the calling test carries on with the row that
    // was current before.
    ASSERT_NE(it, rows.end()) << formAndKey;
    gesture::PickRow(f.dbg_Lista, static_cast<int>(it - rows.begin()) + 1);
  }
  // Registers the reply to the message box, so it must be called before the action that raises the
  // box. The answer is captured by value because the handler runs after this function has
  // returned.
  static void Answer(THeadlessWidgetSet& widgets, int answer) {
    widgets.OnModal("F_ZORV_Msg", [answer](TCustomForm& box) {
      auto& b = static_cast<TF_ZORV_Msg&>(box);
      gesture::Click(answer == mrOk ? b.bbtn_Ok : b.bbtn_Cancel);
    });
  }
};

TEST_F(ResourceEditor, TheFormAsDesignedWithTheShippedTexts) {
  LoadStrings();
  RunEditor([](TF_ZORV_Resource_Editor& f) {
    EXPECT_EQ(f.Caption(), "Editor de Resources");
    EXPECT_FALSE(f.bbtn_Ok->Visible());
    EXPECT_EQ(f.bbtn_Cancel->Caption(), "Fechar");
    EXPECT_EQ(f.ckb_filtro->Caption(), "Filtrar");
    EXPECT_EQ(f.ckb_filtro->Parent(), f.pnl_down);
    EXPECT_EQ(f.cb_Filtro->Parent(), f.pnl_down);
    EXPECT_EQ(f.cb_Filtro->Style(), csDropDownList);
    EXPECT_EQ(f.dbcb_NM_FORM->Style(), csDropDownList);
    const std::vector<std::string> forms = {"F_ZORV_Config", "F_ZORV_Mod_Comps", "F_ZORV_Msg", "F_ZORV_Ren_Comps",
                                            "F_ZORV_Resource", "F_ZORV_Resource_Editor", "F_ZORV_Sel_Foco",
                                            "F_ZORV_Tpl_Modal", "F_ZORV_CodeSnippets", "F_ZORV_Find_CS"};
    // Both combos must offer the same ten names in the same order. The casts give the two combo
    // types one common base, which the braced list needs.
    for (TCustomComboBox* list : {static_cast<TCustomComboBox*>(f.cb_Filtro), static_cast<TCustomComboBox*>(f.dbcb_NM_FORM)}) {
      ASSERT_EQ(list->Items()->Count(), 10);
      for (int i = 0; i < 10; ++i) EXPECT_EQ(list->Items()->Strings(i), forms[i]);
    }
    ASSERT_EQ(f.dbg_Lista->Columns()->Count(), 3);
    // The escaped bytes are the UTF-8 form of an accented a. The escape ends at the "r", which is
    // not a hexadecimal digit.
    const char* titles[] = {"Formul\xC3\xA1rio", "Componente", "Resource"};
    const char* fields[] = {"NM_FORM", "NM_COMPONENTE", "TX_REFERENTE"};
    for (int i = 0; i < 3; ++i) {
      auto* column = static_cast<TColumn*>(f.dbg_Lista->Columns()->Items(i));
      EXPECT_EQ(column->Title()->Caption(), titles[i]);
      EXPECT_EQ(column->FieldName(), fields[i]);
    }
  });
}

TEST_F(ResourceEditor, WithoutTitleRowsTheThreeColumnTitlesAreEmpty) {
  WriteStrings(kRows);
  LoadStrings();
  RunEditor([](TF_ZORV_Resource_Editor& f) {
    // Empty as the grid shows them, not the fields' labels.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(f.dbg_Lista->ColumnTitle(i), "") << i;
  });
}

TEST_F(ResourceEditor, AMissingTableIsToldWithItsFullPathAndTheEditorDoesNotOpen) {
  std::filesystem::remove(Path("ZORVIDEx_msg.xml"));
  bool shown = false;
  // The handler only records that the editor opened and closes it at once, so a wrongly opened
  // editor fails the check below without waiting for a user.
  fWidgets.OnModal("F_ZORV_Resource_Editor", [&](TCustomForm& form) {
    shown = true;
    form.SetModalResult(mrCancel);
  });
  v_Inst_ZORVIDEx->PR_OnClick_ResourceString(nullptr);
  EXPECT_FALSE(shown);
  // Stops here on a wrong count, as the next lines index both messages. The first is the path
  // alone and the second the reason.
  ASSERT_EQ(fWidgets.MessageTexts().size(), 2u);
  EXPECT_EQ(fWidgets.MessageTexts()[0], Path("ZORVIDEx_msg.xml"));
  EXPECT_THAT(fWidgets.MessageTexts()[1], HasSubstr("Cannot open file"));
  EXPECT_EQ(F_ZORV_Resource_Editor, nullptr);
  // The failed opening must not leave a new table behind.
  EXPECT_FALSE(std::filesystem::exists(Path("ZORVIDEx_msg.xml")));
}

struct FilterCase {
  const char* name;
  std::vector<std::string> steps;  // "tick", "untick", or a form name chosen in cb_Filtro
  std::vector<std::string> listed;
};

class ResourceEditorFilter : public ResourceEditor, public ::testing::WithParamInterface<FilterCase> {};

// The rows of kRows as Listed gives them, in file order. The row that belongs to no form starts
// with the bar.
const std::vector<std::string> kAllRows = {"|bbtn_Ok.Caption", "F_ZORV_Config|Caption", "F_ZORV_Msg|Caption",
                                           "F_ZORV_Config|lbl_before_compile.Caption"};

// "Filtrar" is read only when a form is chosen.
TEST_P(ResourceEditorFilter, TheListAfterTheSteps) {
  WriteStrings(kRows);
  RunEditor([](TF_ZORV_Resource_Editor& f) {
    // Steps run strictly in order, as the same steps in another order give another list. Whatever
    // is not "tick" or "untick" is taken as a form name.
    for (const std::string& step : GetParam().steps) {
      if (step == "tick" || step == "untick")
        gesture::Tick(f.ckb_filtro, step == "tick");
      else
        gesture::Choose(f.cb_Filtro, step);
    }
    EXPECT_EQ(Listed(f), GetParam().listed);
  });
}

// Ticking after a choice leaves all four rows, and unticking after one leaves the single filtered
// row, because neither click applies the filter. Choosing a form with the box clear lists
// everything, whatever form is chosen.
INSTANTIATE_TEST_SUITE_P(
    Editor, ResourceEditorFilter,
    ::testing::Values(
        FilterCase{"TickedThenChosen", {"tick", "F_ZORV_Config"}, {"F_ZORV_Config|Caption", "F_ZORV_Config|lbl_before_compile.Caption"}},
        FilterCase{"TickedWhileChosen", {"F_ZORV_Config", "tick"}, kAllRows},
        FilterCase{"TickedWhileChosenThenChosenAgain", {"F_ZORV_Config", "tick", "F_ZORV_Msg"}, {"F_ZORV_Msg|Caption"}},
        FilterCase{"UntickedThenChosen", {"tick", "F_ZORV_Config", "untick", "F_ZORV_Msg"}, kAllRows},
        FilterCase{"UntickingAloneKeepsTheFilter", {"tick", "F_ZORV_Msg", "untick"}, {"F_ZORV_Msg|Caption"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ResourceEditor, WithTheFilterOnANewRowOfAnotherFormLeavesTheListOncePosted) {
  WriteStrings(kRows);
  RunEditor([](TF_ZORV_Resource_Editor& f) {
    gesture::Tick(f.ckb_filtro);
    gesture::Choose(f.cb_Filtro, "F_ZORV_Msg");
    gesture::PressButton(f.DBNavigator1, nbInsert);
    // This is the form field of the new record and not the filter combo, so the filter stays on
    // F_ZORV_Msg and hides the record once it is posted.
    gesture::Choose(f.dbcb_NM_FORM, "F_ZORV_Config");
    gesture::TypeText(f.dbe_NM_COMPONENTE, "gb_fundo.Caption");
    gesture::TypeText(f.dbe_TX_REFERENTE, " Menus ");
    gesture::PressButton(f.DBNavigator1, nbPost);
    EXPECT_EQ(Listed(f), std::vector<std::string>{"F_ZORV_Msg|Caption"});
  });
  // The hidden row is still stored, and the blanks around its text are kept.
  EXPECT_THAT(FileRows(), ::testing::Contains("F_ZORV_Config|gb_fundo.Caption| Menus "));
}

struct CloseCase {
  const char* name;
  bool typed;  // a key typed into the new row before closing
  bool esc;    // closed with Esc instead of "Fechar"
};

class ResourceEditorClose : public ResourceEditor, public ::testing::WithParamInterface<CloseCase> {};

// Closing ends a new row as a move would: stored when the user filled something in,
// dropped when nobody did.
TEST_P(ResourceEditorClose, ANewRowIsStoredOnlyWhenFilledIn) {
  WriteStrings(kRows);
  const std::vector<std::string> before = FileRows();
  RunEditor([](TF_ZORV_Resource_Editor& f) {
    gesture::PressButton(f.DBNavigator1, nbInsert);
    if (GetParam().typed) gesture::TypeText(f.dbe_NM_COMPONENTE, "gb_fundo.Caption");
    if (GetParam().esc) gesture::PressEsc(&f);
  });
  std::vector<std::string> expected = before;
  if (GetParam().typed) expected.insert(expected.begin(), "|gb_fundo.Caption|");
  EXPECT_EQ(FileRows(), expected);
}

// A harvest ends the row being edited as a move would: a new row nobody filled in is
// dropped, not stored empty.
TEST_F(ResourceEditor, AHarvestDropsANewRowNobodyFilledIn) {
  WriteStrings(kRows);
  PutMarker();
  LoadStrings();
  Answer(fWidgets, mrOk);
  RunEditor([](TF_ZORV_Resource_Editor& f) {
    gesture::PressButton(f.DBNavigator1, nbInsert);
    gesture::DblClick(f.pnl_down);
  });
  EXPECT_THAT(FileRows(), ::testing::Contains("F_ZORV_Resource_Editor|ckb_filtro.Caption|Filtrar"));
  EXPECT_THAT(FileRows(), ::testing::Not(::testing::Contains("||")));
}

INSTANTIATE_TEST_SUITE_P(Editor, ResourceEditorClose,
                         ::testing::Values(CloseCase{"UntouchedThenFechar", false, false},
                                           CloseCase{"UntouchedThenEsc", false, true},
                                           CloseCase{"TypedThenFechar", true, false},
                                           CloseCase{"TypedThenEsc", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A text changed in the editor shows in the next dialog at once, and in the menu only
// when it is built again (the next start).
TEST_F(ResourceEditor, EditedTextsReachTheNextDialogAndTheMenuAtTheNextStart) {
  BorlandIDEServices = IPtr<IInterface>(static_cast<INTAServices*>(new zorv_test::TMenuOnlyIDE));
  v_Inst_ZORVIDEx->StartTimer();
  fWidgets.Advance(1000);
  ASSERT_TRUE(v_Inst_ZORVIDEx->FMenuBuilt);
  const std::string menuCaption = v_Inst_ZORVIDEx->FMenuConfig->Caption();
  fWidgets.OnModal("F_ZORV_Resource_Editor", [](TCustomForm& form) {
    auto& f = static_cast<TF_ZORV_Resource_Editor&>(form);
    PickRowOf(f, "|FMenuZORVConfig.Caption");
    gesture::TypeText(f.dbe_TX_REFERENTE, "Ajustes do ZORV");
    gesture::PressButton(f.DBNavigator1, nbPost);
    PickRowOf(f, "F_ZORV_Config|Caption");
    gesture::TypeText(f.dbe_TX_REFERENTE, "Ajustes");
    // Not posted: "Fechar" stores it all the same.
    gesture::Click(f.bbtn_Cancel);
  });
  gesture::ClickMenu(v_Inst_ZORVIDEx->FMenuResourceString);
  EXPECT_EQ(F_ZORV_Resource_Editor, nullptr);
  EXPECT_TRUE(fWidgets.MessageTexts().empty());

  std::string shownCaption;
  fWidgets.OnModal("F_ZORV_Config", [&](TCustomForm& form) {
    shownCaption = form.Caption();
    gesture::PressEsc(&form);
  });
  gesture::ClickMenu(v_Inst_ZORVIDEx->FMenuConfig);
  EXPECT_EQ(shownCaption, "Ajustes");
  EXPECT_EQ(v_Inst_ZORVIDEx->FMenuConfig->Caption(), menuCaption);

  v_Inst_ZORVIDEx->RemoveMenuItems();
  v_Inst_ZORVIDEx->StartTimer();
  fWidgets.Advance(1000);
  EXPECT_EQ(v_Inst_ZORVIDEx->FMenuConfig->Caption(), "Ajustes do ZORV");
}

// A harvest of the editor itself writes into the editor's own copy: the harvested rows
// survive its write-back, and its posted edits survive the harvest, in either order.
TEST_F(ResourceEditor, AHarvestOfTheEditorThenAnEditBothReachTheFile) {
  WriteStrings(kRows);
  PutMarker();
  LoadStrings();
  // The harvest asks before it runs, so the OK has to be registered before the editor opens.
  Answer(fWidgets, mrOk);
  RunEditor([](TF_ZORV_Resource_Editor& f) {
    // The filter is on during the harvest, so rows of forms that are not listed must reach the
    // file as well.
    gesture::Tick(f.ckb_filtro);
    gesture::Choose(f.cb_Filtro, "F_ZORV_Msg");
    gesture::DblClick(f.pnl_down);
    // The list is still the filtered one.
    EXPECT_EQ(Listed(f), std::vector<std::string>{"F_ZORV_Msg|Caption"});
    PickRowOf(f, "F_ZORV_Msg|Caption");
    gesture::TypeText(f.dbe_TX_REFERENTE, "Aviso");
    gesture::PressButton(f.DBNavigator1, nbPost);
  });
  const std::vector<std::string> rows = FileRows();
  // The editor's own title is harvested with an empty text, as kRows holds no title for it. Other
  // rows may be present, so only these three are required.
  EXPECT_THAT(rows, IsSupersetOf({"F_ZORV_Msg|Caption|Aviso", "F_ZORV_Resource_Editor|ckb_filtro.Caption|Filtrar",
                                  "F_ZORV_Resource_Editor|Caption|"}));
}

TEST_F(ResourceEditor, AnEditThenAHarvestOfTheEditorBothReachTheFile) {
  WriteStrings(kRows);
  PutMarker();
  LoadStrings();
  Answer(fWidgets, mrOk);
  RunEditor([](TF_ZORV_Resource_Editor& f) {
    PickRowOf(f, "F_ZORV_Msg|Caption");
    gesture::TypeText(f.dbe_TX_REFERENTE, "Aviso");
    gesture::PressButton(f.DBNavigator1, nbPost);
    // Leaves two kinds of edit for the harvest to keep: the row above is posted, and this one is
    // still being typed.
    PickRowOf(f, "F_ZORV_Config|Caption");
    gesture::TypeText(f.dbe_TX_REFERENTE, "Ajustes");  // being edited when the harvest starts
    gesture::DblClick(f.pnl_down);
  });
  EXPECT_THAT(FileRows(), IsSupersetOf({"F_ZORV_Msg|Caption|Aviso", "F_ZORV_Config|Caption|Ajustes",
                                        "F_ZORV_Resource_Editor|ckb_filtro.Caption|Filtrar"}));
  // The superset check above would accept repeated rows, so the exact count is needed to catch a
  // row harvested twice or lost. kRows has none for this form, so all nine come from the harvest.
  EXPECT_EQ(FileRowsOf("F_ZORV_Resource_Editor").size(), 9u);
}

}  // namespace
