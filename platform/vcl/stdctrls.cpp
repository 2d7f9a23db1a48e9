/*
 * Builds the standard controls on top of the base control classes and registers the properties and
 * events their form files can hold. A property setter usually stores its value, reports it to the
 * on-screen peer through Changed, and then updates what depends on it, such as a label's size or a
 * combo box's text. User input comes in by separate methods (UserSetText, UserSelect, Toggle,
 * DialogKey), which apply the control's rules and lead to the events. While a form loads, many
 * setters hold back events and range checks, because related properties may not have been read
 * yet. Controls that own a string list listen to its OnChange and detach from it before they are
 * destroyed.
 */
#include "vcl/stdctrls.h"

#include <algorithm>

#include "vcl/forms.h"

// The table is a function-local static, built on the first call, so the returned reference stays
// valid and callers don't depend on the order in which static objects are initialized. The three
// functions below work the same way.
const std::vector<std::string>& AlignmentNames() {
  static const std::vector<std::string> names{"taLeftJustify", "taRightJustify", "taCenter"};
  return names;
}

const std::vector<std::string>& EditCharCaseNames() {
  static const std::vector<std::string> names{"ecNormal", "ecUpperCase", "ecLowerCase"};
  return names;
}

const std::vector<std::string>& ScrollStyleNames() {
  static const std::vector<std::string> names{"ssNone",           "ssHorizontal",   "ssVertical", "ssBoth",
                                              "ssAutoHorizontal", "ssAutoVertical", "ssAutoBoth"};
  return names;
}

const std::vector<std::string>& ComboBoxStyleNames() {
  static const std::vector<std::string> names{"csDropDown", "csSimple", "csDropDownList", "csOwnerDrawFixed",
                                              "csOwnerDrawVariable"};
  return names;
}

namespace {

// Both helpers ask the current widgetset, so results depend on its font metrics. The font is
// dereferenced and must not be null.
int LineHeight(const TFont* font) { return WidgetSet().LineHeight(*font); }
int TextWidth(const TFont* font, std::string_view text) { return WidgetSet().TextExtent(*font, text).cx; }

// Where the next character of UTF-8 text starts after the one at i.
size_t NextChar(const std::string& text, size_t i) {
  // Bytes of the form 10xxxxxx continue a character, so they are skipped: from 0 in "éa" (bytes C3
  // A9 61) the result is 2. Called at the end of the text, it returns size() + 1, so callers must
  // test their position before using it.
  ++i;
  while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
  return i;
}

// The lines a text takes wrapped at a width: words (split at spaces) join a line while
// it fits; a word wider than the line is broken where it stops fitting, one character
// a line at the least.
int WrappedLineCount(const std::string& text, int width, const TFont* font) {
  // An empty line or a single character counts as fitting at any width. Without that, a character
  // wider than the line would keep the breaking loop below running forever.
  auto fits = [&](const std::string& line) { return line.empty() || NextChar(line, 0) >= line.size() || TextWidth(font, line) <= width; };
  int lines = 0;
  std::string line;
  size_t i = 0;
  while (i <= text.size()) {
    size_t end = text.find(' ', i);
    if (end == std::string::npos) end = text.size();
    std::string word = text.substr(i, end - i);
    std::string joined = line.empty() ? word : line + " " + word;
    // The word doesn't fit behind what the line holds, so that line is finished and the word
    // starts the next one. With characters 10 wide and a width of 50, "abc defghij" closes "abc"
    // here, the loop below cuts off "defgh", and the remaining "ij" makes the total 3.
    if (!line.empty() && !fits(joined)) {
      ++lines;
      line = word;
    } else {
      line = joined;
    }
    while (!fits(line)) {
      size_t cut = NextChar(line, 0);
      // Grows the cut one whole character at a time while the piece still fits. It starts from one
      // character, so each pass removes something from the line even at width 0.
      for (size_t next = NextChar(line, cut); cut < line.size() && TextWidth(font, line.substr(0, next)) <= width;
           next = NextChar(line, next))
        cut = next;
      ++lines;
      line.erase(0, cut);
    }
    i = end + 1;
  }
  // Counts the unfinished last line. An empty text also gives 1, so a wrapped label without a
  // caption keeps the height of one line.
  if (!line.empty() || lines == 0) ++lines;
  return lines;
}

// Points the focus control of a label (or of a static text) at control, asking to hear
// when it is destroyed.
void SetFocusControlOf(TComponent* label, TWinControl*& focusControl, TWinControl* control) {
  // The old control must be released before the pointer is overwritten. Setting the same control
  // again removes and renews the request, and null just clears the link.
  if (focusControl != nullptr) focusControl->RemoveFreeNotification(label);
  focusControl = control;
  if (control != nullptr) control->FreeNotification(label);
}

}  // namespace

// ---- TCustomLabel -------------------------------------------------------------------

RTL_IMPLEMENT_CLASS(TCustomLabel) {}

TCustomLabel::TCustomLabel(TComponent* owner) : TGraphicControl(owner) {
  SetBounds(0, 0, 65, 17);
  // The qualified call skips TCustomLabel::SetAutoSize, so nothing is measured during construction
  // and the label starts at 65 by 17.
  TControl::SetAutoSize(true);
  SetControlStyle(ControlStyle() | csSetCaption);
}

// Called here, while the object is still a TCustomLabel, because virtual calls no longer reach
// this class once its destructor has finished.
TCustomLabel::~TCustomLabel() { Destroying(); }

void TCustomLabel::SetFocusControl(TWinControl* control) { SetFocusControlOf(this, fFocusControl, control); }

void TCustomLabel::Notification(TComponent* component, TOperation operation) {
  TGraphicControl::Notification(component, operation);
  // The label doesn't own its focus control. Clearing the pointer when that control goes away
  // keeps FocusControl from returning a destroyed object.
  if (operation == TOperation::opRemove && component == fFocusControl) fFocusControl = nullptr;
}

void TCustomLabel::SetWordWrap(bool value) {
  if (value == fWordWrap) return;
  fWordWrap = value;
  Changed(TPeerChange::Style, "WordWrap"_prop);
  AdjustBounds();
}

void TCustomLabel::SetAutoSize(bool value) {
  if (value == AutoSize()) return;
  TGraphicControl::SetAutoSize(value);
  // AdjustBounds returns at once when AutoSize is off, so switching it off leaves the current size
  // in place.
  AdjustBounds();
}

void TCustomLabel::TextChanged() {
  TGraphicControl::TextChanged();
  AdjustBounds();
  // A new text can leave the bounds as they were, so the repaint is requested separately from the
  // resize.
  Invalidate();
}

void TCustomLabel::FontChanged() {
  TGraphicControl::FontChanged();
  AdjustBounds();
}

void TCustomLabel::AdjustBounds() {
  // A designed form keeps the sizes its form file gives: the text metrics here are an
  // estimate, and a save must not rewrite sizes nobody changed.
  if (!AutoSize() || IsLoading() || HasState(csDesigning)) return;
  std::string text = Caption();
  // Measures the text as it is displayed: a single '&' marks the next character and takes no room,
  // while a doubled one shows as one. "&File" is measured as "File" and "A && B" as "A & B".
  if (fShowAccelChar) {
    std::string shown;
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '&' && i + 1 < text.size() && text[i + 1] != '&') continue;
      if (text[i] == '&') ++i;
      shown += text[i];
    }
    text = shown;
  }
  const int lh = LineHeight(Font());
  if (fWordWrap) {
    // Keeps its width; as many lines as the words need.
    SetBounds(Left(), Top(), Width(), WrappedLineCount(text, Width(), Font()) * lh);
  } else {
    int longest = 0, lines = 0;
    // Without a line break, find returns npos and min turns it into the end of the text. Running
    // while start <= size() makes an empty text one line and counts the empty line after a final
    // break, so "a\n" gives 2.
    for (size_t start = 0; start <= text.size(); ++lines) {
      size_t end = std::min(text.find('\n', start), text.size());
      std::string line = text.substr(start, end - start);
      line.erase(std::remove(line.begin(), line.end(), '\r'), line.end());
      longest = std::max(longest, TextWidth(Font(), line));
      start = end + 1;
    }
    SetBounds(Left(), Top(), longest, lines * lh);
  }
}

// The defaults of AutoSize, Alignment, Layout, ShowAccelChar, Transparent and WordWrap repeat what
// the constructor and the field initializers set. Change both together, or the default would
// misstate the value of a new label.
RTL_IMPLEMENT_CLASS(TLabel) {
  publish::Align(b);
  publish::Alignment(b, taLeftJustify);
  publish::Anchors(b);
  publish::AutoSize(b, true);
  publish::Caption(b);
  publish::Color(b, clBtnFace);
  publish::Constraints(b);
  publish::Enabled(b);
  b.Reference<TWinControl>("FocusControl", &TCustomLabel::FocusControl, &TCustomLabel::SetFocusControl);
  publish::Font(b);
  b.Enum<TTextLayout>("Layout", &TCustomLabel::Layout, &TCustomLabel::SetLayout, {"tlTop", "tlCenter", "tlBottom"},
                      tlTop);
  publish::ParentColor(b, true);
  publish::ParentFont(b);
  publish::ParentShowHint(b);
  b.Property<bool>("ShowAccelChar", &TCustomLabel::ShowAccelChar, &TCustomLabel::SetShowAccelChar, Variant(true));
  publish::ShowHint(b);
  b.Property<bool>("Transparent", &TCustomLabel::Transparent, &TCustomLabel::SetTransparent, Variant(false));
  publish::Visible(b);
  b.Property<bool>("WordWrap", &TCustomLabel::WordWrap, &TCustomLabel::SetWordWrap, Variant(false));
  publish::ClickEvents(b);
  publish::MouseEvents(b);
}

// ---- TCustomStaticText --------------------------------------------------------------

RTL_IMPLEMENT_CLASS(TCustomStaticText) {}

TCustomStaticText::TCustomStaticText(TComponent* owner) : TWinControl(owner) {
  SetBounds(0, 0, 65, 17);
  TControl::SetAutoSize(true);
}

TCustomStaticText::~TCustomStaticText() { Destroying(); }

void TCustomStaticText::SetFocusControl(TWinControl* control) { SetFocusControlOf(this, fFocusControl, control); }

void TCustomStaticText::Notification(TComponent* component, TOperation operation) {
  TWinControl::Notification(component, operation);
  if (operation == TOperation::opRemove && component == fFocusControl) fFocusControl = nullptr;
}

RTL_IMPLEMENT_CLASS(TStaticText) {
  publish::Align(b);
  publish::Alignment(b, taLeftJustify);
  publish::Anchors(b);
  publish::AutoSize(b, true);
  b.Enum<TStaticBorderStyle>("BorderStyle", &TCustomStaticText::BorderStyle, &TCustomStaticText::SetBorderStyle,
                             {"sbsNone", "sbsSingle", "sbsSunken"}, sbsNone);
  publish::Caption(b);
  publish::Color(b, clBtnFace);
  publish::Constraints(b);
  publish::Enabled(b);
  b.Reference<TWinControl>("FocusControl", &TCustomStaticText::FocusControl, &TCustomStaticText::SetFocusControl);
  publish::Font(b);
  publish::ParentColor(b, true);
  publish::ParentFont(b);
  publish::ParentShowHint(b);
  publish::ShowHint(b);
  publish::TabOrder(b);
  publish::TabStop(b, false);
  publish::Visible(b);
  publish::ClickEvents(b);
  publish::MouseEvents(b);
}

// ---- TCustomEdit --------------------------------------------------------------------

RTL_IMPLEMENT_CLASS(TCustomEdit) {}

TCustomEdit::TCustomEdit(TComponent* owner) : TWinControl(owner) {
  SetBounds(0, 0, 121, 21);
  SetTabStop(true);
  SetColor(clWindow);
  // Clears the style flag that labels set, by which the VCL lets a caption follow the component's
  // name; an edit's text is content and shouldn't start as its name.
  SetControlStyle(ControlStyle() & ~csSetCaption);
}

void TCustomEdit::SetCharCase(TEditCharCase value) {
  if (value == fCharCase) return;
  fCharCase = value;
  Changed(TPeerChange::Style, "CharCase"_prop);
  // Going back to ecNormal keeps the text as converted, since the earlier letter case isn't stored
  // anywhere.
  if (value == ecNormal) return;
  std::string text = GetText();
  // The cast to unsigned char is required: std::toupper and std::tolower are undefined for
  // negative values, which bytes of UTF-8 text can be where char is signed.
  for (char& c : text) c = static_cast<char>(value == ecUpperCase ? std::toupper(static_cast<unsigned char>(c))
                                                                   : std::tolower(static_cast<unsigned char>(c)));
  SetText(text);
}

void TCustomEdit::UserSetText(const std::string& text) {
  // Typing into a read-only edit changes nothing: neither the text nor Modified, and no OnChange
  // runs.
  if (fReadOnly) return;
  std::string value = text;
  if (fMaxLength > 0) {
    // Characters, not bytes: cut before the first byte of the character past the limit.
    int chars = 0;
    // Lead bytes are counted and continuation bytes passed over. With a limit of 3, "aébc" reaches
    // the count at 'c', byte 4, and is cut to "aéb". A limit of 0 means unlimited.
    for (size_t i = 0; i < value.size(); ++i) {
      if ((static_cast<unsigned char>(value[i]) & 0xC0) != 0x80 && chars++ == fMaxLength) {
        value.resize(i);
        break;
      }
    }
  }
  if (fCharCase != ecNormal)
    for (char& c : value)
      c = static_cast<char>(fCharCase == ecUpperCase ? std::toupper(static_cast<unsigned char>(c))
                                                     : std::tolower(static_cast<unsigned char>(c)));
  // Set before SetText so that an OnChange handler run by the text change already sees Modified as
  // true.
  fModified = true;
  SetText(value);
}

// TextChanged leads here for changes by code and by the user alike, which is why UserSetText
// doesn't call it itself.
void TCustomEdit::Change() {
  if (IsLoading()) return;
  FireEvent(OnChange, this);
}

RTL_IMPLEMENT_CLASS(TEdit) {
  publish::EditPropertiesToColor(b);
  publish::EditPropertiesFromConstraints(b);
}

// ---- TCustomMemo --------------------------------------------------------------------

RTL_IMPLEMENT_CLASS(TCustomMemo) {}

TCustomMemo::TCustomMemo(TComponent* owner) : TCustomEdit(owner), fLines(std::make_unique<TStringList>()) {
  SetBounds(0, 0, 185, 89);
  // Edits made directly through Lines are reported here as text changes. During SetText the flag
  // silences this handler, so replacing the whole text is reported once, by SetText itself.
  fLines->OnChange = [this](TObject*) {
    if (fSettingText) return;
    Changed(TPeerChange::Text);
    TextChanged();
  };
}

TCustomMemo::~TCustomMemo() {
  Destroying();
  // The handler captures this, and the list outlives the destructor body as a member. Detaching it
  // prevents a late list change from calling into a partly destroyed memo.
  fLines->OnChange = nullptr;
}

// The list is the memo's storage for its text, so Lines and Text can't drift apart.
std::string TCustomMemo::GetText() const { return fLines->Text(); }

void TCustomMemo::SetText(const std::string& value) {
  if (value == GetText()) return;
  fSettingText = true;
  fLines->SetText(value);
  fSettingText = false;
  Changed(TPeerChange::Text);
  TextChanged();
}

RTL_IMPLEMENT_CLASS(TMemo) {
  publish::MemoPropertiesToParentShowHint(b);
  publish::MemoPropertiesFromReadOnly(b);
}

// ---- Buttons ------------------------------------------------------------------------

RTL_IMPLEMENT_CLASS(TButtonControl) {}

TButtonControl::TButtonControl(TComponent* owner) : TWinControl(owner) { SetTabStop(true); }

RTL_IMPLEMENT_CLASS(TButton) {
  publish::Anchors(b);
  b.Property<bool>("Cancel", &TButton::Cancel, &TButton::SetCancel, Variant(false));
  publish::Caption(b);
  b.Property<bool>("Default", &TButton::Default, &TButton::SetDefault, Variant(false));
  publish::Constraints(b);
  publish::Enabled(b);
  publish::Font(b);
  b.Property<int>("ModalResult", &TButton::ModalResult, &TButton::SetModalResult, Variant(0));
  publish::ParentFont(b);
  publish::ParentShowHint(b);
  publish::ShowHint(b);
  publish::TabOrder(b);
  publish::TabStop(b, true);
  publish::Visible(b);
  b.Event<TNotifyEvent>("OnClick", &TControl::OnClick);
  publish::FocusEvents(b);
  publish::KeyEvents(b);
  publish::MouseEvents(b);
}

TButton::TButton(TComponent* owner) : TButtonControl(owner) { SetBounds(0, 0, 75, 25); }

void TButton::Click() {
  // The button's value is written even when it is 0. OnClick runs afterwards, so its handler can
  // still replace the form's result, for example to keep a dialog open. A button outside a form
  // skips this step.
  if (TCustomForm* form = GetParentForm(this)) form->SetModalResult(fModalResult);
  TButtonControl::Click();
}

bool TButton::DialogKey(uint16_t key, TShiftState, bool focused) {
  // Enter works for the focused or the default button, Esc for the cancel button, and Space needs
  // the focus. A default button without focus therefore takes Enter but returns false for Space.
  // An unusable button returns false as well, leaving the key unhandled.
  bool acts = (key == VK_RETURN && (focused || fDefault)) || (key == VK_ESCAPE && fCancel) ||
              (key == VK_SPACE && focused);
  if (!acts || !IsUsable()) return false;
  Click();
  return true;
}

// ---- TCustomCheckBox ----------------------------------------------------------------

RTL_IMPLEMENT_CLASS(TCustomCheckBox) {}

TCustomCheckBox::TCustomCheckBox(TComponent* owner) : TButtonControl(owner) { SetBounds(0, 0, 97, 17); }

void TCustomCheckBox::SetState(TCheckBoxState value) {
  // Returning on an equal value also ends the recursion when an OnClick handler sets the same
  // state again. The new state is stored before Click, so handlers read the current one.
  if (value == fState) return;
  fState = value;
  Changed(TPeerChange::Value, "State"_prop);
  if (!IsLoading()) Click();
}

void TCustomCheckBox::Toggle() {
  // With AllowGrayed the cycle is unchecked, grayed, checked, unchecked; without it, the box
  // alternates between unchecked and checked. A gray state set by code still moves on to checked.
  // OnClick comes from SetState, so no Click is needed here.
  switch (fState) {
    case cbUnchecked: SetState(fAllowGrayed ? cbGrayed : cbChecked); break;
    case cbChecked: SetState(cbUnchecked); break;
    case cbGrayed: SetState(cbChecked); break;
  }
}

RTL_IMPLEMENT_CLASS(TCheckBox) {
  publish::Align(b);
  publish::Alignment(b, taRightJustify);
  b.Property<bool>("AllowGrayed", &TCustomCheckBox::AllowGrayed, &TCustomCheckBox::SetAllowGrayed, Variant(false));
  publish::Anchors(b);
  publish::Caption(b);
  b.Property<bool>("Checked", &TCustomCheckBox::Checked, &TCustomCheckBox::SetChecked, Variant(false));
  publish::Color(b, clBtnFace);
  publish::Constraints(b);
  publish::Enabled(b);
  publish::Font(b);
  publish::ParentColor(b, true);
  publish::ParentFont(b);
  publish::ParentShowHint(b);
  publish::ShowHint(b);
  // State shares its field with Checked and is listed after it. A grayed box reads as Checked =
  // false, and writing that back after State would turn it into unchecked.
  b.Enum<TCheckBoxState>("State", &TCustomCheckBox::State, &TCustomCheckBox::SetState,
                         {"cbUnchecked", "cbChecked", "cbGrayed"}, cbUnchecked);
  publish::TabOrder(b);
  publish::TabStop(b, true);
  publish::Visible(b);
  publish::ClickEvents(b);
  publish::FocusEvents(b);
  publish::KeyEvents(b);
  publish::MouseEvents(b);
}

// ---- Group boxes and radio groups ---------------------------------------------------

RTL_IMPLEMENT_CLASS(TCustomGroupBox) {}

TCustomGroupBox::TCustomGroupBox(TComponent* owner) : TCustomControl(owner) {
  SetBounds(0, 0, 185, 105);
  SetControlStyle(ControlStyle() | csAcceptsControls);
}

// Leaves 2 units at the left, right and bottom, and a caption line plus 2 at the top. A client
// rectangle of (0, 0, 185, 105) with a line height of 15 gives (2, 17, 183, 103).
TRect TCustomGroupBox::AlignRect() const {
  TRect r = ClientRect();
  r.Left += 2;
  r.Right -= 2;
  r.Bottom -= 2;
  r.Top += LineHeight(Font()) + 2;
  return r;
}

RTL_IMPLEMENT_CLASS(TGroupBox) {
  publish::Align(b);
  publish::Anchors(b);
  publish::Caption(b);
  publish::ContainerPropertiesFromColor(b, true);
}

// ---- Lists --------------------------------------------------------------------------

RTL_IMPLEMENT_CLASS(TCustomListControl) {}

TCustomListControl::TCustomListControl(TComponent* owner) : TWinControl(owner) {
  // The list has to exist first, as Items, Sorted and the other accessors use it without a null
  // check.
  ReplaceItems(std::make_unique<TStringList>());
  SetTabStop(true);
  SetColor(clWindow);
  SetControlStyle(ControlStyle() & ~csSetCaption);
}

TCustomListControl::~TCustomListControl() {
  Destroying();
  fItems->OnChange = nullptr;
}

void TCustomListControl::ReplaceItems(std::unique_ptr<TStringList> items) {
  // Existing items are copied before the handler is attached, so the swap doesn't run
  // ItemsChanged. The new list must not be null, and an OnChange it already had is overwritten.
  // The old list is destroyed by the move, which invalidates pointers obtained earlier from Items.
  if (fItems) items->Assign(fItems.get());
  fItems = std::move(items);
  fItems->OnChange = [this](TObject*) { ItemsChanged(); };
}

void TCustomListControl::ItemsChanged() {
  if (IsLoading()) return;
  // The index is a position and isn't tied to an item: it is dropped when it falls past the end,
  // and otherwise keeps its number even if another item now stands there. With index 2, going from
  // 3 items to 2 resets it to -1.
  if (fItemIndex >= fItems->Count()) fItemIndex = -1;
  Changed(TPeerChange::Items, "Items"_prop);
}

void TCustomListControl::SetItemIndex(int value) {
  // ItemIndex is published before Items, so the list may still be empty at this point. The value
  // is kept unchecked, and Loaded compares it with the final count.
  if (IsLoading()) {
    fItemIndex = value;
    return;
  }
  // An index outside the list means no selection: with 3 items, 3 becomes -1.
  if (value < -1 || value >= fItems->Count()) value = -1;
  if (value == fItemIndex) return;
  fItemIndex = value;
  Changed(TPeerChange::Value, "ItemIndex"_prop);
}

void TCustomListControl::Loaded() {
  TWinControl::Loaded();
  if (fItemIndex >= fItems->Count()) fItemIndex = -1;
}

RTL_IMPLEMENT_CLASS(TCustomComboBox) {}

TCustomComboBox::TCustomComboBox(TComponent* owner) : TCustomListControl(owner) { SetBounds(0, 0, 145, 21); }

void TCustomComboBox::SetItemIndex(int value) {
  TCustomListControl::SetItemIndex(value);
  if (IsLoading()) return;
  fSyncing = true;
  // Uses fItemIndex, which the inherited setter has already checked, rather than value. Without a
  // selection, a csDropDownList is blanked while the other styles keep their typed text. While
  // fSyncing is set, a SetText call that comes back in stores its text without another index
  // lookup.
  TControl::SetText(fItemIndex >= 0 ? Items()->Strings(fItemIndex) : (fStyle == csDropDownList ? "" : GetText()));
  fSyncing = false;
}

void TCustomComboBox::SetText(const std::string& value) {
  if (fSyncing || IsLoading()) {
    TControl::SetText(value);
    return;
  }
  int index = -1;
  // The match is exact, and the first of several equal items wins.
  for (int i = 0; i < Items()->Count(); ++i)
    if (Items()->Strings(i) == value) {
      index = i;
      break;
    }
  // With items "red" and "green", setting "blue" leaves a csDropDownList as it was, whereas the
  // other styles take the text and set ItemIndex to -1.
  if (fStyle == csDropDownList) {
    // Only an item's text can be shown.
    if (index >= 0) SetItemIndex(index);
    return;
  }
  // The inherited setter moves the index alone; this class's own override would also write the
  // text, which the next line does.
  TCustomListControl::SetItemIndex(index);
  TControl::SetText(value);
}

void TCustomComboBox::ItemsChanged() {
  TCustomListControl::ItemsChanged();
  // A csDropDownList can't go on showing the text of an item that is no longer selected. The other
  // styles keep theirs, as it may have been typed.
  if (!IsLoading() && fStyle == csDropDownList && fItemIndex < 0) TControl::SetText("");
}

void TCustomComboBox::UserSelect(int index) {
  // The index and text are updated before any handler runs. The events are fired from here, so
  // picking the item already selected fires them too.
  SetItemIndex(index);
  Click();
  if (OnSelect) FireEvent(OnSelect, this);
  else Change();
}

void TCustomComboBox::UserSetText(const std::string& text) {
  // Typing the exact text of an item also selects it. SetText fires no event for a combo box, so
  // Change is called explicitly, unlike in TCustomEdit.
  SetText(text);
  Change();
}

void TCustomComboBox::Change() {
  if (IsLoading()) return;
  FireEvent(OnChange, this);
}

RTL_IMPLEMENT_CLASS(TComboBox) {
  publish::Anchors(b);
  publish::Color(b, clWindow);
  b.Property<int>("DropDownCount", &TCustomComboBox::DropDownCount, &TCustomComboBox::SetDropDownCount, Variant(8));
  publish::ListPropertiesFromConstraintsToItems(b);
  publish::ListPropertiesFromParentColorToSorted(b);
  b.Enum<TComboBoxStyle>("Style", &TCustomComboBox::Style, &TCustomComboBox::SetStyle, ComboBoxStyleNames(),
                         csDropDown);
  publish::TabOrder(b);
  publish::TabStop(b, true);
  publish::Text(b);
  publish::Visible(b);
  b.Event<TNotifyEvent>("OnChange", &TCustomComboBox::OnChange);
  publish::ClickEvents(b);
  b.Event<TNotifyEvent>("OnDropDown", &TCustomComboBox::OnDropDown);
  publish::FocusEvents(b);
  publish::KeyEvents(b);
  b.Event<TNotifyEvent>("OnSelect", &TCustomComboBox::OnSelect);
}

RTL_IMPLEMENT_CLASS(TCustomListBox) {}

TCustomListBox::TCustomListBox(TComponent* owner) : TCustomListControl(owner) { SetBounds(0, 0, 121, 97); }

void TCustomListBox::UserSelect(int index) {
  SetItemIndex(index);
  // Runs even when the index didn't change, so choosing the selected line again still counts as a
  // click.
  Click();
}

RTL_IMPLEMENT_CLASS(TListBox) {
  publish::Align(b);
  publish::Anchors(b);
  publish::Color(b, clWindow);
  publish::ListPropertiesFromConstraintsToItems(b);
  b.Property<bool>("MultiSelect", &TCustomListBox::MultiSelect, &TCustomListBox::SetMultiSelect, Variant(false));
  publish::ListPropertiesFromParentColorToSorted(b);
  publish::TabOrder(b);
  publish::TabStop(b, true);
  publish::Visible(b);
  publish::ClickEvents(b);
  publish::FocusEvents(b);
  publish::KeyEvents(b);
  publish::MouseEvents(b);
}
