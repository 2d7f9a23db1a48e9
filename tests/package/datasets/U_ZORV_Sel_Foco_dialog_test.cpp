// The close-datasets dialog over the example project, run as the "&ZORV" command runs it:
// the three choices and the list's marks, the progress bar, the hourglass, the rules
// edited on the second page, rules that cannot be read, and the automatic run before a
// compile (shown without a modal loop, freed also after a failure).
#include <gmock/gmock.h>

#include "db/db_errors.h"
#include "headless/gestures.h"
#include "headless/headless.h"
#include "package/datasets/U_ZORV_Sel_Foco.h"
#include "package/ide/U_Funcoes_IOTA.h"
#include "package/ide/U_ZORV_Reg.h"
#include "package/shared/U_ZORV_Func.h"
#include "package/shared/U_ZORV_Resource.h"
#include "rtl/typinfo.h"
#include "tests/host/host_fixture.h"

using namespace zorv;
using namespace zorv_test;

namespace {

const char* const kDataSets[] = {"cdsClientes", "tblPedidos", "qryProdutos", "ADOQuery1", "FDQuery1"};

// A component whose switch a close rule names, telling the test when it is switched:
// components on a designed form run none of their own events.
class TTestLink : public TComponent {
  RTL_DECLARE_CLASS(TTestLink, TComponent)
public:
  explicit TTestLink(TComponent* owner) : TComponent(owner) {}
  bool GetConnected() const { return fConnected; }
  void SetConnected(bool value) {
    if (OnSwitch) OnSwitch(value);
    fConnected = value;
  }
  static inline std::function<void(bool)> OnSwitch;

private:
  bool fConnected = true;
};

}  // namespace

RTL_IMPLEMENT_CLASS(TTestLink) { b.Property("Connected", &TTestLink::GetConnected, &TTestLink::SetConnected, false); }

namespace {

struct CloseDataSetsDialog : IdeFixture {
  void SetUp() override {
    PackageDir = Project.Dir / "package";
    fs::create_directories(PackageDir);
    for (const char* table : {"ZORVIDEx_msg.xml", "ZORVIDEx_CLDTS.xml", "ZORVIDEx_Config.xml"})
      fs::copy_file(fs::path(ZORV_SOURCE_DIR) / "package" / "data" / table, PackageDir / table);
    v_Diretorio_Package = PackageDir.string();
    // The string table in memory, as the menu's build leaves it.
    Application->CreateForm(F_ZORV_Resource);
    FN_Destroi_Objeto(F_ZORV_Resource);
    Open("Project1.dpr");
  }
  // A TTestLink on the data module, after its own components, with a rule for it.
  void AddLink(std::function<void(bool)> onSwitch) {
    const fs::path rules = PackageDir / "ZORVIDEx_CLDTS.xml";
    Spit(rules, Replaced(Slurp(rules), "</ROWDATA>", "<ROW NM_CLASSE=\"TTestLink\" NM_PROPRIEDADE=\"Connected\"/></ROWDATA>"));
    new TTestLink(GetTComponent(FormOf("UDM.dfm").GetRootComponent()));
    TTestLink::OnSwitch = std::move(onSwitch);
  }
  void TearDown() override {
    TTestLink::OnSwitch = nullptr;
    FN_Destroi_Objeto(F_ZORV_Sel_Foco);
    v_Resource_Strings.Clear();
    v_Diretorio_Package.clear();
  }

  TComponent* DM(const std::string& name) {
    return GetTComponent(FormOf("UDM.dfm").GetRootComponent())->FindComponent(name);
  }
  int OpenDataSets() {
    int open = 0;
    for (const char* name : kDataSets) open += GetPropValue(DM(name), "Active", false) == Variant(true);
    return open;
  }
  bool Connected() { return GetPropValue(DM("ADOConnection1"), "Connected", false) == Variant(true); }
  void Activate(const std::string& unit) { Ide().Activate(Ide().Find(Project.File(unit).string())); }
  std::string Unit(const std::string& name) { return Project.File(name).string(); }

  // The menu's command with what the user does in the dialog, then OK unless the user
  // closed it.
  void RunFromMenu(const std::function<void(TF_ZORV_Sel_Foco&)>& user) {
    Widgets.OnModal("F_ZORV_Sel_Foco", [&](TCustomForm& form) {
      auto& dialog = static_cast<TF_ZORV_Sel_Foco&>(form);
      user(dialog);
      if (form.ModalResult() == mrNone) gesture::Click(dialog.bbtn_Ok);
    });
    TComponent item(nullptr);
    FN_Hooked_Command(TZORVCommand::CloseDataSets)(&item);
    EXPECT_EQ(F_ZORV_Sel_Foco, nullptr);
  }

  THeadlessWidgetSet Widgets;
  fs::path PackageDir;
};

}  // namespace

TEST_F(CloseDataSetsDialog, ChoiceZeroSweepsOnlyTheActiveFormUnderTheHourglassWithTheBarHidden) {
  Activate("UDM.pas");
  int cursorWhileClosing = crDefault;
  AddLink([&](bool) { cursorWhileClosing = Widgets.Cursor(); });
  RunFromMenu([&](TF_ZORV_Sel_Foco& d) {
    EXPECT_EQ(d.Caption(), "Fechar tDataSets");
    EXPECT_EQ(d.pgc_Master->ActivePage(), d.TS_ALVO);
    std::vector<std::string> items;
    for (int i = 0; i < d.rg_Tipo->Items()->Count(); ++i) items.push_back(d.rg_Tipo->Items()->Strings(i));
    EXPECT_THAT(items, ::testing::ElementsAre("apenas no formulário atual",
                                                            "nos formulários abertos marcados",
                                                            "em todos os formulários abertos"));
    EXPECT_EQ(d.rg_Tipo->Columns(), 2);
    EXPECT_EQ(d.rg_Tipo->ItemIndex(), 0);
    // Every open module listed in the IDE's order, a project and a unit without a form
    // included, none checked, the first current.
    const TStrings& lines = *d.clb_Units_Abertas->Items();
    ASSERT_EQ(lines.Count(), Ide().GetModuleCount());
    for (int i = 0; i < lines.Count(); ++i) {
      EXPECT_EQ(lines.Strings(i), Ide().GetModule(i)->GetFileName());
      EXPECT_FALSE(d.clb_Units_Abertas->Checked(i));
    }
    EXPECT_EQ(d.clb_Units_Abertas->ItemIndex(), 0);
    EXPECT_FALSE(d.prb_Prog->Visible());
    auto* column = dynamic_cast<TColumn*>(d.DBG_Lista->Columns()->Items(1));
    EXPECT_EQ(column->Title()->Caption(), "Propriedade");
    EXPECT_TRUE(d.cds_CLDTS->Active());
    gesture::Click(d.bbtn_Ok);
    EXPECT_FALSE(d.prb_Prog->Visible());
  });
  EXPECT_EQ(OpenDataSets(), 0);
  EXPECT_FALSE(Connected());
  EXPECT_EQ(cursorWhileClosing, crHourGlass);
  EXPECT_EQ(Widgets.Cursor(), crDefault);
  EXPECT_TRUE(Widgets.MessageTexts().empty());
}

TEST_F(CloseDataSetsDialog, ChoiceZeroOnAModuleWithoutAFormDoesNothing) {
  Activate("UUtils.pas");
  RunFromMenu([](TF_ZORV_Sel_Foco&) {});
  EXPECT_EQ(OpenDataSets(), 5);
  EXPECT_TRUE(Widgets.MessageTexts().empty());
}

TEST_F(CloseDataSetsDialog, ChoiceOneSweepsTheCheckedModulesAndTheBarCountsEveryModule) {
  Activate("UMain.pas");
  const int modules = Ide().GetModuleCount();
  RunFromMenu([&](TF_ZORV_Sel_Foco& d) {
    gesture::Choose(d.rg_Tipo, 1);
    for (int i = 0; i < d.clb_Units_Abertas->Items()->Count(); ++i) EXPECT_TRUE(d.clb_Units_Abertas->Checked(i));
    gesture::TickLine(d.clb_Units_Abertas, Unit("UDM.pas"), false);
    const int repaints = Widgets.RepaintCount();
    gesture::Click(d.bbtn_Ok);
    EXPECT_TRUE(d.prb_Prog->Visible());
    EXPECT_EQ(d.prb_Prog->Max(), modules);
    EXPECT_EQ(d.prb_Prog->Position(), modules);  // modules without a form advance it too
    EXPECT_GE(Widgets.RepaintCount() - repaints, modules);
  });
  EXPECT_EQ(OpenDataSets(), 5);
  // Checked again, it is swept.
  RunFromMenu([&](TF_ZORV_Sel_Foco& d) { gesture::Choose(d.rg_Tipo, 1); });
  EXPECT_EQ(OpenDataSets(), 0);
}

TEST_F(CloseDataSetsDialog, ChoiceTwoSweepsEveryModuleWhateverTheMarks) {
  Activate("UMain.pas");
  RunFromMenu([&](TF_ZORV_Sel_Foco& d) {
    gesture::Choose(d.rg_Tipo, 2);
    for (int i = 0; i < d.clb_Units_Abertas->Items()->Count(); ++i) gesture::TickLine(d.clb_Units_Abertas, i, false);
  });
  EXPECT_EQ(OpenDataSets(), 0);
  EXPECT_FALSE(Connected());
  EXPECT_TRUE(FormOf("UDM.dfm").GetModified());
}

TEST_F(CloseDataSetsDialog, BackToChoiceZeroTheMarksStayAndOnlyTheActiveFormIsSwept) {
  Activate("UMain.pas");
  RunFromMenu([&](TF_ZORV_Sel_Foco& d) {
    gesture::Choose(d.rg_Tipo, 1);
    gesture::Choose(d.rg_Tipo, 0);
    for (int i = 0; i < d.clb_Units_Abertas->Items()->Count(); ++i) EXPECT_TRUE(d.clb_Units_Abertas->Checked(i));
  });
  EXPECT_EQ(OpenDataSets(), 5);
}

TEST_F(CloseDataSetsDialog, AModuleOpenedAfterTheListWasFilledIsPassedOver) {
  Activate("UMain.pas");
  Spit(Project.File("Later.dfm"), "object Later: TLater\n  object cdsLater: TClientDataSet\n    Active = True\n  end\nend\n");
  RunFromMenu([&](TF_ZORV_Sel_Foco& d) {
    gesture::Choose(d.rg_Tipo, 1);
    Open("Later.dfm");
    gesture::Click(d.bbtn_Ok);
    EXPECT_EQ(d.prb_Prog->Max(), d.clb_Units_Abertas->Items()->Count() + 1);
  });
  TComponent* later = GetTComponent(FormOf("Later.dfm").GetRootComponent())->FindComponent("cdsLater");
  EXPECT_EQ(GetPropValue(later, "Active", false), Variant(true));
  EXPECT_EQ(OpenDataSets(), 0);
}

TEST_F(CloseDataSetsDialog, RulesEditedOnTheSecondPageApplyAndAreWrittenBack) {
  RunFromMenu([&](TF_ZORV_Sel_Foco& d) {
    gesture::SwitchPage(d.pgc_Master, d.TS_COMPS);
    gesture::Choose(d.dblc_nm_classe, "TADOConnection");
    EXPECT_EQ(d.cds_CLDTSNM_CLASSE->AsString(), "TADOConnection");
    d.dbn_nav->BtnClick(nbDelete);
    EXPECT_FALSE(d.dbn_nav->IsVisible(nbRefresh));
    gesture::SwitchPage(d.pgc_Master, d.TS_ALVO);
    gesture::Choose(d.rg_Tipo, 2);
  });
  EXPECT_EQ(OpenDataSets(), 0);
  EXPECT_TRUE(Connected());
  EXPECT_EQ(Slurp(PackageDir / "ZORVIDEx_CLDTS.xml").find("TADOConnection"), std::string::npos);
}

TEST_F(CloseDataSetsDialog, MissingRulesAreSaidOncePerDialogAndTheDataSetsAreStillClosed) {
  fs::remove(PackageDir / "ZORVIDEx_CLDTS.xml");
  Activate("UDM.pas");
  RunFromMenu([](TF_ZORV_Sel_Foco&) {});
  EXPECT_EQ(OpenDataSets(), 0);
  EXPECT_TRUE(Connected());
  ASSERT_EQ(Widgets.MessageTexts().size(), 1u);
  EXPECT_THAT(Widgets.MessageTexts()[0], ::testing::HasSubstr("nenhuma regra"));
  EXPECT_THAT(Widgets.MessageTexts()[0], ::testing::HasSubstr("ZORVIDEx_CLDTS.xml"));
  RunFromMenu([](TF_ZORV_Sel_Foco&) {});
  EXPECT_EQ(Widgets.MessageTexts().size(), 2u);
}

// Before a compile a missing rules file is no news: nothing is shown, the datasets are
// closed all the same.
TEST_F(CloseDataSetsDialog, TheAutomaticRunSaysNothingOfMissingRulesAndClosesTheDataSets) {
  fs::remove(PackageDir / "ZORVIDEx_CLDTS.xml");
  PR_Fecha_DataSets_Automatico();
  EXPECT_EQ(OpenDataSets(), 0);
  EXPECT_TRUE(Connected());
  EXPECT_TRUE(Widgets.MessageTexts().empty());
}

// Rules that cannot be read are told as the opening of any table tells it (the
// failure, the directory, the file), once however many compiles follow.
TEST_F(CloseDataSetsDialog, TheAutomaticRunTellsUnreadableRulesOnceInTheOpeningsMessage) {
  Spit(PackageDir / "ZORVIDEx_CLDTS.xml", "not a table");
  PR_Fecha_DataSets_Automatico();
  EXPECT_EQ(OpenDataSets(), 0);
  ASSERT_EQ(Widgets.MessageTexts().size(), 1u);
  const std::string text = Widgets.MessageTexts()[0];
  const std::string tail = "\r\nDirectory: " + PackageDir.string() + "\r\nFile: ZORVIDEx_CLDTS.xml";
  ASSERT_GT(text.size(), tail.size());
  EXPECT_EQ(text.substr(text.size() - tail.size()), tail) << text;
  PR_Fecha_DataSets_Automatico();
  EXPECT_EQ(Widgets.MessageTexts().size(), 1u);
}

TEST_F(CloseDataSetsDialog, TheAutomaticRunShowsTheDialogWithoutAModalLoopSweepsEveryModuleAndFreesIt) {
  Activate("UMain.pas");
  bool shown = false;
  AddLink([&](bool) {
    ASSERT_NE(F_ZORV_Sel_Foco, nullptr);
    shown = F_ZORV_Sel_Foco->Visible() && !F_ZORV_Sel_Foco->IsModal() && F_ZORV_Sel_Foco->Tag() == 1 &&
            F_ZORV_Sel_Foco->rg_Tipo->ItemIndex() == 1;
  });
  PR_Fecha_DataSets_Automatico();  // no modal handler: a modal showing would fail the test
  EXPECT_TRUE(shown);
  EXPECT_EQ(F_ZORV_Sel_Foco, nullptr);
  EXPECT_EQ(OpenDataSets(), 0);
  EXPECT_FALSE(Connected());
  EXPECT_TRUE(Widgets.MessageTexts().empty());
}

TEST_F(CloseDataSetsDialog, AFailureInTheAutomaticRunFreesTheDialogRestoresTheCursorAndGoesOn) {
  AddLink([](bool) { throw EDatabaseError("the server went away"); });
  EXPECT_THROW(PR_Fecha_DataSets_Automatico(), EDatabaseError);
  EXPECT_EQ(F_ZORV_Sel_Foco, nullptr);
  EXPECT_EQ(Widgets.Cursor(), crDefault);
  // What was closed before the failure stays closed, and the form is marked for it.
  EXPECT_EQ(OpenDataSets(), 0);
  EXPECT_TRUE(FormOf("UDM.dfm").GetModified());
}
