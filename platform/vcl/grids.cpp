/*
 * Keeps a current cell that lies past the fixed columns and rows whenever the grid has room for
 * it. The size and fixed-count setters store their value and then pull the cell back into range
 * through ClampCurrent, without asking SelectCell. Deliberate moves go through FocusCell, which
 * checks the range, lets SelectCell refuse and only then stores and announces the new cell.
 */
#include "vcl/grids.h"

#include <algorithm>

const std::vector<std::string>& GridOptionNames() {
  // The order follows the bits of TGridOptionFlag: entry 10, goEditing, is 1u << 10.
  static const std::vector<std::string> names{
      "goFixedVertLine", "goFixedHorzLine", "goVertLine",   "goHorzLine",         "goRangeSelect",
      "goDrawFocusSelected", "goRowSizing", "goColSizing",  "goRowMoving",        "goColMoving",
      "goEditing",       "goTabs",          "goRowSelect",  "goAlwaysShowEditor", "goThumbTracking"};
  return names;
}

RTL_IMPLEMENT_CLASS(TCustomGrid) {}

TCustomGrid::TCustomGrid(TComponent* owner) : TCustomControl(owner) {
  SetBounds(0, 0, 320, 120);
  SetTabStop(true);
  SetColor(clWindow);
}

void TCustomGrid::SetColCount(int value) {
  fColCount = std::max(1, value);
  // At least one column stays unfixed: shrinking to 1 column leaves 0 fixed ones.
  if (fFixedCols >= fColCount) fFixedCols = fColCount - 1;
  ClampCurrent();
}

void TCustomGrid::SetRowCount(int value) {
  fRowCount = std::max(1, value);
  if (fFixedRows >= fRowCount) fFixedRows = fRowCount - 1;
  ClampCurrent();
}

void TCustomGrid::SetFixedCols(int value) {
  if (value < 0 || value >= ColCount()) throw EInvalidOperation("Fixed column count must be less than column count");
  fFixedCols = value;
  ClampCurrent();
}

void TCustomGrid::SetFixedRows(int value) {
  if (value < 0 || value >= RowCount()) throw EInvalidOperation("Fixed row count must be less than row count");
  fFixedRows = value;
  ClampCurrent();
}

void TCustomGrid::ClampCurrent() {
  // The inner max keeps the upper bound from falling below the lower one, which std::clamp
  // requires, even where an override reports fewer cells.
  fCol = std::clamp(fCol, FixedCols(), std::max(FixedCols(), ColCount() - 1));
  fRow = std::clamp(fRow, FixedRows(), std::max(FixedRows(), RowCount() - 1));
}

bool TCustomGrid::FocusCell(int col, int row) {
  if (col < FixedCols() || col >= ColCount() || row < FixedRows() || row >= RowCount())
    throw EInvalidOperation("Grid index out of range");
  // Staying on the same cell succeeds without running SelectCell.
  if (col == fCol && row == fRow) return true;
  if (!SelectCell(col, row)) return false;
  fCol = col;
  fRow = row;
  Changed(TPeerChange::Value);
  return true;
}

RTL_IMPLEMENT_CLASS(TCustomDrawGrid) {}

bool TCustomDrawGrid::SelectCell(int col, int row) {
  bool canSelect = true;
  FireEvent(OnSelectCell, this, col, row, canSelect);
  return canSelect;
}
