#include "package/naming/U_ZORV_Ren_Comps.h"

#include <vector>

#include "package/ide/U_Funcoes_IOTA.h"
#include "package/ide/U_ZORV_Reg.h"
#include "package/naming/U_ZORV_Mod_Comps.h"
#include "package/naming/U_ZORV_Regras_Nom.h"
#include "package/shared/U_ZORV_Func.h"
#include "rtl/paths.h"
#include "rtl/text.h"
#include "vcl/dialogs.h"

RTL_IMPLEMENT_CLASS(TF_ZORV_Ren_Comps) {}

ZORV_DIALOG_UNIT(U_ZORV_Ren_Comps, TF_ZORV_Ren_Comps, F_ZORV_Ren_Comps);

// The "&ZORV" menu's naming command.
ZORV_MENU_COMMAND(RenameComps, [](TObject*) { PR_Executa_Modal(F_ZORV_Ren_Comps); });

namespace {

constexpr const char* kNamingFile = "ZORVIDEx_Nom.xml";
constexpr int kOptionsHeight = 106;
constexpr int kTableHeight = 249;

// A text of the dialog's own from the string table; empty when its row is missing.
std::string DialogText(const std::string& key) { return FN_Get_Component_StringResource("F_ZORV_Ren_Comps", key); }

struct TRefusedRow {
  std::string Current, Proposed, Reason;
};

// Why the designer refused a name, as far as the names on the form tell.
std::string RefusalReason(const IPtr<IOTAFormEditor>& Editor, TComponent* Root, const std::string& Current,
                          const std::string& Proposed) {
  if (!IsValidIdent(Proposed)) return DialogText("msg_Nome_Invalido");
  IPtr<IOTAComponent> holder = Editor->FindComponent(Proposed);
  if ((holder && GetTComponent(holder) != GetTComponent(Editor->FindComponent(Current))) ||
      SameText(Root->Name(), Proposed))
    return DialogText("msg_Nome_Em_Uso");
  return DialogText("msg_Recusado");
}

// One message listing every row the designer refused.
void ReportRefused(const std::vector<TRefusedRow>& Refused) {
  if (Refused.empty()) return;
  std::vector<std::string> lines = {DialogText("msg_Recusados")};
  for (const TRefusedRow& row : Refused)
    lines.push_back(row.Current + " -> " + row.Proposed + (row.Reason.empty() ? "" : ": " + row.Reason));
  ShowMessage(FN_Junta_Linhas(lines));
}

}  // namespace

void TF_ZORV_Ren_Comps::FormShow(TObject* Sender) {
  TF_ZORV_Tpl_Modal::FormShow(Sender);
  pgc_Master->SetActivePage(TS_Opcoes);
  PR_Abre_DataSet(cds_Padr_Nom, kNamingFile);
  pnl_Back->SetHeight(kOptionsHeight);
  TCollection* columns = DBG_Lista->Columns();
  // The looked-up text, the empty one when the row is missing.
  for (int i = 0; i < columns->Count() && i < 2; ++i)
    if (auto* column = dynamic_cast<TColumn*>(columns->Items(i)))
      column->Title()->SetCaption(FN_Get_Component_StringResource(Name(), "DBG_Lista.Columns.Items." + IntToStr(i)));
}

void TF_ZORV_Ren_Comps::pgc_MasterChange(TObject*) {
  pnl_Back->SetHeight(IIF(pgc_Master->ActivePage() == TS_Opcoes, kOptionsHeight, kTableHeight));
}

void TF_ZORV_Ren_Comps::cds_Padr_NomAfterInsert(TDataSet*) {
  if (DBG_Lista->CanFocus()) DBG_Lista->SetFocus();
}

void TF_ZORV_Ren_Comps::btn_OkClick(TObject*) { PR_Renomea_Comps(GetActiveFormEditor()); }

void TF_ZORV_Ren_Comps::PR_Renomea_Comps(const IPtr<IOTAFormEditor>& Editor) {
  if (!Editor) return;
  TComponent* root = GetTComponent(Editor->GetRootComponent());
  if (root == nullptr) return;

  // Without its table no class has a prefix: "Perfect!" would tell a falsehood.
  if (!cds_Padr_Nom->Active()) {
    ShowMessage(
        FN_Junta_Linhas({DialogText("msg_Sem_Tabela"), "File: " + v_Diretorio_Package + PathDelim + kNamingFile}));
    return;
  }
  F_ZORV_Mod_Comps = New<TF_ZORV_Mod_Comps>(this);
  try {
    // The table indexed once: each component's lookup gives the first row of its class.
    TNamingIndex index;
    index.Load(cds_Padr_Nom);
    TNamingOptions options;
    options.FocusLabels = ckb_focus_lbl->Checked();
    options.DataFields = chk_Ori_Data->Checked();
    TValueListEditor* list = F_ZORV_Mod_Comps->VLE_Modf;
    PR_Propoe_Nomes(root, index, options, list);

    if (list->Strings()->Count() == 0) {
      ShowMessage("Perfect!");
    } else if (F_ZORV_Mod_Comps->ShowModal() == mrOk) {
      // Rows in list order, each found by its current name as the earlier rows left the
      // names; the title row names no component.
      std::vector<TRefusedRow> refused;
      const int rows = list->RowCount();
      for (int row = 0; row < rows; ++row) {
        const std::string current = list->Keys(row);
        const std::string proposed = list->Values(current);
        IPtr<IOTAComponent> component = current.empty() ? IPtr<IOTAComponent>() : Editor->FindComponent(current);
        if (!component) continue;
        if (!component->SetPropByName("Name", Variant(proposed)))
          refused.push_back({current, proposed, RefusalReason(Editor, root, current, proposed)});
      }
      Editor->MarkModified();
      ReportRefused(refused);
      if (chk_Salvar_Units->Checked())
        if (IPtr<IOTAModule> module = Editor->GetModule()) module->Save(false, true);
    }
  } catch (...) {
    FN_Destroi_Objeto(F_ZORV_Mod_Comps);
    throw;
  }
  FN_Destroi_Objeto(F_ZORV_Mod_Comps);
}
