/*
 * Fits a grid to the records and fields of a dataset, and carries the user's picks and typed text
 * back to it. Changes of source, options or dataset state lead to Sync, which sets the row, column
 * and fixed counts and focuses the current record's row. The query methods work from the columns
 * and the dataset at the time of the call; no cell text is cached here. In the other direction
 * SelectCell turns a grid row into a record index and PickRecord moves the dataset's cursor.
 * fSyncing is shared by both directions and keeps focus moves made by Sync from being taken for
 * picks.
 */
#include "db/dbgrids.h"

#include <algorithm>

// ---- Columns ------------------------------------------------------------------------

RTL_IMPLEMENT_CLASS(TColumnTitle) {
  b.Property("Caption", &TColumnTitle::Caption, &TColumnTitle::SetCaption, std::string());
}

RTL_IMPLEMENT_CLASS(TColumn) {
  b.Property("Expanded", &TColumn::Expanded, &TColumn::SetExpanded, true);
  b.Property("FieldName", &TColumn::FieldName, &TColumn::SetFieldName, std::string());
  b.Property("ReadOnly", &TColumn::ReadOnly, &TColumn::SetReadOnly, false);
  b.SubObject<TColumnTitle>("Title", &TColumn::Title);
  b.Property("Width", &TColumn::Width, &TColumn::SetWidth, 64);
  b.Property("Visible", &TColumn::Visible, &TColumn::SetVisible, true);
}

void TColumnTitle::SetCaption(const std::string& caption) {
  // The flag is tested along with the text: a first assignment of an empty caption equals fCaption
  // but must still count, since it hides the field's label.
  if (fCaptionAssigned && caption == fCaption) return;
  fCaption = caption;
  fCaptionAssigned = true;  // from now on the grid shows it, in place of the field's label
  fColumn->Changed(false);
}

TColumn::TColumn(TCollection* collection) : TCollectionItem(collection) {}
TColumn::~TColumn() = default;

void TColumn::SetFieldName(const std::string& name) {
  fFieldName = name;
  Changed(true);
}

void TColumn::SetWidth(int width) {
  if (width == fWidth) return;
  fWidth = width;
  Changed(false);
}

void TColumn::SetVisible(bool value) {
  fVisible = value;
  Changed(true);
}

// ---- TDBGrid ------------------------------------------------------------------------------

namespace {

// The grid's columns: a column added, removed or changed changes what the grid shows.
class TGridColumns : public TCollection {
public:
  explicit TGridColumns(TDBGrid* grid) : TCollection(TColumn::StaticClass(), grid), fGrid(grid) {}

protected:
  void Update(TCollectionItem* item) override {
    TCollection::Update(item);
    fGrid->Changed(TPeerChange::Items, "Columns"_prop);
  }

private:
  TDBGrid* fGrid;
};

}  // namespace

// A name's position is the bit number of its option: dgTitles is third here and 1u << 2 in
// TDBGridOption. Both lists must keep the same order, so a new option goes in at the same place in
// each.
const std::vector<std::string>& DBGridOptionNames() {
  static const std::vector<std::string> names = {
      "dgEditing", "dgAlwaysShowEditor", "dgTitles", "dgIndicator", "dgColumnResize", "dgColLines", "dgRowLines",
      "dgTabs", "dgRowSelect", "dgAlwaysShowSelection", "dgConfirmDelete", "dgCancelOnExit", "dgMultiSelect",
      // The LCL's own.
      "dgColumnMove", "dgHeaderHotTracking", "dgHeaderPushedLook", "dgPersistentMultiSelect", "dgAutoSizeColumns",
      "dgAnyButtonCanSelect", "dgDisableDelete", "dgDisableInsert", "dgCellHints", "dgTruncCellHints", "dgCellEllipsis",
      "dgRowHighlight", "dgThumbTracking", "dgDblClickAutoSize", "dgDisplayMemoText"};
  return names;
}

RTL_IMPLEMENT_CLASS(TDBGrid) {
  publish::Align(b);
  publish::Anchors(b);
  publish::Color(b, clWindow);
  // With no declared columns the grid falls back to the dataset's visible fields, so an empty
  // collection has nothing worth storing.
  b.SubObject<TCollection>("Columns", &TDBGrid::Columns, TPropKind::Collection).Stored = [](const TObject* o) {
    return static_cast<const TDBGrid*>(o)->Columns()->Count() > 0;
  };
  publish::Constraints(b);
  zdb::AllowReferenceByName(b.Reference("DataSource", &TDBGrid::DataSource, &TDBGrid::SetDataSource));
  publish::Enabled(b);
  publish::Font(b);
  // The default given here must equal the initializer of fDBOptions; if they differed, a set left
  // out as default would come back as another one.
  b.Set("Options", &TDBGrid::DBOptions, &TDBGrid::SetDBOptions, DBGridOptionNames(),
        dgEditing | dgTitles | dgIndicator | dgColumnResize | dgColLines | dgRowLines | dgTabs | dgConfirmDelete |
            dgCancelOnExit);
  publish::ParentFont(b);
  publish::ParentShowHint(b);
  b.Property("ReadOnly", &TDBGrid::ReadOnly, &TDBGrid::SetReadOnly, false);
  publish::ShowHint(b);
  publish::TabOrder(b);
  publish::TabStop(b, true);
  publish::Visible(b);
  publish::ClickEvents(b);
  publish::FocusEvents(b);
  publish::KeyEvents(b);
}

// fColumns has to exist before Sync, which counts it. Without a dataset the default options give a
// grid of 2 by 2: the title row and indicator column plus one blank data row and column.
TDBGrid::TDBGrid(TComponent* owner) : TCustomGrid(owner), fColumns(std::make_unique<TGridColumns>(this)) { Sync(); }

// fLink is declared before fColumns and so outlives it. Letting the source go here means that a
// callback during the detach still finds the columns.
TDBGrid::~TDBGrid() { fLink.SetDataSource(nullptr); }

void TDBGrid::SetDataSource(TDataSource* source) {
  if (zdb::AttachDataSource(this, fLink, source)) Sync();
}

void TDBGrid::Notification(TComponent* component, TOperation operation) {
  TCustomGrid::Notification(component, operation);
  if (zdb::DetachRemovedSource(fLink, component, operation)) Sync();
}

void TDBGrid::SetDBOptions(TDBGridOptions options) {
  bool changed = options != fDBOptions;
  fDBOptions = options;
  if (changed) Changed(TPeerChange::Style, "Options"_prop);
  // The base grid's other options are kept; just these two are worked out anew. Row selection wins
  // over editing: dgEditing with dgRowSelect sets goRowSelect alone.
  TGridOptions grid = Options() & ~static_cast<TGridOptions>(goRowSelect | goEditing);
  if (options & dgRowSelect) grid |= goRowSelect;
  if ((options & dgEditing) && !(options & dgRowSelect)) grid |= goEditing;
  SetOptions(grid);
  // dgTitles and dgIndicator decide the fixed row and column, so the counts must be worked out
  // again.
  Sync();
}

std::vector<TField*> TDBGrid::DefaultFields() const {
  std::vector<TField*> fields;
  TDataSet* ds = fLink.DataSet();
  if (ds == nullptr || !fLink.Active()) return fields;
  for (TField* field : ds->Fields().List())
    if (field->Visible()) fields.push_back(field);
  return fields;
}

namespace {

// The col argument of the query methods indexes this filtered list, not the collection: with
// columns A, B (hidden) and C, col 1 is C.
std::vector<TColumn*> VisibleColumns(const TCollection& columns) {
  std::vector<TColumn*> out;
  for (int i = 0; i < columns.Count(); ++i) {
    auto* column = static_cast<TColumn*>(columns.Items(i));
    if (column->Visible()) out.push_back(column);
  }
  return out;
}

}  // namespace

int TDBGrid::DataColCount() const {
  // The test is on the declared columns, not the visible ones: when all of them are hidden the
  // answer is 0, with no fallback to the fields.
  if (fColumns->Count() > 0) return static_cast<int>(VisibleColumns(*fColumns).size());
  return static_cast<int>(DefaultFields().size());
}

int TDBGrid::DataRowCount() const {
  TDataSet* ds = fLink.DataSet();
  return fLink.Active() && ds != nullptr ? static_cast<int>(ds->ViewCount()) : 0;
}

std::string TDBGrid::ColumnFieldName(int col) const {
  if (fColumns->Count() > 0) {
    auto columns = VisibleColumns(*fColumns);
    return col >= 0 && col < static_cast<int>(columns.size()) ? columns[col]->FieldName() : "";
  }
  auto fields = DefaultFields();
  return col >= 0 && col < static_cast<int>(fields.size()) ? fields[col]->FieldName() : "";
}

TField* TDBGrid::ColumnField(int col) const {
  TDataSet* ds = fLink.DataSet();
  if (ds == nullptr || !fLink.Active()) return nullptr;
  return ds->FindField(ColumnFieldName(col));
}

// Tries the assigned caption first, then the field's display label, then the bare field name,
// which is what a declared column shows while the dataset is closed.
std::string TDBGrid::ColumnTitle(int col) const {
  if (fColumns->Count() > 0) {
    auto columns = VisibleColumns(*fColumns);
    if (col >= 0 && col < static_cast<int>(columns.size()) && columns[col]->Title()->CaptionAssigned())
      return columns[col]->Title()->Caption();
  }
  TField* field = ColumnField(col);
  return field != nullptr ? field->DisplayLabel() : ColumnFieldName(col);
}

std::string TDBGrid::CellText(int col, int record) const {
  TField* field = ColumnField(col);
  TDataSet* ds = fLink.DataSet();
  if (field == nullptr || ds == nullptr) return "";
  std::string text;
  // The field reads whichever record the dataset presents, so its text is taken inside the
  // callback.
  ds->ReadRecord(record, [&] { text = field->DisplayText(); });
  return text;
}

int TDBGrid::CurrentRecord() const {
  TDataSet* ds = fLink.DataSet();
  if (ds == nullptr || !fLink.Active()) return -1;
  return static_cast<int>(ds->CursorIndex());
}

bool TDBGrid::CanEditColumn(int col) const {
  if (!(fDBOptions & dgEditing) || fReadOnly || fLink.ReadOnly()) return false;
  if (fColumns->Count() > 0) {
    auto columns = VisibleColumns(*fColumns);
    if (col >= 0 && col < static_cast<int>(columns.size()) && columns[col]->ReadOnly()) return false;
  }
  TField* field = ColumnField(col);
  return field != nullptr && field->CanModify();
}

void TDBGrid::PickRecord(int record) {
  TDataSet* ds = fLink.DataSet();
  if (ds == nullptr || !fLink.Active() || record < 0 || record >= ds->ViewCount()) return;
  // Picking the current record again does nothing while browsing. In another state the call goes
  // on, so that picking the row ends the edit.
  if (record == ds->CursorIndex() && ds->State() == dsBrowse) return;
  // Record numbers start at 1, row indexes at 0.
  ds->SetRecNo(record + 1);
}

void TDBGrid::EditCurrentCell(int col, const std::string& text) {
  TField* field = ColumnField(col);
  // Permission is checked before Edit, so a refused column does not put the dataset into edit
  // mode. Edit in turn must succeed before SetText, as a field write outside edit or insert state
  // raises an error.
  if (field == nullptr || !CanEditColumn(col)) return;
  if (!fLink.Edit()) return;
  field->SetText(text);
}

bool TDBGrid::SelectCell(int col, int row) {
  // Sync is moving the focus to where the cursor already is; picking here would act on the dataset
  // again.
  if (fSyncing) return true;
  if (!fLink.Active()) return false;
  int record = RecordOfRow(row);
  // Refuses the title row (row 0 less one fixed row is -1) and the blank row of an empty dataset
  // (record 0 of 0).
  if (record < 0 || record >= DataRowCount()) return false;
  (void)col;
  PickRecord(record);
  return true;
}

void TDBGrid::Sync() {
  if (fSyncing) return;
  fSyncing = true;
  int fixedRows = (fDBOptions & dgTitles) ? 1 : 0;
  int fixedCols = (fDBOptions & dgIndicator) ? 1 : 0;
  // One data row remains even without records: an empty dataset with titles gives max(0, 1) + 1 =
  // 2 rows.
  int rows = std::max(DataRowCount(), 1) + fixedRows;
  int cols = std::max(DataColCount(), 1) + fixedCols;
  SetRowCount(std::max(rows, fixedRows + 1));
  SetColCount(std::max(cols, fixedCols + 1));
  SetFixedRows(fixedRows);
  SetFixedCols(fixedCols);
  int current = CurrentRecord();
  // RowOfRecord adds FixedRows(), so the fixed counts must be set by now. The column is kept, but
  // moved off the indicator: column 0 becomes 1.
  if (current >= 0) FocusCell(std::max(Col(), fixedCols), RowOfRecord(current));
  fSyncing = false;
  // Equal counts can still hide different data, so the grid is repainted even when its shape
  // stayed the same.
  Invalidate();
}
