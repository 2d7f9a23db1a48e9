#include "package/snippets/U_ZORV_CodeSnippets.h"

#include "package/ide/U_ZORV_Reg.h"
#include "package/shared/U_ZORV_Func.h"
#include "package/snippets/U_ZORV_Filtro_CS.h"
#include "package/snippets/U_ZORV_Find_CS.h"
#include "rtl/exceptions.h"
#include "vcl/dialogs.h"

RTL_IMPLEMENT_CLASS(TF_ZORV_CodeSnippets) {}

ZORV_DIALOG_UNIT(U_ZORV_CodeSnippets, TF_ZORV_CodeSnippets, F_ZORV_CodeSnippets);

// The "&ZORV" menu's snippets command.
ZORV_MENU_COMMAND(CodeSnippets, [](TObject*) { PR_Executa_Modal(F_ZORV_CodeSnippets); });

namespace {

constexpr const char* kGroupsFile = "ZORVIDEx_TCs.xml";
constexpr const char* kSnippetsFile = "ZORVIDEx_CodeSnippets.xml";

std::string DialogText(const std::string& key) { return FN_Get_Component_StringResource("F_ZORV_CodeSnippets", key); }

}  // namespace

void TF_ZORV_CodeSnippets::FormCreate(TObject*) {
  PR_Abre_DataSet(cds_Snip_Groups, kGroupsFile);
  PR_Abre_DataSet(cds_Snip_Groups_C, kGroupsFile);
  PR_Abre_DataSet(cds_Snippets, kSnippetsFile);
}

void TF_ZORV_CodeSnippets::cds_Snip_GroupsAfterScroll(TDataSet*) {
  cds_Snippets->SetFilter(FN_Criterio_Grupo(cds_Snip_Groupsid_tipo_cs->AsInteger()));
}

// With no group current (an empty or closed groups table) the new snippet gets group 0.
void TF_ZORV_CodeSnippets::cds_SnippetsAfterInsert(TDataSet*) {
  const bool groupShown = cds_Snip_Groups->Active() && !cds_Snip_Groups->IsEmpty();
  fNewSnippetGroup = groupShown ? cds_Snip_Groupsid_tipo_cs->AsInteger() : 0;
  cds_Snippetsid_tipo_cs->SetAsInteger(fNewSnippetGroup);
}

// The group the insert gave it is no change of the user's: a new snippet that still
// holds only that is no snippet to keep.
bool TF_ZORV_CodeSnippets::NewSnippetUntouched() {
  if (cds_Snippets->State() != dsInsert) return false;
  cds_Snippets->UpdateRecord();
  return cds_Snippetsds_code_Snipplet->AsString().empty() && cds_Snippetstx_code_snipplet->AsString().empty() &&
         !cds_Snippetsid_tipo_cs->IsNull() && cds_Snippetsid_tipo_cs->AsInteger() == fNewSnippetGroup;
}

void TF_ZORV_CodeSnippets::cds_SnippetsAfterPost(TDataSet*) { fUnsaved = true; }

void TF_ZORV_CodeSnippets::SaveSnippets() {
  if (!cds_Snippets->Active()) return;
  if (NewSnippetUntouched()) cds_Snippets->Cancel();
  cds_Snippets->CheckBrowseMode();
  if (!fUnsaved) return;
  cds_Snippets->SaveToFile(cds_Snippets->OpenedFile());
  fUnsaved = false;
}

// The search reads the snippets file: it must hold what the library shows. When the
// write fails the search still opens, over the file as it was, and the user is told.
void TF_ZORV_CodeSnippets::bbtn_OkClick(TObject*) {
  try {
    SaveSnippets();
  } catch (const Exception& e) {
    ShowMessage(FN_Junta_Linhas({e.Message(), DialogText("msg_Localizar_Sem_Gravar")}));
  }
  PR_Executa_Modal(F_ZORV_Find_CS);
}

void TF_ZORV_CodeSnippets::FormCloseQuery(TObject*, bool& CanClose) {
  try {
    SaveSnippets();
  } catch (const Exception& e) {
    CanClose = FN_Confirma("", FN_Junta_Linhas({e.Message(), DialogText("msg_Fechar_Sem_Gravar")}));
    // A record the table refused is dropped; closing the table tries the write once
    // more, and the file keeps what it held when that fails too.
    if (CanClose && cds_Snippets->Active() && cds_Snippets->State() != dsBrowse) cds_Snippets->Cancel();
  }
}
