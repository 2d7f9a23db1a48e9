// The scripted user's gestures on data-aware controls. Edits, rich edits and combo
// boxes take the standard gestures (TypeText, Choose): these add the grid's rows and
// the navigator's buttons.
#pragma once

#include <string>

#include "db/dbctrls.h"
#include "db/dbgrids.h"
#include "headless/gestures.h"

namespace gesture {

// Picks the row of a record (1-based, as the grid shows them): the dataset moves there.
void PickRow(TDBGrid* grid, int record);
// Types text into a cell of a record's row (column 0-based among the grid's data columns).
void EditCell(TDBGrid* grid, int col, int record, const std::string& text);
// Presses a navigator button (EHeadlessError when it is not shown or not enabled).
void PressButton(TDBNavigator* navigator, TNavigateBtn button);

}  // namespace gesture
