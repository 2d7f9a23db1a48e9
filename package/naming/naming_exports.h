// What the naming rules (U_ZORV_Regras_Nom) export for the host's `zorv rename`, found by
// name in the loaded package, so a batch run proposes exactly what the naming dialog
// would: the naming table's index and the proposal pass over a designed form. The host
// includes only this.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "package/shared/package_units.h"

class TComponent;
class TNamingIndex;

// The options of the naming dialog that the rules read.
struct TNamingOptions {
  bool FocusLabels = false;  // ckb_focus_lbl: a label is named after its focus control
  bool DataFields = true;    // chk_Ori_Data: a data control is named after its data field
};

// One proposal: the component's current name and the name proposed for it.
using TNamingProposal = std::pair<std::string, std::string>;

// The index of a naming table file, read as the naming dialog reads it (read-only), or
// null with the reason in *Failure. Freed by ZORVIDEx_FreeNamingIndex.
ZORV_PACKAGE_EXPORT TNamingIndex* ZORVIDEx_LoadNamingIndex(const char* FileName, std::string* Failure);
ZORV_PACKAGE_EXPORT void ZORVIDEx_FreeNamingIndex(TNamingIndex* Index);
// FN_Propostas over the components Root owns into *Proposals: false, with the reason in
// *Failure, when the pass failed.
ZORV_PACKAGE_EXPORT bool ZORVIDEx_ProposeNames(TComponent* Root, const TNamingIndex* Index,
                                               const TNamingOptions* Options, std::vector<TNamingProposal>* Proposals,
                                               std::string* Failure);
