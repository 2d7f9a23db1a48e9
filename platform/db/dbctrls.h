// Data-aware controls: edits, combo boxes, the lookup drop-down, the rich text editor
// and the navigator. Each reaches its dataset through a data source; it shows the
// current record, and what the user types or chooses puts the dataset into edit mode
// and reaches the field when the record is posted.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "db/db.h"
#include "vcl/comctrls.h"
#include "vcl/extctrls.h"
#include "vcl/stdctrls.h"

// The link of a control that shows one field; the control answers its callbacks.
class TControlFieldLink : public TFieldDataLink {
public:
  ~TControlFieldLink() override { SetDataSource(nullptr); }
};

// A control of class Base that shows one field: its field link and what the published
// DataSource, DataField and ReadOnly properties reach. A destroyed data source is let go.
template <class Base>
class TFieldControl : public Base {
public:
  explicit TFieldControl(TComponent* owner) : Base(owner) {}
  ~TFieldControl() override { ReleaseFieldLink(); }

  TDataSource* DataSource() const { return fLink.DataSource(); }
  void SetDataSource(TDataSource* source) { zdb::AttachDataSource(this, fLink, source); }
  std::string DataField() const { return fLink.FieldName(); }
  void SetDataField(const std::string& name) { fLink.SetFieldName(name); }
  bool DBReadOnly() const { return fLink.ReadOnly(); }
  void SetDBReadOnly(bool value) {
    if (value == fLink.ReadOnly()) return;
    fLink.SetReadOnly(value);
    this->Changed(TPeerChange::Style, "ReadOnly"_prop);
  }
  TField* Field() const { return fLink.Field(); }

protected:
  void Notification(TComponent* component, TOperation operation) override {
    Base::Notification(component, operation);
    zdb::DetachRemovedSource(fLink, component, operation);
  }
  // The control is going: its callbacks must not run while the link lets go.
  void ReleaseFieldLink() {
    fLink.OnDataChange = nullptr;
    fLink.OnActiveChange = nullptr;
    fLink.OnUpdateData = nullptr;
    fLink.OnEditingChange = nullptr;
    fLink.SetDataSource(nullptr);
  }

  TControlFieldLink fLink;
};

class TDBEdit : public TFieldControl<TCustomEdit> {
  RTL_DECLARE_CLASS(TDBEdit, TCustomEdit)
public:
  explicit TDBEdit(TComponent* owner);

  // The user types: refused unless the field can be modified; puts the dataset into
  // edit mode; the text reaches the field when the record is posted.
  void UserSetText(const std::string& text) override;

protected:
  void ShowField();
  bool fShowing = false;
};

// Plain text bound to a field (memo texts, snippets).
class TDBRichEdit : public TFieldControl<TCustomRichEdit> {
  RTL_DECLARE_CLASS(TDBRichEdit, TCustomRichEdit)
public:
  explicit TDBRichEdit(TComponent* owner);

  void UserSetText(const std::string& text) override;

private:
  void ShowField();
  std::string fTyped;
};

// A drop-down list of fixed items bound to a field: the field's text is shown (and
// selected when it is one of the items); choosing an item or typing edits the field.
class TDBComboBox : public TFieldControl<TCustomComboBox> {
  RTL_DECLARE_CLASS(TDBComboBox, TCustomComboBox)
public:
  explicit TDBComboBox(TComponent* owner);

protected:
  void Click() override;
  void Change() override;

private:
  void UserChanged();
  void ShowField();
  bool fShowing = false;
};

// A drop-down of the records of a list dataset: ListField is shown, KeyField is the
// value. Bound (DataSource and DataField set), the key of the chosen record goes into the
// data field; unbound, choosing an item moves the list's dataset to that record.
class TDBLookupComboBox : public TFieldControl<TCustomComboBox> {
  RTL_DECLARE_CLASS(TDBLookupComboBox, TCustomComboBox)
public:
  explicit TDBLookupComboBox(TComponent* owner);
  ~TDBLookupComboBox() override;

  TDataSource* ListSource() const { return fListLink.DataSource(); }
  void SetListSource(TDataSource* source);
  std::string KeyField() const { return fKeyField; }
  void SetKeyField(const std::string& name);
  std::string ListField() const { return fListField; }
  void SetListField(const std::string& name);
  // The key of the record shown (the data field's value when bound); empty for none.
  std::string KeyValue() const { return fKeyValue; }
  void SetKeyValue(const std::string& value);
  // The list field's text of the record whose key is KeyValue.
  std::string DisplayText() const;
  // The keys of the list's records, in the order of Items.
  const std::vector<std::string>& Keys() const { return fKeys; }
  // What the user's choice of item index runs.
  void ChooseItem(int index);

protected:
  void Click() override;
  void Notification(TComponent* component, TOperation operation) override;

private:
  class TListLink : public TDataLink {
  public:
    explicit TListLink(TDBLookupComboBox* owner) : fOwner(owner) {}
    ~TListLink() override { SetDataSource(nullptr); }

  protected:
    void ActiveChanged() override { fOwner->FillList(); }
    void DataSetChanged() override { fOwner->FillList(); }
    void LayoutChanged() override { fOwner->FillList(); }
    void DataSetScrolled(int) override {}
    void RecordChanged(TField*) override {}

  private:
    TDBLookupComboBox* fOwner;
  };

  void FillList();
  void ShowKey();
  bool Bound() const { return fLink.DataSource() != nullptr && !fLink.FieldName().empty(); }

  TListLink fListLink{this};
  std::string fKeyField, fListField, fKeyValue;
  std::vector<std::string> fKeys;
  bool fFilling = false;
};

// ---- Navigator ----------------------------------------------------------------------

enum TNavigateBtn { nbFirst, nbPrior, nbNext, nbLast, nbInsert, nbDelete, nbEdit, nbPost, nbCancel, nbRefresh };
using TNavButtonSet = unsigned;  // bit mask over TNavigateBtn
using TNavClickEvent = std::function<void(TObject* Sender, TNavigateBtn Button)>;

class TDBNavigator : public TCustomPanel {
  RTL_DECLARE_CLASS(TDBNavigator, TCustomPanel)
public:
  explicit TDBNavigator(TComponent* owner);
  ~TDBNavigator() override;

  TDataSource* DataSource() const { return fLink.DataSource(); }
  void SetDataSource(TDataSource* source);
  TNavButtonSet VisibleButtons() const { return fVisible; }
  void SetVisibleButtons(TNavButtonSet buttons) { SetShown(fVisible, buttons, TPeerChange::Style, "VisibleButtons"_prop); }
  bool ConfirmDelete() const { return fConfirmDelete; }
  void SetConfirmDelete(bool value) { fConfirmDelete = value; }
  bool IsVisible(TNavigateBtn button) const { return (fVisible >> button & 1u) != 0; }
  // Whether the button can be pressed now, as the dataset's state allows.
  bool IsEnabled(TNavigateBtn button) const;
  // What a press of the button runs (a button not shown or not enabled does nothing).
  void BtnClick(TNavigateBtn button);

  TNavClickEvent BeforeAction;
  TNavClickEvent OnClick;

protected:
  void Notification(TComponent* component, TOperation operation) override;

private:
  // Which buttons are enabled follows the dataset's state and place: the peer is told.
  class TNavLink : public TDataLink {
  public:
    explicit TNavLink(TDBNavigator* navigator) : fNavigator(navigator) {}
    ~TNavLink() override { SetDataSource(nullptr); }

  protected:
    void ActiveChanged() override { fNavigator->Changed(TPeerChange::Enabled); }
    void EditingChanged() override { fNavigator->Changed(TPeerChange::Enabled); }
    void DataSetChanged() override { fNavigator->Changed(TPeerChange::Enabled); }

  private:
    TDBNavigator* fNavigator;
  };
  TNavLink fLink{this};
  TNavButtonSet fVisible = 0x3FF;
  bool fConfirmDelete = true;
};

const std::vector<std::string>& NavigateButtonNames();
