// Standard controls: labels, static texts, edits and memos, buttons, check boxes,
// group boxes, combo boxes and list boxes.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "vcl/controls.h"
#include "rtl/strings.h"

enum TAlignment { taLeftJustify, taRightJustify, taCenter };
enum TTextLayout { tlTop, tlCenter, tlBottom };
enum TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };
enum TEditCharCase { ecNormal, ecUpperCase, ecLowerCase };
// The last three, scroll bars shown only when needed, are the LCL's (Lazarus forms name them).
enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth, ssAutoHorizontal, ssAutoVertical, ssAutoBoth };
enum TComboBoxStyle { csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable };
enum TStaticBorderStyle { sbsNone, sbsSingle, sbsSunken };

// The names of the enumerations' values, in their order, as form files write them.
const std::vector<std::string>& AlignmentNames();
const std::vector<std::string>& EditCharCaseNames();
const std::vector<std::string>& ScrollStyleNames();
const std::vector<std::string>& ComboBoxStyleNames();

// ---- Labels -------------------------------------------------------------------------

class TCustomLabel : public TGraphicControl {
  RTL_DECLARE_CLASS(TCustomLabel, TGraphicControl)
public:
  explicit TCustomLabel(TComponent* owner);
  ~TCustomLabel() override;

  TWinControl* FocusControl() const { return fFocusControl; }
  void SetFocusControl(TWinControl* control);
  bool WordWrap() const { return fWordWrap; }
  void SetWordWrap(bool value);
  TTextLayout Layout() const { return fLayout; }
  void SetLayout(TTextLayout value) { SetShown(fLayout, value, TPeerChange::Style, "Layout"_prop); }
  TAlignment Alignment() const { return fAlignment; }
  void SetAlignment(TAlignment value) { SetShown(fAlignment, value, TPeerChange::Style, "Alignment"_prop); }
  bool Transparent() const { return fTransparent; }
  void SetTransparent(bool value) { SetShown(fTransparent, value, TPeerChange::Style, "Transparent"_prop); }
  bool ShowAccelChar() const { return fShowAccelChar; }
  void SetShowAccelChar(bool value) { SetShown(fShowAccelChar, value, TPeerChange::Style, "ShowAccelChar"_prop); }
  void SetAutoSize(bool value) override;

protected:
  void Notification(TComponent* component, TOperation operation) override;
  void TextChanged() override;
  void FontChanged() override;
  // With AutoSize, the label takes the size of its text (word wrap keeps the width).
  void AdjustBounds();

private:
  TWinControl* fFocusControl = nullptr;
  bool fWordWrap = false;
  TTextLayout fLayout = tlTop;
  TAlignment fAlignment = taLeftJustify;
  bool fTransparent = false;
  bool fShowAccelChar = true;
};

class TLabel : public TCustomLabel {
  RTL_DECLARE_CLASS(TLabel, TCustomLabel)
public:
  explicit TLabel(TComponent* owner) : TCustomLabel(owner) {}
};

class TCustomStaticText : public TWinControl {
  RTL_DECLARE_CLASS(TCustomStaticText, TWinControl)
public:
  explicit TCustomStaticText(TComponent* owner);
  ~TCustomStaticText() override;
  TWinControl* FocusControl() const { return fFocusControl; }
  void SetFocusControl(TWinControl* control);
  TAlignment Alignment() const { return fAlignment; }
  void SetAlignment(TAlignment value) { SetShown(fAlignment, value, TPeerChange::Style, "Alignment"_prop); }
  TStaticBorderStyle BorderStyle() const { return fBorderStyle; }
  void SetBorderStyle(TStaticBorderStyle value) { SetShown(fBorderStyle, value, TPeerChange::Style, "BorderStyle"_prop); }

protected:
  void Notification(TComponent* component, TOperation operation) override;

private:
  TWinControl* fFocusControl = nullptr;
  TAlignment fAlignment = taLeftJustify;
  TStaticBorderStyle fBorderStyle = sbsNone;
};

class TStaticText : public TCustomStaticText {
  RTL_DECLARE_CLASS(TStaticText, TCustomStaticText)
public:
  explicit TStaticText(TComponent* owner) : TCustomStaticText(owner) {}
};

// ---- Edits --------------------------------------------------------------------------

// OnChange runs whenever the text changes, by the user or by code (not while loading).
class TCustomEdit : public TWinControl {
  RTL_DECLARE_CLASS(TCustomEdit, TWinControl)
public:
  explicit TCustomEdit(TComponent* owner);

  int MaxLength() const { return fMaxLength; }
  void SetMaxLength(int value) { fMaxLength = value; }
  bool ReadOnly() const { return fReadOnly; }
  void SetReadOnly(bool value) { SetShown(fReadOnly, value, TPeerChange::Style, "ReadOnly"_prop); }
  std::string PasswordChar() const { return fPasswordChar; }
  void SetPasswordChar(const std::string& value) { SetShown(fPasswordChar, value, TPeerChange::Style, "PasswordChar"_prop); }
  TEditCharCase CharCase() const { return fCharCase; }
  void SetCharCase(TEditCharCase value);
  bool AutoSelect() const { return fAutoSelect; }
  void SetAutoSelect(bool value) { fAutoSelect = value; }
  void Clear() { SetText(""); }
  // Modified: set by the user's typing, cleared by code.
  bool Modified() const { return fModified; }
  void SetModified(bool value) { fModified = value; }

  // The user types text into the edit (replacing what it held): the edit's own rules
  // apply (read-only, maximum length, letter case) and OnChange runs.
  virtual void UserSetText(const std::string& text);

  TNotifyEvent OnChange;

protected:
  void TextChanged() override { Change(); }
  virtual void Change();

private:
  int fMaxLength = 0;
  bool fReadOnly = false;
  std::string fPasswordChar;
  TEditCharCase fCharCase = ecNormal;
  bool fAutoSelect = true;
  bool fModified = false;
};

class TEdit : public TCustomEdit {
  RTL_DECLARE_CLASS(TEdit, TCustomEdit)
public:
  explicit TEdit(TComponent* owner) : TCustomEdit(owner) {}
};

// A multi-line edit: Lines and Text are the same content.
class TCustomMemo : public TCustomEdit {
  RTL_DECLARE_CLASS(TCustomMemo, TCustomEdit)
public:
  explicit TCustomMemo(TComponent* owner);
  ~TCustomMemo() override;

  TStrings* Lines() const { return fLines.get(); }
  void SetLines(TStrings* lines) { fLines->Assign(lines); }
  std::string GetText() const override;
  void SetText(const std::string& value) override;
  TScrollStyle ScrollBars() const { return fScrollBars; }
  void SetScrollBars(TScrollStyle value) { SetShown(fScrollBars, value, TPeerChange::Style, "ScrollBars"_prop); }
  bool WordWrap() const { return fWordWrap; }
  void SetWordWrap(bool value) { SetShown(fWordWrap, value, TPeerChange::Style, "WordWrap"_prop); }
  bool WantReturns() const { return fWantReturns; }
  void SetWantReturns(bool value) { fWantReturns = value; }
  bool WantsKey(uint16_t key) const override { return key == VK_RETURN && fWantReturns; }

private:
  std::unique_ptr<TStringList> fLines;
  bool fSettingText = false;
  TScrollStyle fScrollBars = ssNone;
  bool fWordWrap = true;
  bool fWantReturns = true;
};

class TMemo : public TCustomMemo {
  RTL_DECLARE_CLASS(TMemo, TCustomMemo)
public:
  explicit TMemo(TComponent* owner) : TCustomMemo(owner) {}
};

// ---- Buttons ------------------------------------------------------------------------

class TButtonControl : public TWinControl {
  RTL_DECLARE_CLASS(TButtonControl, TWinControl)
public:
  explicit TButtonControl(TComponent* owner);
};

// Click sets the form's ModalResult from the button's own before OnClick runs. The
// default button answers Enter on its form, the cancel button Esc.
class TButton : public TButtonControl {
  RTL_DECLARE_CLASS(TButton, TButtonControl)
public:
  explicit TButton(TComponent* owner);

  bool Default() const { return fDefault; }
  void SetDefault(bool value) { SetShown(fDefault, value, TPeerChange::Style, "Default"_prop); }
  bool Cancel() const { return fCancel; }
  void SetCancel(bool value) { fCancel = value; }
  int ModalResult() const { return fModalResult; }
  void SetModalResult(int value) { fModalResult = value; }

  void Click() override;
  bool DialogKey(uint16_t key, TShiftState shift, bool focused) override;

private:
  bool fDefault = false;
  bool fCancel = false;
  int fModalResult = 0;
};

// OnClick runs on a click and whenever Checked (State) changes by code, not while loading.
class TCustomCheckBox : public TButtonControl {
  RTL_DECLARE_CLASS(TCustomCheckBox, TButtonControl)
public:
  explicit TCustomCheckBox(TComponent* owner);

  bool Checked() const { return fState == cbChecked; }
  void SetChecked(bool value) { SetState(value ? cbChecked : cbUnchecked); }
  TCheckBoxState State() const { return fState; }
  void SetState(TCheckBoxState value);
  bool AllowGrayed() const { return fAllowGrayed; }
  void SetAllowGrayed(bool value) { fAllowGrayed = value; }
  // taRightJustify: the text right of the box (the default); taLeftJustify: left of it.
  TAlignment Alignment() const { return fAlignment; }
  void SetAlignment(TAlignment value) { SetShown(fAlignment, value, TPeerChange::Style, "Alignment"_prop); }
  // The user's click: the next state (unchecked, checked, grayed when allowed).
  virtual void Toggle();
  void UserClick() override { Toggle(); }

private:
  TCheckBoxState fState = cbUnchecked;
  bool fAllowGrayed = false;
  TAlignment fAlignment = taRightJustify;
};

class TCheckBox : public TCustomCheckBox {
  RTL_DECLARE_CLASS(TCheckBox, TCustomCheckBox)
public:
  explicit TCheckBox(TComponent* owner) : TCustomCheckBox(owner) {}
};

// ---- Group boxes and radio groups ---------------------------------------------------

class TCustomGroupBox : public TCustomControl {
  RTL_DECLARE_CLASS(TCustomGroupBox, TCustomControl)
public:
  explicit TCustomGroupBox(TComponent* owner);
  // Inside the frame and below the caption.
  TRect AlignRect() const override;
};

class TGroupBox : public TCustomGroupBox {
  RTL_DECLARE_CLASS(TGroupBox, TCustomGroupBox)
public:
  explicit TGroupBox(TComponent* owner) : TCustomGroupBox(owner) {}
};

// ---- Lists --------------------------------------------------------------------------

class TCustomListControl : public TWinControl {
  RTL_DECLARE_CLASS(TCustomListControl, TWinControl)
public:
  explicit TCustomListControl(TComponent* owner);
  ~TCustomListControl() override;

  TStrings* Items() const { return fItems.get(); }
  void SetItems(TStrings* items) { fItems->Assign(items); }
  int ItemIndex() const { return fItemIndex; }
  virtual void SetItemIndex(int value);
  bool Sorted() const { return fItems->Sorted(); }
  void SetSorted(bool value) { fItems->SetSorted(value); }
  void Clear() { fItems->Clear(); }
  void Loaded() override;

protected:
  // Sets the items kept by a derived class (a check list keeps a state per line).
  void ReplaceItems(std::unique_ptr<TStringList> items);
  virtual void ItemsChanged();
  int fItemIndex = -1;

private:
  std::unique_ptr<TStringList> fItems;
};

// A combo box: ItemIndex and Text follow each other; code changes fire nothing, the
// user's choice fires OnClick then OnSelect (or OnChange when OnSelect is not set),
// the user's typing OnChange.
class TCustomComboBox : public TCustomListControl {
  RTL_DECLARE_CLASS(TCustomComboBox, TCustomListControl)
public:
  explicit TCustomComboBox(TComponent* owner);

  TComboBoxStyle Style() const { return fStyle; }
  void SetStyle(TComboBoxStyle value) { SetShown(fStyle, value, TPeerChange::Style, "Style"_prop); }
  int DropDownCount() const { return fDropDownCount; }
  void SetDropDownCount(int value) { fDropDownCount = value; }
  void SetItemIndex(int value) override;
  void SetText(const std::string& value) override;

  // What the user's actions run.
  virtual void UserSelect(int index);
  virtual void UserSetText(const std::string& text);

  TNotifyEvent OnChange;
  TNotifyEvent OnSelect;
  TNotifyEvent OnDropDown;

protected:
  void ItemsChanged() override;
  virtual void Change();

private:
  TComboBoxStyle fStyle = csDropDown;
  int fDropDownCount = 8;
  bool fSyncing = false;
};

class TComboBox : public TCustomComboBox {
  RTL_DECLARE_CLASS(TComboBox, TCustomComboBox)
public:
  explicit TComboBox(TComponent* owner) : TCustomComboBox(owner) {}
};

// A list box: the user's choice of a line sets ItemIndex and fires OnClick.
class TCustomListBox : public TCustomListControl {
  RTL_DECLARE_CLASS(TCustomListBox, TCustomListControl)
public:
  explicit TCustomListBox(TComponent* owner);
  bool MultiSelect() const { return fMultiSelect; }
  void SetMultiSelect(bool value) { SetShown(fMultiSelect, value, TPeerChange::Style, "MultiSelect"_prop); }
  virtual void UserSelect(int index);

private:
  bool fMultiSelect = false;
};

class TListBox : public TCustomListBox {
  RTL_DECLARE_CLASS(TListBox, TCustomListBox)
public:
  explicit TListBox(TComponent* owner) : TCustomListBox(owner) {}
};

namespace publish {

template <class T>
TPropInfo& Alignment(TClassBuilder<T>& b, TAlignment defaultValue) {
  return b.template Enum<TAlignment>("Alignment", &T::Alignment, &T::SetAlignment, AlignmentNames(), defaultValue);
}

// The published properties of an edit (TEdit, TMaskEdit), in two runs so a class can put
// its own between them: up to Color, then from Constraints on.
template <class T>
void EditPropertiesToColor(TClassBuilder<T>& b) {
  Align(b);
  Anchors(b);
  b.template Property<bool>("AutoSelect", &TCustomEdit::AutoSelect, &TCustomEdit::SetAutoSelect, Variant(true));
  AutoSize(b, true);
  b.template Enum<TEditCharCase>("CharCase", &TCustomEdit::CharCase, &TCustomEdit::SetCharCase, EditCharCaseNames(),
                                 ecNormal);
  Color(b, clWindow);
}

template <class T>
void EditPropertiesFromConstraints(TClassBuilder<T>& b) {
  Constraints(b);
  Enabled(b);
  Font(b);
  b.template Property<int>("MaxLength", &TCustomEdit::MaxLength, &TCustomEdit::SetMaxLength, Variant(0));
  ParentColor(b, false);
  ParentFont(b);
  ParentShowHint(b);
  b.template Property<std::string>("PasswordChar", &TCustomEdit::PasswordChar, &TCustomEdit::SetPasswordChar,
                                   Variant(""));
  b.template Property<bool>("ReadOnly", &TCustomEdit::ReadOnly, &TCustomEdit::SetReadOnly, Variant(false));
  ShowHint(b);
  TabOrder(b);
  TabStop(b, true);
  Text(b);
  Visible(b);
  b.template Event<TNotifyEvent>("OnChange", &TCustomEdit::OnChange);
  ClickEvents(b);
  FocusEvents(b);
  KeyEvents(b);
  MouseEvents(b);
}

// Two runs of what a list control (TListBox, TCheckListBox, TComboBox) publishes, in
// name order: from Constraints to Items, and from ParentColor to Sorted; each class puts
// its own properties around them.
template <class T>
void ListPropertiesFromConstraintsToItems(TClassBuilder<T>& b) {
  Constraints(b);
  Enabled(b);
  Font(b);
  b.template Property<int>("ItemIndex", &TCustomListControl::ItemIndex, &TCustomListControl::SetItemIndex,
                           Variant(-1));
  b.template SubObject<TStrings>("Items", &TCustomListControl::Items);
}

template <class T>
void ListPropertiesFromParentColorToSorted(TClassBuilder<T>& b) {
  ParentColor(b, false);
  ParentFont(b);
  ParentShowHint(b);
  ShowHint(b);
  b.template Property<bool>("Sorted", &TCustomListControl::Sorted, &TCustomListControl::SetSorted, Variant(false));
}

// The published properties of a memo (TMemo, TRichEdit), in two runs so a class can put
// its own between them in name order: up to ParentShowHint, then from ReadOnly on.
template <class T>
void MemoPropertiesToParentShowHint(TClassBuilder<T>& b) {
  Align(b);
  Anchors(b);
  Color(b, clWindow);
  Constraints(b);
  Enabled(b);
  Font(b);
  b.template SubObject<TStrings>("Lines", &TCustomMemo::Lines);
  b.template Property<int>("MaxLength", &TCustomEdit::MaxLength, &TCustomEdit::SetMaxLength, Variant(0));
  ParentColor(b, false);
  ParentFont(b);
  ParentShowHint(b);
}

template <class T>
void MemoPropertiesFromReadOnly(TClassBuilder<T>& b) {
  b.template Property<bool>("ReadOnly", &TCustomEdit::ReadOnly, &TCustomEdit::SetReadOnly, Variant(false));
  b.template Enum<TScrollStyle>("ScrollBars", &TCustomMemo::ScrollBars, &TCustomMemo::SetScrollBars,
                                ScrollStyleNames(), ssNone);
  ShowHint(b);
  TabOrder(b);
  TabStop(b, true);
  Visible(b);
  b.template Property<bool>("WantReturns", &TCustomMemo::WantReturns, &TCustomMemo::SetWantReturns, Variant(true));
  b.template Property<bool>("WordWrap", &TCustomMemo::WordWrap, &TCustomMemo::SetWordWrap, Variant(true));
  b.template Event<TNotifyEvent>("OnChange", &TCustomEdit::OnChange);
  ClickEvents(b);
  FocusEvents(b);
  KeyEvents(b);
  MouseEvents(b);
}

}  // namespace publish
