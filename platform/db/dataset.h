// TDataSet: a dataset holds its records in a TTableData: a current record (cursor) over the
// view (the records that pass the filter, in table order), the states inactive, browse, edit
// and insert, and an edit buffer that Post stores and Cancel drops.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "db/db_errors.h"
#include "db/db_types.h"
#include "db/fields.h"
#include "db/filter.h"
#include "db/table_data.h"

class TDataSet : public TComponent {
  RTL_DECLARE_CLASS(TDataSet, TComponent)
public:
  explicit TDataSet(TComponent* owner);
  ~TDataSet() override;

  bool Active() const { return fState != dsInactive || fDesignActive; }
  void SetActive(bool value);
  void Open() { SetActive(true); }
  void Close() { SetActive(false); }
  TDataSetState State() const { return fState; }
  bool Modified() const { return fModified; }

  // Navigation over the records shown. Every move first ends an edit: posted when a
  // field was changed, dropped otherwise.
  void First();
  void Last();
  void Next();
  void Prior();
  int MoveBy(int distance);
  bool Eof() const { return fEof; }
  bool Bof() const { return fBof; }
  bool IsEmpty() const;
  int RecordCount() const;
  int RecNo() const;
  void SetRecNo(int value);

  // Editing.
  void Edit();    // on a dataset with no record it starts a new record, as Insert does
  void Insert();  // a new, empty record at the cursor
  void Append();  // a new, empty record at the end
  void Post();
  void Cancel();
  void Delete();
  void Refresh();
  void CheckBrowseMode();  // ends an edit as a move does
  // The bound controls hand what was typed to the fields of the record being edited or
  // inserted, which stays so (EDatabaseError when there is none).
  void UpdateRecord();
  bool CanModify() const { return !fReadOnly && Active(); }
  bool ReadOnly() const { return fReadOnly; }
  void SetReadOnly(bool value);

  // Bookmarks.
  TBookmark GetBookmark() const;
  void GotoBookmark(TBookmark bookmark);
  void FreeBookmark(TBookmark) {}
  bool BookmarkValid(TBookmark bookmark) const;
  // The bookmark of the current record as the platform's Bookmark property.
  TBookmark Bookmark() const { return GetBookmark(); }
  void SetBookmark(TBookmark bookmark) { GotoBookmark(bookmark); }

  // Finding a record whose fields hold the values (';'-separated names).
  bool Locate(const std::string& keyFields, const std::vector<Variant>& keyValues, bool caseInsensitive = false,
              bool partialKey = false);
  Variant Lookup(const std::string& keyFields, const Variant& keyValue, const std::string& resultField);

  // Bound controls.
  void DisableControls();
  void EnableControls();
  bool ControlsDisabled() const { return fDisableCount > 0; }

  // Filtering. Changing either on an open dataset re-applies at once; a text that does
  // not parse raises and leaves the previous filter and view.
  std::string Filter() const { return fFilterText; }
  void SetFilter(const std::string& text);
  bool Filtered() const { return fFiltered; }
  void SetFiltered(bool value);
  unsigned FilterOptions() const { return fFilterOptions; }
  void SetFilterOptions(unsigned options);

  // Fields.
  TFields& Fields() { return fFields; }
  const TFields& Fields() const { return fFields; }
  int FieldCount() const { return fFields.Count(); }
  TField* FindField(const std::string& name) const { return fFields.FindField(name); }
  TField* FieldByName(const std::string& name) const;
  Variant FieldValues(const std::string& name) const;
  void GetFieldNames(std::vector<std::string>& names) const;
  bool DefaultFields() const { return fDefaultFields; }

  TDataSetNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose;
  TDataSetNotifyEvent BeforeInsert, AfterInsert, BeforeEdit, AfterEdit;
  TDataSetNotifyEvent BeforePost, AfterPost, BeforeCancel, AfterCancel;
  TDataSetNotifyEvent BeforeDelete, AfterDelete, BeforeScroll, AfterScroll;
  TDataSetNotifyEvent OnNewRecord, OnCalcFields;

  // Streaming.
  void Loaded() override;
  void GetChildren(const TGetChildProc& proc, TComponent* root) const override;

  // What fields read: the table and the slot of the record they show; false when there
  // is none (closed, empty, or nothing current).
  const zdb::TTableData& Table() const { return fTable; }
  bool ActiveSlot(uint32_t& slot) const;
  // The data sources bound to this dataset.
  const std::vector<TDataSource*>& DataSources() const { return fDataSources; }
  // Runs read with the fields showing the index-th record of the view (0-based), without
  // moving the cursor or firing anything (grids and lists read every row this way).
  void ReadRecord(long index, const std::function<void()>& read) const;
  long ViewCount() const { return static_cast<long>(fView.size()); }
  long CursorIndex() const { return fCursor; }
  // Tells the bound controls (unless they are disabled).
  void DataEvent(TDataEvent event, void* info = nullptr);

protected:
  // Fills fTable (columns and rows) when the dataset opens. The base dataset opens an
  // empty table holding the persistent data fields.
  virtual void InternalOpen();
  // Runs after the dataset is closed; the table is still there.
  virtual void InternalClose() {}
  virtual void InternalPost() {}
  virtual void InternalDelete() {}
  void SetTableChanged() { fTableChanged = true; }
  bool TableChanged() const { return fTableChanged; }
  zdb::TTableData& MutableTable() { return fTable; }
  // The columns the persistent data fields declare.
  std::vector<zdb::TColumn> DeclaredColumns() const;
  void Notification(TComponent* component, TOperation operation) override;
  // Events are not fired while the dataset or its owner is being destroyed.
  bool Destroying() const;
  void BeginDestroy() { fDestroying = true; }
  void CheckActive() const;
  void DoClose();

private:
  friend class TField;
  friend class TDataSource;
  friend class TFields;

  void DoOpen();
  void BindFields();
  void DestroyDynamicFields();
  void CalculateAll();
  void CalculateSlot(uint32_t slot);
  void BuildView();
  void ApplyFilter(std::unique_ptr<zdb::TFilter> filter);
  std::unique_ptr<zdb::TFilter> CompileFilter(const std::string& text, unsigned options) const;
  void SetState(TDataSetState state);
  void Fire(const TDataSetNotifyEvent& event);
  void Scrolled();  // after a move: links follow, after-scroll fires
  void MoveTo(long index, bool eof, bool bof);
  void BeginInsert(bool append);
  void FieldChanged(TField* field);
  void CheckCanModify() const;
  void AddDataSource(TDataSource* source);
  void RemoveDataSource(TDataSource* source);

  zdb::TTableData fTable;
  TFields fFields;
  std::vector<TDataSource*> fDataSources;
  TDataSetState fState = dsInactive;
  std::vector<uint32_t> fView;  // slots shown, in table order
  long fCursor = -1;            // index into fView; -1 when empty
  bool fEof = true, fBof = true;
  uint32_t fEditSlot = zdb::kNoSlot;
  uint32_t fCalcSlot = zdb::kNoSlot;
  long fInsertIndex = -1;  // where an inserted record goes in the view
  bool fModified = false;
  bool fReadOnly = false;
  bool fDefaultFields = false;
  bool fStreamedActive = false;
  bool fDesignActive = false;
  bool fTableChanged = false;
  bool fDestroying = false;
  int fDisableCount = 0;
  bool fEnableRefresh = false;
  std::string fFilterText;
  bool fFiltered = false;
  unsigned fFilterOptions = 0;
  std::unique_ptr<zdb::TFilter> fFilter;
};
