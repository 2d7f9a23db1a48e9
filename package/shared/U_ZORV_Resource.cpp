#include "package/shared/U_ZORV_Resource.h"

#include "package/ide/U_ZORV_Reg.h"
#include "package/shared/U_ZORV_Func.h"
#include "vcl/dialogs.h"

RTL_IMPLEMENT_CLASS(TF_ZORV_Resource) {}

ZORV_DIALOG_UNIT(U_ZORV_Resource, TF_ZORV_Resource, F_ZORV_Resource);

// A failure that gets past the table opener (which reports its own) is shown, and the
// creation goes on: the holder still serves with what it could open.
void TF_ZORV_Resource::FormCreate(TObject*) {
  try {
    PR_Abre_DataSet(cds_Resources, "ZORVIDEx_msg.xml");
    PR_Abre_DataSet(cds_Config, "ZORVIDEx_Config.xml");
  } catch (const Exception& e) {
    ShowMessage(e.Message() + "\r\nOnCreate: F_ZORV_Resource");
  }
  CopyStringTable();
}

// A string table that could not be opened leaves the in-memory table as it was (empty
// at the first creation, so every lookup gives the empty text). Otherwise the table is
// made anew: a record count plus the spare row, every row empty until copied, so a copy
// that stops early keeps the rows it made and no stale row from an earlier build.
void TF_ZORV_Resource::CopyStringTable() {
  if (!cds_Resources->Active()) return;
  v_Resource_Strings.Clear();
  v_Resource_Strings.SetLength(cds_Resources->RecordCount() + 1);
  try {
    int row = 0;
    while (!cds_Resources->Eof() && row < v_Resource_Strings.Length() - 1) {
      v_Resource_Strings.SetRow(row, TResourceStringRow{cds_ResourcesNM_FORM->Text(),
                                                        cds_ResourcesNM_COMPONENTE->Text(),
                                                        cds_ResourcesTX_REFERENTE->Text()});
      ++row;
      cds_Resources->Next();
    }
  } catch (const Exception&) {
    // The copy stops here without a word; the rows copied so far stay.
  }
  v_Resource_Strings.Reindex();
}

void TF_ZORV_Resource::cds_ConfigAfterOpen(TDataSet*) {
  if (v_Inst_ZORVIDEx != nullptr)
    v_Inst_ZORVIDEx->FCloseBeforeCompile = cds_ConfigST_BEFORE_COMPILE->AsInteger() == 0;
}

void TF_ZORV_Resource::cds_ResourcesCalcFields(TDataSet*) {
  cds_ResourcesDS_COMP->SetAsString(cds_ResourcesNM_FORM->AsString() + "." + cds_ResourcesNM_COMPONENTE->AsString());
}
