#include "package/naming/U_ZORV_Regras_Nom.h"

#include <memory>

#include "db/client_dataset.h"
#include "rtl/exceptions.h"
#include "rtl/text.h"
#include "rtl/typinfo.h"
#include "vcl/stdctrls.h"
#include "vcl/valedit.h"

namespace {

// Frees the object it holds when the scope ends.
template <class T>
struct TFreed {
  T* Object;
  ~TFreed() { FreeAndNil(Object); }
};

// S begins with T: T is not empty and S starts with it exactly, letter case included.
bool BeginsWith(const std::string& s, const std::string& t) { return !t.empty() && s.compare(0, t.size(), t) == 0; }

}  // namespace

void TNamingIndex::Load(TDataSet* table) {
  fPrefixes.clear();
  TField* className = table->FieldByName("NM_CLASSE");
  TField* prefix = table->FieldByName("TX_NOMECLATURA");
  table->DisableControls();
  try {
    table->First();
    while (!table->Eof()) {
      // The first row of a class wins, as the first match of a scan does.
      fPrefixes.emplace(UpperCase(className->Text()), prefix->AsString());
      table->Next();
    }
    table->First();
  } catch (...) {
    table->EnableControls();
    throw;
  }
  table->EnableControls();
}

const std::string* TNamingIndex::Find(const std::string& className) const {
  auto it = fPrefixes.find(UpperCase(className));
  return it == fPrefixes.end() ? nullptr : &it->second;
}

std::string FN_Prefixa_Nome(const std::string& Name, const std::string& Prefix) {
  // Only the prefix written in capitals is recognised; its first occurrence, found
  // ignoring case, is the leading one.
  if (BeginsWith(Name, UpperCase(Prefix))) return StringReplace(Name, Prefix, Prefix, rfIgnoreCase);
  return Prefix + Name;
}

// The rules in their order; the first that decides ends the work on the component.
bool FN_Propoe_Nome(TComponent* Component, const TNamingIndex& Index, const TNamingOptions& Options,
                    std::string& Proposed) {
  const std::string* found = Index.Find(Component->ClassName());
  if (found == nullptr) return false;
  const std::string& prefix = *found;
  const std::string name = Component->Name();
  if (name.empty()) return false;

  if (Options.FocusLabels && Is<TCustomLabel>(Component)) {
    if (GetPropInfo(Component, "FocusControl") == nullptr) return false;
    if (auto* focus = dynamic_cast<TComponent*>(GetObjectProp(Component, "FocusControl"))) {
      Proposed = prefix + focus->Name();
      return Proposed != name;
    }
    // A label without a focus control goes by the prefix rule.
  } else if (Options.DataFields && Is<TWinControl>(Component) && GetPropInfo(Component, "DataField") != nullptr) {
    Proposed = prefix + GetPropValue(Component, "DataField", true).AsString();
    return !Proposed.empty() && !BeginsWith(name, Proposed);
  }

  if (BeginsWith(name, Trim(prefix))) return false;
  Proposed = FN_Prefixa_Nome(name, prefix);
  return true;
}

void PR_Propoe_Nomes(TComponent* Root, const TNamingIndex& Index, const TNamingOptions& Options,
                     TValueListEditor* List) {
  // Gathered first and inserted as one change, so the list moves its rows once, not once
  // a proposal; a proposal that fails leaves those before it listed, as one at a time.
  std::vector<std::pair<std::string, std::string>> rows;
  const int count = Root->ComponentCount();
  try {
    for (int i = 0; i < count; ++i) {
      TComponent* component = Root->Components(i);
      std::string proposed;
      if (FN_Propoe_Nome(component, Index, Options, proposed)) rows.emplace_back(component->Name(), proposed);
    }
  } catch (...) {
    List->InsertRows(rows, false);
    throw;
  }
  List->InsertRows(rows, false);
}

std::vector<TNamingProposal> FN_Propostas(TComponent* Root, const TNamingIndex& Index, const TNamingOptions& Options) {
  // A list as the summary's, so the order is the summary's own.
  TFreed<TValueListEditor> scratch{New<TValueListEditor>(nullptr)};
  TValueListEditor* list = scratch.Object;
  list->SetKeyOptions(keyDelete | keyUnique);
  PR_Propoe_Nomes(Root, Index, Options, list);
  std::vector<TNamingProposal> proposals;
  for (int row = list->FixedRows(); row < list->FixedRows() + list->Strings()->Count(); ++row)
    proposals.emplace_back(list->Keys(row), list->Cells(1, row));
  return proposals;
}

// ---- Exported to the host ------------------------------------------------------------

TNamingIndex* ZORVIDEx_LoadNamingIndex(const char* FileName, std::string* Failure) {
  try {
    TComponent owner(nullptr);
    auto* table = new TClientDataSet(&owner);
    table->SetReadOnly(true);
    table->SetFileName(FileName != nullptr ? FileName : "");
    table->SetActive(true);
    auto index = std::make_unique<TNamingIndex>();
    index->Load(table);
    table->SetActive(false);
    return index.release();
  } catch (const Exception& e) {
    if (Failure) *Failure = e.Message();
  } catch (const std::exception& e) {
    if (Failure) *Failure = e.what();
  }
  return nullptr;
}

void ZORVIDEx_FreeNamingIndex(TNamingIndex* Index) { delete Index; }

bool ZORVIDEx_ProposeNames(TComponent* Root, const TNamingIndex* Index, const TNamingOptions* Options,
                           std::vector<TNamingProposal>* Proposals, std::string* Failure) {
  try {
    *Proposals = FN_Propostas(Root, *Index, *Options);
    return true;
  } catch (const Exception& e) {
    if (Failure) *Failure = e.Message();
  } catch (const std::exception& e) {
    if (Failure) *Failure = e.what();
  }
  return false;
}
