// Data sources and data links: bound controls reach a dataset through a TDataSource and
// a TDataLink.
#pragma once

#include <functional>
#include <string>

#include "db/db_types.h"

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
