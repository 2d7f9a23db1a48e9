// zorv strings harvest: every dialog of the installed package shows itself once and
// writes the texts it shows into the package's string table, as a double click on a
// dialog's button bar does on a machine set up for it (without the marker file and
// without the question), so that a translator starts from a complete table.
#pragma once

#include <ostream>

namespace zorv {

// The forms of the package that derive from its dialog template, in the order of the
// string table editor's list.
extern const char* const kHarvestedDialogs[8];

// Loads the known packages, harvests each dialog the package has and reports how many
// rows were added and changed. 0 done; 1 when a dialog could not be harvested; 2 when
// the package is not installed.
int HarvestStrings(std::ostream& out, std::ostream& err);

}  // namespace zorv
