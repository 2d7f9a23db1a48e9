#include "package/datasets/U_ZORV_Sel_Foco.h"

#include <memory>

#include "db/client_dataset.h"
#include "package/ide/U_Funcoes_IOTA.h"
#include "package/shared/U_ZORV_Func.h"
#include "rtl/exceptions.h"
#include "rtl/paths.h"
#include "rtl/text.h"
#include "rtl/typinfo.h"
#include "vcl/classes.h"
#include "db/db.h"

namespace {

const char* const kRulesFile = "ZORVIDEx_CLDTS.xml";

const char* KindName(TPropKind kind) {
  switch (kind) {
    case TPropKind::Integer: return "Integer";
    case TPropKind::Int64: return "Int64";
    case TPropKind::Float: return "Float";
    case TPropKind::Boolean: return "Boolean";
    case TPropKind::Enumeration: return "enumeration";
    case TPropKind::Set: return "set";
    case TPropKind::String: return "string";
    case TPropKind::Object: return "object";
    case TPropKind::Method: return "event";
    case TPropKind::Collection: return "collection";
  }
  return "unknown";
}

void Tell(const TSweepReport& report, TComponent* component, const std::string& property, TSweepChange::TKind kind,
          std::string detail = {}) {
  if (!report) return;
  TSweepChange change;
  change.Component = component;
  change.Property = property;
  change.Kind = kind;
  change.Detail = std::move(detail);
  report(change);
}

void CloseDataSet(TDataSet* dataSet, const TSweepReport& report, bool& changed) {
  if (!dataSet->Active()) return;
  changed = true;
  dataSet->SetActive(false);
  Tell(report, dataSet, "Active", TSweepChange::Closed);
}

// The rule's property goes from True to False; any other value stays. A property of
// another kind than Boolean is not converted to and from one: it is passed over.
void ApplyRule(TComponent* component, const std::string& property, const TSweepReport& report, bool& changed) {
  const TPropInfo* info = GetPropInfo(component, property);
  if (info == nullptr) return;
  if (info->Kind != TPropKind::Boolean) {
    Tell(report, component, info->Name, TSweepChange::Skipped, KindName(info->Kind));
    return;
  }
  if (!(GetPropValue(component, info->Name, false) == true)) return;
  changed = true;
  SetPropValue(component, info->Name, Variant(false));
  Tell(report, component, info->Name, TSweepChange::SwitchedOff);
}

}  // namespace

// ---- Close rules ----------------------------------------------------------------------

TCloseRules::TCloseRules(TClientDataSet* Table) {
  if (Table == nullptr || !Table->Active()) return;
  Table->DisableControls();
  TBookmark where = Table->GetBookmark();
  try {
    TField* className = Table->FieldByName("NM_CLASSE");
    TField* property = Table->FieldByName("NM_PROPRIEDADE");
    for (Table->First(); !Table->Eof(); Table->Next())
      fRules.emplace(UpperCase(className->Text()), property->Text());  // the first row stays
  } catch (...) {
    Table->EnableControls();
    throw;
  }
  Table->EnableControls();
  if (Table->BookmarkValid(where)) Table->GotoBookmark(where);
  Table->FreeBookmark(where);
}

const std::string* TCloseRules::Find(const std::string& ClassName) const {
  auto it = fRules.find(UpperCase(ClassName));
  return it == fRules.end() ? nullptr : &it->second;
}

// ---- The sweep ------------------------------------------------------------------------

void PR_Varre_Componentes(TComponent* Root, const TCloseRules* Rules, const TSweepReport& Report, bool& Changed) {
  if (Root == nullptr) return;
  const int count = Root->ComponentCount();
  for (int i = 0; i < count; ++i) {
    TComponent* component = Root->Components(i);
    // Datasets by their class, never by a property: a session publishes Active too.
    if (Is<TDataSet>(component)) {
      if (auto* dataSet = dynamic_cast<TDataSet*>(component)) CloseDataSet(dataSet, Report, Changed);
      continue;
    }
    if (Rules == nullptr) continue;
    // The component's own class name: a rule for an ancestor does not apply.
    if (const std::string* property = Rules->Find(component->ClassName()))
      ApplyRule(component, *property, Report, Changed);
  }
}

bool FN_Fecha_DataSets_Editor(const IPtr<IOTAFormEditor>& Editor, const TCloseRules* Rules,
                              const TSweepReport& Report) {
  if (!Editor) return false;
  TComponent* root = GetTComponent(Editor->GetRootComponent());
  if (root == nullptr) return false;
  bool changed = false;
  try {
    PR_Varre_Componentes(root, Rules, Report, changed);
  } catch (...) {
    if (changed) Editor->MarkModified();
    throw;
  }
  if (changed) Editor->MarkModified();
  return changed;
}

// ---- The host's batch command ---------------------------------------------------------

TCloseRules* ZORVIDEx_LoadCloseRules(const char* FileName, std::string* Failure) {
  std::string file = FileName != nullptr ? FileName : "";
  if (file.empty()) file = v_Diretorio_Package + PathDelim + kRulesFile;
  try {
    if (!FileExists(file)) throw EFOpenError("Cannot open file \"" + file + "\"");
    std::unique_ptr<TClientDataSet> table(new TClientDataSet(nullptr));
    table->SetFileName(file);
    table->SetActive(true);
    auto* rules = new TCloseRules(table.get());
    return rules;
  } catch (const Exception& e) {
    if (Failure) *Failure = e.Message();
  } catch (const std::exception& e) {
    if (Failure) *Failure = e.what();
  }
  return nullptr;
}

void ZORVIDEx_FreeCloseRules(TCloseRules* Rules) { delete Rules; }

int ZORVIDEx_SweepForm(IOTAFormEditor* Editor, const TCloseRules* Rules, const TSweepReport* Report,
                       std::string* Failure) {
  static const TSweepReport none;
  try {
    return FN_Fecha_DataSets_Editor(IPtr<IOTAFormEditor>(Editor), Rules, Report ? *Report : none) ? 1 : 0;
  } catch (const Exception& e) {
    if (Failure) *Failure = e.Message();
  } catch (const std::exception& e) {
    if (Failure) *Failure = e.what();
  }
  return -1;
}
