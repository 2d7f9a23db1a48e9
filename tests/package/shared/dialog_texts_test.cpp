// The texts of the dialogs' own messages come from the string table, as every caption
// does: with the shipped rows each message begins with its row's text; without the row
// that line is empty and left out, so no text of the code's own shows and no message
// begins with a blank line.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "headless/gestures.h"
#include "headless/headless.h"
#include "package/datasets/U_ZORV_Sel_Foco.h"
#include "package/ide/U_ZORV_Reg.h"
#include "package/naming/U_ZORV_Ren_Comps.h"
#include "package/settings/U_ZORV_Config.h"
#include "package/shared/U_ZORV_Func.h"
#include "package/shared/U_ZORV_Msg.h"
#include "package/shared/U_ZORV_Resource.h"
#include "rtl/paths.h"
#include "tests/host/host_fixture.h"

using namespace zorv_test;

namespace {

struct DialogTexts : IdeFixture {
  void SetUp() override {
    PackageDir = Project.Dir / "package";
    fs::create_directories(PackageDir);
    for (const char* table : {"ZORVIDEx_msg.xml", "ZORVIDEx_CLDTS.xml", "ZORVIDEx_Config.xml", "ZORVIDEx_Nom.xml"})
      fs::copy_file(fs::path(ZORV_SOURCE_DIR) / "package" / "data" / table, PackageDir / table);
    v_Diretorio_Package = PackageDir.string();
    v_Inst_ZORVIDEx = New<TZORVIDEx_New_Menu_Item>();
    setenv("ZORV_DRIVE_C", PackageDir.c_str(), 1);
    Open("Project1.dpr");
    Ide().Activate(Ide().Find(Project.File("UDM.pas").string()));
  }
  void TearDown() override {
    unsetenv("ZORV_DRIVE_C");
    FN_Destroi_Objeto(F_ZORV_Msg);
    FreeAndNil(v_Inst_ZORVIDEx);
    v_Resource_Strings.Clear();
    v_Diretorio_Package.clear();
  }
  // The string table in memory as the menu's build leaves it, from the file as it is now.
  void LoadStrings() {
    Application->CreateForm(F_ZORV_Resource);
    FN_Destroi_Objeto(F_ZORV_Resource);
  }
  void RemoveRow(const std::string& form, const std::string& key) {
    const fs::path file = PackageDir / "ZORVIDEx_msg.xml";
    const std::string row = "<ROW NM_FORM=\"" + form + "\" NM_COMPONENTE=\"" + key + "\"";
    std::string text = Slurp(file);
    const size_t at = text.find(row);
    ASSERT_NE(at, std::string::npos) << row;
    text.erase(at, text.find("/>", at) + 2 - at);
    Spit(file, text);
  }
  std::string Path(const std::string& table) const { return PackageDir.string() + PathDelim + table; }

  fs::path PackageDir;
  THeadlessWidgetSet Widgets;
};

struct TextCase {
  const char* name;
  const char* form;  // the row of the message's own text
  const char* key;
  // Makes the dialog give its message (the last message box shown, or the question).
  std::function<std::string(DialogTexts&)> run;
  // The lines after the row's text, from the dialog itself.
  std::function<std::string(DialogTexts&)> rest;
};

std::string LastMessage(DialogTexts& t) {
  return t.Widgets.MessageTexts().empty() ? "<none>" : t.Widgets.MessageTexts().back();
}

const TextCase kCases[] = {
    {"NamingTableMissing", "F_ZORV_Ren_Comps", "msg_Sem_Tabela",
     [](DialogTexts& t) {
       fs::remove(t.PackageDir / "ZORVIDEx_Nom.xml");
       t.Widgets.OnModal("F_ZORV_Ren_Comps",
                         [](TCustomForm& f) { gesture::Click(static_cast<TF_ZORV_Ren_Comps&>(f).bbtn_Ok); });
       TComponent item(nullptr);
       FN_Hooked_Command(TZORVCommand::RenameComps)(&item);
       return LastMessage(t);
     },
     [](DialogTexts& t) { return "File: " + t.Path("ZORVIDEx_Nom.xml"); }},
    {"SettingsMissing", "F_ZORV_Config", "Msg.SemConfiguracao",
     [](DialogTexts& t) {
       fs::remove(t.PackageDir / "ZORVIDEx_Config.xml");
       t.Widgets.OnModal("F_ZORV_Config", [](TCustomForm& f) { gesture::PressEsc(&f); });
       TComponent item(nullptr);
       FN_Hooked_Command(TZORVCommand::Config)(&item);
       return LastMessage(t);
     },
     [](DialogTexts& t) { return t.Path("ZORVIDEx_Config.xml"); }},
    {"CloseRulesMissing", "F_ZORV_Sel_Foco", "msg_Regras_Nao_Lidas",
     [](DialogTexts& t) {
       fs::remove(t.PackageDir / "ZORVIDEx_CLDTS.xml");
       t.Widgets.OnModal("F_ZORV_Sel_Foco",
                         [](TCustomForm& f) { gesture::Click(static_cast<TF_ZORV_Sel_Foco&>(f).bbtn_Cancel); });
       TComponent item(nullptr);
       FN_Hooked_Command(TZORVCommand::CloseDataSets)(&item);
       return LastMessage(t);
     },
     [](DialogTexts& t) { return "File: " + t.Path("ZORVIDEx_CLDTS.xml"); }},
    {"HarvestQuestion", "F_ZORV_Tpl_Modal", "Msg.Confirma",
     [](DialogTexts& t) {
       Spit(t.PackageDir / "zorv.txt", "");
       std::string asked = "<none>";
       t.Widgets.OnModal("F_ZORV_Msg", [&asked](TCustomForm& box) {
         asked = static_cast<TF_ZORV_Msg&>(box).lbl_Mensagem->Caption();
         gesture::PressEsc(&box);
       });
       t.Widgets.OnModal("F_ZORV_Config", [](TCustomForm& f) {
         gesture::DblClick(static_cast<TF_ZORV_Config&>(f).pnl_down);
         gesture::PressEsc(&f);
       });
       TComponent item(nullptr);
       FN_Hooked_Command(TZORVCommand::Config)(&item);
       return asked;
     },
     [](DialogTexts&) { return std::string(); }},
};

class DialogText : public DialogTexts, public ::testing::WithParamInterface<TextCase> {};

TEST_P(DialogText, IsTheRowsTextAndEmptyWithoutTheRow) {
  const TextCase& c = GetParam();
  const std::string rest = c.rest(*this);
  LoadStrings();
  const std::string shipped = FN_Get_Component_StringResource(c.form, c.key);
  ASSERT_FALSE(shipped.empty()) << "the shipped table has the row";
  EXPECT_EQ(c.run(*this), FN_Junta_Linhas({shipped, rest}));

  RemoveRow(c.form, c.key);
  LoadStrings();
  EXPECT_EQ(c.run(*this), rest);
}

INSTANTIATE_TEST_SUITE_P(Package, DialogText, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
