#include "package/strings/U_ZORV_Resource_Editor.h"

#include <string>

#include "package/ide/U_ZORV_Reg.h"
#include "package/shared/U_ZORV_Func.h"
#include "package/shared/U_ZORV_Resource.h"
#include "rtl/paths.h"
#include "rtl/text.h"
#include "vcl/dialogs.h"

RTL_IMPLEMENT_CLASS(TF_ZORV_Resource_Editor) {}

ZORV_DIALOG_UNIT(U_ZORV_Resource_Editor, TF_ZORV_Resource_Editor, F_ZORV_Resource_Editor);

// An editor whose table could not be opened (the failure is reported as the form is
// created) has nothing to edit: it is freed without being shown.
ZORV_MENU_COMMAND(ResourceString, [](TObject*) {
  Application->CreateForm(F_ZORV_Resource_Editor);
  if (!F_ZORV_Resource_Editor->cds_Resources->Active()) {
    FN_Destroi_Objeto(F_ZORV_Resource_Editor);
    return;
  }
  try {
    F_ZORV_Resource_Editor->ShowModal();
  } catch (...) {
    FN_Destroi_Objeto(F_ZORV_Resource_Editor);
    throw;
  }
  FN_Destroi_Objeto(F_ZORV_Resource_Editor);
});

// The table store cannot open a file that is not there: after the message with its
// path, the store's failure goes on.
void TF_ZORV_Resource_Editor::FormCreate(TObject*) {
  cds_Resources->Close();
  const std::string path = v_Diretorio_Package + PathDelim + "ZORVIDEx_msg.xml";
  if (!FileExists(path)) ShowMessage(path);
  cds_Resources->SetFileName(path);
  cds_Resources->Open();
  // A harvest while the editor is open writes into this copy (see v_Tabela_Strings_Aberta).
  v_Tabela_Strings_Aberta = cds_Resources;
}

void TF_ZORV_Resource_Editor::FormShow(TObject* Sender) {
  TF_ZORV_Tpl_Modal::FormShow(Sender);
  for (int i = 0; i < 3 && i < dbg_Lista->Columns()->Count(); ++i)
    if (auto* column = dynamic_cast<TColumn*>(dbg_Lista->Columns()->Items(i)))
      column->Title()->SetCaption(
          FN_Get_Component_StringResource("F_ZORV_Resource_Editor", "DBG_Lista.Columns.Items." + std::to_string(i)));
}

void TF_ZORV_Resource_Editor::cb_FiltroChange(TObject*) {
  if (ckb_filtro->Checked()) cds_Resources->SetFilter("NM_FORM = " + QuotedStr(cb_Filtro->Text()));
  cds_Resources->SetFiltered(ckb_filtro->Checked());
}

// A row still being edited is ended first as moving to another row would end it:
// closing with "Fechar" must not drop what the user typed, nor store a new row nobody
// filled in. A row the table refuses is reported and left out.
void TF_ZORV_Resource_Editor::FormClose(TObject*, TCloseAction&) {
  if (v_Tabela_Strings_Aberta == cds_Resources) v_Tabela_Strings_Aberta = nullptr;
  if (cds_Resources->State() == dsEdit || cds_Resources->State() == dsInsert) {
    try {
      cds_Resources->CheckBrowseMode();
    } catch (const Exception& e) {
      cds_Resources->Cancel();
      ShowMessage(e.Message());
    }
  }
  cds_Resources->Close();
  if (F_ZORV_Resource == nullptr) Application->CreateForm(F_ZORV_Resource);
  FN_Destroi_Objeto(F_ZORV_Resource);
}

void TF_ZORV_Resource_Editor::FormDestroy(TObject*) {
  if (v_Tabela_Strings_Aberta == cds_Resources) v_Tabela_Strings_Aberta = nullptr;
}
