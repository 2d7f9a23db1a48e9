#include "package/shared/U_ZORV_Tpl_Modal.h"

#include <optional>
#include <string>
#include <vector>

#include "db/dbgrids.h"
#include "package/shared/U_ZORV_Func.h"
#include "package/shared/U_ZORV_Resource.h"
#include "rtl/paths.h"
#include "rtl/typinfo.h"
#include "vcl/dialogs.h"
#include "rtl/shell.h"
#include "rtl/text.h"

RTL_IMPLEMENT_CLASS(TF_ZORV_Tpl_Modal) {}

ZORV_DIALOG_UNIT(U_ZORV_Tpl_Modal, TF_ZORV_Tpl_Modal, F_ZORV_Tpl_Modal);

// The captions are set even when the shared rows are missing (the buttons then show
// none, unless the dialog's own rows give them).
void TF_ZORV_Tpl_Modal::FormShow(TObject*) {
  bbtn_Ok->SetCaption(FN_Get_Component_StringResource("", "bbtn_Ok.Caption"));
  bbtn_Cancel->SetCaption(FN_Get_Component_StringResource("", "bbtn_Cancel.Caption"));
  PR_International(this);
  SetWidth(bbtn_Cancel->Left() + bbtn_Cancel->Width() + 15);
  SetAutoSize(true);
}

// Only web and mail addresses go to the shell, so a string-table row that gave the label
// another caption can never make a click run a program or open a local file. Anything
// else is refused without a word, as a failing shell is.
void TF_ZORV_Tpl_Modal::lbl_HttpClick(TObject* Sender) {
  auto* label = dynamic_cast<TLabel*>(Sender);
  if (label == nullptr || !IsWebOrMailAddress(label->Caption())) return;
  ShellExecuteA(Handle(), "open", label->Caption().c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

void TF_ZORV_Tpl_Modal::lbl_HttpMouseMove(TObject* Sender, TShiftState, int, int) {
  if (auto* label = dynamic_cast<TLabel*>(Sender)) label->Font()->SetColor(clBlue);
}

void TF_ZORV_Tpl_Modal::lbl_HttpMouseLeave(TObject* Sender) {
  if (auto* label = dynamic_cast<TLabel*>(Sender)) label->Font()->SetColor(clBlack);
}

// ---- The harvest of default texts ----------------------------------------------------

TClientDataSet* v_Tabela_Strings_Aberta = nullptr;

namespace {

const char* const kMarkerFile = "c:\\zorv.txt";
const char* const kStringTableFile = "ZORVIDEx_msg.xml";

// A double click on the message box that a harvest's question shows (or on any dialog
// while a harvest runs) would start a second harvest inside the first one: it is left
// alone while the question is asked and the harvest runs.
bool gHarvesting = false;
class THarvesting {
public:
  THarvesting() { gHarvesting = true; }
  ~THarvesting() { gHarvesting = false; }
  THarvesting(const THarvesting&) = delete;
  THarvesting& operator=(const THarvesting&) = delete;
};

struct THarvestRow {
  std::string Key;  // NM_COMPONENTE
  std::string Text;
};

// The texts of the dialog as it shows them now, in the order they are written.
std::vector<THarvestRow> HarvestRows(TCustomForm* form) {
  std::vector<THarvestRow> rows = {{"Caption", form->Caption()}};
  for (int i = 0; i < form->ComponentCount(); ++i) {
    TComponent* component = form->Components(i);
    if (component->Tag() == -1) continue;
    if (auto* grid = dynamic_cast<TDBGrid*>(component)) {
      TCollection* columns = grid->Columns();
      for (int j = 0; j < columns->Count(); ++j) {
        auto* column = dynamic_cast<TColumn*>(columns->Items(j));
        rows.push_back({grid->Name() + ".Columns.Items." + std::to_string(j),
                        column != nullptr ? column->Title()->Caption() : std::string()});
      }
      continue;
    }
    for (const char* property : {"Caption", "Hint"}) {
      if (GetPropInfo(component, property) == nullptr) continue;
      const std::string text = GetPropValue(component, property, true).AsString();
      if (!Trim(text).empty()) rows.push_back({component->Name() + "." + property, text});
    }
  }
  return rows;
}

// The row of that form name and key, the letters a to z compared without regard to
// case: through the resource holder's calculated key column, or field by field in a
// copy that has none (the editor's).
bool LocateRow(TClientDataSet* table, const std::string& formName, const std::string& key) {
  const std::string lookup = formName + "." + key;
  if (table->FindField("DS_COMP") != nullptr) return FN_Locate(table, "DS_COMP", lookup, true);
  const std::string wanted = UpperCase(lookup);
  for (table->First(); !table->Eof(); table->Next())
    if (UpperCase(table->FieldByName("NM_FORM")->Text() + "." + table->FieldByName("NM_COMPONENTE")->Text()) ==
        wanted)
      return true;
  table->First();
  return false;
}

// A new row is inserted at the current record, which a search that found nothing leaves
// on the first: each new row goes before the rows of the table, the last harvested
// first. A row that already reads exactly so is left alone, so a harvest that changes
// nothing does not rewrite the file.
void WriteRow(TClientDataSet* table, const std::string& formName, const THarvestRow& row) {
  if (LocateRow(table, formName, row.Key)) {
    if (table->FieldByName("NM_FORM")->AsString() == formName &&
        table->FieldByName("NM_COMPONENTE")->AsString() == row.Key &&
        table->FieldByName("TX_REFERENTE")->AsString() == row.Text)
      return;
    table->Edit();
  } else {
    table->Insert();
  }
  table->FieldByName("NM_FORM")->SetAsString(formName);
  table->FieldByName("NM_COMPONENTE")->SetAsString(row.Key);
  table->FieldByName("TX_REFERENTE")->SetAsString(row.Text);
  table->Post();
}

// The editor's copy while the harvest writes into it: a row being edited is ended
// first as moving to another row would end it (posted when changed, dropped when not),
// the filter is off so that every row is found, and afterwards the filter and the
// current row come back.
class TEditorTableScope {
public:
  explicit TEditorTableScope(TClientDataSet* table) : fTable(table) {
    fTable->CheckBrowseMode();
    fFiltered = fTable->Filtered();
    fCurrent = fTable->GetBookmark();
    fTable->DisableControls();
    fTable->SetFiltered(false);
  }
  ~TEditorTableScope() {
    try {
      if (fTable->State() == dsEdit || fTable->State() == dsInsert) fTable->Cancel();
      fTable->SetFiltered(fFiltered);
      if (fTable->BookmarkValid(fCurrent)) fTable->GotoBookmark(fCurrent);
      fTable->FreeBookmark(fCurrent);
    } catch (...) {
      // The editor's view is left as it is; its rows are all kept.
    }
    fTable->EnableControls();
  }

private:
  TClientDataSet* fTable;
  bool fFiltered = false;
  TBookmark fCurrent;
};

void ReportHarvestFailure(const std::string& message) {
  ShowMessage(message + "\r\nFile: " + v_Diretorio_Package + PathDelim + kStringTableFile);
}

}  // namespace

void TF_ZORV_Tpl_Modal::pnl_downDblClick(TObject* Sender) {
  if (gHarvesting || !FileExists(kMarkerFile)) return;
  auto text = [](const std::string& key) { return FN_Get_Component_StringResource("F_ZORV_Tpl_Modal", key); };
  bool confirmed = false;
  {
    THarvesting asking;
    confirmed = FN_Confirma(text("Msg.ConfirmaCaption"), text("Msg.Confirma"));
  }
  if (confirmed) PR_Grava_Strings_Padrao(Sender);
}

// The holder is made for the harvest (its creation rebuilds the in-memory table from
// the file) and freed after it; closing its copy writes the harvested rows to the file.
void TF_ZORV_Tpl_Modal::PR_Grava_Strings_Padrao(TObject*) {
  if (gHarvesting) return;
  THarvesting harvesting;
  const std::vector<THarvestRow> rows = HarvestRows(this);
  const std::string formName = Name();
  if (F_ZORV_Resource == nullptr) Application->CreateForm(F_ZORV_Resource);
  try {
    TClientDataSet* table = v_Tabela_Strings_Aberta != nullptr ? v_Tabela_Strings_Aberta : F_ZORV_Resource->cds_Resources;
    try {
      std::optional<TEditorTableScope> editor;
      if (table == v_Tabela_Strings_Aberta) editor.emplace(table);
      for (const THarvestRow& row : rows) WriteRow(table, formName, row);
    } catch (const Exception& e) {
      ReportHarvestFailure(e.Message());
    }
    try {
      F_ZORV_Resource->cds_Resources->Close();
    } catch (const Exception& e) {
      ReportHarvestFailure(e.Message());
    }
  } catch (...) {
    FN_Destroi_Objeto(F_ZORV_Resource);
    throw;
  }
  FN_Destroi_Objeto(F_ZORV_Resource);
}
