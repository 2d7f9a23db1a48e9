/*
 * Sends grid and navigator gestures through the database layer's UserInput functions; Deliver
 * turns a refusal into EHeadlessError, and record and column numbers pass unchanged.
 */
#include "headless_db/ws_db.h"

#include "db/db_user_input.h"

namespace gesture {

void PickRow(TDBGrid* grid, int record) {
  Deliver([&] { UserInput::PickRow(grid, record); });
}

void EditCell(TDBGrid* grid, int col, int record, const std::string& text) {
  Deliver([&] { UserInput::EditCell(grid, col, record, text); });
}

void PressButton(TDBNavigator* navigator, TNavigateBtn button) {
  Deliver([&] { UserInput::PressButton(navigator, button); });
}

}  // namespace gesture
