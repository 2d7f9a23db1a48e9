// The naming standard's rules, shared by the naming dialog (U_ZORV_Ren_Comps) and the
// host's `zorv rename`, which compiles this unit in so that a batch run proposes exactly
// what the dialog would: the naming table indexed by class name, and the proposal pass
// over a designed form's components.
#pragma once

#include "package/naming/naming_exports.h"

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class TComponent;
class TDataSet;
class TValueListEditor;

// The naming table's prefixes by class name. Looking a class up gives the prefix of its
// first row in stored order, the class names compared whole with the letters a to z
// folded: the row FN_Locate would find, without scanning the table per component.
class TNamingIndex {
public:
  // Reads every row of the table (under its filter) in stored order. The table ends on
  // its first row, where a lookup that finds nothing leaves it; a row being edited is
  // ended first, as any move of the cursor ends it. A table without the fields
  // NM_CLASSE and TX_NOMECLATURA raises the table store's error.
  void Load(TDataSet* table);
  // The prefix (TX_NOMECLATURA as stored) of the class's first row; null when none.
  const std::string* Find(const std::string& className) const;
  int Count() const { return static_cast<int>(fPrefixes.size()); }

private:
  std::unordered_map<std::string, std::string> fPrefixes;  // upper-cased class name → prefix
};


// The prefix rule's composition: a name that begins with the prefix in capitals gets its
// leading occurrence re-cased as the prefix is stored; any other name gets the prefix
// in front of it.
std::string FN_Prefixa_Nome(const std::string& Name, const std::string& Prefix);

// The proposal for one component, or false when it gets none.
bool FN_Propoe_Nome(TComponent* Component, const TNamingIndex& Index, const TNamingOptions& Options,
                    std::string& Proposed);

// The proposal pass over the components the root owns, in the owner's order (the root
// itself and components owned by others are not visited). Each proposal is inserted into
// the list at its current row (InsertRow with append false), as the summary lists it.
void PR_Propoe_Nomes(TComponent* Root, const TNamingIndex& Index, const TNamingOptions& Options,
                     TValueListEditor* List);

// The same pass for a caller without a summary dialog: the proposals in the order the
// summary would list them.
std::vector<TNamingProposal> FN_Propostas(TComponent* Root, const TNamingIndex& Index, const TNamingOptions& Options);
