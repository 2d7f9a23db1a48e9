// Grids: rows and columns of cells with a current cell, the base of the value list
// editor and of the data-aware grid.
#pragma once

#include "vcl/controls.h"

enum TGridOptionFlag : unsigned {
  goFixedVertLine = 1u << 0,
  goFixedHorzLine = 1u << 1,
  goVertLine = 1u << 2,
  goHorzLine = 1u << 3,
  goRangeSelect = 1u << 4,
  goDrawFocusSelected = 1u << 5,
  goRowSizing = 1u << 6,
  goColSizing = 1u << 7,
  goRowMoving = 1u << 8,
  goColMoving = 1u << 9,
  goEditing = 1u << 10,
  goTabs = 1u << 11,
  goRowSelect = 1u << 12,
  goAlwaysShowEditor = 1u << 13,
  goThumbTracking = 1u << 14,
};
using TGridOptions = unsigned;
const std::vector<std::string>& GridOptionNames();

using TSelectCellEvent = std::function<void(TObject* Sender, int ACol, int ARow, bool& CanSelect)>;

class TCustomGrid : public TCustomControl {
  RTL_DECLARE_CLASS(TCustomGrid, TCustomControl)
public:
  explicit TCustomGrid(TComponent* owner);

  virtual int ColCount() const { return fColCount; }
  virtual void SetColCount(int value);
  virtual int RowCount() const { return fRowCount; }
  virtual void SetRowCount(int value);
  int FixedCols() const { return fFixedCols; }
  void SetFixedCols(int value);
  virtual int FixedRows() const { return fFixedRows; }
  virtual void SetFixedRows(int value);
  int DefaultColWidth() const { return fDefaultColWidth; }
  void SetDefaultColWidth(int value) { SetShown(fDefaultColWidth, value, TPeerChange::Style, "DefaultColWidth"_prop); }
  int DefaultRowHeight() const { return fDefaultRowHeight; }
  void SetDefaultRowHeight(int value) { SetShown(fDefaultRowHeight, value, TPeerChange::Style, "DefaultRowHeight"_prop); }
  TGridOptions Options() const { return fOptions; }
  void SetOptions(TGridOptions value) { SetShown(fOptions, value, TPeerChange::Style, "Options"_prop); }

  // The current cell. Moving it asks SelectCell (OnSelectCell), which may refuse.
  int Col() const { return fCol; }
  void SetCol(int value) { FocusCell(value, fRow); }
  int Row() const { return fRow; }
  void SetRow(int value) { FocusCell(fCol, value); }
  // Moves to a cell within the grid and past the fixed ones; false when refused.
  bool FocusCell(int col, int row);

protected:
  virtual bool SelectCell(int col, int row) {
    (void)col, (void)row;
    return true;
  }
  // Keeps the current cell inside the grid after its size changed.
  void ClampCurrent();

private:
  int fColCount = 5;
  int fRowCount = 5;
  int fFixedCols = 1;
  int fFixedRows = 1;
  int fDefaultColWidth = 64;
  int fDefaultRowHeight = 24;
  TGridOptions fOptions = goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goRangeSelect;
  int fCol = 1;
  int fRow = 1;
};

// A grid whose cells the program draws; OnSelectCell runs on every move of the current cell.
class TCustomDrawGrid : public TCustomGrid {
  RTL_DECLARE_CLASS(TCustomDrawGrid, TCustomGrid)
public:
  explicit TCustomDrawGrid(TComponent* owner) : TCustomGrid(owner) {}
  TSelectCellEvent OnSelectCell;

protected:
  bool SelectCell(int col, int row) override;
};
