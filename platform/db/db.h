// Datasets, fields, data sources and data links under the platform's names.
//
// A dataset holds its records in a TTableData: a current record (cursor) over the view
// (the records that pass the filter, in table order), the states inactive, browse, edit
// and insert, and an edit buffer that Post stores and Cancel drops. Fields are
// components: persistent ones are declared on a form (owned by it, named after the
// dataset and the field) and bound at open; without any, the dataset makes one field per
// column at open and frees them at close. Bound controls reach a dataset through a
// TDataSource and a TDataLink.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "db/db_errors.h"
#include "db/field_types.h"
#include "db/filter.h"
#include "db/table_data.h"
#include "vcl/classes.h"

class TDataSet;
class TField;
class TDataSource;
class TDataLink;

enum TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert, dsSetKey, dsCalcFields, dsFilter };

enum TDataEvent {
  deFieldChange,     // info: the TField
  deRecordChange,    // the current record's values changed (info: the TField or null)
  deDataSetChange,   // records came, went or were reordered
  deDataSetScroll,   // the cursor moved
  deLayoutChange,    // fields were added, removed or changed
  deUpdateRecord,    // a post is starting: links write their pending edits
  deUpdateState,     // the state changed
  deCheckBrowseMode, // a move or a post is about to end an edit
  deFocusControl,    // info: the TField
};

using TDataSetNotifyEvent = std::function<void(TDataSet* DataSet)>;
using TFieldNotifyEvent = std::function<void(TField* Sender)>;
using TDataChangeEvent = std::function<void(TObject* Sender, TField* Field)>;
// A bookmark is the record's storage slot: it stays valid while the record exists.
using TBookmark = int64_t;
inline constexpr TBookmark kNoBookmark = -1;

namespace zdb {
// Lets a published component reference also be read and set as the referenced
// component's name (a component of the same root), as form files and scripts give it.
void AllowReferenceByName(TPropInfo& info);
// Connects a control's link to a data source, with a free notification so the control
// hears when the source is destroyed. False (nothing done) when it already is the source.
bool AttachDataSource(TComponent* control, TDataLink& link, TDataSource* source);
// For a control's Notification: lets go of the link's data source when that is the
// component being removed; true when it did.
bool DetachRemovedSource(TDataLink& link, TComponent* component, TOperation operation);
}  // namespace zdb

// ---- Fields ------------------------------------------------------------------------

class TField : public TComponent {
  RTL_DECLARE_CLASS(TField, TComponent)
public:
  explicit TField(TComponent* owner);
  ~TField() override;

  TDataSet* DataSet() const { return fDataSet; }
  void SetDataSet(TDataSet* dataSet);
  std::string FieldName() const { return fFieldName; }
  void SetFieldName(const std::string& name);
  TFieldType DataType() const { return fDataType; }
  TFieldKind FieldKind() const { return fFieldKind; }
  void SetFieldKind(TFieldKind kind);
  bool Calculated() const { return fFieldKind == fkCalculated; }
  void SetCalculated(bool value) { SetFieldKind(value ? fkCalculated : fkData); }
  int Size() const { return fSize; }
  void SetSize(int size);
  std::string DisplayLabel() const { return fDisplayLabel.empty() ? fFieldName : fDisplayLabel; }
  void SetDisplayLabel(const std::string& label) { fDisplayLabel = label; }
  std::string StoredDisplayLabel() const { return fDisplayLabel; }
  std::string DisplayName() const { return DisplayLabel(); }
  int DisplayWidth() const;
  void SetDisplayWidth(int width) { fDisplayWidth = width; }
  int StoredDisplayWidth() const { return fDisplayWidth; }
  bool ReadOnly() const { return fReadOnly; }
  void SetReadOnly(bool value) { fReadOnly = value; }
  bool Required() const { return fRequired; }
  void SetRequired(bool value) { fRequired = value; }
  bool Visible() const { return fVisible; }
  void SetVisible(bool value);
  // Position among the dataset's fields.
  int Index() const;
  void SetIndex(int index);
  int FieldNo() const { return fColumn + 1; }
  bool IsNull() const;
  bool CanModify() const;

  // Values of the current record (of the record being calculated while the calculate-
  // fields event runs). A record-less or closed dataset reads empty: "" and 0.
  virtual std::string AsString() const;
  virtual void SetAsString(const std::string& value);
  virtual int32_t AsInteger() const;
  virtual void SetAsInteger(int32_t value);
  virtual int64_t AsLargeInt() const;
  virtual void SetAsLargeInt(int64_t value);
  virtual double AsFloat() const;
  virtual void SetAsFloat(double value);
  virtual bool AsBoolean() const;
  virtual void SetAsBoolean(bool value);
  virtual double AsDateTime() const;
  virtual void SetAsDateTime(double value);
  virtual Variant Value() const;
  virtual void SetValue(const Variant& value);
  // The edit text: for a text field the stored text, for an integer field its digits.
  virtual std::string Text() const { return AsString(); }
  void SetText(const std::string& value) { SetAsString(value); }
  virtual std::string DisplayText() const { return AsString(); }
  void Clear();
  void FocusControl();

  TFieldNotifyEvent OnChange;
  TFieldNotifyEvent OnValidate;

  // Streaming: fields nest in their dataset in a form file.
  void SetParentComponent(TComponent* parent) override;
  TComponent* GetParentComponent() const override;
  bool HasParent() const override { return true; }

  // The table column the field is bound to while its dataset is open; -1 otherwise.
  int Column() const { return fColumn; }

protected:
  TField(TComponent* owner, TFieldType type, int size);
  void SetDataType(TFieldType type) { fDataType = type; }
  // Raises unless the current record can be written (state, read-only); returns the slot.
  uint32_t BeginWrite();
  void EndWrite();
  bool HasValue(uint32_t& slot) const;  // false for a null or record-less read
  const zdb::TTableData* Table() const;
  zdb::TTableData* MutableTable() const;
  [[noreturn]] void ConvertError(const std::string& typeName) const;
  void CheckRange(int64_t value, int64_t low, int64_t high) const;
  // Writes a value of the field's own kind into the current record.
  void StoreInteger(int64_t value);
  void StoreFloat(double value);
  void StoreBoolean(bool value);
  void StoreText(const std::string& value);
  void StoreNull();

private:
  friend class TDataSet;
  TDataSet* fDataSet = nullptr;
  std::string fFieldName;
  TFieldType fDataType = ftUnknown;
  TFieldKind fFieldKind = fkData;
  int fSize = 0;
  std::string fDisplayLabel;
  int fDisplayWidth = 0;
  bool fReadOnly = false;
  bool fRequired = false;
  bool fVisible = true;
  int fColumn = -1;
  bool fDynamic = false;  // made by the dataset at open
};

class TStringField : public TField {
  RTL_DECLARE_CLASS(TStringField, TField)
public:
  explicit TStringField(TComponent* owner);
  // A longer text keeps its first Size characters.
  void SetAsString(const std::string& value) override;
  bool FixedChar() const { return fFixedChar; }
  void SetFixedChar(bool value) { fFixedChar = value; }

protected:
  TStringField(TComponent* owner, TFieldType type, int size) : TField(owner, type, size) {}

private:
  bool fFixedChar = false;
};

class TWideStringField : public TStringField {
  RTL_DECLARE_CLASS(TWideStringField, TStringField)
public:
  explicit TWideStringField(TComponent* owner) : TStringField(owner, ftWideString, 20) {}
};

class TGuidField : public TStringField {
  RTL_DECLARE_CLASS(TGuidField, TStringField)
public:
  explicit TGuidField(TComponent* owner) : TStringField(owner, ftGuid, 38) {}
};

class TNumericField : public TField {
  RTL_DECLARE_CLASS(TNumericField, TField)
public:
  std::string DisplayFormat() const { return fDisplayFormat; }
  void SetDisplayFormat(const std::string& value) { fDisplayFormat = value; }

protected:
  TNumericField(TComponent* owner, TFieldType type) : TField(owner, type, 0) {}

private:
  std::string fDisplayFormat;
};

class TIntegerField : public TNumericField {
  RTL_DECLARE_CLASS(TIntegerField, TNumericField)
public:
  explicit TIntegerField(TComponent* owner) : TIntegerField(owner, ftInteger, INT32_MIN, INT32_MAX) {}
  void SetAsLargeInt(int64_t value) override;

protected:
  TIntegerField(TComponent* owner, TFieldType type, int64_t low, int64_t high)
      : TNumericField(owner, type), fLow(low), fHigh(high) {}

private:
  int64_t fLow, fHigh;
};

class TSmallintField : public TIntegerField {
  RTL_DECLARE_CLASS(TSmallintField, TIntegerField)
public:
  explicit TSmallintField(TComponent* owner) : TIntegerField(owner, ftSmallint, -32768, 32767) {}
};

class TWordField : public TIntegerField {
  RTL_DECLARE_CLASS(TWordField, TIntegerField)
public:
  explicit TWordField(TComponent* owner) : TIntegerField(owner, ftWord, 0, 65535) {}
};

class TAutoIncField : public TIntegerField {
  RTL_DECLARE_CLASS(TAutoIncField, TIntegerField)
public:
  explicit TAutoIncField(TComponent* owner) : TIntegerField(owner, ftAutoInc, INT32_MIN, INT32_MAX) {}
};

class TLargeintField : public TNumericField {
  RTL_DECLARE_CLASS(TLargeintField, TNumericField)
public:
  explicit TLargeintField(TComponent* owner) : TNumericField(owner, ftLargeint) {}
};

class TFloatField : public TNumericField {
  RTL_DECLARE_CLASS(TFloatField, TNumericField)
public:
  explicit TFloatField(TComponent* owner) : TNumericField(owner, ftFloat) {}
  int Precision() const { return fPrecision; }
  void SetPrecision(int value) { fPrecision = value; }

protected:
  TFloatField(TComponent* owner, TFieldType type) : TNumericField(owner, type) {}

private:
  int fPrecision = 15;
};

class TCurrencyField : public TFloatField {
  RTL_DECLARE_CLASS(TCurrencyField, TFloatField)
public:
  explicit TCurrencyField(TComponent* owner) : TFloatField(owner, ftCurrency) {}
};

// BCD numbers are kept as their decimal digits.
class TBCDField : public TNumericField {
  RTL_DECLARE_CLASS(TBCDField, TNumericField)
public:
  explicit TBCDField(TComponent* owner) : TNumericField(owner, ftBCD) {}
  int Precision() const { return fPrecision; }
  void SetPrecision(int value) { fPrecision = value; }
  void SetAsString(const std::string& value) override;

protected:
  TBCDField(TComponent* owner, TFieldType type) : TNumericField(owner, type) {}

private:
  int fPrecision = 0;
};

class TFMTBCDField : public TBCDField {
  RTL_DECLARE_CLASS(TFMTBCDField, TBCDField)
public:
  explicit TFMTBCDField(TComponent* owner) : TBCDField(owner, ftFMTBcd) {}
};

class TBooleanField : public TField {
  RTL_DECLARE_CLASS(TBooleanField, TField)
public:
  explicit TBooleanField(TComponent* owner) : TField(owner, ftBoolean, 0) {}
};

class TDateTimeField : public TField {
  RTL_DECLARE_CLASS(TDateTimeField, TField)
public:
  explicit TDateTimeField(TComponent* owner) : TField(owner, ftDateTime, 0) {}

protected:
  TDateTimeField(TComponent* owner, TFieldType type) : TField(owner, type, 0) {}
};

class TDateField : public TDateTimeField {
  RTL_DECLARE_CLASS(TDateField, TDateTimeField)
public:
  explicit TDateField(TComponent* owner) : TDateTimeField(owner, ftDate) {}
};

class TTimeField : public TDateTimeField {
  RTL_DECLARE_CLASS(TTimeField, TDateTimeField)
public:
  explicit TTimeField(TComponent* owner) : TDateTimeField(owner, ftTime) {}
};

class TSQLTimeStampField : public TDateTimeField {
  RTL_DECLARE_CLASS(TSQLTimeStampField, TDateTimeField)
public:
  explicit TSQLTimeStampField(TComponent* owner) : TDateTimeField(owner, ftTimeStamp) {}
};

class TBlobField : public TField {
  RTL_DECLARE_CLASS(TBlobField, TField)
public:
  explicit TBlobField(TComponent* owner) : TField(owner, ftBlob, 0) {}

protected:
  TBlobField(TComponent* owner, TFieldType type) : TField(owner, type, 0) {}
};

class TMemoField : public TBlobField {
  RTL_DECLARE_CLASS(TMemoField, TBlobField)
public:
  explicit TMemoField(TComponent* owner) : TBlobField(owner, ftMemo) {}
};

class TGraphicField : public TBlobField {
  RTL_DECLARE_CLASS(TGraphicField, TBlobField)
public:
  explicit TGraphicField(TComponent* owner) : TBlobField(owner, ftGraphic) {}
};

class TBytesField : public TField {
  RTL_DECLARE_CLASS(TBytesField, TField)
public:
  explicit TBytesField(TComponent* owner) : TField(owner, ftBytes, 16) {}

protected:
  TBytesField(TComponent* owner, TFieldType type) : TField(owner, type, 16) {}
};

class TVarBytesField : public TBytesField {
  RTL_DECLARE_CLASS(TVarBytesField, TBytesField)
public:
  explicit TVarBytesField(TComponent* owner) : TBytesField(owner, ftVarBytes) {}
};

// The field class the platform makes for a column of that type.
TClass DefaultFieldClass(TFieldType type);

// The fields of a dataset, in order.
class TFields {
public:
  explicit TFields(TDataSet* dataSet) : fDataSet(dataSet) {}
  int Count() const { return static_cast<int>(fList.size()); }
  TField* operator[](int index) const { return Fields(index); }
  TField* Fields(int index) const;
  TField* FindField(const std::string& name) const;
  TField* FieldByName(const std::string& name) const;
  TField* FieldByNumber(int number) const;
  const std::vector<TField*>& List() const { return fList; }

private:
  friend class TDataSet;
  friend class TField;
  TDataSet* fDataSet;
  std::vector<TField*> fList;
};

// ---- Datasets ----------------------------------------------------------------------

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

// ---- Data sources and links --------------------------------------------------------

class TDataSource : public TComponent {
  RTL_DECLARE_CLASS(TDataSource, TComponent)
public:
  explicit TDataSource(TComponent* owner);
  ~TDataSource() override;

  TDataSet* DataSet() const { return fDataSet; }
  void SetDataSet(TDataSet* dataSet);
  bool Enabled() const { return fEnabled; }
  void SetEnabled(bool value);
  bool AutoEdit() const { return fAutoEdit; }
  void SetAutoEdit(bool value) { fAutoEdit = value; }
  TDataSetState State() const;
  // Puts the dataset into edit mode when AutoEdit allows it.
  void Edit();
  bool IsLinkedTo(const TDataSet* dataSet) const { return fDataSet != nullptr && fDataSet == dataSet; }

  TNotifyEvent OnStateChange;
  TDataChangeEvent OnDataChange;
  TNotifyEvent OnUpdateData;

  const std::vector<TDataLink*>& DataLinks() const { return fLinks; }

protected:
  void Notification(TComponent* component, TOperation operation) override;

private:
  friend class TDataSet;
  friend class TDataLink;
  void DataEvent(TDataEvent event, void* info);
  void NotifyLinks(TDataEvent event, void* info);

  TDataSet* fDataSet = nullptr;
  bool fEnabled = true;
  bool fAutoEdit = true;
  TDataSetState fLastState = dsInactive;
  std::vector<TDataLink*> fLinks;
};

// What a bound control holds: the connection to a data source, told of every change.
class TDataLink {
public:
  TDataLink() = default;
  TDataLink(const TDataLink&) = delete;
  TDataLink& operator=(const TDataLink&) = delete;
  virtual ~TDataLink();

  TDataSource* DataSource() const { return fDataSource; }
  void SetDataSource(TDataSource* source);
  TDataSet* DataSet() const;
  bool Active() const { return fActive; }
  bool Editing() const { return fEditing; }
  bool ReadOnly() const { return fReadOnly; }
  void SetReadOnly(bool value);
  // Puts the dataset into edit mode (through the data source's AutoEdit); whether it is.
  bool Edit();
  void UpdateRecord();  // pushes the link's pending edit into the field

protected:
  virtual void ActiveChanged() {}
  virtual void DataSetChanged() { RecordChanged(nullptr); }
  virtual void DataSetScrolled(int) { DataSetChanged(); }
  virtual void LayoutChanged() { DataSetChanged(); }
  virtual void RecordChanged(TField*) {}
  virtual void EditingChanged() {}
  virtual void UpdateData() {}
  virtual void CheckBrowseMode() {}
  virtual void FocusControl(TField*) {}

private:
  friend class TDataSource;
  void DataEvent(TDataEvent event, void* info);
  void UpdateState();

  TDataSource* fDataSource = nullptr;
  bool fActive = false;
  bool fEditing = false;
  bool fReadOnly = false;
  bool fUpdating = false;
};

// A link to one field of the data source's dataset (bound edits, combo boxes ...).
class TFieldDataLink : public TDataLink {
public:
  std::string FieldName() const { return fFieldName; }
  void SetFieldName(const std::string& name);
  TField* Field() const { return fField; }
  // Whether the control may change the field now (active, not read-only, modifiable).
  bool CanModify() const;
  // The control's text changed: enter edit mode and remember that the record must get it.
  bool Edit();
  void Modified() { fModified = true; }
  void Reset();  // show the field again, dropping a pending edit
  bool IsModified() const { return fModified; }

  std::function<void()> OnDataChange;    // show the field's value
  std::function<void()> OnUpdateData;    // write the control's value into the field
  std::function<void()> OnEditingChange;
  std::function<void()> OnActiveChange;

protected:
  void ActiveChanged() override;
  void LayoutChanged() override;
  void RecordChanged(TField* field) override;
  void EditingChanged() override;
  void UpdateData() override;

private:
  void UpdateField();
  std::string fFieldName;
  TField* fField = nullptr;
  bool fModified = false;
};
