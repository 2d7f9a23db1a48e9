// The close-datasets unit: the sweep of one designed form (every open dataset closed,
// the one Boolean property a close rule names switched off on other components), the
// close rules it reads, and what the host's batch command calls to run the same sweep.
#pragma once

#include <functional>
#include <string>
#include <unordered_map>

#include "package/shared/package_units.h"
#include "toolsapi/toolsapi.h"

class TClientDataSet;
class TComponent;

// The close rules as the sweep looks them up: per class name (the letters a to z
// compared without regard to case, as FN_Locate compares them), the property of the
// first row in stored order naming that class. Built once from the rules table, so a
// sweep costs one hash lookup per component instead of a scan of the table.
class TCloseRules {
public:
  TCloseRules() = default;
  // The rows of an open table (fields NM_CLASSE, NM_PROPRIEDADE) in table order; the
  // table's current record is where it was before. A closed table gives no rules.
  explicit TCloseRules(TClientDataSet* Table);
  // The property the rule for that exact class name names; null when no row names it.
  const std::string* Find(const std::string& ClassName) const;
  int Count() const { return static_cast<int>(fRules.size()); }

private:
  std::unordered_map<std::string, std::string> fRules;  // upper-case class name → property
};

// One thing a sweep did, or passed over, on a component of the form.
struct TSweepChange {
  enum TKind {
    Closed,      // an open dataset closed (Property: "Active")
    SwitchedOff, // a rule's property set from True to False
    Skipped,     // a rule naming a property that is not Boolean: left as it is
  };
  TComponent* Component = nullptr;
  std::string Property;
  TKind Kind = Closed;
  std::string Detail;  // Skipped: the property's kind
};
using TSweepReport = std::function<void(const TSweepChange& Change)>;

// Sweeps the components the root owns, in the owner's order: an open dataset (the
// class or a descendant of TDataSet) is closed; any other component whose own class
// name has a rule has that rule's published Boolean property set to False when it is
// True. A rule whose property the class does not publish is passed over; one whose
// property is not Boolean is reported as skipped and left alone. Without rules, only
// datasets are closed. Each change is reported once made. Changed becomes true as soon
// as a component is about to change, so that it also tells, when a failure (which goes
// on to the caller) ends the sweep, whether the components before it changed.
void PR_Varre_Componentes(TComponent* Root, const TCloseRules* Rules, const TSweepReport& Report, bool& Changed);

// The sweep of one form editor: PR_Varre_Componentes over its root; the form is
// marked modified when anything changed (also when a failure ends the sweep), since a
// designer holding Connected = False over a file still holding True must save it.
// No editor, or no component behind its root: nothing happens.
bool FN_Fecha_DataSets_Editor(const IPtr<IOTAFormEditor>& Editor, const TCloseRules* Rules,
                              const TSweepReport& Report = {});

// ---- For the host's batch command (found by name in the loaded package) ---------------

// The close rules of a table file (empty: the package's own ZORVIDEx_CLDTS.xml), or null
// with the reason in *Failure when it cannot be read. Freed by ZORVIDEx_FreeCloseRules.
ZORV_PACKAGE_EXPORT TCloseRules* ZORVIDEx_LoadCloseRules(const char* FileName, std::string* Failure);
ZORV_PACKAGE_EXPORT void ZORVIDEx_FreeCloseRules(TCloseRules* Rules);
// FN_Fecha_DataSets_Editor on a form editor (Rules may be null: datasets only): 1 when
// the form changed, 0 when not, -1 when a failure ended the sweep (its text in *Failure;
// what changed before it stays, and the form is marked modified).
ZORV_PACKAGE_EXPORT int ZORVIDEx_SweepForm(IOTAFormEditor* Editor, const TCloseRules* Rules,
                                           const TSweepReport* Report, std::string* Failure);
