// Data sources and data links: how bound controls hear of a dataset's changes.
#include "db/datasource.h"
#include "db/dataset.h"

#include <algorithm>

#include "rtl/text.h"
#include "db/internal/scoped_value.h"

namespace zdb {

// Wraps the accessors the property already has. GetObject and SetObject are copied into the
// lambdas, so Get and Set stay usable without holding on to info. Get yields an empty Variant when
// the reference is null or is not a component.
void AllowReferenceByName(TPropInfo& info) {
  auto getObject = info.GetObject;
  auto setObject = info.SetObject;
  info.Get = [getObject](const TObject* o) {
    auto* target = dynamic_cast<TComponent*>(getObject(o));
    return target ? Variant(target->Name()) : Variant();
  };
  // Empty text clears the reference. A name that resolves to nothing throws before setObject runs,
  // so a bad name leaves the old reference in place.
  info.Set = [setObject](TObject* o, const Variant& v) {
    auto* self = dynamic_cast<TComponent*>(o);
    std::string text = v.AsString();
    TComponent* target = nullptr;
    if (!text.empty() && self != nullptr) {
      // The root: the top owner of the component.
      TComponent* root = self->Owner();
      while (root != nullptr && root->Owner() != nullptr) root = root->Owner();
      // The root's own name is tried first, then its FindComponent. A component without an owner
      // has no root, so a non-empty name raises the error there.
      if (root != nullptr) target = SameText(root->Name(), text) ? root : root->FindComponent(text);
      if (target == nullptr) throw EPropertyError("Invalid property value");
    }
    setObject(o, target);
  };
}

// The old source's notification has to go before the link is switched, because link.DataSource()
// is the one place here that still knows the old source.
bool AttachDataSource(TComponent* control, TDataLink& link, TDataSource* source) {
  if (link.DataSource() == source) return false;
  if (link.DataSource() != nullptr) control->RemoveFreeNotification(link.DataSource());
  link.SetDataSource(source);
  if (source != nullptr) control->FreeNotification(source);
  return true;
}

bool DetachRemovedSource(TDataLink& link, TComponent* component, TOperation operation) {
  if (operation != TOperation::opRemove || component != link.DataSource()) return false;
  link.SetDataSource(nullptr);
  return true;
}

}  // namespace zdb

// ---- TDataSource --------------------------------------------------------------------

RTL_IMPLEMENT_CLASS(TDataSource) {
  b.Property("AutoEdit", &TDataSource::AutoEdit, &TDataSource::SetAutoEdit, true);
  zdb::AllowReferenceByName(b.Reference("DataSet", &TDataSource::DataSet, &TDataSource::SetDataSet));
  b.Property("Enabled", &TDataSource::Enabled, &TDataSource::SetEnabled, true);
  b.Event("OnStateChange", &TDataSource::OnStateChange);
  b.Event("OnDataChange", &TDataSource::OnDataChange);
  b.Event("OnUpdateData", &TDataSource::OnUpdateData);
}

TDataSource::TDataSource(TComponent* owner) : TComponent(owner) {}

// Dropping the dataset first takes this source off the dataset's list and tells the links while
// they are still attached. The links are then walked through a copy, since SetDataSource(nullptr)
// erases each one from fLinks.
TDataSource::~TDataSource() {
  SetDataSet(nullptr);
  for (TDataLink* link : std::vector<TDataLink*>(fLinks)) link->SetDataSource(nullptr);
}

TDataSetState TDataSource::State() const {
  if (fDataSet == nullptr || !fEnabled) return dsInactive;
  return fDataSet->State();
}

// The pointer and both registrations are changed before any event goes out, so a link or handler
// that asks for DataSet() sees the new one. A link that is active before and after gets no
// ActiveChanged; the deDataSetChange tells it that the records are different.
void TDataSource::SetDataSet(TDataSet* dataSet) {
  if (dataSet == fDataSet) return;
  if (fDataSet != nullptr) {
    fDataSet->RemoveDataSource(this);
    RemoveFreeNotification(fDataSet);
  }
  fDataSet = dataSet;
  if (fDataSet != nullptr) {
    fDataSet->AddDataSource(this);
    FreeNotification(fDataSet);
  }
  DataEvent(deUpdateState, nullptr);
  NotifyLinks(deDataSetChange, nullptr);
}

void TDataSource::SetEnabled(bool value) {
  if (value == fEnabled) return;
  fEnabled = value;
  // Sent straight to the links: DataEvent returns early while fEnabled is false, so they would not
  // learn that they have become inactive.
  NotifyLinks(deUpdateState, nullptr);
  // Links missed the events sent while the source was off, so they are told to read everything
  // again.
  if (fEnabled) NotifyLinks(deDataSetChange, nullptr);
}

void TDataSource::Edit() {
  // Starts an edit from dsBrowse alone; a dataset already in dsEdit or dsInsert is left as it is.
  if (fAutoEdit && fDataSet != nullptr && fDataSet->State() == dsBrowse) fDataSet->Edit();
}

void TDataSource::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation == TOperation::opRemove && component == fDataSet) SetDataSet(nullptr);
}

void TDataSource::DataEvent(TDataEvent event, void* info) {
  if (event == deUpdateState) {
    // The state-change event fires even while the dataset's controls are disabled.
    TDataSetState state = State();
    // Comparing with fLastState raises the event once per real change: dsBrowse to dsEdit fires, a
    // second deUpdateState in dsEdit does not. During destruction the state is still recorded but
    // the handler is not called.
    if (state != fLastState) {
      fLastState = state;
      if (!HasState(csDestroying)) FireEvent(OnStateChange, this);
    }
  }
  bool disabled = fDataSet != nullptr && fDataSet->ControlsDisabled();
  // What the controls hold must still reach a record that is posted while they are frozen.
  bool always = event == deUpdateRecord || event == deCheckBrowseMode;
  // A disabled source stops every event here, even the two that pass while the dataset's controls
  // are disabled.
  if (!fEnabled || (disabled && !always)) return;
  // Links come before the source's own events, so a handler runs after the controls have taken the
  // change. A null field in OnDataChange means the whole record, not one field.
  NotifyLinks(event, info);
  switch (event) {
    case deFieldChange: FireEvent(OnDataChange, this, static_cast<TField*>(info)); break;
    case deRecordChange:
    case deDataSetChange:
    case deDataSetScroll:
    case deLayoutChange: FireEvent(OnDataChange, this, static_cast<TField*>(nullptr)); break;
    case deUpdateRecord: FireEvent(OnUpdateData, this); break;
    default: break;
  }
}

void TDataSource::NotifyLinks(TDataEvent event, void* info) {
  // Handlers may detach or destroy links during the loop. The copy keeps the iteration valid, and
  // the search in fLinks skips a link that has gone without dereferencing its pointer.
  std::vector<TDataLink*> links = fLinks;
  for (TDataLink* link : links) {
    if (std::find(fLinks.begin(), fLinks.end(), link) == fLinks.end()) continue;
    link->DataEvent(event, info);
  }
}

// ---- TDataLink --------------------------------------------------------------------------

TDataLink::~TDataLink() {
  // Only unregisters. SetDataSource(nullptr) would also run UpdateState and its virtual hooks,
  // which in this destructor no longer reach a derived class.
  if (fDataSource != nullptr) {
    auto& links = fDataSource->fLinks;
    links.erase(std::remove(links.begin(), links.end(), this), links.end());
  }
}

void TDataLink::SetDataSource(TDataSource* source) {
  if (source == fDataSource) return;
  if (fDataSource != nullptr) {
    auto& links = fDataSource->fLinks;
    links.erase(std::remove(links.begin(), links.end(), this), links.end());
  }
  fDataSource = source;
  if (fDataSource != nullptr) fDataSource->fLinks.push_back(this);
  // Runs after the lists are changed, so the hooks see the new source. DataSetChanged then follows
  // for an active link, which covers a move between two active sources, where ActiveChanged does
  // not fire.
  UpdateState();
  if (fActive) DataSetChanged();
}

TDataSet* TDataLink::DataSet() const { return fDataSource != nullptr ? fDataSource->DataSet() : nullptr; }

void TDataLink::SetReadOnly(bool value) {
  if (value == fReadOnly) return;
  fReadOnly = value;
  // Read-only counts in Editing: setting it during an edit turns fEditing off and calls
  // EditingChanged, though the dataset stays in its state.
  UpdateState();
}

bool TDataLink::Edit() {
  if (!fReadOnly && fDataSource != nullptr) fDataSource->Edit();
  // The answer is the link's own flag, which UpdateState sets, and not the outcome of the call
  // above.
  return fEditing;
}

void TDataLink::UpdateRecord() {
  // Writing a field can send deFieldChange back to this link. While fUpdating is set, DataEvent
  // does not pass that on to RecordChanged, and a nested call returns here.
  if (fUpdating) return;
  zdb::TScopedValue<bool> updating(fUpdating, true);
  UpdateData();
}

// Each flag is stored before its hook runs, and activity comes first: when a dataset closes during
// an edit, ActiveChanged precedes EditingChanged. The test of fActive also guards the dataSet
// dereference in the editing test.
void TDataLink::UpdateState() {
  TDataSet* dataSet = DataSet();
  bool active = fDataSource != nullptr && fDataSource->Enabled() && dataSet != nullptr && dataSet->Active() &&
                dataSet->State() != dsInactive;
  if (active != fActive) {
    fActive = active;
    ActiveChanged();
  }
  bool editing = fActive && !fReadOnly && (dataSet->State() == dsEdit || dataSet->State() == dsInsert);
  if (editing != fEditing) {
    fEditing = editing;
    EditingChanged();
  }
}

void TDataLink::DataEvent(TDataEvent event, void* info) {
  // Handled ahead of the fActive test because this is the event that makes an inactive link
  // active.
  if (event == deUpdateState) {
    UpdateState();
    return;
  }
  if (!fActive) return;
  switch (event) {
    case deFieldChange:
    case deRecordChange:
      if (!fUpdating) RecordChanged(static_cast<TField*>(info));
      break;
    case deDataSetChange: DataSetChanged(); break;
    case deDataSetScroll: DataSetScrolled(0); break;
    case deLayoutChange: LayoutChanged(); break;
    case deUpdateRecord: UpdateRecord(); break;
    case deCheckBrowseMode: CheckBrowseMode(); break;
    case deFocusControl: FocusControl(static_cast<TField*>(info)); break;
    default: break;
  }
}

// ---- TFieldDataLink ------------------------------------------------------------------

void TFieldDataLink::SetFieldName(const std::string& name) {
  if (name == fFieldName) return;
  fFieldName = name;
  UpdateField();
}

void TFieldDataLink::UpdateField() {
  TDataSet* dataSet = DataSet();
  // The field pointer is looked up again whenever activity, layout or name changes, and is null
  // while the link is inactive. OnDataChange fires even then, so a control can clear what it
  // shows.
  fField = Active() && dataSet != nullptr && !fFieldName.empty() ? dataSet->FindField(fFieldName) : nullptr;
  fModified = false;
  if (OnDataChange) OnDataChange();
}

bool TFieldDataLink::CanModify() const { return !ReadOnly() && fField != nullptr && fField->CanModify(); }

// Hides the base Edit, which is not virtual: a call through a TDataLink reference skips the field
// check. It does not mark the edit as pending; Modified does that.
bool TFieldDataLink::Edit() {
  if (CanModify()) TDataLink::Edit();
  return Editing();
}

void TFieldDataLink::Reset() { RecordChanged(nullptr); }

void TFieldDataLink::ActiveChanged() {
  // The field is resolved first so that OnActiveChange already finds the current Field().
  UpdateField();
  if (OnActiveChange) OnActiveChange();
}

void TFieldDataLink::LayoutChanged() { UpdateField(); }

void TFieldDataLink::RecordChanged(TField* field) {
  // Null stands for the whole record and concerns every link. A change to another field is
  // ignored, so it does not discard what is pending here.
  if (field != nullptr && field != fField) return;
  fModified = false;
  if (OnDataChange) OnDataChange();
}

void TFieldDataLink::EditingChanged() {
  if (OnEditingChange) OnEditingChange();
}

void TFieldDataLink::UpdateData() {
  if (!fModified) return;
  // The flag is cleared after the handler, so an exception from OnUpdateData leaves the edit
  // pending. Without a field the pending edit is simply dropped.
  if (fField != nullptr && OnUpdateData) OnUpdateData();
  fModified = false;
}
