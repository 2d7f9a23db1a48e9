// The naming dialog and its summary over a form open in the designer: what OK, Cancel
// and the summary's edits apply, mark and save; "Perfect!" when nothing is proposed; the
// designer's refusals reported in one message; the pages' heights and the options.
#include "package/naming/U_ZORV_Ren_Comps.h"

#include <gtest/gtest.h>

#include "headless/gestures.h"
#include "headless/headless.h"
#include "headless_db/ws_db.h"
#include "host/ide/designed_form.h"
#include "package/ide/U_Funcoes_IOTA.h"
#include "package/naming/U_ZORV_Mod_Comps.h"
#include "package/shared/U_ZORV_Func.h"
#include "tests/host/host_fixture.h"
#include "tests/support/packet_text.h"

using namespace zorv;
using namespace zorv_test;

namespace {

// Button1 and Edit1 lack their class prefix, while btn_Ok already has it. Three components
// therefore lead to two proposals.
const char* kForm =
    "object FrmNomes: TFrmNomes\n"
    "  object Button1: TButton\n  end\n"
    "  object Edit1: TEdit\n  end\n"
    "  object btn_Ok: TButton\n  end\n"
    "end\n";

std::string Table(const std::string& rows) {
  return zdb_test::MakePacket("<FIELD attrname=\"NM_CLASSE\" fieldtype=\"string\" WIDTH=\"60\"/>"
                              "<FIELD attrname=\"TX_NOMECLATURA\" fieldtype=\"string\" WIDTH=\"10\"/>",
                              rows);
}

const std::string kRows = "<ROW NM_CLASSE=\"TButton\" TX_NOMECLATURA=\"btn_\"/><ROW NM_CLASSE=\"TEdit\" TX_NOMECLATURA=\"edt_\"/>";

struct NamingDialog : IdeFixture {
  void SetUp() override {
    v_Diretorio_Package = Project.Dir.string();
    WriteTable(kRows);
    Spit(Project.File("UNomes.dfm"), kForm);
    Open("UNomes.dfm");
  }
  void TearDown() override {
    FN_Destroi_Objeto(F_ZORV_Mod_Comps);
    FN_Destroi_Objeto(F_ZORV_Ren_Comps);
    v_Diretorio_Package.clear();
    v_Resource_Strings.Clear();
  }
  void WriteTable(const std::string& rows) { Spit(Project.File("ZORVIDEx_Nom.xml"), Table(rows)); }
  TFormEditor& Form() { return FormOf("UNomes.dfm"); }
  bool Has(const std::string& name) { return Form().Form()->Root()->FindComponent(name) != nullptr; }

  // The command as the menu runs it; options set by the user, then OK; the summary
  // handled by summary (no handler: the run must not show it).
  void Run(const std::function<void(TF_ZORV_Ren_Comps&)>& options,
           const std::function<void(TF_ZORV_Mod_Comps&)>& summary) {
    // The handlers must be registered before ShowModal, because they run inside it. Capturing the
    // arguments by reference is sound, as ShowModal ends before this method does.
    Widgets.OnModal("F_ZORV_Ren_Comps", [&](TCustomForm& form) {
      auto& dlg = static_cast<TF_ZORV_Ren_Comps&>(form);
      if (options) options(dlg);
      gesture::Click(dlg.bbtn_Ok);
    });
    // A null summary registers no handler, which is how a test says that the summary must not
    // appear.
    if (summary)
      Widgets.OnModal("F_ZORV_Mod_Comps", [&](TCustomForm& form) { summary(static_cast<TF_ZORV_Mod_Comps&>(form)); });
    Application->CreateForm(F_ZORV_Ren_Comps);
    F_ZORV_Ren_Comps->ShowModal();
    FN_Destroi_Objeto(F_ZORV_Ren_Comps);
    // The naming code has to free the summary on every path: OK, Cancel, or never shown.
    EXPECT_EQ(F_ZORV_Mod_Comps, nullptr);  // freed with every run
  }
  static void Save(TF_ZORV_Ren_Comps& dlg) { gesture::Tick(dlg.chk_Salvar_Units); }

  THeadlessWidgetSet Widgets;
};

}  // namespace

TEST_F(NamingDialog, OpensOnTheShortOptionsPageWithItsStartStates) {
  Widgets.OnModal("F_ZORV_Ren_Comps", [&](TCustomForm& form) {
    auto& dlg = static_cast<TF_ZORV_Ren_Comps&>(form);
    EXPECT_EQ(dlg.pgc_Master->ActivePage(), dlg.TS_Opcoes);
    EXPECT_EQ(dlg.pnl_Back->Height(), 106);
    EXPECT_TRUE(dlg.chk_Ori_Data->Checked());
    EXPECT_FALSE(dlg.ckb_focus_lbl->Checked());
    EXPECT_FALSE(dlg.chk_Salvar_Units->Checked());
    EXPECT_FALSE(dlg.chk_Alt_Refer->Checked());
    EXPECT_FALSE(dlg.chk_Alt_Refer->Enabled());
    // The box is disabled, so the gesture raises instead of ticking it, just as a user could not.
    EXPECT_ANY_THROW(gesture::Tick(dlg.chk_Alt_Refer));
    EXPECT_FALSE(dlg.DBNavigator1->IsVisible(nbRefresh));
    EXPECT_TRUE(dlg.DBNavigator1->IsVisible(nbInsert));
    EXPECT_TRUE(dlg.cds_Padr_Nom->Active());
    EXPECT_EQ(dlg.cds_Padr_Nom->RecordCount(), 2);
    gesture::SwitchPage(dlg.pgc_Master, dlg.TS_Padroes);
    // The panel follows the page: 249 for the table of prefixes and 106 again on return to the
    // options.
    EXPECT_EQ(dlg.pnl_Back->Height(), 249);
    gesture::SwitchPage(dlg.pgc_Master, dlg.TS_Opcoes);
    EXPECT_EQ(dlg.pnl_Back->Height(), 106);
    // The dialog is left with Esc, which is why this test shows it itself: Run always clicks OK.
    gesture::PressEsc(&form);
  });
  Application->CreateForm(F_ZORV_Ren_Comps);
  F_ZORV_Ren_Comps->ShowModal();
}

TEST_F(NamingDialog, CancelInTheSummaryAppliesMarksAndSavesNothing) {
  Run(Save, [](TF_ZORV_Mod_Comps& sum) {
    // Two rows, because btn_Ok is not proposed. A proposal is the class prefix followed by the
    // whole present name: "btn_" and "Button1" give "btn_Button1".
    EXPECT_EQ(sum.VLE_Modf->Strings()->Count(), 2);
    EXPECT_EQ(sum.VLE_Modf->Values("Button1"), "btn_Button1");
    EXPECT_EQ(sum.VLE_Modf->Values("Edit1"), "edt_Edit1");
    gesture::Click(sum.bbtn_Cancel);
  });
  EXPECT_TRUE(Has("Button1") && Has("Edit1"));
  // Save was ticked, yet cancelling must not even mark the form as modified.
  EXPECT_FALSE(Form().GetModified());
}

TEST_F(NamingDialog, AnEditedProposalIsAppliedAndTheUnitSavedWhenAsked) {
  Run(Save, [](TF_ZORV_Mod_Comps& sum) {
    // The row is found by the present name, which stays as its key; only the proposed name
    // changes.
    gesture::EditValue(sum.VLE_Modf, "Edit1", "edt_Codigo");
    gesture::Click(sum.bbtn_Ok);
  });
  EXPECT_TRUE(Has("btn_Button1") && Has("edt_Codigo"));
  EXPECT_FALSE(Form().GetModified());  // saved
  // An unmodified form alone could also mean that nothing was done, so the file is read to prove
  // the save.
  EXPECT_NE(Project.Read("UNomes.dfm").find("object edt_Codigo: TEdit"), std::string::npos);
}

// Each pass deletes the first row below the fixed ones and the next moves up into its place, until
// none is left. OK then has nothing to rename but still goes on to mark and save.
TEST_F(NamingDialog, EveryRowDeletedThenOkStillMarksAndSaves) {
  Run(Save, [](TF_ZORV_Mod_Comps& sum) {
    while (sum.VLE_Modf->Strings()->Count() > 0) gesture::DeleteRow(sum.VLE_Modf, sum.VLE_Modf->FixedRows());
    gesture::Click(sum.bbtn_Ok);
  });
  EXPECT_TRUE(Has("Button1") && Has("Edit1"));
  EXPECT_EQ(Project.Read("UNomes.dfm"), kForm);
  EXPECT_FALSE(Form().GetModified());  // marked, then saved
}

TEST_F(NamingDialog, WithoutSaveTheFormIsLeftModified) {
  Run(nullptr, [](TF_ZORV_Mod_Comps& sum) { gesture::Click(sum.bbtn_Ok); });
  EXPECT_TRUE(Has("btn_Button1"));
  // The new name lives only in the designer: the form is marked as modified and the file keeps its
  // old text.
  EXPECT_TRUE(Form().GetModified());
  EXPECT_EQ(Project.Read("UNomes.dfm"), kForm);
}

TEST_F(NamingDialog, ARowEqualToItsNameChangesNothing) {
  // An empty prefix proposes the name itself, "" and "Edit1" giving "Edit1". The row is still
  // shown, and accepting it must not count as a clash with the existing component.
  WriteTable("<ROW NM_CLASSE=\"TEdit\" TX_NOMECLATURA=\"\"/>");
  Run(nullptr, [](TF_ZORV_Mod_Comps& sum) {
    EXPECT_EQ(sum.VLE_Modf->Values("Edit1"), "Edit1");
    gesture::Click(sum.bbtn_Ok);
  });
  EXPECT_TRUE(Has("Edit1"));
  EXPECT_TRUE(Widgets.MessageTexts().empty());
}

TEST_F(NamingDialog, NothingToProposeSaysPerfect) {
  // The form has no TPanel, so no class in the table applies and the summary is not shown.
  WriteTable("<ROW NM_CLASSE=\"TPanel\" TX_NOMECLATURA=\"pnl_\"/>");
  Run(nullptr, nullptr);
  EXPECT_EQ(Widgets.MessageTexts(), std::vector<std::string>{"Perfect!"});
  EXPECT_FALSE(Form().GetModified());
}

TEST_F(NamingDialog, AMissingNamingTableIsSaidInsteadOfPerfect) {
  fs::remove(Project.File("ZORVIDEx_Nom.xml"));
  Run(nullptr, nullptr);
  ASSERT_EQ(Widgets.MessageTexts().size(), 1u);
  // Only the file name is looked for, so the wording of the message may change freely.
  EXPECT_NE(Widgets.MessageTexts()[0].find("ZORVIDEx_Nom.xml"), std::string::npos) << Widgets.MessageTexts()[0];
  EXPECT_FALSE(Form().GetModified());
}

TEST_F(NamingDialog, WithoutAFormInTheDesignerNothingHappens) {
  // The other unit becomes the active module, and it has no form. UNomes stays open behind it, so
  // its names can still be checked.
  Open("UUtils.pas");
  Run(nullptr, nullptr);
  EXPECT_TRUE(Widgets.MessageTexts().empty());
  EXPECT_TRUE(Has("Button1"));
}

TEST_F(NamingDialog, RefusedNamesAreReportedInOneMessageAndTheRestApplied) {
  v_Resource_Strings.SetLength(4);
  v_Resource_Strings.SetRow(0, {"F_ZORV_Ren_Comps", "msg_Recusados", "Recusados:"});
  v_Resource_Strings.SetRow(1, {"F_ZORV_Ren_Comps", "msg_Nome_Em_Uso", "em uso"});
  v_Resource_Strings.SetRow(2, {"F_ZORV_Ren_Comps", "msg_Nome_Invalido", "inv\xC3\xA1lido"});
  Run(nullptr, [](TF_ZORV_Mod_Comps& sum) {
    gesture::EditValue(sum.VLE_Modf, "Edit1", "btn_Ok");       // another component's name
    gesture::EditValue(sum.VLE_Modf, "Button1", "btn Button");  // not an identifier
    gesture::Click(sum.bbtn_Ok);
  });
  EXPECT_TRUE(Has("Button1") && Has("Edit1") && Has("btn_Ok"));
  ASSERT_EQ(Widgets.MessageTexts().size(), 1u);
  const std::string text = Widgets.MessageTexts()[0];
  EXPECT_EQ(text.rfind("Recusados:\r\n", 0), 0u) << text;
  EXPECT_NE(text.find("\r\nEdit1 -> btn_Ok: em uso"), std::string::npos) << text;
  EXPECT_NE(text.find("\r\nButton1 -> btn Button: inv\xC3\xA1lido"), std::string::npos) << text;
  EXPECT_TRUE(Form().GetModified());
}

TEST_F(NamingDialog, SelectingARowSelectsItsComponent) {
  Run(nullptr, [&](TF_ZORV_Mod_Comps& sum) {
    for (const char* name : {"Button1", "Edit1"}) {
      int row = 0;
      // FindRow returns the grid row through its second argument, and that same number is passed
      // on to select the cell.
      EXPECT_TRUE(sum.VLE_Modf->FindRow(name, row));
      gesture::SelectCell(sum.VLE_Modf, 0, row);
      EXPECT_EQ(Form().GetSelCount(), 1);
      // A plain check guards the access here, because a failed ASSERT would return from the
      // handler before Cancel is clicked.
      if (Form().GetSelCount() == 1) {
        EXPECT_EQ(GetTComponent(Form().GetSelComponent(0))->Name(), name);
      }
    }
    gesture::Click(sum.bbtn_Cancel);
  });
}

TEST_F(NamingDialog, ARowAddedOnTheTablePageIsUsedAndWrittenBack) {
  Run(
      [](TF_ZORV_Ren_Comps& dlg) {
        gesture::SwitchPage(dlg.pgc_Master, dlg.TS_Padroes);
        gesture::Choose(dlg.dblc_nm_classe, "TEdit");  // the grid follows the class chosen
        EXPECT_EQ(dlg.cds_Padr_NomNM_CLASSE->AsString(), "TEdit");
        gesture::PressButton(dlg.DBNavigator1, nbInsert);
        EXPECT_TRUE(dlg.DBG_Lista->Focused());  // the class name can be typed at once
        // The record number is taken after the insert, so that both cells are typed into the new
        // row and not into the TEdit row chosen above.
        const int record = dlg.cds_Padr_Nom->RecNo();
        gesture::EditCell(dlg.DBG_Lista, 0, record, "TButton");
        gesture::EditCell(dlg.DBG_Lista, 1, record, "cmd");
        // The edits belong to the pending record until this posts them to the table.
        gesture::PressButton(dlg.DBNavigator1, nbPost);
      },
      [](TF_ZORV_Mod_Comps& sum) {
        // The first row of a class in stored order still gives its prefix.
        EXPECT_EQ(sum.VLE_Modf->Values("Button1"), "btn_Button1");
        // Cancelling the summary drops the renames but not the table edit: the new row is still
        // found in the file below.
        gesture::Click(sum.bbtn_Cancel);
      });
  EXPECT_NE(Project.Read("ZORVIDEx_Nom.xml").find("cmd"), std::string::npos);
}

// The grid's titles are the string table's texts, an empty one where the row is
// missing: neither the form file's title nor the field's name shows.
TEST_F(NamingDialog, TheGridTitlesAreTheTablesTextsEmptyWithoutARow) {
  v_Resource_Strings.SetLength(2);
  v_Resource_Strings.SetRow(0, {"F_ZORV_Ren_Comps", "DBG_Lista.Columns.Items.0", "Classe VCL"});
  Widgets.OnModal("F_ZORV_Ren_Comps", [&](TCustomForm& form) {
    auto& dlg = static_cast<TF_ZORV_Ren_Comps&>(form);
    gesture::SwitchPage(dlg.pgc_Master, dlg.TS_Padroes);
    EXPECT_EQ(dlg.DBG_Lista->ColumnTitle(0), "Classe VCL");
    EXPECT_EQ(dlg.DBG_Lista->ColumnTitle(1), "");
    gesture::PressEsc(&form);
  });
  Application->CreateForm(F_ZORV_Ren_Comps);
  F_ZORV_Ren_Comps->ShowModal();
}
