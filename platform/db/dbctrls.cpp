/*
 * Binds edits, combo boxes and a navigator to the current record of a dataset. A field control's
 * link runs its show routine when the data or the active state changes, and the edits and the
 * plain combo box give it an update routine that hands their content to the field. User input goes
 * the other way: it asks the link for edit mode first, since that shows the record again, then
 * puts the input into the control and marks the link modified. The lookup combo box instead writes
 * the chosen key to the field at once, using a key list that runs parallel to its items.
 */
#include "db/dbctrls.h"

#include <algorithm>

#include "rtl/text.h"
#include "vcl/dialogs.h"

namespace {

// The properties every windowed data-aware control publishes besides its own.
template <class T>
void PublishWindowed(TClassBuilder<T>& b) {
  publish::Align(b);
  publish::Anchors(b);
  publish::Constraints(b);
  publish::Enabled(b);
  publish::Font(b);
  publish::ParentFont(b);
  publish::ParentShowHint(b);
  publish::ShowHint(b);
  publish::TabOrder(b);
  publish::Visible(b);
  publish::ClickEvents(b);
  publish::FocusEvents(b);
  publish::KeyEvents(b);
}

// The accessors are taken through T, so T must derive from TFieldControl or offer the same
// members.
template <class T>
void PublishDataField(TClassBuilder<T>& b) {
  b.template Property<std::string>("DataField", &T::DataField, &T::SetDataField, Variant(""));
  zdb::AllowReferenceByName(b.template Reference<TDataSource>("DataSource", &T::DataSource, &T::SetDataSource));
}

// Wires a control's field link to the control's display and update routines.
template <class C>
void Wire(TControlFieldLink& link, C* control, void (C::*show)(), std::function<void()> update) {
  // Both callbacks run the same show routine, so that routine must also cope with a link that has
  // no field. The lambdas hold a bare pointer to the control; ReleaseFieldLink clears them before
  // the control goes.
  link.OnDataChange = [control, show] { (control->*show)(); };
  link.OnActiveChange = [control, show] { (control->*show)(); };
  link.OnUpdateData = std::move(update);
}

}  // namespace

// ---- TDBEdit ----------------------------------------------------------------------------

RTL_IMPLEMENT_CLASS(TDBEdit) {
  PublishWindowed(b);
  b.Property<bool>("AutoSelect", &TCustomEdit::AutoSelect, &TCustomEdit::SetAutoSelect, Variant(true));
  b.Enum<TEditCharCase>("CharCase", &TCustomEdit::CharCase, &TCustomEdit::SetCharCase, EditCharCaseNames(), ecNormal);
  publish::Color(b, clWindow);
  PublishDataField(b);
  b.Property<int>("MaxLength", &TCustomEdit::MaxLength, &TCustomEdit::SetMaxLength, Variant(0));
  // The published ReadOnly is the link's flag, reached through DBReadOnly, and not the flag of the
  // edit itself.
  b.Property<bool>("ReadOnly", &TDBEdit::DBReadOnly, &TDBEdit::SetDBReadOnly, Variant(false));
  publish::TabStop(b, true);
  b.Event<TNotifyEvent>("OnChange", &TCustomEdit::OnChange);
}

TDBEdit::TDBEdit(TComponent* owner) : TFieldControl(owner) {
  Wire(fLink, this, &TDBEdit::ShowField, [this] {
    if (fLink.Field() != nullptr) fLink.Field()->SetText(Text());
  });
}

void TDBEdit::ShowField() {
  fShowing = true;
  TField* field = fLink.Field();
  // Without a field, as with a closed dataset, the edit is blank rather than keeping the last
  // record's text.
  SetText(field != nullptr ? field->Text() : "");
  // Text that comes from the record does not count as a change by the user.
  SetModified(false);
  fShowing = false;
}

void TDBEdit::UserSetText(const std::string& text) {
  // ReadOnly is tested first, so a read-only edit never asks for edit mode.
  if (ReadOnly() || !fLink.Edit()) {
    ShowField();  // a field that cannot change keeps what it shows
    return;
  }
  // The text is set only after Edit has succeeded: entering edit mode runs ShowField, which would
  // replace it with the field's old text.
  TCustomEdit::UserSetText(text);
  fLink.Modified();
}

// ---- TDBRichEdit ----------------------------------------------------------------------

RTL_IMPLEMENT_CLASS(TDBRichEdit) {
  PublishWindowed(b);
  publish::Color(b, clWindow);
  PublishDataField(b);
  b.Property<int>("MaxLength", &TCustomEdit::MaxLength, &TCustomEdit::SetMaxLength, Variant(0));
  b.Property<bool>("PlainText", &TCustomRichEdit::PlainText, &TCustomRichEdit::SetPlainText, Variant(false));
  b.Property<bool>("ReadOnly", &TDBRichEdit::DBReadOnly, &TDBRichEdit::SetDBReadOnly, Variant(false));
  b.Enum<TScrollStyle>("ScrollBars", &TCustomMemo::ScrollBars, &TCustomMemo::SetScrollBars, ScrollStyleNames(), ssNone);
  publish::TabStop(b, true);
  b.Property<bool>("WantReturns", &TCustomMemo::WantReturns, &TCustomMemo::SetWantReturns, Variant(true));
  b.Property<bool>("WordWrap", &TCustomMemo::WordWrap, &TCustomMemo::SetWordWrap, Variant(true));
  b.Event<TNotifyEvent>("OnChange", &TCustomEdit::OnChange);
}

TDBRichEdit::TDBRichEdit(TComponent* owner) : TFieldControl(owner) {
  // The text as typed goes to the field: the lines would add a line break at the end.
  Wire(fLink, this, &TDBRichEdit::ShowField, [this] {
    // AsString is used in both directions here, where TDBEdit uses the field's Text and SetText.
    if (fLink.Field() != nullptr) fLink.Field()->SetAsString(fTyped);
  });
}

void TDBRichEdit::ShowField() {
  TField* field = fLink.Field();
  // fTyped follows the field as well as the typing, so an update without any typing hands back the
  // string that was read.
  fTyped = field != nullptr ? field->AsString() : "";
  SetText(fTyped);
  SetModified(false);
}

void TDBRichEdit::UserSetText(const std::string& text) {
  if (ReadOnly() || !fLink.Edit()) {
    ShowField();
    return;
  }
  // fTyped is set after Edit, because the ShowField run by entering edit mode overwrites it. With
  // MaxLength 5, "abcdefg" is kept as "abcde"; a MaxLength of 0 sets no limit.
  TCustomRichEdit::UserSetText(text);
  // What the editor kept: no more than MaxLength characters.
  fTyped = MaxLength() > 0 ? Utf8Left(text, static_cast<size_t>(MaxLength())) : text;
  fLink.Modified();
}

// ---- TDBComboBox -----------------------------------------------------------------------

RTL_IMPLEMENT_CLASS(TDBComboBox) {
  PublishWindowed(b);
  publish::Color(b, clWindow);
  PublishDataField(b);
  b.Property<int>("DropDownCount", &TCustomComboBox::DropDownCount, &TCustomComboBox::SetDropDownCount, Variant(8));
  b.SubObject<TStrings>("Items", &TCustomListControl::Items);
  b.Property<bool>("ReadOnly", &TDBComboBox::DBReadOnly, &TDBComboBox::SetDBReadOnly, Variant(false));
  b.Property<bool>("Sorted", &TCustomListControl::Sorted, &TCustomListControl::SetSorted, Variant(false));
  b.Enum<TComboBoxStyle>("Style", &TCustomComboBox::Style, &TCustomComboBox::SetStyle, ComboBoxStyleNames(),
                         csDropDown);
  publish::TabStop(b, true);
  b.Event<TNotifyEvent>("OnChange", &TCustomComboBox::OnChange);
  b.Event<TNotifyEvent>("OnSelect", &TCustomComboBox::OnSelect);
}

TDBComboBox::TDBComboBox(TComponent* owner) : TFieldControl(owner) {
  Wire(fLink, this, &TDBComboBox::ShowField, [this] {
    if (fLink.Field() != nullptr) fLink.Field()->SetText(Text());
  });
}

void TDBComboBox::ShowField() {
  // While this is set, UserChanged ignores any Click or Change that the calls below cause, so
  // showing a record does not start an edit.
  fShowing = true;
  TField* field = fLink.Field();
  std::string text = field != nullptr ? field->Text() : "";
  int index = Items()->IndexOf(text);
  SetItemIndex(index);
  // A text that is not among the items can be shown only where the style has room for free text.
  // With items A and B and the field at C, the index is -1: csDropDownList shows a blank, the
  // other styles show C.
  if (index < 0) SetText(Style() == csDropDownList ? "" : text);
  fShowing = false;
}

void TDBComboBox::UserChanged() {
  if (fShowing) return;
  // Text and index are both read before Edit, which lets ShowField overwrite them.
  std::string chosen = Text();
  int index = ItemIndex();
  // Entering edit mode shows the record again: put the user's choice back.
  if (!fLink.Edit()) {
    ShowField();
    return;
  }
  fShowing = true;
  // Going back by index keeps the very item that was picked, even if another has the same text.
  // Typed text that matches no item has index -1 and is put back as text.
  if (index >= 0) SetItemIndex(index);
  else SetText(chosen);
  fShowing = false;
  fLink.Modified();
}

void TDBComboBox::Click() {
  // The link is told before the inherited Click runs, so whatever that calls finds the dataset
  // already in edit mode.
  UserChanged();
  TCustomComboBox::Click();
}

void TDBComboBox::Change() {
  UserChanged();
  TCustomComboBox::Change();
}

// ---- TDBLookupComboBox --------------------------------------------------------------------

RTL_IMPLEMENT_CLASS(TDBLookupComboBox) {
  PublishWindowed(b);
  publish::Color(b, clWindow);
  PublishDataField(b);
  b.Property<int>("DropDownCount", &TCustomComboBox::DropDownCount, &TCustomComboBox::SetDropDownCount, Variant(8));
  b.Property<std::string>("KeyField", &TDBLookupComboBox::KeyField, &TDBLookupComboBox::SetKeyField, Variant(""));
  b.Property<std::string>("ListField", &TDBLookupComboBox::ListField, &TDBLookupComboBox::SetListField, Variant(""));
  zdb::AllowReferenceByName(
      b.Reference("ListSource", &TDBLookupComboBox::ListSource, &TDBLookupComboBox::SetListSource));
  b.Property<bool>("ReadOnly", &TDBLookupComboBox::DBReadOnly, &TDBLookupComboBox::SetDBReadOnly, Variant(false));
  publish::TabStop(b, true);
  b.Event<TNotifyEvent>("OnChange", &TCustomComboBox::OnChange);
}

TDBLookupComboBox::TDBLookupComboBox(TComponent* owner) : TFieldControl(owner) {
  // The user can only pick from the list, as typed text would have no key to store. Style is not
  // published for this control.
  SetStyle(csDropDownList);
  // Wire is not used because there is no update routine: ChooseItem writes the key to the field
  // directly. Without a field the key becomes empty, which selects nothing.
  fLink.OnDataChange = [this] {
    TField* field = fLink.Field();
    fKeyValue = field != nullptr ? field->Text() : "";
    ShowKey();
  };
  fLink.OnActiveChange = fLink.OnDataChange;
}

TDBLookupComboBox::~TDBLookupComboBox() {
  ReleaseFieldLink();
  // A detaching list link can still call FillList, which needs fKeys. The link is declared before
  // fKeys and so is destroyed after it; letting go here keeps such a call within the life of the
  // members.
  fListLink.SetDataSource(nullptr);
}

void TDBLookupComboBox::SetListSource(TDataSource* source) {
  zdb::AttachDataSource(this, fListLink, source);
  FillList();
}

void TDBLookupComboBox::SetKeyField(const std::string& name) {
  fKeyField = name;
  // Each of the three list properties refills when set, so they may be set in any order; the list
  // stays empty until KeyField and the shown field are both found.
  FillList();
}

void TDBLookupComboBox::SetListField(const std::string& name) {
  fListField = name;
  FillList();
}

void TDBLookupComboBox::Notification(TComponent* component, TOperation operation) {
  TFieldControl::Notification(component, operation);
  if (zdb::DetachRemovedSource(fListLink, component, operation)) FillList();
}

void TDBLookupComboBox::FillList() {
  // Walking the list dataset can make fListLink call back in here; the guard stops a nested fill
  // from clearing the lists halfway.
  if (fFilling) return;
  fFilling = true;
  fKeys.clear();
  Items()->Clear();
  TDataSet* list = fListLink.DataSet();
  // Only a list in browse state is walked, since First and Next would leave a record that is being
  // edited.
  if (fListLink.Active() && list != nullptr && list->State() == dsBrowse) {
    TField* key = list->FindField(fKeyField);
    // With no ListField, the keys themselves are shown.
    TField* shown = list->FindField(fListField.empty() ? fKeyField : fListField);
    if (key != nullptr && shown != nullptr) {
      // Read every record without moving the list's cursor where anyone would see it.
      TBookmark mark = list->GetBookmark();
      list->DisableControls();
      // DisableControls quiets linked controls but not the dataset's own events, so the scroll
      // handlers are taken off for the walk.
      auto saved = list->AfterScroll;
      auto savedBefore = list->BeforeScroll;
      list->AfterScroll = nullptr;
      list->BeforeScroll = nullptr;
      try {
        for (list->First(); !list->Eof(); list->Next()) {
          // Both lists grow together, so index i means the same record in fKeys and Items.
          // ShowKey, DisplayText and ChooseItem rely on this; sorting the items would break it.
          fKeys.push_back(key->Text());
          Items()->Add(shown->Text());
        }
        // The cursor goes back while the handlers are still off, so the return is not reported
        // either.
        if (mark != kNoBookmark) list->GotoBookmark(mark);
      } catch (...) {
        // Without this clean-up a failed read would leave the handlers lost, the controls disabled
        // and each later FillList stopped at its guard.
        list->AfterScroll = saved;
        list->BeforeScroll = savedBefore;
        list->EnableControls();
        fFilling = false;
        throw;
      }
      list->AfterScroll = saved;
      list->BeforeScroll = savedBefore;
      // fFilling is still set here, so a refresh sent by EnableControls does not start another
      // fill.
      list->EnableControls();
    }
  }
  fFilling = false;
  // Positions may have changed with the refill, so the selection is found again from the key.
  ShowKey();
}

void TDBLookupComboBox::ShowKey() {
  auto it = std::find(fKeys.begin(), fKeys.end(), fKeyValue);
  // With keys 10 and 20, the value 20 selects index 1 and 30 selects nothing (-1). An empty value
  // selects nothing even if some record has an empty key.
  SetItemIndex(it == fKeys.end() || fKeyValue.empty() ? -1 : static_cast<int>(it - fKeys.begin()));
}

// Changes only what is shown: neither the data field nor the list's cursor is touched.
void TDBLookupComboBox::SetKeyValue(const std::string& value) {
  fKeyValue = value;
  ShowKey();
}

std::string TDBLookupComboBox::DisplayText() const {
  auto it = std::find(fKeys.begin(), fKeys.end(), fKeyValue);
  if (it == fKeys.end() || fKeyValue.empty()) return "";
  return Items()->Strings(static_cast<int>(it - fKeys.begin()));
}

void TDBLookupComboBox::ChooseItem(int index) {
  if (index < 0 || index >= static_cast<int>(fKeys.size())) return;
  // A copy, because Edit or SetText may lead to a refill that clears fKeys.
  std::string key = fKeys[index];
  if (Bound()) {
    // On refusal the user's pick is undone by selecting the current key again.
    if (!fLink.CanModify() || !fLink.Edit() || fLink.Field() == nullptr) {
      ShowKey();
      return;
    }
    fLink.Field()->SetText(key);  // shows the new key through the link
  } else {
    // The key is stored before Locate moves the list, so a refill caused by the move selects the
    // chosen record again.
    fKeyValue = key;
    ShowKey();
    // Unbound: the list's dataset goes to the chosen record.
    if (TDataSet* list = fListLink.DataSet(); list != nullptr && list->Active())
      list->Locate(fKeyField, {Variant(key)});
  }
}

void TDBLookupComboBox::Click() {
  if (!fFilling) ChooseItem(ItemIndex());
  TCustomComboBox::Click();
}

// ---- TDBNavigator -------------------------------------------------------------------------

const std::vector<std::string>& NavigateButtonNames() {
  // The order must match TNavigateBtn, where the button's value is its bit in VisibleButtons. Ten
  // names take bits 0 to 9, which gives the full mask 0x3FF.
  static const std::vector<std::string> names = {"nbFirst", "nbPrior", "nbNext", "nbLast",   "nbInsert",
                                                 "nbDelete", "nbEdit", "nbPost", "nbCancel", "nbRefresh"};
  return names;
}

RTL_IMPLEMENT_CLASS(TDBNavigator) {
  publish::Align(b);
  publish::Anchors(b);
  b.Property<bool>("ConfirmDelete", &TDBNavigator::ConfirmDelete, &TDBNavigator::SetConfirmDelete, Variant(true));
  publish::Constraints(b);
  zdb::AllowReferenceByName(b.Reference("DataSource", &TDBNavigator::DataSource, &TDBNavigator::SetDataSource));
  publish::Enabled(b);
  publish::ParentShowHint(b);
  publish::ShowHint(b);
  publish::TabOrder(b);
  publish::TabStop(b, false);
  b.Set("VisibleButtons", &TDBNavigator::VisibleButtons, &TDBNavigator::SetVisibleButtons, NavigateButtonNames(),
        0x3FF);
  publish::Visible(b);
  b.Event("BeforeAction", &TDBNavigator::BeforeAction);
  b.Event("OnClick", &TDBNavigator::OnClick);
}

TDBNavigator::TDBNavigator(TComponent* owner) : TCustomPanel(owner) {}

TDBNavigator::~TDBNavigator() { fLink.SetDataSource(nullptr); }

void TDBNavigator::SetDataSource(TDataSource* source) { zdb::AttachDataSource(this, fLink, source); }

void TDBNavigator::Notification(TComponent* component, TOperation operation) {
  TCustomPanel::Notification(component, operation);
  zdb::DetachRemovedSource(fLink, component, operation);
}

// An empty, modifiable dataset in browse state enables Insert, Edit and Refresh, and none of the
// other buttons. An inactive link or a disabled navigator turns all of them off.
bool TDBNavigator::IsEnabled(TNavigateBtn button) const {
  TDataSet* ds = fLink.DataSet();
  if (!Enabled() || !fLink.Active() || ds == nullptr) return false;
  bool editing = ds->State() == dsEdit || ds->State() == dsInsert;
  bool canModify = ds->CanModify() && !fLink.ReadOnly();
  bool empty = ds->IsEmpty();
  switch (button) {
    case nbFirst:
    case nbPrior: return !ds->Bof() && !empty;
    case nbNext:
    case nbLast: return !ds->Eof() && !empty;
    case nbInsert: return canModify;
    case nbDelete: return canModify && !empty;
    case nbEdit: return canModify && !editing;
    case nbPost:
    case nbCancel: return canModify && editing;
    case nbRefresh: return true;
  }
  return false;
}

void TDBNavigator::BtnClick(TNavigateBtn button) {
  if (!IsVisible(button) || !IsEnabled(button)) return;
  TDataSet* ds = fLink.DataSet();
  // Runs before the delete question, so a handler is called even for a delete that the user then
  // declines.
  FireEvent(BeforeAction, this, button);
  switch (button) {
    case nbFirst: ds->First(); break;
    case nbPrior: ds->Prior(); break;
    case nbNext: ds->Next(); break;
    case nbLast: ds->Last(); break;
    case nbInsert: ds->Insert(); break;
    case nbDelete:
      // Declining leaves at once, so OnClick does not fire.
      if (fConfirmDelete && MessageDlg("Delete record?", mtConfirmation, mbOKCancel) != mrOk) return;
      ds->Delete();
      break;
    case nbEdit: ds->Edit(); break;
    case nbPost: ds->Post(); break;
    case nbCancel: ds->Cancel(); break;
    case nbRefresh: ds->Refresh(); break;
  }
  // Fires after the action, so handlers see the dataset's new state; an exception from the action
  // skips it.
  FireEvent(OnClick, this, button);
}
