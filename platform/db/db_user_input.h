// The user's input on data-aware controls, through the component library's one path
// (vcl/user_input.h): a grid's rows and cells, the navigator's buttons. Edits and combo
// boxes bound to fields take the standard input (UserInput::TypeText, Choose).
#pragma once

#include <string>

#include "db/dbctrls.h"
#include "db/dbgrids.h"
#include "vcl/user_input.h"

namespace UserInput {

// The row of a record picked (1-based, as the grid shows them): the dataset moves there.
void PickRow(TDBGrid* grid, int record);
// Text typed into a cell of a record's row (column 0-based among the grid's data columns).
void EditCell(TDBGrid* grid, int col, int record, const std::string& text);
// A navigator button pressed (refused when it is not shown or not enabled).
void PressButton(TDBNavigator* navigator, TNavigateBtn button);

}  // namespace UserInput
