/*
 * Turns a user's action on a grid or navigator into checked calls: each function tests its control
 * and arguments, refuses with EInputRefused, and acts through Dispatch. EditCell goes through
 * PickRow, so the row is current before the text is entered.
 */
#include "db/db_user_input.h"

#include <algorithm>

namespace UserInput {

namespace {

// Falls back to the class name for an unnamed control, as in "PickRow: Grid1 has no row 7".
[[noreturn]] void RefuseNamed(const std::string& action, const TComponent* c, const std::string& why) {
  throw EInputRefused(action + ": " + (c->Name().empty() ? c->ClassName() : c->Name()) + " " + why);
}

}  // namespace

void PickRow(TDBGrid* grid, int record) {
  RequireReachable(grid, "PickRow");
  if (record < 1 || record > grid->DataRowCount()) RefuseNamed("PickRow", grid, "has no row " + std::to_string(record));
  Dispatch(grid, [&] {
    FocusIfPossible(grid);
    // Keeps the current column but moves it past the fixed ones; record 1 becomes index 0.
    grid->FocusCell(std::max(grid->Col(), grid->FixedCols()), grid->RowOfRecord(record - 1));
  });
}

void EditCell(TDBGrid* grid, int col, int record, const std::string& text) {
  RequireReachable(grid, "EditCell");
  if (col < 0 || col >= grid->DataColCount()) RefuseNamed("EditCell", grid, "has no column " + std::to_string(col));
  if (record < 1 || record > grid->DataRowCount()) RefuseNamed("EditCell", grid, "has no row " + std::to_string(record));
  PickRow(grid, record);
  // Asked after PickRow, so a refusal here leaves the grid on the new row.
  if (!grid->CanEditColumn(col)) RefuseNamed("EditCell", grid, "does not edit column " + std::to_string(col));
  Dispatch(grid, [&] { grid->EditCurrentCell(col, text); });
}

void PressButton(TDBNavigator* navigator, TNavigateBtn button) {
  RequireReachable(navigator, "PressButton");
  const std::string& name = NavigateButtonNames()[button];
  if (!navigator->IsVisible(button)) RefuseNamed("PressButton", navigator, "does not show " + name);
  if (!navigator->IsEnabled(button)) RefuseNamed("PressButton", navigator, "has " + name + " disabled");
  Dispatch(navigator, [&] { navigator->BtnClick(button); });
}

}  // namespace UserInput
