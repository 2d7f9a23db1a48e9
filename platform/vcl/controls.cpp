/*
 * Implements what visible controls share: bounds, alignment, the parent tree, focus, and the font,
 * colour and hint setting a child may take from its parent. A setter stores the new value, tells
 * the peer (the platform's side of the control) through Changed, and then calls a hook or asks the
 * parent to align its children again. Values inherited from a parent travel down the tree, while
 * requests to align go up one level and come back as SetBoundsQuiet calls. During loading,
 * constraints, anchors and alignment are held back, and the Loaded methods catch up. Peers are
 * created parent first and destroyed children first.
 */
#include "vcl/controls.h"

#include <algorithm>
#include <strings.h>

#include "vcl/forms.h"

namespace {

struct CursorEntry {
  int Value;
  const char* Ident;
};

// Serves both directions of the lookup below, so a cursor added here can be both written and read
// by name.
const CursorEntry kCursors[] = {
    {crDefault, "crDefault"},   {crArrow, "crArrow"},       {crCross, "crCross"},
    {crIBeam, "crIBeam"},       {crSizeNESW, "crSizeNESW"}, {crSizeNS, "crSizeNS"},
    {crSizeNWSE, "crSizeNWSE"}, {crSizeWE, "crSizeWE"},     {crUpArrow, "crUpArrow"},
    {crHourGlass, "crHourGlass"}, {crDrag, "crDrag"},       {crNoDrop, "crNoDrop"},
    {crHSplit, "crHSplit"},     {crVSplit, "crVSplit"},     {crMultiDrag, "crMultiDrag"},
    {crSQLWait, "crSQLWait"},   {crNo, "crNo"},             {crAppStart, "crAppStart"},
    {crHelp, "crHelp"},         {crHandPoint, "crHandPoint"}, {crSizeAll, "crSizeAll"},
};

}  // namespace

// An unknown number returns false and leaves ident as it was, so the caller has to test the
// result.
bool CursorToIdent(int cursor, std::string& ident) {
  for (const CursorEntry& e : kCursors)
    if (e.Value == cursor) {
      ident = e.Ident;
      return true;
    }
  return false;
}

bool IdentToCursor(const std::string& ident, int& cursor) {
  for (const CursorEntry& e : kCursors)
    if (strcasecmp(e.Ident, ident.c_str()) == 0) {
      cursor = e.Value;
      return true;
    }
  return false;
}

const TIntIdentMap CursorIdents{&CursorToIdent, &IdentToCursor};

const std::vector<std::string>& AlignNames() {
  static const std::vector<std::string> names{"alNone", "alTop", "alBottom", "alLeft", "alRight", "alClient", "alCustom"};
  return names;
}

// Climbs to the topmost control and returns it if it is a form, so a form without a parent returns
// itself and a form placed inside another yields the outer one. Null when the control is null or
// its topmost ancestor is no form.
TCustomForm* GetParentForm(const TControl* control) {
  const TControl* c = control;
  while (c != nullptr && c->Parent() != nullptr) c = c->Parent();
  return c != nullptr && Is<TCustomForm>(c) ? static_cast<TCustomForm*>(const_cast<TControl*>(c)) : nullptr;
}

// ---- TSizeConstraints --------------------------------------------------------------

RTL_IMPLEMENT_CLASS(TSizeConstraints) {
  b.Property<int>("MaxHeight", &TSizeConstraints::MaxHeight, &TSizeConstraints::SetMaxHeight, Variant(0));
  b.Property<int>("MaxWidth", &TSizeConstraints::MaxWidth, &TSizeConstraints::SetMaxWidth, Variant(0));
  b.Property<int>("MinHeight", &TSizeConstraints::MinHeight, &TSizeConstraints::SetMinHeight, Variant(0));
  b.Property<int>("MinWidth", &TSizeConstraints::MinWidth, &TSizeConstraints::SetMinWidth, Variant(0));
}

// A limit of 0 means none. The minimum is applied after the maximum and so wins when they
// conflict: with MaxWidth 100 and MinWidth 150, a width of 120 becomes 100 and then 150.
void TSizeConstraints::Apply(int& width, int& height) const {
  if (fMaxWidth > 0 && width > fMaxWidth) width = fMaxWidth;
  if (fMinWidth > 0 && width < fMinWidth) width = fMinWidth;
  if (fMaxHeight > 0 && height > fMaxHeight) height = fMaxHeight;
  if (fMinHeight > 0 && height < fMinHeight) height = fMinHeight;
}

void TSizeConstraints::Assign(const TPersistent* source) {
  // The four fields are copied directly and reported by one Changed at the end, so the control
  // does not resize itself against a half-copied set of limits.
  if (const auto* other = dynamic_cast<const TSizeConstraints*>(source)) {
    fMinWidth = other->fMinWidth;
    fMaxWidth = other->fMaxWidth;
    fMinHeight = other->fMinHeight;
    fMaxHeight = other->fMaxHeight;
    Changed();
    return;
  }
  TPersistent::Assign(source);
}

// ---- TControl -----------------------------------------------------------------------

RTL_IMPLEMENT_CLASS(TControl) {
  b.Property("Left", &TControl::Left, &TControl::SetLeft);
  b.Property("Top", &TControl::Top, &TControl::SetTop);
  b.Property("Width", &TControl::Width, &TControl::SetWidth);
  b.Property("Height", &TControl::Height, &TControl::SetHeight);
  b.Property("Cursor", &TControl::Cursor, &TControl::SetCursor, Variant(crDefault)).IntIdents = &CursorIdents;
  b.Property("Hint", &TControl::Hint, &TControl::SetHint, Variant(""));
}

TControl::TControl(TComponent* owner)
    : TComponent(owner), fFont(std::make_unique<TFont>()), fConstraints(std::make_unique<TSizeConstraints>()) {
  fFont->SetOwner(this);
  // A change made inside the font object, such as a new size, reaches the control through this
  // callback just as a whole new font does.
  fFont->OnChange = [this](TObject*) { FontChanged(); };
  fConstraints->SetOwner(this);
  fConstraints->OnChange = [this](TObject*) {
    // Setting the current bounds again makes the new limits take effect. While loading this waits
    // for Loaded, as the bounds may not have been read yet.
    if (!IsLoading()) SetBounds(fLeft, fTop, fWidth, fHeight);
  };
}

TControl::~TControl() {
  Destroying();
  DestroyPeer();  // a plain delete: nobody called BeforeDestruction
  // The parent holds a plain pointer in its child list, which has to go before the object does.
  if (fParent != nullptr) fParent->RemoveControl(this);
}

// Free and owners come here first, while the control's whole state still stands.
void TControl::BeforeDestruction() {
  DestroyPeer();
  TComponent::BeforeDestruction();
}

void TControl::DestroyPeer() { fPeer.reset(); }

void TControl::SetParent(TWinControl* parent) {
  if (parent == fParent) return;
  // This check and the loop below run before anything changes, so an exception leaves the control
  // under its old parent. The loop finds a cycle by climbing from the new parent: if it meets this
  // control, the new parent lies inside it.
  if (parent == this) throw EInvalidOperation("A control cannot have itself as its parent");
  for (TWinControl* p = parent; p != nullptr; p = p->Parent())
    if (p == this) throw EInvalidOperation("A control cannot have one of its children as its parent");
  if (fParent != nullptr) fParent->RemoveControl(this);
  if (parent != nullptr) parent->InsertControl(this);
  Changed(TPeerChange::Parent);
}

// Changes the bounds without asking the parent to align, which is why AlignControls and the anchor
// code use it to place children. The constraints may alter the size asked for, so callers should
// read Width and Height afterwards.
void TControl::SetBoundsQuiet(int left, int top, int width, int height) {
  if (!IsLoading()) fConstraints->Apply(width, height);
  if (width < 0) width = 0;
  if (height < 0) height = 0;
  // Compared after the limits are applied: with MaxWidth 100 and a width of 100, a request for 120
  // changes nothing and the peer hears nothing.
  if (left == fLeft && top == fTop && width == fWidth && height == fHeight) return;
  int oldWidth = fWidth, oldHeight = fHeight;
  fLeft = left;
  fTop = top;
  fWidth = width;
  fHeight = height;
  Changed(TPeerChange::Bounds);
  BoundsChanged(oldWidth, oldHeight);
}

void TControl::SetBounds(int left, int top, int width, int height) {
  int oldLeft = fLeft, oldTop = fTop, oldWidth = fWidth, oldHeight = fHeight;
  SetBoundsQuiet(left, top, width, height);
  // Compares what was really stored, not what was asked for, so a request undone by the
  // constraints does not move the siblings.
  if (fLeft != oldLeft || fTop != oldTop || fWidth != oldWidth || fHeight != oldHeight) RequestAlign();
}

void TControl::RequestAlign() {
  // The control names itself as the one that changed, which AlignControls uses when it orders the
  // children.
  if (fParent != nullptr) fParent->AlignControls(this);
}

void TControl::SetAlign(TAlign align) {
  if (align == fAlign) return;
  TAlign old = fAlign;
  fAlign = align;
  // A control leaving a full-width or full-height alignment keeps its size.
  if (old != alNone || align != alNone) RequestAlign();
}

void TControl::SetAutoSize(bool value) { fAutoSize = value; }

void TControl::SetVisible(bool value) {
  if (value == fVisible) return;
  fVisible = value;
  Changed(TPeerChange::Visible);
  VisibleChanged();
  // AlignControls skips hidden children, so the siblings close the gap or make room again.
  RequestAlign();
}

// True only if the control and its whole chain of parents are visible; the control's own flag
// alone does not tell.
bool TControl::IsShowing() const {
  for (const TControl* c = this; c != nullptr; c = c->Parent())
    if (!c->fVisible) return false;
  return true;
}

bool TControl::IsUsable() const {
  for (const TControl* c = this; c != nullptr; c = c->Parent())
    if (!c->fVisible || !c->fEnabled) return false;
  return true;
}

void TControl::SetEnabled(bool value) {
  if (value == fEnabled) return;
  fEnabled = value;
  Changed(TPeerChange::Enabled);
  EnabledChanged();
}

void TControl::SetText(const std::string& value) {
  if (value == fText) return;
  fText = value;
  Changed(TPeerChange::Text);
  TextChanged();
}

void TControl::SetHint(const std::string& value) {
  if (value == fHint) return;
  fHint = value;
  Changed(TPeerChange::Hint);
}

void TControl::SetShowHint(bool value) {
  // An explicit value ends following the parent, even when it equals the current one.
  fParentShowHint = false;
  ApplyShowHint(value);
}

void TControl::SetParentShowHint(bool value) {
  fParentShowHint = value;
  if (value) ParentShowHintChanged();
}

void TControl::ParentShowHintChanged() {
  // Without a parent the old value stays; InsertControl calls this again when the control gets
  // one.
  if (fParentShowHint && fParent != nullptr) ApplyShowHint(fParent->ShowHint());
}

// The peer hears the new value, and the children that follow this control take it.
void TControl::ApplyShowHint(bool value) {
  if (value == fShowHint) return;
  fShowHint = value;
  Changed(TPeerChange::Hint);
  if (auto* self = dynamic_cast<TWinControl*>(this)) self->ShowHintChanged();
}

void TControl::SetCursor(TCursor value) {
  if (value == fCursor) return;
  fCursor = value;
  Changed(TPeerChange::Cursor);
}

void TControl::SetParentFont(bool value) {
  if (value == fParentFont) return;
  fParentFont = value;
  if (value) ParentFontChanged();
}

void TControl::ParentFontChanged() {
  if (!fParentFont || fParent == nullptr) return;
  // Assign reports back through FontChanged, which takes a change as the control's own unless this
  // flag is set. Without it, following the parent once would switch fParentFont off.
  fSettingParentFont = true;
  fFont->Assign(fParent->Font());
  fSettingParentFont = false;
}

void TControl::FontChanged() {
  // A font set on the control itself no longer follows the parent's.
  if (!fSettingParentFont) fParentFont = false;
  Changed(TPeerChange::Font);
}

void TControl::SetColor(TColor value) {
  // Setting the colour the control already has still detaches it from the parent, so a later
  // change of the parent's colour passes it by.
  if (value == fColor) {
    fParentColor = false;
    return;
  }
  fColor = value;
  fParentColor = false;
  Changed(TPeerChange::Color);
  if (auto* self = dynamic_cast<TWinControl*>(this)) self->ColorChanged();
}

void TControl::SetParentColor(bool value) {
  if (value == fParentColor) return;
  fParentColor = value;
  if (value) ParentColorChanged();
}

void TControl::ParentColorChanged() {
  if (!fParentColor || fParent == nullptr) return;
  TColor color = fParent->Color();
  if (color == fColor) return;
  // Written directly because SetColor would clear fParentColor. For a windowed control,
  // ColorChanged then carries the colour on to its children, and the equality test above ends the
  // descent where nothing changes.
  fColor = color;
  Changed(TPeerChange::Color);
  if (auto* self = dynamic_cast<TWinControl*>(this)) self->ColorChanged();
}

void TControl::HandleNeeded() {
  // The peer is created on first need and kept; later calls do nothing.
  if (fPeer == nullptr) fPeer = WidgetSet().CreatePeer(this);
}

void TControl::Changed(TPeerChange change) {
  // Before a peer exists the new value just stays in the fields.
  if (fPeer != nullptr) fPeer->Update(change, nullptr);
}

// Used for changes that belong to one named property, which the peer gets along with the kind of
// change.
void TControl::Changed(TPeerChange change, const TPeerProperty& property) {
  if (fPeer != nullptr) fPeer->Update(change, &property);
}

void TControl::Repaint() { WidgetSet().Repaint(this); }

void TControl::Click() { FireEvent(OnClick, this); }
void TControl::DblClick() { FireEvent(OnDblClick, this); }
void TControl::MouseMove(TShiftState shift, int x, int y) { FireEvent(OnMouseMove, this, shift, x, y); }
void TControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  FireEvent(OnMouseDown, this, button, shift, x, y);
}
void TControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  FireEvent(OnMouseUp, this, button, shift, x, y);
}
void TControl::MouseEnter() { FireEvent(OnMouseEnter, this); }
void TControl::MouseLeave() { FireEvent(OnMouseLeave, this); }

void TControl::SetName(const std::string& name) {
  // A caption that still shows the name follows a rename made by hand.
  bool follow = (fControlStyle & csSetCaption) != 0 && !IsLoading() && GetText() == TComponent::Name() &&
                (Owner() == nullptr || !Owner()->HasState(csLoading));
  // The test above compares the caption with the old name, so it has to come before the rename. A
  // button Button1 that shows "Button1" and is renamed OkButton shows "OkButton"; one captioned
  // "Close" keeps its caption.
  TComponent::SetName(name);
  if (follow) SetText(name);
}

void TControl::Loaded() {
  TComponent::Loaded();
  // The size was read without limits being applied, so they are applied now. Then come the
  // parent's font, colour and hint setting, for the properties that still follow it.
  if (!fConstraints->Empty()) SetBounds(fLeft, fTop, fWidth, fHeight);
  if (fParent != nullptr) {
    if (fParentFont) ParentFontChanged();
    if (fParentColor) ParentColorChanged();
    if (fParentShowHint) ParentShowHintChanged();
  }
  RequestAlign();
}

void TControl::SetParentComponent(TComponent* parent) {
  if (parent == nullptr) {
    SetParent(nullptr);
    return;
  }
  // A parent that is no windowed control cannot hold children and is ignored without an error.
  if (auto* win = dynamic_cast<TWinControl*>(parent)) SetParent(win);
}

TComponent* TControl::GetParentComponent() const { return fParent; }

// ---- TWinControl --------------------------------------------------------------------

RTL_IMPLEMENT_CLASS(TWinControl) {}

TWinControl::TWinControl(TComponent* owner) : TControl(owner) {}

TWinControl::~TWinControl() {
  Destroying();
  DestroyPeer();  // the children's peers before the children go, then its own
  // Children go with their parent, as on the platform, whoever owns them.
  while (!fControls.empty()) {
    TControl* child = fControls.back();
    // Taking the child out first shortens the list, so the loop ends, and leaves the child without
    // a parent, so its own destructor does not come back to this half-destroyed one.
    RemoveControl(child);
    child->BeforeDestruction();
    delete child;
  }
}

TControl* TWinControl::Controls(int index) const {
  if (index < 0 || index >= ControlCount())
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  return fControls[index];
}

// A control counts as containing itself; null gives false.
bool TWinControl::ContainsControl(const TControl* control) const {
  for (const TControl* c = control; c != nullptr; c = c->Parent())
    if (c == this) return true;
  return false;
}

void TWinControl::InsertControl(TControl* control) {
  fControls.push_back(control);
  // Set before the three calls below, which read the parent's font, colour and hint setting
  // through it.
  control->fParent = this;
  // Only windowed controls can take the focus, so only they get a place in the tab order, at its
  // end.
  if (auto* win = dynamic_cast<TWinControl*>(control)) fTabList.push_back(win);
  if (control->fParentFont) control->ParentFontChanged();
  if (control->fParentColor) control->ParentColorChanged();
  if (control->fParentShowHint) control->ParentShowHintChanged();
  if (control->Visible() || control->Align() != alNone) AlignControls(control);
  // A control joining a parent on screen comes on screen too.
  if (HandleAllocated()) control->HandleNeeded();
}

void TWinControl::HandleNeeded() {
  TControl::HandleNeeded();
  // If no peer came about for this control, its children have no window to stand in, so the
  // descent stops.
  if (!HandleAllocated()) return;
  for (TControl* child : fControls) child->HandleNeeded();
}

// A backend's child windows go with their parent's: the children's peers go first, so
// none is left holding a window its parent's teardown destroyed.
void TWinControl::DestroyPeer() {
  // The call descends through the whole subtree before the control's own peer goes.
  for (auto it = fControls.rbegin(); it != fControls.rend(); ++it) (*it)->DestroyPeer();
  TControl::DestroyPeer();
}

namespace {

// Removes item from list, searching from the end: children are destroyed last first, so
// taking a whole form apart stays linear in its size.
template <class T, class U>
bool EraseFromEnd(std::vector<T*>& list, U* item) {
  auto it = std::find(list.rbegin(), list.rend(), item);
  if (it == list.rend()) return false;
  // A reverse iterator's base() points one element further on. In A, B, C, finding B gives a
  // base() at C, and the base() of the next reverse position is B itself.
  list.erase(std::next(it).base());
  return true;
}

}  // namespace

void TWinControl::RemoveControl(TControl* control) {
  if (std::find(fControls.rbegin(), fControls.rend(), control) == fControls.rend()) return;
  // Reported while the control still has its parent and its places in the lists, so code that
  // reacts can still see where it belongs.
  ControlRemoving(control);
  EraseFromEnd(fControls, control);
  EraseFromEnd(fTabList, control);
  control->fParent = nullptr;
  // While this control is being destroyed, its remaining children are about to go too and need no
  // new places.
  if (!HasState(csDestroying)) AlignControls(nullptr);
}

void TWinControl::ControlRemoving(TControl* control) {
  // The news climbs the chain of parents, so a control high up learns of a removal deep below it.
  if (Parent() != nullptr) Parent()->ControlRemoving(control);
}

int TWinControl::TabOrder() const {
  if (Parent() == nullptr) return -1;
  const auto& list = Parent()->fTabList;
  auto it = std::find(list.begin(), list.end(), this);
  return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

void TWinControl::SetTabOrder(int value) {
  if (Parent() == nullptr) return;
  auto& list = Parent()->fTabList;
  auto it = std::find(list.begin(), list.end(), this);
  if (it == list.end()) return;
  list.erase(it);
  // An index below 0 or past the end means last. The limit is the list without this control: with
  // A, B, C, moving A to 2 gives B, C, A.
  if (value < 0 || value > static_cast<int>(list.size())) value = static_cast<int>(list.size());
  list.insert(list.begin() + value, this);
}

std::vector<TWinControl*> TWinControl::TabList() const { return fTabList; }

bool TWinControl::CanFocus() const {
  TCustomForm* form = GetParentForm(this);
  if (form == nullptr) return false;
  // The walk stops below the form, whose Enabled flag is tested at the end; its Visible flag is
  // not, so a control on a form not yet shown can receive the focus.
  for (const TControl* c = this; c != nullptr && c != form; c = c->Parent())
    if (!c->Visible() || !c->Enabled()) return false;
  return form->Enabled();
}

bool TWinControl::Focused() const {
  TCustomForm* form = GetParentForm(this);
  return form != nullptr && form->ActiveControl() == this;
}

void TWinControl::SetFocus() {
  TCustomForm* form = GetParentForm(this);
  // A form asked to focus itself returns quietly. A control that stands on no form passes this
  // line but fails CanFocus, so form is not null at the last line.
  if (form == this) return;
  if (!CanFocus()) throw EInvalidOperation("Cannot focus a disabled or invisible window");
  form->FocusControl(this);
}

void TWinControl::EnableAlign() {
  if (fAlignDisabled > 0) --fAlignDisabled;
  // Requests made while aligning was off left just the pending flag; one pass over the children
  // answers them all when the outermost call gets here.
  if (fAlignDisabled == 0 && fAlignPending) AlignControls(nullptr);
}

namespace {

// Says whether a is placed ahead of b, that is, nearer the edge they share. For bottom and right
// the far edges are compared, so the control reaching furthest goes first. Equal edges count as
// before there and not for top and left. With >= this is no strict ordering, so do not hand it to
// std::sort.
bool AlignsBefore(const TControl* a, const TControl* b, TAlign align) {
  switch (align) {
    case alTop: return a->Top() < b->Top();
    case alBottom: return a->Top() + a->Height() >= b->Top() + b->Height();
    case alLeft: return a->Left() < b->Left();
    case alRight: return a->Left() + a->Width() >= b->Left() + b->Width();
    default: return false;
  }
}

}  // namespace

void TWinControl::AlignControls(TControl* priority) {
  if (HasState(csDestroying)) return;
  // The request is remembered and made good later, by EnableAlign or by the AlignControls call in
  // Loaded.
  if (fAlignDisabled > 0 || IsLoading()) {
    fAlignPending = true;
    return;
  }
  if (fAligning) return;  // our own placing of a child
  fAligning = true;
  fAlignPending = false;
  TRect area = AlignRect();
  // The order of the sides sets who gets the corners. In an area 200 by 100, a top control 20 high
  // takes the full width, a left one 50 wide then gets a height of 80, and a client control is
  // left with 150 by 80 at (50, 20).
  for (TAlign align : {alTop, alBottom, alLeft, alRight, alClient}) {
    // The order of placing: the control that just changed keeps its place first,
    // the others by their position along the side they hug.
    std::vector<TControl*> list;
    if (priority != nullptr && priority->Align() == align && priority->Visible()) list.push_back(priority);
    for (TControl* c : fControls) {
      if (c == priority || c->Align() != align || !c->Visible()) continue;
      // Inserts c ahead of the first listed control it goes before, or at the end: with top
      // controls at 0 and 20 listed, one at 10 lands between them.
      auto at = std::find_if(list.begin(), list.end(), [&](const TControl* other) { return AlignsBefore(c, other, align); });
      list.insert(at, c);
    }
    for (TControl* c : list) {
      // Controls that together exceed the area drive its width or height below zero; the next ones
      // then get size 0.
      int w = area.Width() < 0 ? 0 : area.Width();
      int h = area.Height() < 0 ? 0 : area.Height();
      switch (align) {
        case alTop:
          c->SetBoundsQuiet(area.Left, area.Top, w, c->Height());
          // Read again after placing, because the child's constraints may have given it another
          // height than before.
          area.Top += c->Height();
          break;
        case alBottom:
          c->SetBoundsQuiet(area.Left, area.Bottom - c->Height(), w, c->Height());
          area.Bottom -= c->Height();
          break;
        case alLeft:
          c->SetBoundsQuiet(area.Left, area.Top, c->Width(), h);
          area.Left += c->Width();
          break;
        case alRight:
          c->SetBoundsQuiet(area.Right - c->Width(), area.Top, c->Width(), h);
          area.Right -= c->Width();
          break;
        // The area does not shrink here, so several client controls get the same rectangle and
        // cover each other, as the pages of a page control do.
        case alClient: c->SetBoundsQuiet(area.Left, area.Top, w, h); break;
        default: break;
      }
    }
  }
  fAligning = false;
  // Comes after fAligning is cleared, since a new size leads through SetBounds to another pass
  // that must be allowed to run. fAutoSizing keeps that pass from starting a second AdjustSize.
  if (AutoSize()) AdjustSize();
}

void TWinControl::AdjustSize() {
  if (fAutoSizing || IsLoading() || HasState(csDestroying)) return;
  // The client area takes the room its visible children need: the sum of the
  // controls stacked along each side, or the far edge of the free-standing ones.
  int needWidth = 0, needHeight = 0;
  int stackedWidth = 0, stackedHeight = 0;
  bool horizontal = false, vertical = false;
  for (TControl* c : fControls) {
    if (!c->Visible()) continue;
    switch (c->Align()) {
      case alTop:
      case alBottom:
        // Stacked heights add up, while free-standing children count by their far edge. A top
        // control of 20 and a bottom one of 30 need 50; a free child at 40 with height 25 needs
        // 65, and the larger number wins.
        stackedHeight += c->Height();
        // Top and bottom children say nothing about the width, since theirs follows the parent's.
        // A direction no child speaks for keeps its size, and client children count for neither.
        vertical = true;
        break;
      case alLeft:
      case alRight:
        stackedWidth += c->Width();
        horizontal = true;
        break;
      case alNone:
      case alCustom:
        needWidth = std::max(needWidth, c->Left() + c->Width());
        needHeight = std::max(needHeight, c->Top() + c->Height());
        horizontal = vertical = true;
        break;
      default: break;
    }
  }
  TRect client = ClientRect();
  TRect inner = AlignRect();
  // The part of the client area that AlignRect keeps from the children, for example 8 across and
  // 28 down for the frame and tabs of a page control.
  int extraWidth = client.Width() - inner.Width();
  int extraHeight = client.Height() - inner.Height();
  fAutoSizing = true;
  if (horizontal) SetClientWidth(std::max(needWidth, stackedWidth) + extraWidth);
  if (vertical) SetClientHeight(std::max(needHeight, stackedHeight) + extraHeight);
  fAutoSizing = false;
}

void TWinControl::SetAutoSize(bool value) {
  if (value == AutoSize()) return;
  TControl::SetAutoSize(value);
  if (value) AdjustSize();
}

void TWinControl::SetBounds(int left, int top, int width, int height) {
  int oldWidth = Width(), oldHeight = Height();
  TControl::SetBounds(left, top, width, height);
  // Compares the size really reached, after constraints; a mere move leaves the children alone, as
  // their positions are relative to this control.
  if (Width() == oldWidth && Height() == oldHeight) return;
  // Children anchored to the right or bottom edge follow it.
  int dw = Width() - oldWidth, dh = Height() - oldHeight;
  if (!IsLoading())
    for (TControl* c : fControls) {
      if (c->Align() != alNone) continue;
      int l = c->Left(), t = c->Top(), w = c->Width(), h = c->Height();
      // If the parent grows from 200 to 250, a child at 10 with width 100 becomes 150 wide when
      // anchored on both sides, and moves to 60 when anchored on the right alone. Without akRight
      // it stays as it is.
      if (c->Anchors() & akRight) (c->Anchors() & akLeft) ? w += dw : l += dw;
      if (c->Anchors() & akBottom) (c->Anchors() & akTop) ? h += dh : t += dh;
      // The quiet form avoids a request to align for each child; the single pass below does it for
      // the whole control.
      c->SetBoundsQuiet(l, t, w, h);
    }
  AlignControls(nullptr);
}

void TWinControl::Loaded() {
  TControl::Loaded();
  for (TControl* c : fControls) {
    // The children joined while this control was still being read, so its final font, colour and
    // hint setting are offered to them again.
    if (c->fParentFont) c->ParentFontChanged();
    if (c->fParentColor) c->ParentColorChanged();
    if (c->fParentShowHint) c->ParentShowHintChanged();
  }
  AlignControls(nullptr);
}

// Passes on just the children owned by root. Children some other component owns are left out, even
// though they stand on this control.
void TWinControl::GetChildren(const TGetChildProc& proc, TComponent* root) const {
  for (TControl* c : fControls)
    if (c->Owner() == root) proc(c);
}

void TWinControl::FontChanged() {
  TControl::FontChanged();
  // Children that do not follow the parent's font ignore the call; the others pass the change on
  // to their own children in the same way.
  for (TControl* c : fControls) c->ParentFontChanged();
}

void TWinControl::ColorChanged() {
  for (TControl* c : fControls) c->ParentColorChanged();
}

void TWinControl::ShowHintChanged() {
  for (TControl* c : fControls) c->ParentShowHintChanged();
}

void TWinControl::VisibleChanged() {}

// The key stays a reference on its way to the handler, so a handler can change what the caller
// goes on with.
void TWinControl::KeyDown(uint16_t& key, TShiftState shift) { FireEvent(OnKeyDown, this, key, shift); }
void TWinControl::KeyPress(char& key) { FireEvent(OnKeyPress, this, key); }
void TWinControl::KeyUp(uint16_t& key, TShiftState shift) { FireEvent(OnKeyUp, this, key, shift); }

RTL_IMPLEMENT_CLASS(TGraphicControl) {}
RTL_IMPLEMENT_CLASS(TCustomControl) {}
