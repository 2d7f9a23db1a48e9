// What the close-datasets unit (U_ZORV_Sel_Foco) exports for the host's batch command,
// found by name in the loaded package: the close rules of a table file and the sweep of
// one form editor, with a report of each change. The host includes only this.
#pragma once

#include <functional>
#include <string>

#include "package/shared/package_units.h"
#include "toolsapi/toolsapi.h"

class TCloseRules;
class TComponent;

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

// The close rules of a table file (empty: the package's own ZORVIDEx_CLDTS.xml), or null
// with the reason in *Failure when it cannot be read. Freed by ZORVIDEx_FreeCloseRules.
ZORV_PACKAGE_EXPORT TCloseRules* ZORVIDEx_LoadCloseRules(const char* FileName, std::string* Failure);
ZORV_PACKAGE_EXPORT void ZORVIDEx_FreeCloseRules(TCloseRules* Rules);
// FN_Fecha_DataSets_Editor on a form editor (Rules may be null: datasets only): 1 when
// the form changed, 0 when not, -1 when a failure ended the sweep (its text in *Failure;
// what changed before it stays, and the form is marked modified).
ZORV_PACKAGE_EXPORT int ZORVIDEx_SweepForm(IOTAFormEditor* Editor, const TCloseRules* Rules,
                                           const TSweepReport* Report, std::string* Failure);
