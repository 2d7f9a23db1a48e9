/*
 * Publishes small component classes by name, with accessors, defaults and handlers, so that form
 * files can be read into them and written back. TComponent keeps the owner, while
 * SetParentComponent keeps the visual parent as a link in both directions, which GetChildren then
 * follows. Dialogs and frames load their form resources from AfterConstruction. The counters
 * record when Loaded and change events run.
 */
#include "dfm_test_classes.h"

#include <algorithm>

#include "vcl/form_resources.h"
#include "vcl/graphics.h"

RTL_IMPLEMENT_CLASS(TTestFont) {
  b.Property("Name", &TTestFont::GetFontName, &TTestFont::SetFontName, Variant("Tahoma"));
  b.Property("Size", &TTestFont::GetSize, &TTestFont::SetSize, 8);
}

RTL_IMPLEMENT_CLASS(TTestColumn) {
  b.Property("Title", &TTestColumn::GetTitle, &TTestColumn::SetTitle, Variant(""));
  b.Property("Width", &TTestColumn::GetWidth, &TTestColumn::SetWidth, 64);
}

RTL_IMPLEMENT_CLASS(TTestControl) {
  b.Property("Caption", &TTestControl::GetCaption, &TTestControl::SetCaption, Variant(""));
  b.Property("Left", &TTestControl::GetLeft, &TTestControl::SetLeft, 0);
  // IntIdents lets the integer be written as a colour name such as clBtnFace; an unknown name is a
  // read error.
  b.Property("Color", &TTestControl::GetColor, &TTestControl::SetColor, 0x00FFFFFF).IntIdents = &ColorIdents;
  b.Property("Enabled", &TTestControl::GetEnabled, &TTestControl::SetEnabled, true);
  // Position in the list is the ordinal, so the names must keep the order of the enum.
  b.Enum("Kind", &TTestControl::GetKind, &TTestControl::SetKind, {"tkFirst", "tkSecond", "tkThird"}, tkFirst);
  // Names take bits 0 to 3 in order, so the default 3 is akLeft plus akTop.
  b.Set("Anchors", &TTestControl::GetAnchors, &TTestControl::SetAnchors, {"akLeft", "akTop", "akRight", "akBottom"}, 3);
  b.Property("Ratio", &TTestControl::GetRatio, &TTestControl::SetRatio, 0.0);
  b.Property("Big", &TTestControl::GetBig, &TTestControl::SetBig, Variant(int64_t(0)));
  b.Reference("FocusControl", &TTestControl::GetFocusControl, &TTestControl::SetFocusControl);
  b.SubObject("Font", &TTestControl::GetFont);
  // Left out while empty, as a grid does with its columns.
  b.SubObject("Columns", &TTestControl::GetColumns, TPropKind::Collection).Stored = [](const TObject* o) {
    return static_cast<const TTestControl*>(o)->Columns->Count() > 0;
  };
  b.SubObject("Lines", &TTestControl::GetLines);
  b.Event("OnClick", &TTestControl::OnClick);
  b.Event("OnChange", &TTestControl::OnChange);
}

TTestControl::TTestControl(TComponent* owner)
    : TComponent(owner), Columns(std::make_unique<TCollection>(TTestColumn::StaticClass(), this)) {}

TTestControl::~TTestControl() {
  // Children belong to the root, not to this control, and may outlive it. Without this, their own
  // destructors would reach into a freed list.
  for (TTestControl* c : Children) c->ParentControl = nullptr;
  SetParentComponent(nullptr);
}

void TTestControl::SetCaption(const std::string& v) {
  Caption = v;
  // The caption is stored before the handler runs, so a handler sees the new value.
  if (!HasState(csLoading) && OnChange) {
    ++ChangesFired;
    OnChange(this);
  }
}

void TTestControl::SetFocusControl(TComponent* c) {
  FocusControl = c;
  // The target may belong to another form; asking for notice lets Notification clear the pointer
  // when it is freed.
  if (c != nullptr) c->FreeNotification(this);
}

void TTestControl::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation == TOperation::opRemove && component == FocusControl) FocusControl = nullptr;
}

// Detaches from the old parent before attaching, so a control is never in two lists. Null, or a
// parent that is neither control nor form, leaves it without one.
void TTestControl::SetParentComponent(TComponent* parent) {
  if (ParentControl != nullptr) std::erase(ParentControl->Children, this);
  if (ParentForm != nullptr) std::erase(ParentForm->Controls, this);
  ParentControl = dynamic_cast<TTestControl*>(parent);
  ParentForm = ParentControl ? nullptr : dynamic_cast<TTestForm*>(parent);
  if (ParentControl != nullptr) ParentControl->Children.push_back(this);
  if (ParentForm != nullptr) ParentForm->Controls.push_back(this);
}

TComponent* TTestControl::GetParentComponent() const {
  if (ParentControl != nullptr) return ParentControl;
  return ParentForm;
}

void TTestControl::GetChildren(const TGetChildProc& proc, TComponent* root) const {
  // Skips controls owned by something other than `root`, such as those belonging to a frame.
  for (TTestControl* c : Children)
    if (c->Owner() == root) proc(c);
}

void TTestControl::Loaded() {
  TComponent::Loaded();
  ++LoadedCount;
}

RTL_IMPLEMENT_CLASS(TTestSource) {
  b.Property("Active", &TTestSource::GetActive, &TTestSource::SetActive, false);
  b.SubObject("Params", &TTestSource::GetParams, TPropKind::Collection);
}

RTL_IMPLEMENT_CLASS(TTestForm) {
  b.Property("Caption", &TTestForm::GetCaption, &TTestForm::SetCaption, Variant(""));
  b.Component("Button1", &TTestForm::Button1);
  b.Method<TNotifyEvent>("Button1Click", &TTestForm::Button1Click);
  b.Method<TNotifyEvent>("EditChange", &TTestForm::EditChange);
}

// Each control's destructor erases itself from Controls, a member that is already gone when the
// base destructor runs.
TTestForm::~TTestForm() {
  // Owned controls go first while the lists are alive.
  DestroyComponents();
}

// Nested controls are left to their parent's GetChildren, so none is reported twice.
void TTestForm::GetChildren(const TGetChildProc& proc, TComponent* root) const {
  for (TTestControl* c : Controls)
    if (c->Owner() == root) proc(c);
  // Components without a parent follow.
  for (int i = 0; i < ComponentCount(); ++i)
    if (!Components(i)->HasParent()) proc(Components(i));
}

void TTestForm::Loaded() {
  TComponent::Loaded();
  ++LoadedCount;
}

RTL_IMPLEMENT_CLASS(TTestBaseDialog) { b.Component("btn_Ok", &TTestBaseDialog::btn_Ok); }

// Loads the resources of the classes below TTestForm, ancestor first. For a TTestOkDialog this one
// call covers both.
void TTestBaseDialog::AfterConstruction() {
  TTestForm::AfterConstruction();
  InitInheritedComponent(this, TTestForm::StaticClass());
}

RTL_IMPLEMENT_CLASS(TTestOkDialog) {
  b.Component("edt_Name", &TTestOkDialog::edt_Name);
  b.Method<TNotifyEvent>("btn_OkClick", &TTestOkDialog::btn_OkClick);
}

RTL_IMPLEMENT_CLASS(TTestFrame) {}

void TTestFrame::AfterConstruction() {
  TTestControl::AfterConstruction();
  InitInheritedComponent(this, TTestControl::StaticClass());
}
