// TDBGrid: the records shown by a dataset as rows, its fields (or the declared columns)
// as columns. Picking a row moves the dataset's cursor there.
#pragma once

#include <memory>
#include <string>

#include "db/db.h"
#include "vcl/collection.h"
#include "vcl/grids.h"

class TColumn;
class TDBGrid;

// A column's title. A change of it is a change of its column, which the grid's peer hears.
class TColumnTitle : public TPersistent {
  RTL_DECLARE_CLASS(TColumnTitle, TPersistent)
public:
  explicit TColumnTitle(TColumn* column) : fColumn(column) {}

  // The caption given to the title, empty when none was. A column without one shows its
  // field's display label; once given, the caption shows as it is, an empty one too.
  std::string Caption() const { return fCaption; }
  void SetCaption(const std::string& caption);
  bool CaptionAssigned() const { return fCaptionAssigned; }

private:
  TColumn* fColumn;
  std::string fCaption;
  bool fCaptionAssigned = false;
};

class TColumn : public TCollectionItem {
  RTL_DECLARE_CLASS(TColumn, TCollectionItem)
public:
  explicit TColumn(TCollection* collection);
  ~TColumn() override;

  std::string FieldName() const { return fFieldName; }
  void SetFieldName(const std::string& name);
  TColumnTitle* Title() const { return fTitle.get(); }
  int Width() const { return fWidth; }
  void SetWidth(int width);
  bool Visible() const { return fVisible; }
  void SetVisible(bool value);
  bool ReadOnly() const { return fReadOnly; }
  void SetReadOnly(bool value) { fReadOnly = value; }
  bool Expanded() const { return fExpanded; }
  void SetExpanded(bool value) { fExpanded = value; }
  std::string DisplayName() const override { return fFieldName.empty() ? ClassName() : fFieldName; }

private:
  friend class TColumnTitle;
  std::string fFieldName;
  std::unique_ptr<TColumnTitle> fTitle = std::make_unique<TColumnTitle>(this);
  int fWidth = 64;
  bool fVisible = true;
  bool fReadOnly = false;
  bool fExpanded = true;
};

enum TDBGridOption : unsigned {
  dgEditing = 1u << 0,
  dgAlwaysShowEditor = 1u << 1,
  dgTitles = 1u << 2,
  dgIndicator = 1u << 3,
  dgColumnResize = 1u << 4,
  dgColLines = 1u << 5,
  dgRowLines = 1u << 6,
  dgTabs = 1u << 7,
  dgRowSelect = 1u << 8,
  dgAlwaysShowSelection = 1u << 9,
  dgConfirmDelete = 1u << 10,
  dgCancelOnExit = 1u << 11,
  dgMultiSelect = 1u << 12,
  // The LCL's own options (Lazarus forms name them).
  dgColumnMove = 1u << 13,
  dgHeaderHotTracking = 1u << 14,
  dgHeaderPushedLook = 1u << 15,
  dgPersistentMultiSelect = 1u << 16,
  dgAutoSizeColumns = 1u << 17,
  dgAnyButtonCanSelect = 1u << 18,
  dgDisableDelete = 1u << 19,
  dgDisableInsert = 1u << 20,
  dgCellHints = 1u << 21,
  dgTruncCellHints = 1u << 22,
  dgCellEllipsis = 1u << 23,
  dgRowHighlight = 1u << 24,
  dgThumbTracking = 1u << 25,
  dgDblClickAutoSize = 1u << 26,
  dgDisplayMemoText = 1u << 27,
};
using TDBGridOptions = unsigned;

class TDBGrid : public TCustomGrid {
  RTL_DECLARE_CLASS(TDBGrid, TCustomGrid)
public:
  explicit TDBGrid(TComponent* owner);
  ~TDBGrid() override;

  TDataSource* DataSource() const { return fLink.DataSource(); }
  void SetDataSource(TDataSource* source);
  TCollection* Columns() const { return fColumns.get(); }
  TDBGridOptions DBOptions() const { return fDBOptions; }
  void SetDBOptions(TDBGridOptions options);
  bool ReadOnly() const { return fReadOnly; }
  void SetReadOnly(bool value) { SetShown(fReadOnly, value, TPeerChange::Style, "ReadOnly"_prop); }
  bool RowSelect() const { return (fDBOptions & dgRowSelect) != 0; }

  // What the grid shows: its data columns (the declared visible columns, or every
  // visible field when none are declared) and the records shown by the dataset.
  int DataColCount() const;
  int DataRowCount() const;
  std::string ColumnFieldName(int col) const;
  TField* ColumnField(int col) const;
  std::string ColumnTitle(int col) const;
  // The text of a data cell: column col (0-based) of the record-th record shown (0-based).
  std::string CellText(int col, int record) const;
  // The record the current row shows (0-based), or -1.
  int CurrentRecord() const;
  // Whether a cell of that column may be edited now.
  bool CanEditColumn(int col) const;
  // Picks a record's row: the dataset's cursor moves to it (ending an edit).
  void PickRecord(int record);
  // Types text into a cell of the current record: puts the dataset into edit mode.
  void EditCurrentCell(int col, const std::string& text);
  // Grid row of a record, and back (the title row comes first).
  int RowOfRecord(int record) const { return record + FixedRows(); }
  int RecordOfRow(int row) const { return row - FixedRows(); }

protected:
  bool SelectCell(int col, int row) override;
  void Notification(TComponent* component, TOperation operation) override;

private:
  class TGridLink : public TDataLink {
  public:
    explicit TGridLink(TDBGrid* grid) : fGrid(grid) {}
    ~TGridLink() override { SetDataSource(nullptr); }

  protected:
    void ActiveChanged() override { fGrid->Sync(); }
    void DataSetChanged() override { fGrid->Sync(); }
    void DataSetScrolled(int) override { fGrid->Sync(); }
    void LayoutChanged() override { fGrid->Sync(); }
    void RecordChanged(TField*) override { fGrid->Invalidate(); }
    void EditingChanged() override { fGrid->Invalidate(); }

  private:
    TDBGrid* fGrid;
  };

  void Sync();
  std::vector<TField*> DefaultFields() const;

  TGridLink fLink{this};
  std::unique_ptr<TCollection> fColumns;
  TDBGridOptions fDBOptions = dgEditing | dgTitles | dgIndicator | dgColumnResize | dgColLines | dgRowLines | dgTabs |
                              dgConfirmDelete | dgCancelOnExit;
  bool fReadOnly = false;
  bool fSyncing = false;
};

const std::vector<std::string>& DBGridOptionNames();
