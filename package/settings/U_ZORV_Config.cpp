#include "package/settings/U_ZORV_Config.h"

#include <string>
#include <vector>

#include "package/ide/U_ZORV_Reg.h"
#include "package/shared/U_ZORV_Func.h"
#include "rtl/interfaces.h"
#include "rtl/paths.h"
#include "rtl/text.h"
#include "toolsapi/toolsapi.h"
#include "vcl/dialogs.h"
#include "vcl/menus.h"

RTL_IMPLEMENT_CLASS(TF_ZORV_Config) {}

ZORV_DIALOG_UNIT(U_ZORV_Config, TF_ZORV_Config, F_ZORV_Config);

ZORV_MENU_COMMAND(Config, [](TObject*) { PR_Executa_Modal(F_ZORV_Config); });

namespace {

const char* const kConfigFile = "ZORVIDEx_Config.xml";

// A menu caption as the user reads it: without the accelerator marks ("&&" is an "&").
std::string WithoutAccelerator(const std::string& caption) {
  std::string text;
  for (size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] == '&' && i + 1 < caption.size()) ++i;
    text += caption[i];
  }
  return text;
}

// One command whose shortcut the dialog sets, or one of the IDE's own menu commands.
struct TShortCutUser {
  std::string Name;
  int ShortCut;
};

// The commands of the IDE's main menu that carry a shortcut, named by their path
// ("Project > Compile"). The plug-in's own menu is left out: its items carry the
// shortcuts the dialog is changing.
void CollectMenuShortCuts(TMenuItem* item, const std::string& path, std::vector<TShortCutUser>& users) {
  for (int i = 0; i < item->Count(); ++i) {
    TMenuItem* child = item->Items(i);
    if (v_Inst_ZORVIDEx != nullptr && child == v_Inst_ZORVIDEx->FMenuTop) continue;
    const std::string name = (path.empty() ? "" : path + " > ") + WithoutAccelerator(child->Caption());
    if (child->ShortCut() != 0) users.push_back({name, child->ShortCut()});
    CollectMenuShortCuts(child, name, users);
  }
}

std::vector<TShortCutUser> IDEShortCuts() {
  std::vector<TShortCutUser> users;
  IPtr<INTAServices> services = Supports<INTAServices>(BorlandIDEServices);
  if (!services) return users;
  if (TMainMenu* menu = services->GetMainMenu()) CollectMenuShortCuts(menu->Items(), "", users);
  return users;
}

// A text of the dialog's rows in the string table; empty when its row is missing.
std::string DialogText(const std::string& key) { return FN_Get_Component_StringResource("F_ZORV_Config", key); }

std::string Replace(std::string text, const std::string& marker, const std::string& value) {
  const size_t at = text.find(marker);
  if (at != std::string::npos) text.replace(at, marker.size(), value);
  return text;
}

}  // namespace

// A settings file missing from the package directory leaves the table closed: the
// dialog then says where it looked and offers only Cancel, since there is no record to
// store into (the controls keep their defaults).
void TF_ZORV_Config::FormShow(TObject* Sender) {
  TF_ZORV_Tpl_Modal::FormShow(Sender);
  pnl_Back->SetAutoSize(true);
  PR_Abre_DataSet(cds_Config, kConfigFile);
  if (!cds_Config->Active()) {
    bbtn_Ok->SetEnabled(false);
    ShowMessage(FN_Junta_Linhas({DialogText("Msg.SemConfiguracao"), v_Diretorio_Package + PathDelim + kConfigFile}));
    return;
  }
  chk_before_compile->SetChecked(cds_ConfigST_BEFORE_COMPILE->AsInteger() == 0);
  hk_close_datasets->SetHotKey(cds_ConfigNR_ATALHO_CLS_DTS->AsInteger());
  hk_Padronizar_Nom->SetHotKey(cds_ConfigNR_ATALHO_NOMEN->AsInteger());
  hk_code_snippet->SetHotKey(cds_ConfigNR_ATALHO_CODE_SNIPPET->AsInteger());
}

void TF_ZORV_Config::bbtn_OkClick(TObject*) {
  if (!cds_Config->Active()) return;
  WarnOfSharedShortCuts();
  cds_Config->Edit();
  cds_ConfigST_BEFORE_COMPILE->SetAsString(IIF(chk_before_compile->Checked(), std::string("0"), std::string("1")));
  if (v_Inst_ZORVIDEx != nullptr) v_Inst_ZORVIDEx->FCloseBeforeCompile = chk_before_compile->Checked();
  cds_ConfigNR_ATALHO_CLS_DTS->SetAsInteger(hk_close_datasets->HotKey());
  cds_ConfigNR_ATALHO_NOMEN->SetAsInteger(hk_Padronizar_Nom->HotKey());
  cds_ConfigNR_ATALHO_CODE_SNIPPET->SetAsInteger(hk_code_snippet->HotKey());
  cds_Config->Post();
}

void TF_ZORV_Config::lbl_before_compileClick(TObject*) {
  if (chk_before_compile->Enabled()) chk_before_compile->SetChecked(!chk_before_compile->Checked());
}

// Two commands may share a shortcut (the menu then runs the first); the user is told
// once, with every clash, and the shortcuts are stored as given.
void TF_ZORV_Config::WarnOfSharedShortCuts() {
  auto commandName = [](const std::string& item, TGroupBox* group) {
    const std::string caption = WithoutAccelerator(FN_Get_Component_StringResource("", item + ".Caption"));
    return caption.empty() ? Trim(group->Caption()) : caption;
  };
  const std::vector<TShortCutUser> commands = {
      {commandName("FMenuZORVCloseDataSets", gb_fechar_datasets), hk_close_datasets->HotKey()},
      {commandName("FMenuZORVRenameComps", gb_padronizar_nomes), hk_Padronizar_Nom->HotKey()},
      {commandName("FMenuZORVCodeSnippets", gb_code_snippet), hk_code_snippet->HotKey()},
  };
  const std::vector<TShortCutUser> ide = IDEShortCuts();
  const std::string line = DialogText("Msg.AtalhoRepetidoItem");
  std::vector<std::string> clashes;
  auto add = [&](const TShortCutUser& command, const std::string& other) {
    clashes.push_back(
        Replace(Replace(Replace(line, "%1", ShortCutToText(command.ShortCut)), "%2", command.Name), "%3", other));
  };
  for (size_t i = 0; i < commands.size(); ++i) {
    if (commands[i].ShortCut == 0) continue;
    for (size_t j = i + 1; j < commands.size(); ++j)
      if (commands[j].ShortCut == commands[i].ShortCut) add(commands[i], commands[j].Name);
    for (const TShortCutUser& command : ide)
      if (command.ShortCut == commands[i].ShortCut) add(commands[i], command.Name);
  }
  if (clashes.empty()) return;
  clashes.insert(clashes.begin(), DialogText("Msg.AtalhoRepetido"));
  ShowMessage(FN_Junta_Linhas(clashes));
}
