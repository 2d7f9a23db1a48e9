#include "package/snippets/U_ZORV_Find_CS.h"

#include "package/shared/U_ZORV_Func.h"
#include "package/snippets/U_ZORV_CodeSnippets.h"
#include "package/snippets/U_ZORV_Filtro_CS.h"
#include "rtl/exceptions.h"
#include "vcl/dialogs.h"

RTL_IMPLEMENT_CLASS(TF_ZORV_Find_CS) {}

ZORV_DIALOG_UNIT(U_ZORV_Find_CS, TF_ZORV_Find_CS, F_ZORV_Find_CS);

void TF_ZORV_Find_CS::FormCreate(TObject*) {
  PR_Abre_DataSet(cds_Snip_Groups_C, "ZORVIDEx_TCs.xml");
  PR_Abre_DataSet(cds_Snippets, "ZORVIDEx_CodeSnippets.xml");
  EnableGoTo();  // also when the snippets file is missing and the table stays closed
}

void TF_ZORV_Find_CS::me_ds_code_snippletChange(TObject* Sender) {
  PR_Ativa_CKB_Auto(this, dynamic_cast<TComponent*>(Sender));
}

void TF_ZORV_Find_CS::ckb_ds_code_snippletClick(TObject* Sender) { PR_Limpa_Componentes(this, Sender); }

// The group criterion is the group the groups table is on: the one last chosen in the
// drop-down, or the first group when none was.
void TF_ZORV_Find_CS::bbtn_pesqClick(TObject*) {
  TCriterios_CS criterios;
  criterios.Descricao = ckb_ds_code_snipplet->Checked();
  criterios.TextoDescricao = me_ds_code_snipplet->Text();
  criterios.Grupo = ckb_id_tipo_cs->Checked();
  if (criterios.Grupo && cds_Snip_Groups_C->Active() && !cds_Snip_Groups_C->IsEmpty())
    criterios.IdGrupo = cds_Snip_Groups_Cid_tipo_cs->AsInteger();
  criterios.Texto = ckb_tx_code_snipplet->Checked();
  criterios.TextoCodigo = me_tx_code_snipplet->Text();
  try {
    cds_Snippets->SetFilter(FN_Filtro_Find_CS(criterios));
  } catch (const Exception& e) {
    ShowMessage(e.Message() + "\r\n" + cds_Snippets->Filter());
  }
  EnableGoTo();
}

void TF_ZORV_Find_CS::bbtn_OkClick(TObject*) {
  if (F_ZORV_CodeSnippets == nullptr || !cds_Snippets->Active() || cds_Snippets->IsEmpty()) return;
  const std::string group = cds_Snippetsid_tipo_cs->AsString();
  const std::string description = cds_Snippetsds_code_Snipplet->AsString();
  TClientDataSet* groups = F_ZORV_CodeSnippets->cds_Snip_Groups;
  TClientDataSet* snippets = F_ZORV_CodeSnippets->cds_Snippets;
  // The library's selectors name where it now is (they follow only the user's choice):
  // the group and the snippet found, or the first ones that a search finding nothing
  // leaves the tables on.
  if (groups->Active()) {
    FN_Locate(groups, "id_tipo_cs", group, true);
    if (!groups->IsEmpty())
      F_ZORV_CodeSnippets->lbcb_ds_tipo_cs->SetKeyValue(groups->FieldByName("id_tipo_cs")->AsString());
  }
  if (snippets->Active()) {
    FN_Locate(snippets, "ds_code_Snipplet", description, true);
    if (!snippets->IsEmpty())
      F_ZORV_CodeSnippets->dblc_snipplet->SetKeyValue(snippets->FieldByName("ds_code_Snipplet")->AsString());
  }
}

void TF_ZORV_Find_CS::ds_SnippetsStateChange(TObject*) { EnableGoTo(); }

void TF_ZORV_Find_CS::EnableGoTo() {
  bbtn_Ok->SetEnabled(cds_Snippets->Active() && cds_Snippets->RecordCount() > 0);
}
