#include "package/datasets/U_ZORV_Sel_Foco.h"

#include <memory>

#include "db/client_dataset.h"
#include "db/db.h"
#include "package/ide/U_Funcoes_IOTA.h"
#include "package/ide/U_ZORV_Reg.h"
#include "package/shared/U_ZORV_Func.h"
#include "rtl/exceptions.h"
#include "rtl/paths.h"
#include "rtl/text.h"
#include "rtl/typinfo.h"
#include "vcl/classes.h"
#include "vcl/dialogs.h"
#include "vcl/forms.h"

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

// ---- The close-datasets dialog --------------------------------------------------------

namespace {

// Whether the automatic run told the user already, since the package was loaded, that
// the close rules could not be read: it says so once, not before every compile.
bool gAutomaticRulesWarned = false;

void StartStep() { gAutomaticRulesWarned = false; }

std::string DialogText(const std::string& key) { return FN_Get_Component_StringResource("F_ZORV_Sel_Foco", key); }

}  // namespace

RTL_IMPLEMENT_CLASS(TF_ZORV_Sel_Foco) {}

ZORV_DIALOG_UNIT_WITH_STEPS(U_ZORV_Sel_Foco, TF_ZORV_Sel_Foco, F_ZORV_Sel_Foco, &StartStep, nullptr);

// The "&ZORV" menu's close-datasets command: modal from the menu, the automatic run
// when the compile notifier calls it without a sender (only while the setting is on).
ZORV_MENU_COMMAND(CloseDataSets, [](TObject* Sender) {
  if (Sender != nullptr)
    PR_Executa_Modal(F_ZORV_Sel_Foco);
  else
    PR_Fecha_DataSets_Automatico();
});

void PR_Fecha_DataSets_Automatico() {
  Application->CreateForm(F_ZORV_Sel_Foco);
  try {
    F_ZORV_Sel_Foco->SetTag(1);
    F_ZORV_Sel_Foco->Show();
    F_ZORV_Sel_Foco->bbtn_Ok->Click();
  } catch (...) {
    // Left shown, it would stay on screen over the IDE until the next compile.
    FN_Destroi_Objeto(F_ZORV_Sel_Foco);
    throw;
  }
  FN_Destroi_Objeto(F_ZORV_Sel_Foco);
}

void TF_ZORV_Sel_Foco::FormShow(TObject* Sender) {
  TF_ZORV_Tpl_Modal::FormShow(Sender);
  pgc_Master->SetActivePage(TS_ALVO);
  OpenRules();
  for (int i = 0; i < 2 && i < DBG_Lista->Columns()->Count(); ++i)
    if (auto* column = dynamic_cast<TColumn*>(DBG_Lista->Columns()->Items(i)))
      column->Title()->SetCaption(DialogText("DBG_Lista.Columns.Items." + IntToStr(i)));
  prb_Prog->SetVisible(false);
  rg_Tipo->SetItemIndex(Tag());
  PR_Lista_Abertos();
  rg_TipoClick(rg_Tipo);
}

// The rules table is opened as every table is. From the menu, a missing rules file is
// also said, once per dialog: the datasets will be closed but no rule applied. The
// automatic run before a compile says nothing of a missing file, and tells a file that
// cannot be read in the opening's own message once per load of the package, never in a
// box before every compile.
void TF_ZORV_Sel_Foco::OpenRules() {
  if (Tag() == 1) {
    const std::string failure = FN_Abre_DataSet(cds_CLDTS, kRulesFile);
    if (failure.empty() || gAutomaticRulesWarned) return;
    gAutomaticRulesWarned = true;
    ShowMessage(failure);
    return;
  }
  const std::string file = v_Diretorio_Package + PathDelim + kRulesFile;
  const bool exists = FileExists(file);
  PR_Abre_DataSet(cds_CLDTS, kRulesFile);
  if (!cds_CLDTS->Active() && !exists)
    ShowMessage(FN_Junta_Linhas({DialogText("msg_Regras_Nao_Lidas"), "File: " + file}));
}

void TF_ZORV_Sel_Foco::PR_Lista_Abertos() {
  TStrings* lines = clb_Units_Abertas->Items();
  lines->Clear();
  IPtr<IOTAModuleServices> modules = IntfCast<IOTAModuleServices>(BorlandIDEServices);
  if (modules) {
    const int count = modules->GetModuleCount();
    for (int i = 0; i < count; ++i)
      if (IPtr<IOTAModule> module = modules->GetModule(i)) lines->Add(module->GetFileName());
  }
  clb_Units_Abertas->SetItemIndex(lines->Count() > 0 ? 0 : -1);
}

void TF_ZORV_Sel_Foco::rg_TipoClick(TObject*) {
  if (rg_Tipo->ItemIndex() == 0) return;
  for (int i = 0; i < clb_Units_Abertas->Items()->Count(); ++i) clb_Units_Abertas->SetChecked(i, true);
}

void TF_ZORV_Sel_Foco::btn_OkClick(TObject*) {
  Screen->SetCursor(crHourGlass);
  try {
    LoadRules();
    PR_Aplica_Regra();
  } catch (...) {
    Screen->SetCursor(crDefault);
    throw;
  }
  Screen->SetCursor(crDefault);
}

// The rules are taken as the table holds them now, a row being edited on the second page
// included, so each component costs one lookup instead of a scan of the table.
void TF_ZORV_Sel_Foco::LoadRules() {
  fRules.reset();
  if (!cds_CLDTS->Active()) return;
  cds_CLDTS->CheckBrowseMode();
  fRules = std::make_unique<TCloseRules>(cds_CLDTS);
}

void TF_ZORV_Sel_Foco::PR_Aplica_Regra() {
  if (rg_Tipo->ItemIndex() == 0)
    PR_Fecha_DataSets(GetActiveFormEditor());
  else
    PR_Fecha_Selecao();
}

void TF_ZORV_Sel_Foco::PR_Fecha_Selecao() {
  IPtr<IOTAModuleServices> modules = IntfCast<IOTAModuleServices>(BorlandIDEServices);
  const int count = modules ? modules->GetModuleCount() : 0;
  prb_Prog->SetVisible(true);
  prb_Prog->SetMax(count);
  prb_Prog->SetPosition(0);
  for (int i = 0; i < count; ++i) {
    IPtr<IOTAModule> module = modules->GetModule(i);
    if (!module) continue;
    if (rg_Tipo->ItemIndex() == 2) {
      PR_Fecha_DataSets(GetFormEditorFromModule(module));
    } else {
      // A module opened after the list was filled is not in it: passed over.
      const int line = clb_Units_Abertas->Items()->IndexOf(module->GetFileName());
      if (line >= 0 && clb_Units_Abertas->Checked(line)) PR_Fecha_DataSets(GetFormEditorFromModule(module));
    }
    prb_Prog->StepBy(1);
    prb_Prog->Repaint();
  }
}

void TF_ZORV_Sel_Foco::PR_Fecha_DataSets(const IPtr<IOTAFormEditor>& Editor) {
  FN_Fecha_DataSets_Editor(Editor, fRules.get());
}
