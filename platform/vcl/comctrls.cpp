/*
 * Publishes the properties of pages, page controls, progress bars, hot-key boxes and rich text
 * editors, and holds the rules behind their setters. A page is tied to its page control twice, as
 * a child control and as an entry of fPages, and TTabSheet::SetParent keeps the two in step
 * through InsertPage and RemovePage. A switch by the user goes through UserSelectPage, which asks
 * the handlers and then calls SetActivePage as code does. While a form loads, SetActivePage just
 * stores the page, and TPageControl::Loaded brings the visible states in line afterwards.
 */
#include "vcl/comctrls.h"

#include <algorithm>

// ---- TTabSheet ----------------------------------------------------------------------

RTL_IMPLEMENT_CLASS(TTabSheet) {
  publish::Caption(b);
  publish::Constraints(b);
  publish::Enabled(b);
  publish::Font(b);
  // The defaults passed here agree with the initial values of the fields in the class, so change
  // both together.
  b.Property<int>("ImageIndex", &TTabSheet::ImageIndex, &TTabSheet::SetImageIndex, Variant(-1));
  b.Reference<TPageControl>("PageControl", &TTabSheet::PageControl, &TTabSheet::SetPageControl).Stored =
      [](const TObject*) { return false; };  // the nesting in the form file says it
  // The index follows from the file too: GetChildren hands out the pages in tab order, and
  // InsertPage appends them in the order they join.
  b.Property<int>("PageIndex", &TTabSheet::PageIndex, &TTabSheet::SetPageIndex).Stored = [](const TObject*) {
    return false;
  };
  publish::ParentFont(b);
  publish::ParentShowHint(b);
  publish::ShowHint(b);
  b.Property<bool>("TabVisible", &TTabSheet::TabVisible, &TTabSheet::SetTabVisible, Variant(true));
  publish::ClickEvents(b);
  publish::FocusEvents(b);
  b.Event<TNotifyEvent>("OnHide", &TTabSheet::OnHide);
  publish::MouseEvents(b);
  b.Event<TNotifyEvent>("OnShow", &TTabSheet::OnShow);
}

TTabSheet::TTabSheet(TComponent* owner) : TWinControl(owner) {
  // With alClient the pages share one rectangle, the control's AlignRect, and lie on top of each
  // other; their Visible flags decide which one is seen.
  SetAlign(alClient);
  SetControlStyle(ControlStyle() | csAcceptsControls);
}

TTabSheet::~TTabSheet() {
  Destroying();
  // Without this the page control would keep a pointer to a deleted page in fPages and perhaps in
  // fActivePage.
  if (fPageControl != nullptr) fPageControl->RemovePage(this);
}

void TTabSheet::SetPageControl(TPageControl* control) { SetParent(control); }

void TTabSheet::SetParent(TWinControl* parent) {
  if (parent != nullptr && !Is<TPageControl>(parent))
    throw EInvalidOperation("A page must stand on a page control");
  // RemovePage clears fPageControl, and the last line of this method relies on that: a null there
  // means the page still has to be entered in the new list. Setting the same parent again leaves
  // the list and the page's place in it alone.
  if (fPageControl != nullptr && fPageControl != parent) fPageControl->RemovePage(this);
  TWinControl::SetParent(parent);
  if (parent != nullptr && fPageControl == nullptr) static_cast<TPageControl*>(parent)->InsertPage(this);
}

int TTabSheet::PageIndex() const {
  if (fPageControl == nullptr) return -1;
  auto& pages = fPageControl->fPages;
  return static_cast<int>(std::find(pages.begin(), pages.end(), this) - pages.begin());
}

void TTabSheet::SetPageIndex(int index) {
  if (fPageControl == nullptr) return;
  auto& pages = fPageControl->fPages;
  pages.erase(std::find(pages.begin(), pages.end(), this));
  // Clamped after the erase, so the largest index is the end of the shortened list. With pages A,
  // B, C, moving A to 5 leaves B, C, clamps 5 to 2 and gives B, C, A.
  index = std::clamp(index, 0, static_cast<int>(pages.size()));
  pages.insert(pages.begin() + index, this);
  // The tabs' order is the page control's to show.
  fPageControl->Changed(TPeerChange::Items, "Pages"_prop);
  Changed(TPeerChange::Value, "PageIndex"_prop);
}

// ---- TPageControl -------------------------------------------------------------------

RTL_IMPLEMENT_CLASS(TPageControl) {
  b.Reference<TTabSheet>("ActivePage", &TPageControl::ActivePage, &TPageControl::SetActivePage);
  publish::Align(b);
  publish::Anchors(b);
  publish::Constraints(b);
  publish::Enabled(b);
  publish::Font(b);
  publish::ParentFont(b);
  publish::ParentShowHint(b);
  publish::ShowHint(b);
  publish::TabOrder(b);
  publish::TabStop(b, true);
  publish::Visible(b);
  b.Event<TNotifyEvent>("OnChange", &TPageControl::OnChange);
  b.Event<TTabChangingEvent>("OnChanging", &TPageControl::OnChanging);
  publish::FocusEvents(b);
  publish::MouseEvents(b);
}

TPageControl::TPageControl(TComponent* owner) : TWinControl(owner) {
  SetBounds(0, 0, 289, 193);
  SetTabStop(true);
}

TPageControl::~TPageControl() {
  Destroying();
  // The base destructor deletes the pages as child controls after this part of the object is gone.
  // With the link cut here, their destructors do not call RemovePage on it.
  for (TTabSheet* page : fPages) page->fPageControl = nullptr;
  fPages.clear();
  fActivePage = nullptr;
}

TTabSheet* TPageControl::Pages(int index) const {
  if (index < 0 || index >= PageCount()) throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  return fPages[index];
}

void TPageControl::InsertPage(TTabSheet* page) {
  fPages.push_back(page);
  page->fPageControl = this;
  // The first page to join becomes the active one. During loading it does not, which leaves the
  // choice to the ActivePage in the form or, failing that, to Loaded.
  if (fActivePage == nullptr && !IsLoading()) SetActivePage(page);
  else page->SetVisible(page == fActivePage);
}

void TPageControl::RemovePage(TTabSheet* page) {
  auto it = std::find(fPages.begin(), fPages.end(), page);
  if (it == fPages.end()) return;
  int index = static_cast<int>(it - fPages.begin());
  fPages.erase(it);
  page->fPageControl = nullptr;
  if (fActivePage == page) {
    // Cleared before the successor is chosen, so SetActivePage sees no old page and runs no OnHide
    // for the one that left. The page that moved into the gap takes over, or the new last one:
    // with A, B, C, removing B (index 1) activates C, and removing C (index 2) gives min(2, 1),
    // again B.
    fActivePage = nullptr;
    if (!HasState(csDestroying) && !fPages.empty())
      SetActivePage(fPages[std::min(index, static_cast<int>(fPages.size()) - 1)]);
  }
}

void TPageControl::SetActivePage(TTabSheet* page) {
  // A page of another control is ignored without an error; null is accepted and leaves no page
  // showing.
  if (page != nullptr && page->fPageControl != this) return;
  if (page == fActivePage) return;
  TTabSheet* old = fActivePage;
  // Stored before the events run, so an OnHide handler that reads ActivePage already gets the new
  // page. OnHide runs before the visible states change and OnShow after.
  fActivePage = page;
  if (IsLoading()) return;
  if (old != nullptr) FireEvent(old->OnHide, old);
  ShowActive();
  if (page != nullptr) FireEvent(page->OnShow, page);
  Changed(TPeerChange::Value, "ActivePage"_prop);
}

void TPageControl::ShowActive() {
  for (TTabSheet* p : fPages) p->SetVisible(p == fActivePage);
}

int TPageControl::ActivePageIndex() const { return fActivePage == nullptr ? -1 : fActivePage->PageIndex(); }

void TPageControl::SetActivePageIndex(int index) {
  // An index out of range, such as -1, deselects the active page instead of raising an error as
  // Pages does.
  SetActivePage(index >= 0 && index < PageCount() ? fPages[index] : nullptr);
}

// True when the page was switched. Null, a page of another control, the page already active and a
// refusal in OnChanging give false, and OnChange does not run for them.
bool TPageControl::UserSelectPage(TTabSheet* page) {
  if (page == nullptr || page->fPageControl != this || page == fActivePage) return false;
  bool allow = true;
  FireEvent(OnChanging, this, allow);
  if (!allow) return false;
  SetActivePage(page);
  FireEvent(OnChange, this);
  return true;
}

TRect TPageControl::AlignRect() const {
  // Inside the frame and below the tabs.
  TRect r = ClientRect();
  // A client area of 289 by 193 leaves 281 by 165 for the pages.
  r.Left += 4;
  r.Right -= 4;
  r.Top += 24;
  r.Bottom -= 4;
  return r;
}

// Walks fPages and not the child list, because SetPageIndex reorders fPages alone; the tab order
// would otherwise be lost when the form is written.
void TPageControl::GetChildren(const TGetChildProc& proc, TComponent* root) const {
  for (TTabSheet* page : fPages)
    if (page->Owner() == root) proc(page);
}

void TPageControl::Loaded() {
  TWinControl::Loaded();
  // Assigned directly, so the first page becomes active without OnShow. ShowActive then makes up
  // for the step SetActivePage skipped during loading.
  if (fActivePage == nullptr && !fPages.empty()) fActivePage = fPages.front();
  ShowActive();
}

void TPageControl::Notification(TComponent* component, TOperation operation) {
  TWinControl::Notification(component, operation);
  if (operation == TOperation::opRemove && component == fActivePage) fActivePage = nullptr;
}

// ---- TProgressBar -------------------------------------------------------------------

RTL_IMPLEMENT_CLASS(TProgressBar) {
  publish::Align(b);
  publish::Anchors(b);
  publish::Constraints(b);
  publish::Enabled(b);
  b.Property<int>("Max", &TProgressBar::Max, &TProgressBar::SetMax, Variant(100));
  b.Property<int>("Min", &TProgressBar::Min, &TProgressBar::SetMin, Variant(0));
  publish::ParentShowHint(b);
  b.Property<int>("Position", &TProgressBar::Position, &TProgressBar::SetPosition, Variant(0));
  publish::ShowHint(b);
  b.Property<bool>("Smooth", &TProgressBar::Smooth, &TProgressBar::SetSmooth, Variant(false));
  b.Property<int>("Step", &TProgressBar::Step, &TProgressBar::SetStep, Variant(10));
  publish::TabOrder(b);
  publish::TabStop(b, false);
  publish::Visible(b);
  publish::MouseEvents(b);
}

TProgressBar::TProgressBar(TComponent* owner) : TWinControl(owner) { SetBounds(0, 0, 150, 16); }

void TProgressBar::SetMin(int value) {
  if (value == fMin) return;
  fMin = value;
  // Max is pulled along so that Min <= Max holds, which std::clamp in SetPosition requires.
  // Raising Min from 0 to 120 with Max at 100 makes Max 120, and the closing SetPosition then
  // moves a position of 30 to 120.
  if (fMax < fMin) fMax = fMin;
  Changed(TPeerChange::Value, "Min"_prop);
  SetPosition(fPosition);
}

void TProgressBar::SetMax(int value) {
  if (value == fMax) return;
  fMax = value;
  if (fMin > fMax) fMin = fMax;
  Changed(TPeerChange::Value, "Max"_prop);
  SetPosition(fPosition);
}

void TProgressBar::SetPosition(int value) {
  // A value read while loading is stored as it is, whatever the limits are at that moment.
  if (!IsLoading()) value = std::clamp(value, fMin, fMax);
  if (value == fPosition) return;
  fPosition = value;
  Changed(TPeerChange::Value, "Position"_prop);
  // Repainting here lets a long loop that steps the bar show its progress before it returns to the
  // message loop.
  if (!IsLoading()) Repaint();
}

// ---- THotKey ------------------------------------------------------------------------

RTL_IMPLEMENT_CLASS(THotKey) {
  publish::Align(b);
  publish::Anchors(b);
  publish::Constraints(b);
  publish::Enabled(b);
  b.Property<int>("HotKey", &THotKey::HotKey, &THotKey::SetHotKey, Variant(0x8041));
  b.Set("InvalidKeys", &THotKey::InvalidKeys, &THotKey::SetInvalidKeys,
        {"hcNone", "hcShift", "hcCtrl", "hcAlt", "hcShiftCtrl", "hcShiftAlt", "hcCtrlAlt", "hcShiftCtrlAlt"},
        hcNone | hcShift);
  b.Set("Modifiers", &THotKey::Modifiers, &THotKey::SetModifiers, {"hkShift", "hkCtrl", "hkAlt", "hkExt"}, hkAlt);
  publish::ParentShowHint(b);
  publish::ShowHint(b);
  publish::TabOrder(b);
  publish::TabStop(b, true);
  publish::Visible(b);
  b.Event<TNotifyEvent>("OnChange", &THotKey::OnChange);
  publish::FocusEvents(b);
  publish::MouseEvents(b);
}

THotKey::THotKey(TComponent* owner) : TWinControl(owner) {
  SetBounds(0, 0, 121, 19);
  SetTabStop(true);
  SetColor(clWindow);
}

void THotKey::SetHotKey(int value) {
  // A shortcut code is 16 bits wide; higher bits are dropped before the comparison, so they cannot
  // make an equal value look new.
  value &= 0xFFFF;
  if (value == fHotKey) return;
  fHotKey = value;
  Changed(TPeerChange::Value, "HotKey"_prop);
}

void THotKey::UserPress(uint16_t key, TShiftState shift) {
  // Modifier keys alone build the combination; they are no shortcut of their own.
  if (key == VK_SHIFT || key == VK_CONTROL || key == VK_MENU) return;
  bool s = shift & ssShift, c = shift & ssCtrl, a = shift & ssAlt;
  // Exactly one flag describes the modifiers held, so Ctrl with Shift is hcShiftCtrl and not
  // hcShift with hcCtrl. Refusing hcShift therefore does not refuse Ctrl+Shift.
  THKInvalidKeyFlag combination = !s && !c && !a ? hcNone
                                  : s && !c && !a ? hcShift
                                  : !s && c && !a ? hcCtrl
                                  : !s && !c && a ? hcAlt
                                  : s && c && !a  ? hcShiftCtrl
                                  : s && !c && a  ? hcShiftAlt
                                  : !s && c && a  ? hcCtrlAlt
                                                  : hcShiftCtrlAlt;
  TShiftState effective = shift & (ssShift | ssCtrl | ssAlt);
  // Modifiers replace the keys held and are not added to them. By default Shift+A gives hcShift,
  // which is refused, and becomes Alt+A; Ctrl+A gives hcCtrl and stays. hkExt has no counterpart
  // here and changes nothing.
  if (fInvalidKeys & combination) {
    effective = 0;
    if (fModifiers & hkShift) effective |= ssShift;
    if (fModifiers & hkCtrl) effective |= ssCtrl;
    if (fModifiers & hkAlt) effective |= ssAlt;
  }
  SetHotKey(::ShortCut(key, effective));
  // Fired here and not in SetHotKey, so a value set by code raises no event.
  FireEvent(OnChange, this);
}

// ---- TRichEdit ----------------------------------------------------------------------

RTL_IMPLEMENT_CLASS(TCustomRichEdit) {}

RTL_IMPLEMENT_CLASS(TRichEdit) {
  // The memo's properties come in two halves so that PlainText takes its place by name between
  // ParentShowHint and ReadOnly.
  publish::MemoPropertiesToParentShowHint(b);
  b.Property<bool>("PlainText", &TCustomRichEdit::PlainText, &TCustomRichEdit::SetPlainText, Variant(false));
  publish::MemoPropertiesFromReadOnly(b);
}
