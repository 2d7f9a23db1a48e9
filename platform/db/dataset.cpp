// TDataSet: states, the cursor over the view, editing, bookmarks, filters and events.
#include "db/dataset.h"
#include "db/datasource.h"

#include <algorithm>

#include "rtl/text.h"
#include "db/internal/scoped_value.h"

using zdb::TColumn;
using zdb::TTableData;

namespace {

// Field types a persistent field of one type accepts in a table's column.
bool SameFieldType(TFieldType field, TFieldType column) {
  if (field == column) return true;
  // Both lambda directions count, so an ftFixedChar field takes an ftString column and the
  // reverse, while ftString against ftMemo is still refused.
  auto either = [&](TFieldType a, TFieldType b) { return (field == a && column == b) || (field == b && column == a); };
  return either(ftString, ftFixedChar) || either(ftMemo, ftFmtMemo);
}

}  // namespace

RTL_IMPLEMENT_CLASS(TDataSet) {
  b.Property("Active", &TDataSet::Active, &TDataSet::SetActive, false);
  b.Property("Filter", &TDataSet::Filter, &TDataSet::SetFilter, std::string());
  b.Property("Filtered", &TDataSet::Filtered, &TDataSet::SetFiltered, false);
  // The order of these names matters: CompileFilter reads the first as bit 1 and the second as bit
  // 2.
  b.Set("FilterOptions", &TDataSet::FilterOptions, &TDataSet::SetFilterOptions,
        {"foCaseInsensitive", "foNoPartialCompare"}, 0);
  b.Event("BeforeOpen", &TDataSet::BeforeOpen);
  b.Event("AfterOpen", &TDataSet::AfterOpen);
  b.Event("BeforeClose", &TDataSet::BeforeClose);
  b.Event("AfterClose", &TDataSet::AfterClose);
  b.Event("BeforeInsert", &TDataSet::BeforeInsert);
  b.Event("AfterInsert", &TDataSet::AfterInsert);
  b.Event("BeforeEdit", &TDataSet::BeforeEdit);
  b.Event("AfterEdit", &TDataSet::AfterEdit);
  b.Event("BeforePost", &TDataSet::BeforePost);
  b.Event("AfterPost", &TDataSet::AfterPost);
  b.Event("BeforeCancel", &TDataSet::BeforeCancel);
  b.Event("AfterCancel", &TDataSet::AfterCancel);
  b.Event("BeforeDelete", &TDataSet::BeforeDelete);
  b.Event("AfterDelete", &TDataSet::AfterDelete);
  b.Event("BeforeScroll", &TDataSet::BeforeScroll);
  b.Event("AfterScroll", &TDataSet::AfterScroll);
  b.Event("OnCalcFields", &TDataSet::OnCalcFields);
  b.Event("OnNewRecord", &TDataSet::OnNewRecord);
}

TDataSet::TDataSet(TComponent* owner) : TComponent(owner), fFields(this) {}

TDataSet::~TDataSet() {
  // Set before DoClose so that Fire stays silent; bound sources still get deUpdateState, which
  // DataEvent lets through. Derived parts are already gone here, so DoClose reaches this class's
  // own InternalClose, not an override.
  fDestroying = true;
  if (fState != dsInactive) {
    try {
      DoClose();
    } catch (...) {
      // A destructor cannot report; the file keeps what it held.
    }
  }
  // The loop walks a copy, because detaching a source may change fDataSources underneath it.
  for (TDataSource* source : std::vector<TDataSource*>(fDataSources)) source->SetDataSet(nullptr);
  // The dataset's fields go with it, persistent ones included.
  while (!fFields.fList.empty()) {
    TField* field = fFields.fList.back();
    // Taken off the list and cut from the dataset before the delete, so the field holds no pointer
    // to a dataset that is going away.
    fFields.fList.pop_back();
    field->fDataSet = nullptr;
    delete field;
  }
}

// The owner's state counts too: a form being torn down silences its datasets before their own
// destructors run.
bool TDataSet::Destroying() const {
  return fDestroying || HasState(csDestroying) || (Owner() != nullptr && Owner()->HasState(csDestroying));
}

void TDataSet::Fire(const TDataSetNotifyEvent& event) {
  if (Destroying()) return;
  FireEvent(event, this);
}

void TDataSet::CheckActive() const {
  if (fState == dsInactive) DatabaseError("Cannot perform this operation on a closed dataset", this);
}

void TDataSet::CheckCanModify() const {
  if (fReadOnly) DatabaseError("Cannot modify a read-only dataset", this);
}

void TDataSet::SetReadOnly(bool value) {
  // The pending edit is cancelled while the flag still has its old value; its unposted changes are
  // lost.
  if (value && (fState == dsEdit || fState == dsInsert)) Cancel();
  fReadOnly = value;
  DataEvent(deUpdateState);
}

void TDataSet::SetState(TDataSetState state) {
  if (state == fState) return;
  fState = state;
  DataEvent(deUpdateState);
}

// Decides which slot the fields read, and so what a field shows in each state. During an edit or
// insert it is the edit buffer, during OnCalcFields the slot being calculated, otherwise the
// stored record under the cursor. The slot argument is left untouched when the result is false.
bool TDataSet::ActiveSlot(uint32_t& slot) const {
  switch (fState) {
    case dsInactive: return false;
    case dsEdit:
    case dsInsert: slot = fEditSlot; return true;
    case dsCalcFields: slot = fCalcSlot; return true;
    default:
      // An index outside the view, -1 included, means no current record rather than an error.
      if (fCursor < 0 || fCursor >= static_cast<long>(fView.size())) return false;
      slot = fView[fCursor];
      return true;
  }
}

// ---- Opening and closing ----------------------------------------------------------

void TDataSet::SetActive(bool value) {
  // While the form loads, the fields may not all be there yet, so the wish is only noted; Loaded
  // carries it out.
  if (HasState(csLoading)) {
    fStreamedActive = value;
    return;
  }
  // Active() is also true through fDesignActive alone, so that flag must be dropped first;
  // otherwise closing would go on to DoClose for a dataset that was never opened.
  if (!value && fDesignActive) {
    fDesignActive = false;
    if (fState == dsInactive) return;
  }
  if (value == Active()) return;
  if (!value) return DoClose();
  // A dataset on a form being designed opens nothing: Active is a value of the form.
  if (HasState(csDesigning)) {
    fDesignActive = true;
    return;
  }
  try {
    DoOpen();
  } catch (const Exception&) {
    // A designed form keeps its dataset marked active even when its data cannot be
    // reached here, so what the form file says is kept.
    if (!HasState(csDesigning)) throw;
    fDesignActive = true;
  }
}

void TDataSet::Loaded() {
  TComponent::Loaded();
  if (!fStreamedActive) return;
  // Cleared before Open, so a second Loaded call does not open the dataset again.
  fStreamedActive = false;
  Open();
}

// Turns the data fields into table columns; calculated ones are left out because BindFields adds
// theirs. Size is carried over for text columns other than ftMemo and is 0 elsewhere.
std::vector<TColumn> TDataSet::DeclaredColumns() const {
  std::vector<TColumn> columns;
  for (TField* field : fFields.fList) {
    if (field->fFieldKind != fkData) continue;
    TColumn column;
    column.Name = field->FieldName();
    column.AttrName = column.Name;
    column.DataType = field->DataType();
    column.Size = CellKindOf(field->DataType()) == TCellKind::Text && field->DataType() != ftMemo ? field->Size() : 0;
    column.Required = field->Required();
    column.Kind = CellKindOf(field->DataType());
    columns.push_back(std::move(column));
  }
  return columns;
}

// Assigning a new table discards all former rows and columns; the result has columns but no
// records.
void TDataSet::InternalOpen() { fTable = TTableData(DeclaredColumns()); }

// Links each field to a column index of fTable. With no persistent field, one dynamic field is
// made per column; a single persistent field is enough to stop that, and then columns without a
// field stay unreachable by field. Must run after InternalOpen has set up the columns.
void TDataSet::BindFields() {
  bool persistent = false;
  for (TField* field : fFields.fList)
    if (!field->fDynamic) persistent = true;
  fDefaultFields = !persistent;
  if (!persistent) {
    for (int col = 0; col < fTable.ColumnCount(); ++col) {
      const TColumn& column = fTable.Column(col);
      TField* field = static_cast<TField*>(DefaultFieldClass(column.DataType)->Create(this));
      field->fDynamic = true;
      field->fDataType = column.DataType;
      field->fFieldName = column.Name;
      if (column.Kind == TCellKind::Text || Is<TBytesField>(field)) field->fSize = column.Size;
      if (field->DataType() == ftMemo || field->DataType() == ftFmtMemo) field->fSize = 0;
      field->fRequired = column.Required;
      field->SetDataSet(this);
      field->fColumn = col;
    }
    return;
  }
  for (TField* field : fFields.fList) {
    if (field->fFieldKind == fkData) {
      int col = fTable.FindColumn(field->FieldName());
      // A calculated column does not count as a match: it may have been added by this very loop
      // for another field, and a data field must not be bound to it.
      if (col < 0 || fTable.Column(col).Calculated) DatabaseError("Field '" + field->FieldName() + "' not found", this);
      TFieldType actual = fTable.Column(col).DataType;
      if (!SameFieldType(field->DataType(), actual))
        DatabaseError("Type mismatch for field '" + field->FieldName() + "', expecting: " +
                          FieldTypeName(field->DataType()) + " actual: " + FieldTypeName(actual),
                      this);
      field->fColumn = col;
    } else {
      TColumn column;
      column.Name = field->FieldName();
      column.DataType = field->DataType();
      column.Size = field->Size();
      // Values of non-data fields live in extra columns of the same table, so a slot holds a
      // record's stored and calculated values together and both are read the same way.
      column.Calculated = true;
      column.Kind = CellKindOf(field->DataType());
      field->fColumn = fTable.AddColumn(std::move(column));
    }
  }
}

void TDataSet::DestroyDynamicFields() {
  // Collected first and removed afterwards, since erasing from fList while walking it would
  // invalidate the loop. Persistent fields stay in the list, merely unbound with column -1.
  std::vector<TField*> doomed;
  for (TField* field : fFields.fList) {
    field->fColumn = -1;
    if (field->fDynamic) doomed.push_back(field);
  }
  for (TField* field : doomed) {
    auto& list = fFields.fList;
    list.erase(std::remove(list.begin(), list.end(), field), list.end());
    field->fDataSet = nullptr;
    delete field;
  }
  fDefaultFields = false;
}

void TDataSet::DoOpen() {
  // Outside the try block: a handler that raises here stops the opening before anything has been
  // changed.
  Fire(BeforeOpen);
  try {
    InternalOpen();
    BindFields();
    // One spare slot serves as the edit buffer for the whole time the dataset is open. It is never
    // put in the row order, so it does not show up in the view.
    fEditSlot = fTable.NewSlot();
    fTableChanged = false;
    fModified = false;
    fState = dsBrowse;  // quietly: the bound controls hear of it once the view is built
    // The order counts: calculated values are filled first so that the filter can test them, and
    // the filter is compiled against fTable, which needs its final columns from BindFields.
    CalculateAll();
    fFilter = fFiltered ? CompileFilter(fFilterText, fFilterOptions) : nullptr;
    BuildView();
  } catch (...) {
    // A failed opening is undone completely, dynamic fields included, and the error goes on to the
    // caller.
    fState = dsInactive;
    fView.clear();
    fCursor = -1;
    fFilter.reset();
    fTable = TTableData();
    DestroyDynamicFields();
    throw;
  }
  // An empty view gives cursor -1 with both Bof and Eof true; otherwise the first record is
  // current and only Bof is true.
  fCursor = fView.empty() ? -1 : 0;
  fBof = true;
  fEof = fView.empty();
  DataEvent(deUpdateState);
  Fire(AfterOpen);
  // The state is tested again because an AfterOpen handler may have closed the dataset or begun an
  // edit.
  if (fState == dsBrowse && !fView.empty()) Fire(AfterScroll);
}

void TDataSet::DoClose() {
  if (fState == dsEdit || fState == dsInsert) {
    // A record still being edited or inserted is dropped, not posted.
    fState = dsBrowse;
    fModified = false;
  }
  Fire(BeforeClose);
  InternalClose();  // may raise (a write-back that failed): the dataset then stays open
  fState = dsInactive;
  // Everything that refers to slots is reset along with the table, since slot numbers mean nothing
  // once the table is replaced.
  fView.clear();
  fCursor = -1;
  fEof = fBof = true;
  fFilter.reset();
  fTable = TTableData();
  fEditSlot = zdb::kNoSlot;
  fTableChanged = false;
  DestroyDynamicFields();
  DataEvent(deUpdateState);
  Fire(AfterClose);
}

// ---- Calculated fields, the view, filters -------------------------------------------

void TDataSet::CalculateSlot(uint32_t slot) {
  bool any = false;
  for (TField* field : fFields.fList)
    if (field->fFieldKind != fkData && field->fColumn >= 0) {
      // Cleared even when no handler is assigned, so a field the handler leaves alone reads as
      // null instead of keeping its previous result.
      fTable.SetNull(slot, field->fColumn);
      any = true;
    }
  if (!any || !OnCalcFields || Destroying()) return;
  zdb::TScopedValue<TDataSetState> state(fState, dsCalcFields);
  zdb::TScopedValue<uint32_t> calcSlot(fCalcSlot, slot);
  FireEvent(OnCalcFields, this);
}

void TDataSet::CalculateAll() {
  bool any = false;
  for (TField* field : fFields.fList)
    if (field->fFieldKind != fkData) any = true;
  if (!any) return;
  for (uint32_t slot : fTable.Order()) CalculateSlot(slot);
}

// Maps the property's bits to the filter's own: 1 is case-insensitive, 2 is no partial compare, 3
// is both. It stores nothing in the dataset, which lets callers compile first and commit only on
// success.
std::unique_ptr<zdb::TFilter> TDataSet::CompileFilter(const std::string& text, unsigned options) const {
  zdb::TFilterOptions filterOptions = 0;
  if (options & 1u) filterOptions |= zdb::foCaseInsensitive;
  if (options & 2u) filterOptions |= zdb::foNoPartialCompare;
  return std::make_unique<zdb::TFilter>(text, fTable, filterOptions);
}

// Rebuilds the list of visible slots in table order but leaves fCursor alone; callers must place
// the cursor again afterwards.
void TDataSet::BuildView() {
  fView.clear();
  if (fFilter == nullptr || fFilter->PassesAll()) {
    fView = fTable.Order();
    return;
  }
  for (uint32_t slot : fTable.Order())
    if (fFilter->Matches(fTable, slot)) fView.push_back(slot);
}

// Takes over the compiled filter, which may be null to show everything, and goes to the first
// record of the new view. The previous position is not kept.
void TDataSet::ApplyFilter(std::unique_ptr<zdb::TFilter> filter) {
  fFilter = std::move(filter);
  BuildView();
  Fire(BeforeScroll);
  MoveTo(fView.empty() ? -1 : 0, fView.empty(), true);
  DataEvent(deDataSetChange);
  Fire(AfterScroll);
}

void TDataSet::SetFilter(const std::string& text) {
  if (fState != dsInactive && fFiltered) {
    // Ends a pending edit first, so the record is posted under the old filter before the view is
    // rebuilt.
    CheckBrowseMode();
    auto filter = CompileFilter(text, fFilterOptions);  // a rejected text changes nothing
    fFilterText = text;
    ApplyFilter(std::move(filter));
    return;
  }
  // With the dataset closed or filtering off, the text is stored unparsed; a mistake in it comes
  // up when the filter is compiled, on opening or on turning Filtered on.
  fFilterText = text;
}

void TDataSet::SetFiltered(bool value) {
  if (value == fFiltered) return;
  if (fState != dsInactive) {
    CheckBrowseMode();
    auto filter = value ? CompileFilter(fFilterText, fFilterOptions) : nullptr;
    fFiltered = value;
    ApplyFilter(std::move(filter));
    return;
  }
  fFiltered = value;
}

void TDataSet::SetFilterOptions(unsigned options) {
  if (options == fFilterOptions) return;
  if (fState != dsInactive && fFiltered) {
    CheckBrowseMode();
    auto filter = CompileFilter(fFilterText, options);
    fFilterOptions = options;
    ApplyFilter(std::move(filter));
    return;
  }
  fFilterOptions = options;
}

// ---- Navigation -----------------------------------------------------------------------

void TDataSet::MoveTo(long index, bool eof, bool bof) {
  fCursor = index;
  fEof = eof;
  fBof = bof;
}

void TDataSet::Scrolled() {
  DataEvent(deDataSetScroll);
  Fire(AfterScroll);
}

void TDataSet::First() {
  CheckActive();
  CheckBrowseMode();
  Fire(BeforeScroll);
  MoveTo(fView.empty() ? -1 : 0, fView.empty(), true);
  Scrolled();
}

void TDataSet::Last() {
  CheckActive();
  CheckBrowseMode();
  Fire(BeforeScroll);
  // On an empty view the size minus one gives -1, the value for no record.
  MoveTo(static_cast<long>(fView.size()) - 1, true, fView.empty());
  Scrolled();
}

// Moves up to distance records and returns the signed number actually moved. With 5 records and
// the cursor at index 3, MoveBy(3) stops at index 4, sets Eof and returns 1.
int TDataSet::MoveBy(int distance) {
  CheckActive();
  CheckBrowseMode();
  long size = static_cast<long>(fView.size());
  // At the end (or the start) the cursor stays: no scroll happens, so no scroll event fires.
  const bool canMove = distance > 0 ? fCursor + 1 < size : distance < 0 && fCursor > 0;
  if (!canMove) {
    if (distance > 0) fEof = true;
    if (distance < 0) fBof = true;
    return 0;
  }
  Fire(BeforeScroll);
  int moved = 0;
  if (distance > 0 && !fEof) {
    fBof = false;
    // Eof is set only when a step is wanted beyond the last record. MoveBy(1) from index 3 of 5
    // lands on 4 with Eof still false; the next call sets it and returns 0. A loop running until
    // Eof therefore still handles the last record.
    while (moved < distance) {
      if (fCursor + 1 >= size) {
        fEof = true;
        break;
      }
      ++fCursor;
      ++moved;
    }
  } else if (distance < 0 && !fBof) {
    fEof = false;
    while (moved > distance) {
      if (fCursor <= 0) {
        fBof = true;
        break;
      }
      --fCursor;
      --moved;
    }
  }
  Scrolled();
  return moved;
}

void TDataSet::Next() { MoveBy(1); }
void TDataSet::Prior() { MoveBy(-1); }

bool TDataSet::IsEmpty() const {
  if (fState == dsInactive) return true;
  // A record being inserted counts, although it is not in fView before Post.
  return fView.empty() && fState != dsInsert;
}

int TDataSet::RecordCount() const {
  CheckActive();
  return static_cast<int>(fView.size());
}

int TDataSet::RecNo() const {
  if (fState == dsInactive) return 0;
  // During an insert this is the 1-based place the new record would take: fInsertIndex 2 reads as
  // 3.
  if (fState == dsInsert) return static_cast<int>(fInsertIndex) + 1;
  return fCursor < 0 ? 0 : static_cast<int>(fCursor) + 1;
}

void TDataSet::SetRecNo(int value) {
  CheckActive();
  CheckBrowseMode();
  if (fView.empty()) return;
  Fire(BeforeScroll);
  // Out-of-range numbers are pulled to the nearest record: with 4 records, 10 gives index 3 and 0
  // gives index 0.
  long index = std::clamp<long>(value - 1, 0, static_cast<long>(fView.size()) - 1);
  MoveTo(index, false, false);
  Scrolled();
}

// ---- Editing ----------------------------------------------------------------------------

void TDataSet::CheckBrowseMode() {
  CheckActive();
  DataEvent(deCheckBrowseMode);
  if (fState != dsEdit && fState != dsInsert) return;
  DataEvent(deUpdateRecord);  // bound controls hand over what was typed
  // Tested only after deUpdateRecord, because text handed over by a control can be the first
  // change and so decide between posting and dropping.
  if (fModified) Post();
  else Cancel();
}

void TDataSet::UpdateRecord() {
  CheckActive();
  if (fState != dsEdit && fState != dsInsert) DatabaseError("Dataset not in edit or insert mode", this);
  DataEvent(deUpdateRecord);
}

void TDataSet::Edit() {
  CheckActive();
  if (fState == dsEdit || fState == dsInsert) return;
  if (fView.empty()) {
    Insert();  // nothing to edit: a new record, as Insert
    return;
  }
  CheckCanModify();
  Fire(BeforeEdit);
  // Editing works on a copy: the stored slot keeps its old values until Post writes them back,
  // which is why Cancel only has to clear the buffer.
  fTable.CopySlot(fView[fCursor], fEditSlot);
  fModified = false;
  SetState(dsEdit);
  DataEvent(deRecordChange);
  Fire(AfterEdit);
}

void TDataSet::Insert() { BeginInsert(false); }
void TDataSet::Append() { BeginInsert(true); }

void TDataSet::BeginInsert(bool append) {
  CheckActive();
  CheckBrowseMode();
  CheckCanModify();
  Fire(BeforeInsert);
  // The cursor itself does not move, so a Cancel returns to the record that was current. Append,
  // or an insert with no current record, aims at the end of the view.
  fInsertIndex = append || fCursor < 0 ? static_cast<long>(fView.size()) : fCursor;
  fTable.ClearSlot(fEditSlot);
  fModified = false;
  SetState(dsInsert);
  CalculateSlot(fEditSlot);
  Fire(OnNewRecord);
  DataEvent(deDataSetChange);
  Fire(AfterInsert);
}

void TDataSet::FieldChanged(TField* field) {
  fModified = true;
  // Calculated fields are refreshed before OnChange fires, so its handler sees values that match
  // the change.
  CalculateSlot(fEditSlot);
  FireEvent(field->OnChange, field);
  DataEvent(deFieldChange, field);
}

// Stores the edit buffer in the table. Controls deliver their text first, then BeforePost may fill
// in values, and only then are required fields checked; an error up to that point leaves the
// record in edit with the buffer intact.
void TDataSet::Post() {
  CheckActive();
  if (fState != dsEdit && fState != dsInsert) DatabaseError("Dataset not in edit or insert mode", this);
  DataEvent(deUpdateRecord);
  Fire(BeforePost);
  for (TField* field : fFields.fList)
    if (field->fFieldKind == fkData && field->Required() && field->IsNull())
      DatabaseError("Field '" + field->DisplayName() + "' must have a value", this);
  uint32_t slot;
  if (fState == dsEdit) {
    slot = fView[fCursor];
    fTable.CopySlot(fEditSlot, slot);
  } else {
    slot = fTable.NewSlot();
    fTable.CopySlot(fEditSlot, slot);
    long index = std::clamp<long>(fInsertIndex, 0, static_cast<long>(fView.size()));
    // View and table positions differ under a filter. With table order 7, 8, 9 and view 7, 9,
    // inserting at view index 1 looks up the row of slot 9, which is 2, not 1. This keeps the view
    // in table order.
    if (index < static_cast<long>(fView.size())) fTable.InsertRow(static_cast<size_t>(fTable.RowOfSlot(fView[index])), slot);
    else fTable.AppendRow(slot);
    fView.insert(fView.begin() + index, slot);
    // The new record becomes current; the filter step below relies on fCursor pointing at the
    // posted slot after an edit and an insert alike.
    MoveTo(index, false, false);
  }
  fTable.ClearSlot(fEditSlot);
  fTableChanged = true;
  fModified = false;
  InternalPost();
  // Comes before the filter test, so a filter on a calculated field judges the new values.
  CalculateSlot(slot);
  // Assigned directly, not through SetState, so the bound controls are told only after the view
  // and cursor agree again.
  fState = dsBrowse;
  // A record that no longer passes the filter leaves the view.
  if (fFilter != nullptr && !fFilter->PassesAll() && !fFilter->Matches(fTable, slot)) {
    fView.erase(fView.begin() + fCursor);
    // The following record slides into the gap. If the last one left, the cursor steps back, from
    // index 2 to 1 when two remain, and to -1 when none do.
    if (fCursor >= static_cast<long>(fView.size())) fCursor = static_cast<long>(fView.size()) - 1;
    if (fView.empty()) fEof = fBof = true;
  }
  fTable.CompactIfWasteful();
  DataEvent(deUpdateState);
  DataEvent(deDataSetChange);
  Fire(AfterPost);
}

void TDataSet::Cancel() {
  // Outside an edit or insert this does nothing and fires no event, so it may be called in any
  // state.
  if (fState != dsEdit && fState != dsInsert) return;
  Fire(BeforeCancel);
  fModified = false;
  fTable.ClearSlot(fEditSlot);
  SetState(dsBrowse);
  DataEvent(deDataSetChange);
  Fire(AfterCancel);
}

void TDataSet::Delete() {
  CheckActive();
  // A record not yet posted exists only in the edit buffer, so deleting it is the same as
  // cancelling, and no delete events fire.
  if (fState == dsInsert) {
    Cancel();
    return;
  }
  if (fView.empty()) DatabaseError("Cannot perform this operation on an empty dataset", this);
  CheckCanModify();
  Fire(BeforeDelete);
  // A pending edit of the doomed record is dropped without the cancel events; the current record
  // is then the stored one.
  if (fState == dsEdit) {
    fModified = false;
    fTable.ClearSlot(fEditSlot);
    fState = dsBrowse;
  }
  uint32_t slot = fView[fCursor];
  // The row must be looked up from the slot, since the cursor is a view index and a filter makes
  // the two differ.
  fTable.RemoveRow(static_cast<size_t>(fTable.RowOfSlot(slot)));
  fView.erase(fView.begin() + fCursor);
  if (fCursor >= static_cast<long>(fView.size())) fCursor = static_cast<long>(fView.size()) - 1;
  fEof = fView.empty() || fEof;
  fBof = fView.empty() || fBof;
  fTableChanged = true;
  InternalDelete();
  fTable.CompactIfWasteful();
  DataEvent(deUpdateState);
  DataEvent(deDataSetChange);
  Fire(AfterDelete);
  Fire(AfterScroll);
}

void TDataSet::Refresh() {
  CheckActive();
  CheckBrowseMode();
  // Remembers the slot rather than the index, so the same record stays current even if others
  // before it enter or leave the view. kNoSlot stands for no record.
  uint32_t current = fCursor >= 0 ? fView[fCursor] : zdb::kNoSlot;
  CalculateAll();
  BuildView();
  auto it = std::find(fView.begin(), fView.end(), current);
  if (it != fView.end()) fCursor = it - fView.begin();
  else fCursor = fView.empty() ? -1 : std::min<long>(std::max<long>(fCursor, 0), static_cast<long>(fView.size()) - 1);
  if (fView.empty()) fEof = fBof = true;
  DataEvent(deDataSetChange);
}

// ---- Bookmarks and searching ---------------------------------------------------------

TBookmark TDataSet::GetBookmark() const {
  if (fState == dsInactive || fState == dsInsert || fCursor < 0) return kNoBookmark;
  return fView[fCursor];
}

bool TDataSet::BookmarkValid(TBookmark bookmark) const {
  // Negative values must be rejected before the cast, which would turn them into large unsigned
  // slots.
  if (fState == dsInactive || bookmark < 0) return false;
  // Looks in the view only, so a bookmark to a record the filter hides is not valid for now.
  return std::find(fView.begin(), fView.end(), static_cast<uint32_t>(bookmark)) != fView.end();
}

void TDataSet::GotoBookmark(TBookmark bookmark) {
  CheckActive();
  // Returns before CheckBrowseMode, so going to no bookmark does not end a pending edit.
  if (bookmark == kNoBookmark) return;
  CheckBrowseMode();
  auto it = std::find(fView.begin(), fView.end(), static_cast<uint32_t>(bookmark));
  if (it == fView.end()) DatabaseError("Record not found", this);
  Fire(BeforeScroll);
  MoveTo(it - fView.begin(), false, false);
  Scrolled();
}

namespace {

// Splits at semicolons, trims spaces and drops empty parts: "a; b;;c" gives a, b and c. An empty
// text gives an empty list.
std::vector<std::string> SplitFieldNames(const std::string& names) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start <= names.size()) {
    size_t end = names.find(';', start);
    if (end == std::string::npos) end = names.size();
    std::string name = names.substr(start, end - start);
    size_t a = name.find_first_not_of(' '), b = name.find_last_not_of(' ');
    if (a != std::string::npos) out.push_back(name.substr(a, b - a + 1));
    start = end + 1;
  }
  return out;
}

}  // namespace

// Tries the view's records from the top, whatever the current position, and makes the first match
// current. It moves fCursor silently while searching, because fields read through the cursor;
// scroll events fire only for a match.
bool TDataSet::Locate(const std::string& keyFields, const std::vector<Variant>& keyValues, bool caseInsensitive,
                      bool partialKey) {
  CheckActive();
  CheckBrowseMode();
  std::vector<TField*> fields;
  for (const std::string& name : SplitFieldNames(keyFields)) fields.push_back(FieldByName(name));
  if (fields.size() != keyValues.size()) DatabaseError("Invalid number of key values", this);
  long saved = fCursor;
  for (long i = 0; i < static_cast<long>(fView.size()); ++i) {
    fCursor = i;
    bool all = true;
    for (size_t k = 0; k < fields.size() && all; ++k) {
      // An empty or null key value matches only a null field and skips the text comparison.
      if (keyValues[k].IsEmptyOrNull()) {
        all = fields[k]->IsNull();
        continue;
      }
      std::string have = fields[k]->AsString(), want = keyValues[k].AsString();
      if (caseInsensitive) have = FoldCase(have), want = FoldCase(want);
      // Values are compared as text. With partialKey the field only has to begin with the wanted
      // text: "Smi" finds "Smith".
      all = partialKey ? have.compare(0, want.size(), want) == 0 : have == want;
    }
    if (all) {
      // Put back before BeforeScroll, so its handlers still see the record being left.
      fCursor = saved;
      Fire(BeforeScroll);
      MoveTo(i, false, false);
      Scrolled();
      return true;
    }
  }
  fCursor = saved;
  return false;
}

// Reads one field of the first matching record without changing the current one or firing scroll
// events, though a pending edit is ended first. Takes a single key name, not a list; gives null
// when nothing matches.
Variant TDataSet::Lookup(const std::string& keyFields, const Variant& keyValue, const std::string& resultField) {
  CheckActive();
  CheckBrowseMode();
  TField* key = FieldByName(keyFields);
  TField* result = FieldByName(resultField);
  long saved = fCursor;
  Variant found = Variant::Null();
  std::string want = keyValue.AsString();
  for (long i = 0; i < static_cast<long>(fView.size()); ++i) {
    fCursor = i;
    if (!key->IsNull() && key->AsString() == want) {
      found = result->Value();
      break;
    }
  }
  fCursor = saved;
  return found;
}

void TDataSet::ReadRecord(long index, const std::function<void()>& read) const {
  if (fState == dsInactive || index < 0 || index >= static_cast<long>(fView.size())) return;
  auto* self = const_cast<TDataSet*>(this);
  // Only the record under edit is shown from the edit buffer. With index 2 under edit, reading 2
  // shows the unposted values, while reading 1 switches state and cursor for the call and shows
  // the stored ones.
  bool current = index == fCursor && fState == dsEdit;
  // Otherwise the record as stored, not the edit buffer.
  zdb::TScopedValue<TDataSetState> state(self->fState, current ? fState : dsBrowse);
  zdb::TScopedValue<long> cursor(self->fCursor, current ? fCursor : index);
  read();
}

// ---- Fields ------------------------------------------------------------------------

TField* TDataSet::FieldByName(const std::string& name) const { return fFields.FieldByName(name); }

Variant TDataSet::FieldValues(const std::string& name) const { return FieldByName(name)->Value(); }

// Works on a closed dataset too, where it lists the persistent fields; columns are used only if
// there are no fields at all.
void TDataSet::GetFieldNames(std::vector<std::string>& names) const {
  names.clear();
  if (!fFields.fList.empty()) {
    for (TField* field : fFields.fList) names.push_back(field->FieldName());
    return;
  }
  for (const TColumn& column : fTable.Columns()) names.push_back(column.Name);
}

void TDataSet::GetChildren(const TGetChildProc& proc, TComponent* root) const {
  for (TField* field : fFields.fList)
    if (!field->fDynamic && field->Owner() == root) proc(field);
}

// ---- Bound controls ---------------------------------------------------------------------

void TDataSet::DisableControls() { ++fDisableCount; }

void TDataSet::EnableControls() {
  // Calls nest: only the one matching the first DisableControls wakes the controls, and a surplus
  // call is ignored rather than making the count negative.
  if (fDisableCount == 0) return;
  if (--fDisableCount > 0) return;
  // The controls catch up with whatever happened while they were frozen.
  for (TDataSource* source : std::vector<TDataSource*>(fDataSources)) {
    source->DataEvent(deUpdateState, nullptr);
    source->DataEvent(deDataSetChange, nullptr);
  }
}

void TDataSet::DataEvent(TDataEvent event, void* info) {
  // During destruction only the state change still goes out, so controls learn of the closing but
  // are not made to read records.
  if (Destroying() && event != deUpdateState) return;
  std::vector<TDataSource*> sources = fDataSources;
  for (TDataSource* source : sources) {
    // A handler may detach or destroy other sources while the copy is being walked; the live list
    // is asked again before each pointer is used.
    if (std::find(fDataSources.begin(), fDataSources.end(), source) == fDataSources.end()) continue;
    source->DataEvent(event, info);
  }
}

void TDataSet::AddDataSource(TDataSource* source) {
  // A source is listed at most once, so it gets each event once.
  if (std::find(fDataSources.begin(), fDataSources.end(), source) == fDataSources.end())
    fDataSources.push_back(source);
}

void TDataSet::RemoveDataSource(TDataSource* source) {
  fDataSources.erase(std::remove(fDataSources.begin(), fDataSources.end(), source), fDataSources.end());
}

void TDataSet::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
}
