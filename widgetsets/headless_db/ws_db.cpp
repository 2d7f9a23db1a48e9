#include "headless_db/ws_db.h"

namespace gesture {

namespace {

[[noreturn]] void Fail(const std::string& gesture, const TComponent* c, const std::string& why) {
  throw EHeadlessError(gesture + ": " + (c->Name().empty() ? c->ClassName() : c->Name()) + " " + why);
}

}  // namespace

void PickRow(TDBGrid* grid, int record) {
  RequireUsable(grid, "PickRow");
  if (record < 1 || record > grid->DataRowCount()) Fail("PickRow", grid, "has no row " + std::to_string(record));
  Dispatch(grid, [&] {
    FocusIfPossible(grid);
    grid->FocusCell(std::max(grid->Col(), grid->FixedCols()), grid->RowOfRecord(record - 1));
  });
}

void EditCell(TDBGrid* grid, int col, int record, const std::string& text) {
  RequireUsable(grid, "EditCell");
  if (col < 0 || col >= grid->DataColCount()) Fail("EditCell", grid, "has no column " + std::to_string(col));
  if (record < 1 || record > grid->DataRowCount()) Fail("EditCell", grid, "has no row " + std::to_string(record));
  PickRow(grid, record);
  if (!grid->CanEditColumn(col)) Fail("EditCell", grid, "does not edit column " + std::to_string(col));
  Dispatch(grid, [&] { grid->EditCurrentCell(col, text); });
}

void PressButton(TDBNavigator* navigator, TNavigateBtn button) {
  RequireUsable(navigator, "PressButton");
  const std::string& name = NavigateButtonNames()[button];
  if (!navigator->IsVisible(button)) Fail("PressButton", navigator, "does not show " + name);
  if (!navigator->IsEnabled(button)) Fail("PressButton", navigator, "has " + name + " disabled");
  Dispatch(navigator, [&] { navigator->BtnClick(button); });
}

}  // namespace gesture
